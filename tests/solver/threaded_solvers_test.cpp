// The threaded solver family of F 164 on systems built by hand: every member reaches the exact
// solution of an anisotropic Laplace box, the deterministic members give the same bits for any
// thread count, the column-aligned chunks and their borders, and the sequential member.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/run_state.h"
#include "solver/column_chunks.h"
#include "solver/point_solver.h"
#include "solver/threaded_solvers.h"
#include "solver_fixture.h"

namespace {

constexpr int Ni = 6, Nj = 5, Nk = 4;

class SolverThreaded : public SolverTest {
protected:
    // The box of Ni x Nj x Nk cells, coefficients 1, 2, 5 in i, j, k, every boundary cell imposed
    // at the exact solution 1 + 0.5 i - 0.25 j + 2 k; interior cells start at 0. With `twelve`
    // the cells whose both east and west second neighbours exist couple to them with 0.5, which
    // keeps the linear solution exact.
    void LaplaceBox(bool twelve = false)
    {
        for (auto* a : {Cae, Caw, Can, Cas, Cat, Cab, Cap, Csource, Cf, CfScratch}) std::fill(a, a + 400, 0.0);
        for (auto* a : {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb}) std::fill(a, a + 400, 0);
        if (Caee) std::fill(Caee, Caee + 400, 0.0), std::fill(Caww, Caww + 400, 0.0);
        Box(Ni, Nj, Nk, 1.0, 2.0, 5.0);
        exact_.assign(400, 0.0);
        imposed_.assign(400, false);
        for (int i = 0; i < Ni; ++i)
            for (int j = 0; j < Nj; ++j)
                for (int l = 0; l < Nk; ++l) {
                    const int c = BoxCell(i, j, l);
                    exact_[c] = 1.0 + 0.5 * i - 0.25 * j + 2.0 * l;
                    imposed_[c] = i == 0 || j == 0 || l == 0 || i == Ni - 1 || j == Nj - 1 || l == Nk - 1;
                    if (twelve && i >= 2 && i <= Ni - 3) {
                        Caee[c] = Caww[c] = 0.5;
                        Cap[c] += 1.0;
                    }
                }
        for (int c = FirstCell; c <= LastCell; ++c)
            if (imposed_[c]) Impose(c, exact_[c]);
    }

    double WorstError() const
    {
        double worst = 0.0;
        for (int c = FirstCell; c <= LastCell; ++c) worst = std::max(worst, std::fabs(Cf[c] - exact_[c]));
        return worst;
    }

