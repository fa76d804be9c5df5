// The water-flow driver frame on a 2 x 2 x 2 box whose flow steps are doubles: outer counts,
// the reporting schedule, the transient early exit, the stops, the refusals and the end of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "flow/flow_fixture.h"
#include "helpers/reader_fixture.h"
#include "surface/free_surface_update.h"

namespace {

// Gives every test a clean set of the global run variables and a way to call the driver that
// survives an exit. The settings, the step tables and the call record in Script are all globals,
// so a test changes them through the hooks of Fresh or after it, calls Solve once, and then reads
// Script, the log and the globals. A test that needs several cases calls Fresh for each, since
// whatever one run leaves behind would otherwise be the start of the next.
class FlowDriver : public StoreTest {
protected:
    // Runs Fresh without hooks, so a test that only sets a scripted residual can call Solve
    // straight away.
    FlowDriver() { Fresh(); }
    ~FlowDriver() override { ResetFlowState(); }

    // A new store and log; `beforeGrid` may change what is allocated, `afterGrid` the rest.
    void Fresh(const std::function<void()>& beforeGrid = {}, const std::function<void()>& afterGrid = {})
    {
        // The order matters: the doubles go in before both hooks, so a hook can replace a single
        // step and keep its own version; beforeGrid must come ahead of BuildFlowBox, because sizes
        // such as NoComponents and settings such as TimeStep have to be in place when the box is
        // built.
        ResetStore();
        ResetFlowState();
        Tasks = BuiltInTaskServices();
        InstallFlowDoubles();
        if (beforeGrid) beforeGrid();
        BuildFlowBox();
        // Removing the log after the box is built leaves Log() with only what comes later, which
        // lets tests compare the whole log with one expected message.
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        if (afterGrid) afterGrid();
    }
    // WaterSolve's result, or the exit code when it ended the process (then -1000 - code).
    int Solve()
    {
        // Stays 0 when the process exits, which would look like convergence, so the exit code is
        // tested first. Exit code 1 becomes -1001 and exit code -5 becomes -995, both far from the
        // driver's own results 0 and 1.
        int result = 0;
        const std::optional<int> code = ExitCodeOf([&] { result = WaterSolve(); });
        return code ? -1000 - *code : result;
    }
    // Number of recorded inner iterations in each outer one, in order. A call with inner equal to
    // 1 opens a new entry, so the inner numbers 1 2 3 1 2 3 give {3, 3}. The first recorded call
    // must have inner 1, because back() needs an entry to count in.
    static std::vector<int> CallsPerOuterIteration()
    {
        std::vector<int> n;
        for (const FlowCall& c : Script.calls) {
            if (c.inner == 1) n.push_back(0);
            ++n.back();
        }
        return n;
    }
};

// Entry for the letter S of the task table in the sediment-loop case below; it does no work, as
// that test calls WaterSolve directly.
int SedimentLoop() { return 0; }

TEST_F(FlowDriver, OuterIterationCountFollowsTheCaller)
{
    // The expected values are the number of outer iterations, the global Iter after the call, and
    // QuietIteration as the last recorded call saw it. In the sediment-loop case one outer
    // iteration runs while Iter stays at the caller's 5; the coarse level starts with Iter at 3
    // and still runs 1 to 300.
    const struct { const char* name; void (*set)(); int outer, iterAfter, quiet; } cases[] = {
        {"K 1", [] { iterGlobalMax = 7; }, 7, 7, 0},
        {"sediment loop, F 37 1: Iter and QuietIteration are the loop's",
         [] { FlagTSC = 1; Iter = 5; QuietIteration = 1; Tasks.byLetter['S' - 'A'] = SedimentLoop; }, 1, 5, 1},
        {"a coarse level of F 152", [] { CoarseGridLevels = 2; CurrentGridLevel = 2; Iter = 3; }, 300, 300, 0},
        {"the finest level of F 152: its own K 1",
         [] { CoarseGridLevels = 2; CurrentGridLevel = 1; iterGlobalMax = 7; }, 7, 7, 0},
        {"porous pass of task D, F 326",
         [] { NoBlockPassEntries = 1; BlockRecords[1].porousFlag = 1; DTaskIterations = 4; }, 4, 4, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh({}, k.set);
        EXPECT_EQ(1, Solve());
        // An assertion that ends the test, because the next lines take back() of the recorded
        // calls, which must not be empty.
        ASSERT_EQ(k.outer, Script.OuterIterations());
        EXPECT_EQ(k.outer, Script.calls.back().outer);
        EXPECT_EQ(k.iterAfter, Iter);
        EXPECT_EQ(k.quiet, Script.calls.back().quiet);
    }
}

TEST_F(FlowDriver, ReportsTheFirstTenEveryTenthBelowAHundredThenEveryF53th)
{
    std::vector<int> all;
    for (int i = 1; i <= 250; ++i) all.push_back(i);
    // With interval 30, iteration 100 is not reported: tens count only below 100, and from there
    // on multiples of 30, so 120 follows 90. Iteration 250 is a multiple of neither interval and
    // appears because it is the last one. The letter E reports all 250.
    const struct { int resultsInterval; char letter; std::vector<int> reported; } cases[] = {
        {100, 'N', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 250}},
        {30, 'N', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 120, 150, 180, 210, 240, 250}},
        {100, 'E', all},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.resultsInterval);
        Fresh({}, [&] {
            iterGlobalMax = 250;
            ResultsInterval = k.resultsInterval;
            DebugLetter = k.letter;
        });
        EXPECT_EQ(1, Solve());
        std::vector<int> reported;
        for (const FlowCall& c : Script.calls) {
            EXPECT_EQ(c.outer, c.iter);
            // A recorded QuietIteration of 0 marks an iteration that is reported.
            if (c.quiet == 0) reported.push_back(c.iter);
        }
        EXPECT_EQ(k.reported, reported);
    }
}

