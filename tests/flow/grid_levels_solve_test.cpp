// Grid sequencing over the coarse column levels (F 152) and task D (the porous block alone). The
// water-flow driver is a double that records each call and moves the fields of the level it
// solves; task D's counts run through the real driver frame; whole laminar-channel runs with F 152 2
// and 3 run on the real flow steps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <omp.h>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_fixture.h"
#include "flow/grid_levels_solve.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/column_blocks.h"
#include "grid/grid_generator.h"
#include "grid/grid_work_maps.h"
#include "helpers/channel_runs.h"
#include "helpers/reader_fixture.h"

namespace {

struct SolveCall {
    int level, block, firstCell, lastCell, firstSurface, lastSurface, iter;
};
std::vector<SolveCall> Calls;
std::function<void()> OnSolve;           // what the double does to the fields of the solved level

int RecordingWaterSolve()
{
    Calls.push_back({CurrentGridLevel, CurrentBlock, FirstCell, LastCell, FirstSurface, LastSurface, Iter});
    if (OnSolve) OnSolve();
    return 1;
}

double* Field(int e)
{
    double* const fields[6] = {Cu, Cv, Cw, Pres, Ck, Ceps};
    return fields[e];
}

// Distinct positive values, above the k and epsilon floors.
double Value(int e, int c) { return (e + 1) * 1000.0 + c * c; }

// The box channel `box` in stores sized for one three times as tall, so that the cells and surfaces
// of the coarse column levels fit behind it.
void BuildRoomyChannel(const BoxChannel& box)
{
    BoxChannel tall = box;
    tall.nk = 3 * box.nk;
    BuildBoxChannel(tall);
    BlockRecords[1].levels = box.nk;
    Unstructure();
    metric();
    RebuildColumnIndex();
}

constexpr int Ni = 4, Nj = 2, Nk = 4, FineCells = Ni * Nj * Nk;

class GridLevels : public StoreTest {
protected:
    GridLevels()
    {
        Calls.clear();
        OnSolve = {};
        Tasks.waterSolve = RecordingWaterSolve;
    }
    ~GridLevels() override
    {
        Calls.clear();
        OnSolve = {};
    }

    // The 4 x 2 channel of four-cell columns with F 152 `levels`. Its first two columns are
    // regrouped: column (1, 1) holds only cell 1, column (2, 1) the cells 2, 8, 3, 4, 5, 6, 7 in
    // this order up the above-neighbour links, so that a walk by consecutive numbers from cell 2
    // would end at cell 7. Field e of fine cell c is Value(e, c); the flow exists (FlowInitialised 1).
    void Build(int levels, int nj = Nj)
    {
        CoarseGridLevels = levels;
        BuildRoomyChannel({Ni, nj, Nk, 4.0, 2.0, 1.0});
        Ccellt[1] = 0;
        ColumnLevels[3][2][0] = 2;
        Ccellt[2] = 8, Ccellt[8] = 3, Ccellt[4] = 5, Ccellt[7] = 0;
        for (int e = 0; e < 6; ++e)
            for (int c = 1; c <= NoCells; ++c) Field(e)[c] = c <= Ni * nj * Nk ? Value(e, c) : 0.0;
        FlowInitialised = 1;
        iterGlobalMax = 1;
    }

