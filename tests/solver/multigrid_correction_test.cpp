// ApplyMultigridCorrection on boxes of unit cells (residual form and pressure form), its K 5
// schedules in the momentum, pressure-correction and turbulence steps, and the members of
// Sweep2DGaussSeidel.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>

#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "flow/solver_setup.h"
#include "flow/turbulence_equations.h"
#include "geometry/metric.h"
#include "multigrid_fixture.h"
#include "solver/multigrid_correction.h"

namespace {

class MultigridCorrection : public MultigridTest {
protected:
    // 4 x 3 columns of 3 cells, Laplace coefficients 1 across and 2 along the columns, a
    // residual field and start values that vary from cell to cell.
    void Columns(int equation)
    {
        Allocate(6, 5, 4);
        Block(4, 3, 3);
        Laplace(1.0, 2.0, 0.5);
        Equation = equation;
        for (int c = 1; c <= NoCells; ++c) {
            Cu_res[c] = 0.01 * c - 0.1 * (c % 3);
            Cu[c] = 1.0 + 0.1 * c;
            CfOwn[c] = 0.2 * c;
            Csource[c] = 0.5 * std::sin(double(c));
        }
    }

    // The value every cell of column (i, j) took, after checking that they all took the same
    // change (`added`) or the same value.
    static double ColumnValue(const double* before, const double* after, int i, int j, bool added)
    {
        const int bottom = int(ColumnLevels[i][j][0]);
        const double v = after[bottom] - (added ? before[bottom] : 0.0);
        for (int c = bottom; c > 0; c = Ccellt[c]) EXPECT_DOUBLE_EQ(v, after[c] - (added ? before[c] : 0.0)) << c;
        return v;
    }
};

// F 168 1: only the column level; each column of U receives one correction value, and in the
// pressure form every cell of a column leaves with the column's correction, whatever p' held.
TEST_F(MultigridCorrection, EachColumnReceivesOneValue)
{
    for (int equation : {1, 4}) {
        SCOPED_TRACE(equation);
        ResetStore();
        Columns(equation);
        const SolvedVariable solved(equation == 1 ? Cu : CfOwn);
        const std::vector<double> before = Values(Cf, 0, NoCells);
        ApplyMultigridCorrection();
        double spread = 0.0;
        for (int i = 2; i <= 5; ++i)
            for (int j = 2; j <= 4; ++j) {
                const double v = ColumnValue(before.data(), Cf, i, j, equation == 1);
                EXPECT_NEAR(Cf[CoarseAt(i, j, 2)], v, 1e-12);
                spread = std::max(spread, std::fabs(v - ColumnValue(before.data(), Cf, 2, 2, equation == 1)));
            }
        EXPECT_GT(spread, 1e-6);                         // the columns differ
    }
}

// A single column has no horizontal coefficient: Cap 100 on the column level (200 in the
// residual form, doubled), so U gains half the column's mean residual and p' takes the summed
// source / 100. With F 168 2 a 2 x 2 cell over such columns gets Cap 100 (200 doubled) as well.
TEST_F(MultigridCorrection, IsolatedCellsTakeCap100)
{
    Allocate(4, 4, 5);
    Block(1, 1, 4);
    Laplace(1.0, 2.0);
    for (int c = 1; c <= 4; ++c) Cu_res[c] = 0.1 * c, Csource[c] = c;
    Equation = 1;
    {
        const SolvedVariable solved(Cu);
        ApplyMultigridCorrection();
    }
    const int column = Level(2).firstCell;
    EXPECT_DOUBLE_EQ(200.0, Cap[column]);
    for (int c = 1; c <= 4; ++c) EXPECT_DOUBLE_EQ(0.25 / 2.0, Cu[c]);
    Equation = 4;
    ApplyMultigridCorrection();
    EXPECT_DOUBLE_EQ(100.0, Cap[column]);
    for (int c = 1; c <= 4; ++c) EXPECT_DOUBLE_EQ(10.0 / 100.0, Cf[c]);

    ResetStore();
    MultigridMode = 2;
    Allocate(6, 6, 3);
    Block(4, 4, 2);
    Laplace(0.0, 1.0);
    for (int equation : {1, 4}) {
        Equation = equation;
        const SolvedVariable solved(equation == 1 ? Cu : CfOwn);
        ApplyMultigridCorrection();
        for (int c = Level(3).firstCell; c <= Level(3).lastCell; ++c)
            EXPECT_DOUBLE_EQ(equation == 1 ? 200.0 : 100.0, Cap[c]);
    }
}

// The pressure form keeps on every coarse level the central coefficient the cells hold beyond
// their neighbour coefficients (the storage of a moving surface): 2 x 1 columns of 3 cells with
// horizontal coefficient 1 and 0.5 of their own give the columns Cap 3 + 1.5, their 2 x 2 cell
// 3.0; the residual form stays at the doubled sum of the horizontal coefficients.
TEST_F(MultigridCorrection, PressureFormKeepsTheCellsOwnCentralCoefficient)
{
    MultigridMode = 2;
    Allocate(5, 4, 4);
    Block(2, 1, 3);
    for (int equation : {4, 1}) {
        SCOPED_TRACE(equation);
        Laplace(1.0, 2.0, 0.5);
        for (int c = 1; c <= NoCells; ++c) Cu_res[c] = 0.01 * c;
        Equation = equation;
        const SolvedVariable solved(equation == 1 ? Cu : CfOwn);
        ApplyMultigridCorrection();
        for (int c = Level(2).firstCell; c <= Level(2).lastCell; ++c)
            EXPECT_DOUBLE_EQ(equation == 4 ? 4.5 : 6.0, Cap[c]);
        ASSERT_EQ(1, LevelCells(3));
        EXPECT_DOUBLE_EQ(equation == 4 ? 3.0 : 200.0, Cap[Level(3).firstCell]);
    }
}

// The schedules: K 5 10 every inner iteration, 11 in the first, 12 in the first of the first
// outer iteration (momentum and pressure correction); the turbulence step acts on 10 alone. A
// correction that ran has rewritten the central coefficient of the first column cell.
TEST_F(MultigridCorrection, ActsOnItsSchedulesOnly)
{
    const struct { int accel, iter, inner; bool momentum, turbulence; } cases[] = {
        {10, 2, 3, true, true},  {11, 1, 1, true, false}, {11, 2, 1, true, false}, {11, 1, 2, false, false},
        {12, 1, 1, true, false}, {12, 2, 1, false, false}, {12, 1, 2, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "K 5 " << k.accel << ", Iter " << k.iter << ", inner " << k.inner);
        for (int equation : {1, 4, 5}) {
            SCOPED_TRACE(equation);
            ResetStore();
            Allocate(6, 5, 4, 200);
            Block(2, 2, 2);
            metric();
            BuildMultigridLevels();
            for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.002, Croughness[c] = 0.05, Cu[c] = 0.1;
            WorkingRelaxation[5] = 0.5;
            SolverAcceleration[equation] = k.accel;
            Iter = k.iter;
            const int column = Level(2).firstCell;
            Cap[column] = -7.0;
            if (equation == 1) SolveVelocityComponents(k.inner);
            if (equation == 4) SolvePressureCorrection(k.inner);
            if (equation == 5) SolveTurbulenceEquation(5);
            EXPECT_EQ(equation == 5 ? k.turbulence : k.momentum, Cap[column] != -7.0);
        }
    }
}

class PlaneSweep : public MultigridTest {
protected:
    // nx x ny cells of one layer, coefficient 1 to every neighbour; the first and last column
    // line fixed at 0 and 1, so that the solution rises linearly along i.
    void Plane(int nx, int ny)
    {
        Allocate(nx + 2, ny + 2, 2);
        Block(nx, ny, 1);
        Laplace(1.0, 0.0);
        for (int j = 2; j <= ny + 1; ++j) {
            Impose(int(ColumnLevels[2][j][0]), 0.0);
            Impose(int(ColumnLevels[nx + 1][j][0]), 1.0);
        }
        for (int c = 0; c <= NoCells; ++c) Cf[c] = 0.0;
        nx_ = nx;
    }
    double Linear(int c) const { return (int(Cxcenter[c] + 0.5) - 2) / double(nx_ - 1); }
    int nx_ = 1;
};

// The Jacobi members (27, and 29, 30, 33 above 300 cells) give the same field on 1 and 4
// threads, and converge to the linear profile.
TEST_F(PlaneSweep, JacobiMembersAreIndependentOfTheThreadCount)
{
    for (int type : {27, 29, 30, 33}) {
        SCOPED_TRACE(type);
        std::vector<double> fields[2];
        for (int t = 0; t < 2; ++t) {
            ResetStore();
            Plane(10, 31);
            metric();
            SolverType = type;
            NumThreads = t == 0 ? 1 : 4;
            Sweep2DGaussSeidel(1, NoCells, 6);
            fields[t] = Values(Cf, 1, NoCells);
        }
        EXPECT_EQ(fields[0], fields[1]);
        NumThreads = 1;                                  // no waits at barriers on a loaded machine
        Sweep2DGaussSeidel(1, NoCells, 400);
        for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Linear(c), Cf[c], 1e-9) << c;
    }
}

// The in-place member solves the plane to the linear profile; the vertical coefficients are
// not read (the box's Cat and Cab would otherwise pull towards 0).
TEST_F(PlaneSweep, InPlaceMemberSolvesTheLaplaceProblem)
{
    Plane(6, 5);
    metric();
    for (int c = 1; c <= NoCells; ++c) Cat[c] = Cab[c] = 5.0;
    Sweep2DGaussSeidel(1, NoCells, 100);
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Linear(c), Cf[c], 1e-12) << c;
}

// With multi-neighbour cells (F 137) a call makes one forward and one backward sweep whatever n.
TEST_F(PlaneSweep, MultiNeighbourMemberSweepsOnceEachWay)
{
    MultiNeighbourCells = 1;
    Plane(6, 5);
    Sweep2DGaussSeidel(1, NoCells, 5);
    const std::vector<double> five = Values(Cf, 1, NoCells);
    for (int c = 0; c <= NoCells; ++c) Cf[c] = 0.0;
    Sweep2DGaussSeidel(1, NoCells, 1);
    EXPECT_EQ(five, Values(Cf, 1, NoCells));
    Sweep2DGaussSeidel(1, NoCells, 1);
    EXPECT_NE(five, Values(Cf, 1, NoCells));
}

}  // namespace