TEST_F(FlowDriver, TransientStepLeavesItsInnerIterationsBelowF54OnlyWithoutBlockFiles)
{
    const struct { const char* name; double timeStep; int fileBlock; int used, writes; double time; } cases[] = {
        {"transient", 1.5, 0, 3, 0, 3.0},
        {"transient with F 308", 1.5, 1, 5, 1, 3.0},    // a block run writes its results at the end
        {"steady", 1e-20, 0, 5, 0, 0.0},                 // 0.001 is not below the convergence limit
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Two outer iterations are two time steps here, so a step of 1.5 brings stime to 3.0,
        // whether or not the inner iterations stop early.
        Fresh([&] { TimeStep = k.timeStep; }, [&] {
            FileBlockNumber = k.fileBlock;
            DischargeGroups[1].discharge = 100.0;   // block runs take their norms from group 1
            iterGlobalMax = 2;
            InnerIterations = 5;
        });
        // The residual falls tenfold per inner iteration and the third value is the first one low
        // enough to leave the loop, hence 3 of the 5 in the transient case. The other two cases go
        // through all 5 with the same residuals.
        Script.residual = [](int, int, int inner) { return inner == 1 ? 0.1 : inner == 2 ? 0.01 : 0.001; };
        EXPECT_EQ(1, Solve());
        EXPECT_EQ(std::vector<int>(2, k.used), CallsPerOuterIteration());
        EXPECT_EQ(k.used, InnerIterationsUsed);
        EXPECT_EQ(k.writes, Script.writes);
        EXPECT_DOUBLE_EQ(k.time, stime);
    }
}

TEST_F(FlowDriver, ConvergenceStopsTheRunAtOnceAndWritesResultsOnce)
{
    // Works on the state the constructor built. The residual depends on the outer iteration alone,
    // and 5e-4 from the fourth one on is the first value that counts as converged, so the run
    // returns 0 after four outer iterations.
    Script.residual = [](int, int outer, int) { return outer == 1 ? 1.0 : outer == 2 ? 0.1 : outer == 3 ? 0.01 : 5e-4; };
    EXPECT_EQ(0, Solve());
    EXPECT_EQ(4, Script.OuterIterations());
    EXPECT_EQ(1, Script.writes);
    EXPECT_EQ(3, AverageCount);          // nothing after the inner iterations of the last one
    EXPECT_EQ(1, CountOf(Log(), "Solution converged\n"));
    EXPECT_STREQ("Written from watersolver due to convergence", OutputTitle);
    EXPECT_EQ(0, StopFlag);
}