    // The fine cells of column (i, j), 1-based, bottom first.
    static std::vector<int> Column(int i, int j)
    {
        if (i == 1 && j == 1) return {1};
        if (i == 2 && j == 1) return {2, 8, 3, 4, 5, 6, 7};
        const int b = 1 + Nk * ((i - 1) + Ni * (j - 1));
        return {b, b + 1, b + 2, b + 3};
    }
    static int ColumnCell(int i, int j) { return CellIndexMap[i + 1][j + 1][1]; }
    static double ColumnMean(int e, int i, int j)
    {
        double sum = 0.0;
        for (int c : Column(i, j)) sum += Value(e, c);
        return sum / double(Column(i, j).size());
    }
};

// F 152 3 on the regrouped channel: level 2 holds the column means, level 3 a quarter of the sum
// of its four level-2 cells; the levels are solved from the coarsest, each on its block's range,
// level 1 on the whole 3D grid, and the driver ends there.
TEST_F(GridLevels, RestrictionTakesColumnMeansThenQuarterSums)
{
    Build(3);
    std::vector<double> level2[6], level3[6];
    OnSolve = [&] {
        if (Calls.size() != 1) return;
        for (int e = 0; e < 6; ++e) {
            for (int j = 1; j <= Nj; ++j)
                for (int i = 1; i <= Ni; ++i) level2[e].push_back(Field(e)[ColumnCell(i, j)]);
            for (int c = BlockRecords[3].firstCell; c <= BlockRecords[3].lastCell; ++c) level3[e].push_back(Field(e)[c]);
        }
    };
    SolveFlowGridLevels();

    ASSERT_EQ(3, NoBlocks);
    ASSERT_EQ(3, int(Calls.size()));
    const BlockRecord &l2 = BlockRecords[2], &l3 = BlockRecords[3];
    EXPECT_EQ(Ni * Nj, l2.lastCell - l2.firstCell + 1);
    ASSERT_EQ(2, l3.lastCell - l3.firstCell + 1);
    const int expectedRanges[3][6] = {{3, 3, l3.firstCell, l3.lastCell, l3.firstSurface, l3.lastSurface},
                                      {2, 2, l2.firstCell, l2.lastCell, l2.firstSurface, l2.lastSurface},
                                      {1, 1, 1, FineCells, 1, NoSurfacesBase}};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const SolveCall& k = Calls[n];
        EXPECT_EQ((std::vector<int>{k.level, k.block, k.firstCell, k.lastCell, k.firstSurface, k.lastSurface}),
                  std::vector<int>(expectedRanges[n], expectedRanges[n] + 6));
    }
    for (int e = 0; e < 6; ++e) {
        SCOPED_TRACE(e);
        for (int j = 1; j <= Nj; ++j)
            for (int i = 1; i <= Ni; ++i) EXPECT_DOUBLE_EQ(ColumnMean(e, i, j), level2[e][(j - 1) * Ni + i - 1]) << i << j;
        for (int n = 0; n < 2; ++n) {
            const int c = l3.firstCell + n;
            double sum = 0.0;
            for (int m = 1; m <= 4; ++m) {
                const int cc = Cmultigrid[c][m];
                sum += level2[e][(CgridJ[cc] - 2) * Ni + CgridI[cc] - 2];
            }
            EXPECT_DOUBLE_EQ(0.25 * sum, level3[e][n]);
        }
    }
    EXPECT_EQ(1, CurrentGridLevel);
    EXPECT_EQ(1, CurrentBlock);
    EXPECT_EQ((std::vector<int>{1, FineCells, 1, NoSurfacesBase}),
              (std::vector<int>{FirstCell, LastCell, FirstSurface, LastSurface}));
}


// The correction of each level reaches every cell it covers: a level-2 cell gets its level-3
// parent's change, a fine cell (along the links of its column) the changes of both coarse levels.
TEST_F(GridLevels, CorrectionsReachEveryCoveredCell)
{
    Build(3);
    auto delta = [](int L, int c) { return L + 0.001 * c; };
    OnSolve = [&] {
        if (CurrentGridLevel < 2) return;
        for (int e = 0; e < 6; ++e)
            for (int c = FirstCell; c <= LastCell; ++c) Field(e)[c] += delta(CurrentGridLevel, c);
    };
    SolveFlowGridLevels();
    ASSERT_EQ(3, int(Calls.size()));
    for (int e = 0; e < 6; ++e)
        for (int j = 1; j <= Nj; ++j)
            for (int i = 1; i <= Ni; ++i) {
                SCOPED_TRACE(testing::Message() << "field " << e << " column " << i << " " << j);
                const int cc = ColumnCell(i, j), parent = Cmultigrid[cc][0];
                ASSERT_GE(parent, BlockRecords[3].firstCell);
                const double change = delta(3, parent) + delta(2, cc);
                EXPECT_NEAR(ColumnMean(e, i, j) + change, Field(e)[cc], 1e-9);
                for (int c : Column(i, j)) EXPECT_NEAR(Value(e, c) + change, Field(e)[c], 1e-9) << c;
            }
}

// A one-cell column ends exactly on its coarse value (1 + (3e-17 - 1) would give 0); the other
// columns move by the correction.
TEST_F(GridLevels, OneCellColumnEndsExactlyOnTheCoarseValue)
{
    Build(2);
    Cu[1] = 1.0;
    OnSolve = [&] {
        if (CurrentGridLevel != 2) return;
        Cu[ColumnCell(1, 1)] = 3e-17;
        Cu[ColumnCell(2, 1)] += 0.5;
    };
    SolveFlowGridLevels();
    EXPECT_EQ(3e-17, Cu[1]);
    for (int c : Column(2, 1)) EXPECT_NEAR(Value(0, c) + 0.5, Cu[c], 1e-9) << c;
}

