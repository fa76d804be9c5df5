// SolveEquation's dispatch: fixed sweep counts, porous blocks, the coupled and sequential
// switches, the thread slices, and the guard of the solved-variable pointers.
#include <string>

#include "common/grid_records.h"
#include "solver/point_solver.h"
#include "solver_fixture.h"

namespace {

class SolverDispatch : public SolverTest {
protected:
    // A chain of 30 cells with a source, ends imposed, a start away from the solution.
    void ChainSystem()
    {
        Chain(30, 1.0, 2.0);
        for (int c = 1; c <= 30; ++c) {
            Csource[c] = 0.1 * c;
            Cap[c] += 0.5;
            Cf[c] = 1.0 - 0.01 * c;
        }
        Impose(1, 4.0);
        Impose(30, -2.0);
    }
};

TEST_F(SolverDispatch, NoSweepsOrAnEmptyRangeLeaveCfUnchanged)
{
    Allocate();
    const struct { const char* name; int iterations; int threads; bool empty; } cases[] = {
        {"K 4 0", 0, 0, false}, {"K 4 0 on slices", 0, 3, false}, {"empty range", 1, 0, true},
        {"empty range on slices", 1, 3, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ChainSystem();
        const auto before = Values(Cf, 1, 30);
        if (k.empty) Range(20, 19);
        SolverIterations[1] = k.iterations;
        NumThreads = k.threads;
        SolveEquation();
        EXPECT_EQ(before, Values(Cf, 1, 30));
    }
}

// A solve is 3 x K 4 sweep pairs over FirstCell..LastCell, and the ninth G 50 value keeps it
// sequential with threads: the same values, bit for bit, as the sweeps called directly.
TEST_F(SolverDispatch, SequentialSolveRunsThreeSweepsPerIteration)
{
    Allocate();
    const struct { const char* name; int threads; int switch9; int coupled; } cases[] = {
        {"sequential", 0, 0, 0}, {"G 50 ninth value 1", 4, 1, 0}, {"F 170 2 without threads", 0, 0, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ChainSystem();
        SweepGaussSeidel(1, 30, 6);
        const auto expected = Values(Cf, 1, 30);
        ChainSystem();
        SolverIterations[1] = 2;
        NumThreads = k.threads;
        ThreadSwitches[8] = k.switch9;
        CoupledSolverMode = k.coupled;
        SolveEquation();
        EXPECT_EQ(expected, Values(Cf, 1, 30));
    }
}

// F 236 2 with a porous block 2: momentum is swept over block 2 and then block 1, each over its
// own cells whatever FirstCell and LastCell; other equations take the ordinary range. F 236 1
// sweeps block 1 alone.
TEST_F(SolverDispatch, PorousBlocksSweepTheirOwnRanges)
{
    PorousBlockMode = 2;                                 // the store then holds CwetStatus
    Allocate();
    BlockRecords[1].firstCell = 1;
    BlockRecords[1].lastCell = 12;
    BlockRecords[2].firstCell = 13;
    BlockRecords[2].lastCell = 30;
    BlockRecords[2].porousFlag = 1;
    const struct { int mode; int equation; } cases[] = {{2, 1}, {2, 3}, {2, 4}, {1, 4}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 236 " << k.mode << ", equation " << k.equation);
        Equation = k.equation;
        SolverIterations[k.equation] = 1;
        ChainSystem();
        if (k.mode == 2 && k.equation <= 3) {
            SweepGaussSeidel(13, 30, 3);
            SweepGaussSeidel(1, 12, 3);
        } else if (k.mode == 2) {
            SweepGaussSeidel(5, 25, 3);
        } else {
            SweepGaussSeidel(1, 12, 3);
        }
        const auto expected = Values(Cf, 1, 30);
        ChainSystem();
        Range(5, 25);
        PorousBlockMode = k.mode;
        SolveEquation();
        EXPECT_EQ(expected, Values(Cf, 1, 30));
    }
}

// F 170 1 without threads runs the five-variable sweep and leaves Cf alone; with threads the
// slices run the point solver and the coupled values stay.
// With F 170 the coupled solve sweeps the five rows whatever the threads and F 164 say, and
// every other solve (the pressure correction among them) solves Cf as without F 170.
TEST_F(SolverDispatch, CoupledSolveSweepsFiveVariablesOtherSolvesCf)
{
    CoupledSolverMode = 1;
    Allocate();
    const struct { int threads, solver; } cases[] = {{0, 0}, {2, 0}, {0, 27}};
    for (const auto& k : cases)
        for (bool coupled : {true, false}) {
            SCOPED_TRACE(testing::Message() << "threads " << k.threads << " F 164 " << k.solver << " coupled " << coupled);
            ChainSystem();
            for (int v = 0; v < 5; ++v)
                for (int c = 1; c <= 30; ++c) {
                    CfCoupled[v][c] = 0.0;
                    CapCoupled[v][c] = 0.25;
                    CsourceSize[v][c] = 1.0;
                }
            const auto cf = Values(Cf, 1, 30);
            NumThreads = k.threads;
            SolverType = k.solver;
            SolveEquation(coupled);
            EXPECT_EQ(coupled, Values(Cf, 1, 30) == cf);
            for (int v = 0; v < 5; ++v) EXPECT_EQ(coupled, CfCoupled[v][15] != 0.0);
        }
    SolverType = 0;
    NumThreads = 0;
}

TEST_F(SolverDispatch, SlicesShareTheRangeWithTheRemainderInTheLast)
{
    const struct { int first, last, count, t, start, end; } cases[] = {
        {1, 10, 3, 1, 1, 3}, {1, 10, 3, 2, 4, 6}, {1, 10, 3, 3, 7, 10},
        {5, 6, 4, 1, 5, 4}, {5, 6, 4, 3, 5, 4}, {5, 6, 4, 4, 5, 6}, {1, 8, 1, 1, 1, 8}};
    for (const auto& k : cases) {
        int start = 0, end = 0;
        CutSlice(k.first, k.last, k.count, k.t, start, end);
        EXPECT_EQ(k.start, start) << k.first << ".." << k.last << " slice " << k.t << " of " << k.count;
        EXPECT_EQ(k.end, end) << k.first << ".." << k.last << " slice " << k.t << " of " << k.count;
    }
}

// The guard points Cf and Cf_old at one variable and gives both back as it found them, also when
// the solve inside ends with an error.
TEST_F(SolverDispatch, SolvedVariableGivesBackCfAndCfOld)
{
    TimeStep = 1.0;                                      // the store then holds the old-value fields
    Allocate();
    double* const cf = Cf;
    double* const old = Cf_old;
    {
        SolvedVariable u(Cu, Cu_old);
        EXPECT_EQ(Cu, Cf);
        EXPECT_EQ(Cu_old, Cf_old);
        {
            SolvedVariable k(Ck);
            EXPECT_EQ(Ck, Cf);
            EXPECT_EQ(CfOldOwn, Cf_old);
        }
        EXPECT_EQ(Cu, Cf);
        EXPECT_EQ(Cu_old, Cf_old);
    }
    EXPECT_EQ(cf, Cf);
    EXPECT_EQ(old, Cf_old);

    Equation = -1;                                       // no equation: a fatal error
    EXPECT_TRUE(ThrowsFatal([] {
        SolvedVariable v(Cv, Cv_old);
        SolveEquation();
    }));
    EXPECT_EQ(cf, Cf);
    EXPECT_EQ(old, Cf_old);
}

}  // namespace