TEST_F(FlowDriver, SettingsOfServicesNotInThisBuildAreRefusedBeforeTheFirstStep)
{
    // Each row holds a setting, the exit code and the complete log. Rows for a missing service set
    // its table entry to nullptr themselves, so they hold whether or not the build supplies that
    // service.
    const struct { const char* name; void (*set)(); int code; const char* message; } cases[] = {
        {"F 322 1 in a steady run", [] { FreeSurfaceMethod = 9; SurfaceRegenerateVariant = 1; F322Option1 = 1; }, 1,
         "Error in control: F 322 first value 1 (time term of the water-level equation, F 36 9) divides by the "
         "time step, and the run is steady (F 33 time step 1e-20); give a time step in F 33 or F 322 0\n"},
        {"F 116 9", [] { FreeSurfaceMethod = 2; Surface2DMethod = 9; SurfaceSteps.surface2DLL = nullptr; }, 1,
         "Error: F 116 9 (depth-averaged surface levels, surface2DLL) is not available in this build\n"},
        {"F 238 4", [] { FreeSurfaceMethod = 3; NestingMode = 4; SurfaceSteps.averageNestedPressures = nullptr; }, 1,
         "Error: F 238 4 (nested-block pressures, AverageNestedPressures) is not available in this build\n"},
        {"F 36 13", [] { FreeSurfaceMethod = 13; Steps.surfaceTfs = nullptr; }, 1,
         "Error: F 36 13 (transient free surface, surface_tfs) is not available in this build\n"},
        {"F 36 50", [] { FreeSurfaceMethod = 50; Steps.updateSurfaceLevels = nullptr; }, 1,
         "Error: F 36 50 (water-level equation, UpdateSurfaceLevels) is not available in this build\n"},
        {"F 289 0 steady with F 236 2", [] { PorousBlockMode = 2; FillRatioSurfaceMethod = 0; }, 1,
         "Error: F 289 0 divides by the time step: it needs a transient run (F 33 time step above 0) with F 236 2\n"},
        {"F 289 3 steady with F 236 3", [] { PorousBlockMode = 3; FillRatioSurfaceMethod = 3; }, 1,
         "Error: F 289 3 divides by the time step: it needs a transient run (F 33 time step above 0) with F 236 3\n"},
        {"F 50", [] { NoComponents = 2; Steps.addWaterQualitySources = nullptr; }, 1, "Error: F 50 2 (water-quality components) is not available in this build\n"},
        {"F 1 Q", [] { DebugLetter = 'Q'; }, -5,
         "Error: The F 1 Q data set in the control file is only used when generating\n"
         "the grid. It is not used when running the program\n\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh({}, k.set);
        EXPECT_EQ(-1000 - k.code, Solve());
        EXPECT_EQ(k.message, Log());
        // No metrics call means that the refusal came before the start of the run, not at the
        // first use of the setting.
        EXPECT_EQ(0, Script.metrics);
        // Rows above clear entries of this global table; putting the built-in ones back keeps a
        // cleared entry from deciding the outcome of a later row.
        SurfaceSteps = BuiltInSurfaceSteps();
    }

    // The node rule, the uniform shift, the column methods and the regenerating update are built:
    // they start, and so does G 6 under a fixed lid; the free-surface settings count only where the
    // driver calls the update.
    const struct { const char* name; void (*set)(); } started[] = {
        {"F 36 2", [] { FreeSurfaceMethod = 2; }},
        {"F 36 3", [] { FreeSurfaceMethod = 3; }},
        {"F 36 4", [] { FreeSurfaceMethod = 4; }},
        {"F 36 10", [] { FreeSurfaceMethod = 10; }},
        {"F 323 with G 6", [] { ReferenceCell = 5; SurfaceRegenerateVariant = 2; }},
        {"F 322 1 with F 323 and F 36 2", [] { FreeSurfaceMethod = 2; SurfaceRegenerateVariant = 1; F322Option1 = 1; }},
        {"G 6 with F 36 0", [] { ReferenceCell = 5; }},
        {"F 116 without an update", [] { Surface2DMethod = 3; }},
        {"F 116 9 with F 36 2", [] { FreeSurfaceMethod = 2; Surface2DMethod = 9; }},
    };
    for (const auto& k : started) {
        SCOPED_TRACE(k.name);
        Fresh({}, [&] {
            k.set();
            iterGlobalMax = 2;
            // Set after the row's own settings, so the surface update is an empty step in every
            // row and only the start-up checks are tested.
            Steps.updateFreeSurface = [](double) {};
        });
        EXPECT_EQ(1, Solve());
        EXPECT_LT(0, Script.metrics);
    }

    // a step that is reached and missing ends the run by name
    Fresh({}, [] {
        ReferenceCell = 5;
        SurfaceUpdateFlag = 0;
        Steps.solveVelocityComponents = nullptr;
    });
    // A step missing from Steps is found when the driver reaches it, so the run has already begun
    // and only the end of the log is compared.
    EXPECT_EQ(-1001, Solve());
    EXPECT_TRUE(EndsWith(Log(), "Error: the flow step SolveVelocityComponents is not available in this build\n"));
}

// F 289 4: the sand slide runs before the momentum step of the first inner iteration of each
// outer iteration.
TEST_F(FlowDriver, SandSlideRunsInTheFirstInnerIterationOfEachOuterOne)
{
    // Static so that the lambda, which captures nothing, can reach it; it outlives the test body
    // and is therefore cleared first.
    static std::vector<std::size_t> slides;
    slides.clear();
    Fresh({}, [] {
        FillRatioSurfaceMethod = 4;
        iterGlobalMax = 3;
        InnerIterations = 2;
        // Notes how many calls were recorded before the slide. With two inner iterations per outer
        // one that is 0, 2 and 4; a slide placed after the recorded step would give 1, 3 and 5.
        Steps.computeSandSlide = [] { slides.push_back(Script.calls.size()); };
    });
    EXPECT_EQ(1, Solve());
    EXPECT_EQ((std::vector<std::size_t>{0, 2, 4}), slides);
}

TEST_F(FlowDriver, EndOfRunResetsTheRunStateOrWritesTheBlockResults)
{
    const struct { const char* name; int fileBlock; int rhieChow, inFlowTask, writes; } cases[] = {
        {"one set of files", 0, 3, 0, 0},
        {"files per process, F 308", 1, 7, 1, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh({}, [&] {
            FileBlockNumber = k.fileBlock;
            DischargeGroups[1].discharge = 100.0;
            iterGlobalMax = 2;
            // The fallback shows in the inverse checked below: 1 / 0.001 = 1000, where the 0
            // itself would mean a division by zero.
            RelaxationFactor[1] = 0.0;   // falls back to 0.001
            RhieChowModeInput = 3;
            RhieChowMode = 7;
            InFlowTask = 1;
        });
        EXPECT_EQ(1, Solve());
        EXPECT_EQ(k.rhieChow, RhieChowMode);
        EXPECT_EQ(k.inFlowTask, InFlowTask);
        EXPECT_EQ(k.writes, Script.writes);
        EXPECT_DOUBLE_EQ(1000.0, RelaxVelocityInverse);
    }
}

TEST_F(FlowDriver, PressureStepFindsCfOnThePressureCorrectionAndTheDefectReachesTheMonitor)
{
    static bool pressureSawOwnArray;
    pressureSawOwnArray = false;
    Fresh({}, [] { iterGlobalMax = 1; });
    Steps.solveVelocityComponents = [](int) { Cf = Cu; };                 // a step that forgets to restore
    Steps.solvePressureCorrection = [](int) {
        pressureSawOwnArray = Cf == CfOwn;
        Csource[3] = -2e-5;                                                // defect left by the corrections
        Csource[5] = 4e-5;
    };
    EXPECT_EQ(0, Solve());               // the residuals are all 0: converged
    EXPECT_TRUE(pressureSawOwnArray);
    EXPECT_EQ(CfOwn, Cf);
    // The defects are summed with their signs, -2e-5 + 4e-5 = 2e-5, while DefMax keeps the largest
    // single one together with its cell number.
    EXPECT_DOUBLE_EQ(2e-5, Cont);
    EXPECT_DOUBLE_EQ(4e-5, DefMax);
    EXPECT_EQ(5, DefMaxCell);
}

TEST_F(FlowDriver, ComponentsAreSolvedOnTheWholeGridAndTheCallersRangeComesBack)
{
    static std::vector<int> equations;
    equations.clear();
    Fresh([] { NoComponents = 2; }, [] {
        iterGlobalMax = 1;
        // Half of the eight cells. The components must still be solved in all of them, and these
        // limits must be back in place afterwards.
        FirstCell = 1, LastCell = 4, FirstSurface = 1, LastSurface = 10;   // a G 25 pass of half the grid
    });
    // Empty, like the coefficient step below, so that the source step alone fills the equation and
    // the solution is known exactly.
    Steps.computeEddyViscosity = [](int, int) {};
    Steps.assembleConvectionDiffusionCoefficients = [](int, int) {};
    Steps.addWaterQualitySources = [] {
        equations.push_back(Equation);
        // Loops over the range the driver has set, so cells 5 to 8 get a source only if the driver
        // widened it. Each cell then solves to Csource / Cap: 6 / 2 = 3 for equation 8 and 12 / 2
        // = 6 for equation 9.
        for (int c = FirstCell; c <= LastCell; ++c) {
            Cap[c] += 2.0;
            Csource[c] += 6.0 * (Equation - 7);
        }
    };
    EXPECT_EQ(1, Solve());
    EXPECT_EQ((std::vector<int>{8, 9}), equations);
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_DOUBLE_EQ(3.0, Ccomp[0][c]) << c;
        EXPECT_DOUBLE_EQ(6.0, Ccomp[1][c]) << c;
    }
    EXPECT_EQ(1, FirstCell);
    EXPECT_EQ(4, LastCell);
    EXPECT_EQ(10, LastSurface);
}

}  // namespace

