// The fixed-sweep sediment solvers on an assembled box-channel equation: the implicit bed
// exchange, empty ranges, the column-chunk table, reproducible chunks, per-thread blocks against
// the sequential sweeps, and the bottom-cell equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "sediment/suspended_sediment_coefficients.h"
#include "sediment/suspended_sediment_solver.h"
#include "solver/column_chunks.h"
#include "solver/equation_system.h"
#include "suspended_sediment_fixture.h"

namespace {

class SedimentSolver : public SuspendedSedimentTest {
protected:
    // 4 x 3 columns of 5 cells with a flow along the channel, two sizes, the equation of size 2
    // assembled and completed with a time step of 20 s; conc[2] starts from conc_old.
    void Channel()
    {
        Build(BoxChannel{.ni = 4, .nj = 3, .nk = 5, .length = 8.0, .width = 3.0, .depth = 1.0});
        FallVelocity[1] = 0.001, FallVelocity[2] = 0.01;
        Fill(Cnut, 0.5);
        Fill(CnutVertical, 0.05);
        for (int s = 1; s <= NoSurfaces; ++s)
            if (Ftype1[s] == 2 || Ftype2[s] == 4) Fflux[s] = 30.0;   // east-west faces, flow towards east
        for (int c = 1; c <= NoCells; ++c) conc_old[2][c] = conc[2][c] = 0.002 * (1.0 + 0.3 * std::sin(c));
        AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
        CompleteSizeEquation(2, 20.0);
        for (int c = 1; c <= NoCells; ++c)
            if (Ccellw[c] == 0) CsourceSize[2][c] += 30.0 * 0.004;   // inflow of concentration 0.004
    }
    // conc[2] after `calls` solves from the start values.
    std::vector<double> Solved(int calls = 1)
    {
        for (int c = 1; c <= NoCells; ++c) conc[2][c] = conc_old[2][c];
        SolvedVariable variable(conc[2]);
        for (int m = 0; m < calls; ++m) SolveSuspendedSedimentEquation(2);
        return Values(conc[2]);
    }
    std::vector<double> SolvedBedCells()
    {
        for (int c = 1; c <= NoCells; ++c) conc[2][c] = conc_old[2][c];
        SolvedVariable variable(conc[2]);
        SolveBedCellSizeEquation(2);
        return Values(conc[2]);
    }
};

// One unit cell (bottom and top at once) with F 253 1: with an empty active layer the pick-up is
// at most the deposition, so the cell cannot gain; with material it can; without a bed
// concentration nothing is picked up and the cell loses by settling.
TEST_F(SedimentSolver, BedExchangeIsLimitedByDepositionAndBedConcentration)
{
    const struct {
        const char* name;
        double thickness, bconc;
        int change;                                       // sign of the change of the cell
    } cases[] = {{"empty active layer", 0.0, 1.0, 0}, {"material to pick up", 0.01, 1.0, 1}, {"Bconc 0", 0.01, 0.0, -1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Build(BoxChannel{.ni = 1, .nj = 1, .nk = 1, .length = 1.0, .width = 1.0, .depth = 1.0});
        ImplicitBedExchange = 1;
        FallVelocity[2] = 0.01;
        AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
        conc_old[2][1] = conc[2][1] = 0.003;
        CompleteSizeEquation(2, 20.0);
        BSedDistrib[1][0][1] = k.thickness;
        BSedDistrib[1][2][1] = 0.5;
        Bconc[2][1] = k.bconc;
        Bpickup[2][1] = -1.0;
        SolvedVariable variable(conc[2]);
        SolveSuspendedSedimentEquation(2);
        const double deposition = 1000.0 * 0.01 * Barea[1] * conc[2][1];
        if (k.change == 0) {
            EXPECT_DOUBLE_EQ(0.003, conc[2][1]);
            EXPECT_DOUBLE_EQ(deposition, Bpickup[2][1]);
        } else if (k.change > 0) {
            EXPECT_GT(conc[2][1], 0.003);
            EXPECT_GT(Bpickup[2][1], deposition);
        } else {
            EXPECT_LT(conc[2][1], 0.003);
            EXPECT_EQ(0.0, Bpickup[2][1]);
        }
    }
}

TEST_F(SedimentSolver, WithoutBedConcentrationNoBottomCellPicksUp)
{
    Channel();
    ImplicitBedExchange = 1;
    for (int b = 1; b <= NoBedCells; ++b) {
        BSedDistrib[1][0][b] = 0.05;
        BSedDistrib[1][2][b] = 0.4;
        Bpickup[2][b] = 1.0;
    }
    Solved();
    for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(0.0, Bpickup[2][b]) << b;
}

TEST_F(SedimentSolver, AnEmptyRangeChangesNothing)
{
    Channel();
    for (int c = 1; c <= NoCells; ++c) CfScratch[c] = -1.0;
    const std::vector<double> before = Values(conc[2]), scratch = Values(CfScratch);
    FirstCell = 10, LastCell = 9;
    const struct {
        int exchange, solver, threads;
    } cases[] = {{1, 0, 0}, {0, 31, 4}, {0, 25, 0}, {0, 0, 4}, {0, 0, 24}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.solver);
        ImplicitBedExchange = k.exchange, SolverType = k.solver, NumThreads = k.threads;
        SolvedVariable variable(conc[2]);
        SolveSuspendedSedimentEquation(2);
        SolveBedCellSizeEquation(2);
        EXPECT_EQ(before, Values(conc[2]));
        EXPECT_EQ(scratch, Values(CfScratch));
        EXPECT_EQ(0.0, Bpickup[2][1]);
    }
}

// Every chunk border but the last lies at the top cell of a column, borders never fall back, and
// the last is the range end, for any chunk count (also more chunks than columns).
TEST_F(SedimentSolver, ChunkBordersLieAtColumnTops)
{
    Channel();
    for (int m : {1, 2, 4, 7, 13, 40, 60, 100}) {
        SCOPED_TRACE(m);
        CutColumnChunks(3, NoCells, m, ThreadCellBounds);
        EXPECT_EQ(2, ThreadCellBounds[0]);
        EXPECT_EQ(NoCells, ThreadCellBounds[m]);
        for (int k = 1; k <= m; ++k) {
            EXPECT_GE(ThreadCellBounds[k], ThreadCellBounds[k - 1]);
            if (ThreadCellBounds[k] > 2) {
                EXPECT_EQ(0, Ccellt[ThreadCellBounds[k]]) << k;
            }
        }
    }
    const struct {
        int threads, switch9, chunks;
    } counts[] = {{0, 0, 1}, {8, 0, 8}, {40, 0, 40}, {8, 1, 1}, {8, 2, 8}};
    for (const auto& k : counts) {
        NumThreads = k.threads, ThreadSwitches[8] = k.switch9;
        EXPECT_EQ(k.chunks, ColumnChunkCount());
    }
    NumThreads = MaxColumnChunks + 1, ThreadSwitches[8] = 0;
    EXPECT_EQ(1, ExitCodeOf([] { ColumnChunkCount(); }));
}

// Column chunks read only the other buffer or their own column: the same result whatever the
// timing, and with F 206 40 the table holds 40 chunks.
TEST_F(SedimentSolver, ColumnChunksAreReproducible)
{
    Channel();
    SolverType = 31, NumThreads = 4;
    const std::vector<double> first = Solved(3);
    EXPECT_EQ(first, Solved(3));
    EXPECT_NE(Values(conc_old[2]), first);
    NumThreads = 40;
    const std::vector<double> forty = Solved(60);
    EXPECT_EQ(NoCells, ThreadCellBounds[40]);
    SolverType = 21;
    const std::vector<double> sequential = Solved(60);
    for (int c = 0; c < NoCells; ++c) EXPECT_NEAR(sequential[c], forty[c], 1e-13) << c + 1;
}

// Per-thread blocks in place: one thread is the sequential sweep exactly; four threads reach the
// same converged solution.
TEST_F(SedimentSolver, ThreadBlocksAgreeWithTheSequentialSweeps)
{
    Channel();
    SolverType = 21;
    const std::vector<double> sequential = Solved(), converged = Solved(200);
    SolverType = 0, NumThreads = 1;
    EXPECT_EQ(sequential, Solved());
    NumThreads = 4;
    const std::vector<double> four = Solved(200);
    const double largest = *std::max_element(converged.begin(), converged.end());
    for (int c = 0; c < NoCells; ++c) EXPECT_NEAR(converged[c], four[c], 1e-10 * largest) << c + 1;
}

// The bottom-cell equation changes bottom cells only; with 8 threads and F 164 0 it is the
// sequential variant; with the ninth G 50 switch and F 164 33 it runs one chunk.
TEST_F(SedimentSolver, BedCellEquationChangesOnlyBottomCells)
{
    Channel();
    NumThreads = 0;
    const std::vector<double> sequential = SolvedBedCells();
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] != 0) {
            EXPECT_EQ(conc_old[2][c], sequential[c - 1]) << c;
        } else {
            EXPECT_NE(conc_old[2][c], sequential[c - 1]) << c;
        }
    }
    NumThreads = 8;
    EXPECT_EQ(sequential, SolvedBedCells());
    const struct {
        int solver, threads, switch9;
    } cases[] = {{0, 24, 0}, {31, 4, 0}, {33, 8, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.solver);
        SolverType = k.solver, NumThreads = k.threads, ThreadSwitches[8] = k.switch9;
        const std::vector<double> v = SolvedBedCells();
        for (int c = 1; c <= NoCells; ++c)
            if (Ccellb[c] != 0) {
                EXPECT_EQ(conc_old[2][c], v[c - 1]) << c;
            }
    }
    EXPECT_EQ(NoCells, ThreadCellBounds[1]);          // one chunk
}

}  // namespace