// A correction that makes k or epsilon negative leaves them on their floors (F 138 for k, 1e-15 for
// epsilon) on both finer levels; velocities take it as it is.
TEST_F(GridLevels, KAndEpsilonAreRaisedToTheirFloorsAfterACorrection)
{
    Build(3);
    MinimumK = 1e-6;
    std::vector<double> level2;
    OnSolve = [&] {
        if (CurrentGridLevel < 2) return;
        for (int c = FirstCell; c <= LastCell; ++c) {
            if (CurrentGridLevel == 2) level2.insert(level2.end(), {Cu[c], Ck[c], Ceps[c]});
            Cu[c] = Ck[c] = Ceps[c] = -1e6;
        }
    };
    SolveFlowGridLevels();
    ASSERT_EQ(3 * Ni * Nj, int(level2.size()));
    for (std::size_t n = 0; n < level2.size(); n += 3) {
        EXPECT_LT(level2[n], -1e5);
        EXPECT_EQ(1e-6, level2[n + 1]);
        EXPECT_EQ(1e-15, level2[n + 2]);
    }
    for (int c = 1; c <= FineCells; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(1e-6, Ck[c]);
        EXPECT_EQ(1e-15, Ceps[c]);
        EXPECT_LT(Cu[c], -1e5);
    }
}