    std::vector<double> exact_;
    std::vector<bool> imposed_;
};

// Every member, sequential (F 206 0) and with three threads, six terms and with K 6 1 twelve.
TEST_F(SolverThreaded, EveryMemberReachesTheExactSolution)
{
    ConvectionScheme[1] = 1;                             // the store then holds Caee..Cabb
    Allocate();
    for (int twelve : {0, 1})
        for (int member : {25, 27, 28, 29, 30, 31, 32, 33})
            for (int threads : {0, 3}) {
                SCOPED_TRACE(testing::Message() << "F 164 " << member << ", F 206 " << threads << ", K 6 " << twelve);
                LaplaceBox(twelve == 1);
                ConvectionScheme[1] = twelve;
                SolverType = member;
                NumThreads = threads;
                SolverIterations[1] = 200;
                for (int solve = 0; solve < 4; ++solve) SolveEquation();
                EXPECT_LT(WorstError(), 1e-10);
                for (int c = FirstCell; c <= LastCell; ++c) {
                    if (imposed_[c]) {
                        ASSERT_NEAR(exact_[c], Cf[c], 1e-14) << "imposed cell " << c;
                    }
                }
            }
}

// A few iterations, far from converged: 27, 29 and 32 give the same bits for F 206 0, 1, 2 and
// 4; 31 and 33 given the same chunks (up to 40) agree for any number of region threads, and with
// the ninth G 50 value 1 they run one chunk.
TEST_F(SolverThreaded, DeterministicMembersDoNotDependOnThreads)
{
    Allocate();
    SolverIterations[1] = 1;
    for (int member : {27, 29, 32}) {
        SCOPED_TRACE(member);
        SolverType = member;
        std::vector<double> first;
        for (int threads : {0, 1, 2, 4}) {
            LaplaceBox();
            NumThreads = threads;
            SolveEquation();
            const auto values = Values(Cf, 1, LastCell);
            if (first.empty()) first = values;
            EXPECT_EQ(first, values) << "F 206 " << threads;
        }
    }
    for (int chunks : {1, 3, 5, 40}) {                   // 40: more than 32 chunks
        std::vector<double> first;
        for (int threads : {1, 2, 4}) {
            LaplaceBox();
            CutColumnChunks(FirstCell, LastCell, chunks, ThreadCellBounds);
            ColumnHybridOnChunks(chunks, 3, threads);
            const auto values = Values(Cf, 1, LastCell);
            if (first.empty()) first = values;
            EXPECT_EQ(first, values) << chunks << " chunks on " << threads << " threads";
        }
    }
    LaplaceBox();
    CutColumnChunks(FirstCell, LastCell, 1, ThreadCellBounds);
    ColumnHybridOnChunks(1, 3, 1);
    const auto oneChunk = Values(Cf, 1, LastCell);
    for (int member : {31, 33}) {
        LaplaceBox();
        SolverType = member;
        NumThreads = 4;
        ThreadSwitches[8] = 1;
        SolveEquation();
        EXPECT_EQ(oneChunk, Values(Cf, 1, LastCell)) << member;
    }
}

// Columns of four cells (NoLevels 5): a border moves up to its column's top cell and never past
// the end of the range; with NoLevels 2 it stops after two steps.
TEST_F(SolverThreaded, BordersMoveToColumnTops)
{
    Allocate();
    LaplaceBox();
    const struct { int border, end, levels, moved; } cases[] = {
        {1, 120, 5, 4}, {2, 120, 5, 4}, {4, 120, 5, 4}, {5, 120, 5, 8}, {0, 120, 5, 0},
        {6, 7, 5, 7}, {1, 120, 2, 3}};
    for (const auto& k : cases) {
        NoLevels = k.levels;
        EXPECT_EQ(k.moved, MoveBorderToColumnTop(k.border, k.end))
            << "border " << k.border << ", end " << k.end << ", NoLevels " << k.levels;
    }
}

// Member 32 on one column of ten cells between two others: most of its sixteen chunks are empty,
// the result equals one chunk over the column, and the cells outside the range keep their values.
TEST_F(SolverThreaded, SixteenChunksOverTenCells)
{
    Allocate();
    NoLevels = 11;
    auto threeColumns = [&] {
        for (auto* a : {Cat, Cab, Cae, Caw, Cap, Csource, Cf}) std::fill(a, a + 40, 0.0);
        for (int c = 1; c <= 30; ++c) {
            const bool bottom = (c - 1) % 10 == 0, top = c % 10 == 0;
            Ccellt[c] = top ? 0 : c + 1;
            Ccellb[c] = bottom ? 0 : c - 1;
            Cat[c] = top ? 0.0 : 4.0;
            Cab[c] = bottom ? 0.0 : 4.0;
            Ccelle[c] = c + 10 <= 30 ? c + 10 : 0;
            Ccellw[c] = c > 10 ? c - 10 : 0;
            Cae[c] = Ccelle[c] ? 1.0 : 0.0;
            Caw[c] = Ccellw[c] ? 1.0 : 0.0;
            Cap[c] = Cat[c] + Cab[c] + Cae[c] + Caw[c] + 0.5;
            Csource[c] = c;
            Cf[c] = 0.1 * c;
        }
        FirstCell = 11;
        LastCell = 20;
        NoCells = 30;
    };
    threeColumns();
    CutColumnChunks(11, 20, 1, ThreadCellBounds);
    ColumnHybridOnChunks(1, 6, 1);
    const auto oneChunk = Values(Cf, 1, 30);

    threeColumns();
    const auto before = Values(Cf, 1, 30);
    SolverType = 32;
    NumThreads = 4;
    SolverIterations[1] = 2;
    SolveEquation();
    int empty = 0;
    for (int m = 1; m <= 16; ++m) empty += ThreadCellBounds[m] == ThreadCellBounds[m - 1];
    EXPECT_EQ(15, empty);
    EXPECT_EQ(oneChunk, Values(Cf, 1, 30));
    for (int c : {1, 10, 21, 30}) EXPECT_EQ(before[c - 1], Cf[c]) << "cell " << c;
}

// Member 25 is n forward and backward Gauss-Seidel sweeps with reciprocals formed afresh, and it
// wins over threads and over F 170 (CfCoupled stays).
TEST_F(SolverThreaded, SequentialMemberIsGaussSeidelWithFreshReciprocals)
{
    CoupledSolverMode = 1;
    Allocate();
    LaplaceBox();
    SweepGaussSeidel(FirstCell, LastCell, 6);
    const auto expected = Values(Cf, 1, LastCell);
    LaplaceBox();
    std::fill(CinvCap, CinvCap + 400, 7.0);              // stale reciprocals of another equation
    CfCoupled[2][5] = 3.0;
    SolverType = 25;
    NumThreads = 2;
    SolverIterations[1] = 2;
    SolveEquation();
    EXPECT_EQ(expected, Values(Cf, 1, LastCell));
    EXPECT_EQ(3.0, CfCoupled[2][5]);
}

// With F 137 the sequential member makes two Jacobi half-steps with the lists, whatever K 4:
// cell 1 (Cap 8) takes cells 40, 41, 42 (1, 10, 100) with 1, 2, 3 = 321 and cell 2 (Cap 2) half
// of cell 1: first 321 / 8 and 0, then 321 / 8 and 321 / 16.
TEST_F(SolverThreaded, SequentialMemberWithListedNeighbours)
{
    MultiNeighbourCells = 1;
    Allocate();
    Range(1, 2);
    CnoE[1] = 3;
    CnbListE[1][0] = 40;
    CaeList[1][0] = 1, CaeList[1][1] = 2, CaeList[1][2] = 3;
    Cf[40] = 1, Cf[41] = 10, Cf[42] = 100;
    Ccellw[1] = 2, Caw[1] = 1, Cap[1] = 8;
    Ccelle[2] = 1, Cae[2] = 1, Cap[2] = 2;
    SolverType = 40;
    SolverIterations[1] = 5;
    SolveEquation();
    EXPECT_DOUBLE_EQ(321.0 / 8, Cf[1]);
    EXPECT_DOUBLE_EQ(321.0 / 16, Cf[2]);
}

}  // namespace