// Where the driver calls the surface update: after the inner iterations every F 105th outer
// iteration below F 224 (or, with F 224 negative, below 0.001 in the pressure correction; in a
// block run always), else a failure is counted; the fixed-lid level update every K 1th iteration
// below the G 6 limit; the method-6 update inside the last inner iteration, which ends the call.
TEST_F(FlowDriver, SurfaceUpdatesAreCalledWhereTheSettingsAskAndFailuresCounted)
{
    static int updates;
    // All rows ask for 20 outer iterations. The default interval gives updates at two of them,
    // interval 3 gives 20 / 3 = 6 and a level interval of 5 gives 4. An update that is due but
    // held back by the residual counts as a failure, so those rows expect 0 updates and 2
    // failures. The method-6 row must stay last, because the checks after the loop read what its
    // run left.
    const struct { const char* name; void (*set)(); double residual; int updates, failures, result; } cases[] = {
        {"F 36 2 every F 105th", [] { FreeSurfaceMethod = 2; }, 0.5, 2, 0, 1},
        {"F 105 3", [] { FreeSurfaceMethod = 3; SurfaceUpdateInterval = 3; }, 0.5, 6, 0, 1},
        {"above F 224", [] { FreeSurfaceMethod = 2; SurfaceUpdateResidual = 0.1; }, 0.5, 0, 2, 1},
        {"above F 224 in a block run",
         [] { FreeSurfaceMethod = 2; SurfaceUpdateResidual = 0.1; FileBlockNumber = 1; DischargeGroups[1].discharge = 100.0; },
         0.5, 2, 0, 1},
        {"F 224 negative, pressure correction below 0.001",
         [] { FreeSurfaceMethod = 2; SurfaceUpdateResidual = -1.0; Steps.solvePressureCorrection = [](int) { MaxResidual[4] = 5e-4; }; },
         0.5, 2, 0, 1},
        {"F 224 negative, pressure correction above", [] { FreeSurfaceMethod = 2; SurfaceUpdateResidual = -1.0; },
         0.5, 0, 2, 1},
        {"K 2 switches the update off", [] { FreeSurfaceMethod = 2; SurfaceUpdateFlag = 0; }, 0.5, 0, 0, 1},
        {"G 6 every K 1th below its limit", [] { ReferenceCell = 5; LevelUpdateInterval = 5; }, 0.005, 4, 0, 1},
        {"G 6 above its limit", [] { ReferenceCell = 5; LevelUpdateInterval = 5; }, 0.5, 0, 0, 1},
        {"F 36 6 inside the last inner iteration",   // with a double for the method this build does not hold
         [] { FreeSurfaceMethod = 6; InnerIterations = 2; SurfaceSteps.waterLevels = [] {}; }, 0.5, 1, 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        updates = 0;
        Fresh({}, [&] {
            iterGlobalMax = 20;
            Steps.updateFreeSurface = [](double) { ++updates; };
            // Runs after the counting double is installed and the iteration limit is set, so a row
            // can override either.
            k.set();
        });
        // Set to zero by hand so that each row counts its own failures only.
        SurfaceUpdateFailures = 0;
        Script.residual = [&k](int, int, int) { return k.residual; };
        EXPECT_EQ(k.result, Solve());
        EXPECT_EQ(k.updates, updates);
        EXPECT_EQ(k.failures, SurfaceUpdateFailures);
        SurfaceSteps = BuiltInSurfaceSteps();
    }
    EXPECT_EQ(1, Script.OuterIterations());   // the method-6 update ended the call in its first outer iteration
    EXPECT_TRUE(Contains(Log(), "Iter: 1, Resid:")) << Log();
    EXPECT_TRUE(Contains(Log(), "Warning: no convergence after 1 iterations, largest residual")) << Log();
}