// One pass from the coarsest level to level 1, whose driver then runs its own K 1 iterations (a
// single call), or 20 calls in the sediment loop; none with K 1 0; F 152 1 builds, restricts and
// prolongs nothing; without a flow field the coarse levels start unrestricted. The driver leaves
// Iter to the water-flow driver (the sediment loop's own in that loop).
TEST_F(GridLevels, OnePassFromTheCoarsestLevelThenLevelOneToItsEnd)
{
    const std::vector<int> sedimentLoop = [] {
        std::vector<int> levels{2};
        levels.insert(levels.end(), 20, 1);
        return levels;
    }();
    const struct {
        const char* name;
        int levels, k1, flagTSC, flowInitialised;
        std::vector<int> callLevels;
        bool restricted;
    } cases[] = {
        {"F 152 1, K 1 3", 1, 3, 0, 1, {1}, false},
        {"F 152 2, K 1 2", 2, 2, 0, 1, {2, 1}, true},
        {"F 152 3, K 1 2", 3, 2, 0, 1, {3, 2, 1}, true},
        {"F 152 2, F 37 1", 2, 5, 1, 1, sedimentLoop, true},
        {"F 152 3, K 1 0", 3, 0, 0, 1, {}, true},
        {"F 152 2, no flow field yet", 2, 1, 0, 0, {2, 1}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Tasks.waterSolve = RecordingWaterSolve;
        Calls.clear();
        Build(k.levels);
        iterGlobalMax = k.k1;
        FlagTSC = k.flagTSC;
        FlowInitialised = k.flowInitialised;
        Iter = 7;
        double firstCoarseU = -1.0;
        OnSolve = [&] {
            if (Calls.size() == 1 && CurrentGridLevel == 2) firstCoarseU = Cu[ColumnCell(3, 2)];
            for (int c = FirstCell; c <= LastCell; ++c) Cv[c] += 1.0;   // a solve on level 1 moves only level 1
        };
        SolveFlowGridLevels();
        std::vector<int> levels, iters;
        for (const SolveCall& c : Calls) levels.push_back(c.level), iters.push_back(c.iter);
        EXPECT_EQ(k.callLevels, levels);
        EXPECT_EQ(std::vector<int>(k.callLevels.size(), 7), iters);
        EXPECT_EQ(1, CurrentGridLevel);
        EXPECT_EQ((std::vector<int>{1, FineCells}), (std::vector<int>{FirstCell, LastCell}));
        if (k.levels == 2 && !k.callLevels.empty()) {
            EXPECT_EQ(k.restricted ? ColumnMean(0, 3, 2) : 0.0, firstCoarseU);
        }
        if (k.levels == 1) {
            EXPECT_EQ(1, NoBlocks);
            EXPECT_EQ(FineCells, NoCells);
            for (int c = 1; c <= FineCells; ++c) {
                EXPECT_EQ(Value(0, c), Cu[c]);
                EXPECT_EQ(Value(1, c) + 1.0, Cv[c]);
            }
        }
    }
}

// A stop of the driver (here on level 2 of the first cycle) ends the sequencing without the
// correction of that level; a stop of an earlier run does not keep it from starting.
TEST_F(GridLevels, ADriverStopEndsTheSequencing)
{
    Build(3);
    iterGlobalMax = 5;
    StopFlag = 1;
    OnSolve = [&] {
        if (CurrentGridLevel != 2) return;
        for (int c = FirstCell; c <= LastCell; ++c) Cu[c] += 100.0;
        StopFlag = 1;
    };
    SolveFlowGridLevels();
    ASSERT_EQ(2, int(Calls.size()));
    EXPECT_EQ(1, StopFlag);
    EXPECT_EQ(1, CurrentGridLevel);
    for (int c = 1; c <= FineCells; ++c) EXPECT_EQ(Value(0, c), Cu[c]);
}

// Levels the driver cannot solve end the run before any solve with a line naming F 152 and
// RebuildColumnBlock: level 3 of a channel one column wide has no 2 x 2 group; a column of built
// levels whose above-neighbour links lead back into it would never end.
TEST_F(GridLevels, UnsolvableLevelsAreRefused)
{
    const struct { int nj; int loopTo; const char* what; } cases[] = {
        {1, 0, "grid level 3 has no cell (its columns need wet neighbours in whole 2 x 2 groups)"},
        {2, 2, "grid level 2 has a column whose above-neighbour links form a loop"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        Tasks.waterSolve = RecordingWaterSolve;
        Calls.clear();
        Build(3, k.nj);
        if (k.loopTo) {
            RebuildColumnBlock();        // the level blocks exist, then a link turns back
            Ccellt[7] = k.loopTo;
        }
        EXPECT_EQ(1, ExitCodeOf([] { SolveFlowGridLevels(); }));
        EXPECT_TRUE(Calls.empty());
        const std::string line = std::string("Error for F 152 3: ") + k.what +
                                 "; the coarse levels are the column blocks of RebuildColumnBlock\n";
        EXPECT_TRUE(EndsWith(Log(), line)) << Log();
    }
}

class SingleBlock : public StoreTest {
protected:
    SingleBlock() { ResetFlowState(); }
    ~SingleBlock() override
    {
        ResetFlowState();
        Calls.clear();
    }

    // The 2 x 2 x 2 box of the flow doubles (old-value arrays with a transient time step), with
    // blocks 2 and 3 copies of block 1.
    void Build(double timeStep)
    {
        TimeStep = timeStep;
        InstallFlowDoubles();
        BuildFlowBox();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        NoBlocks = 3;
        BlockRecords[2] = BlockRecords[3] = BlockRecords[1];
        BlockPass[1] = BlockPass[2] = 1;
        iterGlobalMax = 3;
        DTaskIterations = 4;
        DTaskTimeStep = 2.5;
    }
};

TEST_F(SingleBlock, WithoutAPorousBlockNothingIsComputed)
{
    Build(0.5);
    Tasks.waterSolve = RecordingWaterSolve;
    SolveFlowSingleBlock();
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(0, NoBlockPassEntries);
    EXPECT_EQ(1, BlockPass[1]);
    EXPECT_EQ(0.5, TimeStep);
}

// The highest porous block is the pass; with its porous flag 1 the driver runs the F 326
// iterations, otherwise K 1, both with the F 326 time step, and TimeStep is given back.
TEST_F(SingleBlock, HighestPorousBlockRunsWithTheF326TimeStepAndIterations)
{
    const struct { int flag3, outer; } cases[] = {{1, 4}, {2, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flag3);
        ResetStore();
        ResetFlowState();
        Build(0.5);
        BlockRecords[2].porousFlag = 1;
        BlockRecords[3].porousFlag = k.flag3;
        Tasks.waterSolve = WaterSolve;
        SolveFlowSingleBlock();
        EXPECT_EQ(k.outer, Script.OuterIterations());
        EXPECT_DOUBLE_EQ(2.5 * k.outer, stime);
        EXPECT_EQ(0.5, TimeStep);
        EXPECT_EQ(3, NoBlockPassEntries);
        EXPECT_EQ((std::vector<int>{0, 1, 1}), (std::vector<int>{BlockPass[1], BlockPass[2], BlockPass[3]}));
    }
}

// A steady run holds no old-value arrays, so the transient F 326 time step is refused before the
// flow starts; F 326 with time step 0 computes the block steady.
TEST_F(SingleBlock, TransientF326InASteadyRunIsRefused)
{
    Build(1e-20);
    BlockRecords[1].porousFlag = 1;
    EXPECT_EQ(1, ExitCodeOf([] { SolveFlowSingleBlock(); }));
    EXPECT_EQ(0, Script.OuterIterations());
    EXPECT_TRUE(EndsWith(Log(), "Error: task D computes block 1 with the F 326 time step 2.5 s, a transient flow whose "
                                "old-value arrays only a transient run (F 33 time step above 0) allocates\n"))
        << Log();
    DTaskTimeStep = 0.0;
    SolveFlowSingleBlock();
    EXPECT_EQ(4, Script.OuterIterations());
    EXPECT_EQ(1e-20, TimeStep);
}

// Task D and F 152 are no longer refused at the start: D without a porous block does nothing, and
// W with F 152 reaches the grid-sequencing driver, which refuses a run without a grid.
TEST_F(SingleBlock, TaskDAndF152RunFromTheTaskDriver)
{
    dir.Write("boogie.mpi1", "");
    dir.Write("control", "F 2 DMW\nF 152 2\n");
    static int written;
    written = 0;
    Tasks.byLetter['M' - 'A'] = [] { return ++written, 0; };
    EXPECT_EQ(1, ExitCodeOf([] { RunTasks(); }));
    EXPECT_EQ(1, written);
    EXPECT_TRUE(EndsWith(Log(), "Error for F 152 2: grid level 1 has no block record; the coarse levels are the "
                                "column blocks of RebuildColumnBlock\n"))
        << Log();
}


// Task W's grid-sequencing driver on the real flow steps: a laminar channel (constant viscosity,
// no-slip bed under a fixed lid) with F 152 2 and 3, its column levels built by the driver, against
// the converged field of WaterSolve alone.
class GridLevelsChannel : public StoreTest {
protected:
    GridLevelsChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~GridLevelsChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // A fresh store and log, the channel with F 152 `levels` and K 1 `k1`; WaterSolve alone for 0
    // levels, else the driver of the task table.
    void Run(int levels, int k1)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        SetChannelSettings(channel_);
        iterGlobalMax = k1;
        CoarseGridLevels = levels;
        BuildRoomyChannel(channel_.box);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        if (levels == 0) {
            WaterSolve();
            return;
        }
        Tasks = BuiltInTaskServices();
        Tasks.solveFlowGridLevels();
    }

    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    const Channel channel_{{.ni = 20, .nj = 4, .nk = 5, .length = 2.0, .width = 0.4, .depth = 0.1}, 0.02, true};
    const int threads_;
};

// Each coarse level converges from its start, then level 1 converges within its own K 1 onto the
// field of the single grid; with a K 1 too small for level 1 the run ends with the warning.
TEST_F(GridLevelsChannel, LaminarChannelConvergesOnTheFineGrid)
{
    constexpr int k1 = 2000;
    Run(0, k1);
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Log();
    const std::vector<double> reference = ChannelField(channel_);
    const int single = Iter;
    std::string counts = "WaterSolve alone: " + std::to_string(single) + " iterations";
    for (int levels : {2, 3}) {
        SCOPED_TRACE(levels);
        Run(levels, k1);
        EXPECT_EQ(0, StopFlag);
        ASSERT_EQ(levels, NoBlocks);
        EXPECT_EQ(channel_.box.ni * channel_.box.nj, BlockRecords[2].lastCell - BlockRecords[2].firstCell + 1);
        const std::string log = Log();
        EXPECT_EQ(levels, Count(log, "Solution converged\n")) << log;
        EXPECT_TRUE(EndsWith(log, "Solution converged\n") || Contains(log.substr(log.rfind("Iter: ")), "converged"));
        EXPECT_LT(Iter, k1);
        EXPECT_FALSE(Contains(log, "Warning: no convergence"));
        const double worst = WorstDifference(ChannelField(channel_), reference);
        EXPECT_LT(worst, 0.005 * channel_.MeanVelocity());
        counts += ", F 152 " + std::to_string(levels) + ": level 1 " + std::to_string(Iter) + " iterations, worst " +
                  std::to_string(worst / channel_.MeanVelocity()) + " of the mean velocity";
    }
    Run(2, 5);
    EXPECT_TRUE(Contains(Log(), "Warning: no convergence after 5 iterations")) << Log();
    RecordProperty("fields", counts);
    std::printf("%s\n", counts.c_str());
}

}  // namespace
