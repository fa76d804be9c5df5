// The iteration monitor alone: its log and vesmik lines, and each of its verdicts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "flow/flow_fixture.h"
#include "helpers/reader_fixture.h"

namespace {

// Exercises ReportIterationResiduals with hand-made residuals instead of a solved flow. Each case
// resets the global solver state, sets the few settings that matter, reports six residuals and
// compares the returned value with the log, StatusLine, StopFlag and the call counters in Script.
// A return of 1 ends the run, whether it converged, diverged or was stopped, so the tests tell the
// verdicts apart by these side effects. Because the state is global, settings must be made after
// the reset, and those that shape the grid arrays before the grid is built.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class FlowMonitor : public StoreTest {
protected:
    FlowMonitor() { Fresh(); }
    ~FlowMonitor() override { ResetFlowState(); }

    // Usable again within a test, so every row of a case table starts from the same state.
    // beforeGrid runs after the resets, which would otherwise undo its settings, and before
    // BuildFlowBox, because a transient TimeStep has to be known when the old-value arrays are
    // created.
    void Fresh(const std::function<void()>& beforeGrid = {})
    {
        ResetStore();
        ResetFlowState();
        InstallFlowDoubles();
        if (beforeGrid) beforeGrid();
        BuildFlowBox();
        // Without this the log would still hold the lines of the previous case, and the Contains
        // checks could match those.
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        // Scales the continuity check: a defect is tolerated up to 1e-6 * 10 = 1e-5.
        ResidualNorm[4] = 10.0;
        Iter = 7;
        // Starts at 1 so that a test can see a final verdict clear it.
        InFlowTask = 1;
    }
    // The monitor after an inner iteration whose six residuals are r1..r6.
    static int Report(int inner, double r1, double r2, double r3, double r4, double r5, double r6)
    {
        // Equations count from 1, so element 0 is only padding. All six are written on every call
        // because the monitor may change MaxResidual itself, as it does with tiny values.
        const double r[7] = {0.0, r1, r2, r3, r4, r5, r6};
        for (int e = 1; e <= 6; ++e) MaxResidual[e] = r[e];
        return ReportIterationResiduals(inner);
    }
    static int Report(int inner, double all) { return Report(inner, all, all, all, all, all, all); }
};

TEST_F(FlowMonitor, ReportLinesOfTheLogAndOfVesmik)
{
    // The header is written beforehand to show that the monitor appends its line and keeps what
    // the file holds.
    dir.Write("vesmik", "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n");
    Iter = 12;
    ResidualFileFlag = 1;
    DebugLetter = 'D';
    MonitorOutput = 4;
    Cont = 2e-6;
    DefMax = 0.5;
    // Selects the cell whose velocities appear in the log as U,V,W(2).
    DefMaxCell = 2;
    Cu[2] = 0.25, Cv[2] = -1.0, Cw[2] = 0.0;
    // The fifth residual, 1e-95, is treated as zero: it is printed as 0.00e+00 and also reset in
    // MaxResidual. The largest, 7.0, puts equation 6 in the status line.
    EXPECT_EQ(0, Report(1, 1.5e-3, 2e-4, 3e-5, 0.25, 1e-95, 7.0));
    // The counts fit a box of 2 x 2 x 2 cells: 8 cells, 3 * 3 * 3 = 27 points and 3 directions * 3
    // planes * 4 faces = 36 surfaces.
    EXPECT_EQ("Iter: 12, Resid: 1.50e-03 2.00e-04 3.00e-05 2.50e-01 0.00e+00 7.00e+00\n"
              "Cont: 2.00000000e-06, DefMax: 5.00000000e-01, U,V,W(2): 2.50000000e-01 -1.00000000e+00 "
              "0.00000000e+00\n"
              "NoCells = 8, NoSurfaces = 36, NoPoints = 27, InnerIter = 1\n"
              "Number of cells: 8, surfaces: 36, points: 27\n",
              Log());
    EXPECT_EQ("Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n"
              "12 0.001500 0.000200 0.000030 0.250000 0.000000 7.000000\n",
              dir.Read("vesmik"));
    EXPECT_STREQ("12 ResMax: 7.00e+00 for eq: 6", StatusLine);
    EXPECT_EQ(0.0, MaxResidual[5]);
}

TEST_F(FlowMonitor, ResidualLinesOnlyWhenTheIterationEndsTheOuterOneAndIsNotQuiet)
{
    const struct { const char* name; int quiet, inner, innerIterations; double timeStep; bool written; } cases[] = {
        {"last inner iteration", 0, 3, 3, 1e-20, true},
        {"quiet", 1, 3, 3, 1e-20, false},
        {"inner iteration before the last", 0, 2, 3, 1e-20, false},
        {"transient step below F 54", 0, 2, 3, 1.0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh([&] { TimeStep = k.timeStep; });
        QuietIteration = k.quiet;
        InnerIterations = k.innerIterations;
        EXPECT_EQ(0, Report(k.inner, 0.0015));
        EXPECT_EQ(k.written, Contains(Log(), "Iter: 7, Resid: 1.50e-03"));
        // The status line is refreshed even when the log line is suppressed. With six equal
        // residuals the first equation is the one named.
        EXPECT_STREQ("7 ResMax: 1.50e-03 for eq: 1", StatusLine);
    }
}

TEST_F(FlowMonitor, ConvergesBelowOneThousandthOnlyInSteadyOrF221RunsWithoutBlockFiles)
{
    const struct { const char* name; double resMax, timeStep; int f221, fileBlock; bool stops; } cases[] = {
        {"steady", 9.9e-4, 1e-20, 0, 0, true},
        {"exactly 0.001", 1e-3, 1e-20, 0, 0, false},
        {"all below 1e-90", 1e-95, 1e-20, 0, 0, true},
        {"transient", 9.9e-4, 1.0, 0, 0, false},
        {"transient with F 221", 9.9e-4, 1.0, 1, 0, true},
        {"block files, F 308", 9.9e-4, 1e-20, 0, 1, false},
        {"not a number", NaN, 1e-20, 0, 0, true},   // as diverged, below
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh([&] { TimeStep = k.timeStep; });
        ConvergeInTransient = k.f221;
        FileBlockNumber = k.fileBlock;
        // Only the third residual carries the tested value, so the verdict must come from the
        // maximum over all equations, and a NaN in the middle must not get lost among the small
        // ones.
        EXPECT_EQ(k.stops ? 1 : 0, Report(1, 1e-95, 1e-95, k.resMax, 1e-95, 1e-95, 1e-95));
        const bool converged = k.stops && !std::isnan(k.resMax);
        EXPECT_EQ(converged, Contains(Log(), "Solution converged\n"));
        EXPECT_EQ(converged ? 1 : 0, Script.writes);
        if (!converged) continue;
        EXPECT_STREQ("Solution converged  ", StatusLine);
        EXPECT_STREQ("Written from watersolver due to convergence", OutputTitle);
        EXPECT_EQ(0, InFlowTask);
        // Convergence returns 1 but leaves StopFlag at 0, unlike divergence and the stops tested
        // further down.
        EXPECT_EQ(0, StopFlag);
    }
}

TEST_F(FlowMonitor, NotANumberOrAboveF301StopsAsDiverged)
{
    // The limit itself is still accepted: with DivergenceLimit 100, a residual of 100.0 goes on
    // and 150.0 stops.
    const struct { const char* name; double resMax; bool stops; const char* line; } cases[] = {
        {"not a number", NaN, true, "Max residual is nan\n"},
        {"above F 301", 150.0, true, "Max residual is 1.500000e+02\n"},
        {"at F 301", 100.0, false, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        DivergenceLimit = 100.0;
        MaxFlushes = 3;                  // a steady run has nothing to flush back to
        EXPECT_EQ(k.stops ? 1 : 0, Report(2, 0.5, 0.5, k.resMax, 0.5, 0.5, 0.5));
        EXPECT_EQ(k.stops ? 1 : 0, StopFlag);
        EXPECT_STREQ(k.stops ? "Solution diverged" : "", FailedFlowStop);   // the run will end non-zero
        EXPECT_EQ(k.stops ? 1 : 0, Script.reports);
        if (!k.stops) continue;
        EXPECT_TRUE(EndsWith(Log(), std::string("Solution diverged after 2 inner and 7 outer iterations\n") + k.line));
        EXPECT_STREQ("Solution diverged  ", StatusLine);
        EXPECT_EQ(0, InFlowTask);
        EXPECT_EQ(0, FlushCount);
    }
}

TEST_F(FlowMonitor, FlushesRestoreTheStepStartClearingPressureThenTogglingF113ThenHalvingRelaxation)
{
    Fresh([] { TimeStep = 1.0; });
    MaxFlushes = 4;
    InitializeSolverParameters();        // working factors 0.8 0.2 0.5 0.5
    // Gives current and saved fields different values, so that each check shows where a value came
    // from: Pres 50 means untouched, 3 restored, 0 cleared. It is called again before each report
    // that needs it because a flush overwrites the current fields.
    auto blowUp = [] {
        for (int c = 1; c <= NoCells; ++c) {
            Pres[c] = 50.0, Cu[c] = 9.0, Ck[c] = 4.0;
            Pres_old[c] = 3.0, Cu_old[c] = 1.0, Ck_old[c] = 0.1;
        }
    };
    blowUp();
    // First flush: velocity and k return to their saved values, but pressure is set to 0 instead
    // of the saved 3.
    EXPECT_EQ(0, Report(1, 1e9));
    EXPECT_TRUE(EndsWith(Log(), "Solution flushed at Iter=7, InnerIter=1, Residual=1000000000.000000, relax = 0.200000\n"));
    EXPECT_EQ(0.0, Pres[4]);
    EXPECT_EQ(1.0, Cu[4]);
    EXPECT_EQ(0.1, Ck[4]);
    EXPECT_EQ(0, RhieChowMode);

    blowUp();
    // Second flush: pressure is now restored too, and RhieChowMode changes from 0 to 7 while the
    // relaxation factors stay as they were.
    EXPECT_EQ(0, Report(2, 2e9));
    EXPECT_EQ(3.0, Pres[4]);
    EXPECT_EQ(7, RhieChowMode);
    EXPECT_DOUBLE_EQ(0.2, RelaxPressure);

    blowUp();
    // Third flush: all factors are halved, 0.8 to 0.4 and 0.2 to 0.1. The stored inverse must
    // follow, 1 / 0.4 = 2.5.
    EXPECT_EQ(0, Report(3, 3e9));
    EXPECT_EQ(3, FlushCount);
    EXPECT_DOUBLE_EQ(0.1, RelaxPressure);
    EXPECT_DOUBLE_EQ(0.4, RelaxVelocity);
    EXPECT_DOUBLE_EQ(2.5, RelaxVelocityInverse);
    EXPECT_DOUBLE_EQ(0.25, RelaxK);
    EXPECT_DOUBLE_EQ(0.25, RelaxEpsilon);

    blowUp();
    EXPECT_EQ(0, Report(4, 2e9));        // not rising: no flush, and below F 301
    EXPECT_EQ(3, FlushCount);
    EXPECT_EQ(50.0, Pres[4]);
    EXPECT_EQ(0, Report(5, 2e10));       // rising again: the last flush of F 219 4, not diverged
    EXPECT_EQ(4, FlushCount);
    EXPECT_EQ(1, Report(6, 3e10));       // budget spent: diverged
    EXPECT_EQ(1, StopFlag);
}

TEST_F(FlowMonitor, SteadyRunSkipsTheFlushWithALogLine)
{
    // A flush budget is granted, so the steady run is the only reason for skipping the flush.
    MaxFlushes = 2;
    EXPECT_EQ(0, Report(1, 1e9));
    EXPECT_TRUE(EndsWith(Log(), "Solution not flushed at Iter=7, InnerIter=1: a steady run keeps no saved fields\n"));
    EXPECT_EQ(0, FlushCount);
    // The same residual of 2e10 that the transient run above still answers with a flush ends a
    // steady run.
    EXPECT_EQ(1, Report(2, 2e10));
    EXPECT_TRUE(Contains(Log(), "Solution diverged after 2 inner and 7 outer iterations\n"));
}

TEST_F(FlowMonitor, ContinuityErrorAndDebugStopEndTheRunWithStopFlag)
{
    // With the norm of 10 from Fresh the limit is 1e-5, so 1e-4 stops the run and -9e-6 does not.
    // The setters capture nothing, which lets the lambdas convert to plain function pointers.
    const struct { const char* name; void (*set)(); int stops, writes; const char* status; const char* line; } cases[] = {
        {"defect above 1e-6 of the norm", [] { Cont = 1e-4; }, 1, 0, "Error in continuity  ",
         "Error in continuity, WaterSolve. Defect = 0.000100 l/s\n"},
        {"with a free surface", [] { Cont = 1e-4; FreeSurfaceMethod = 2; }, 0, 0, "7 ResMax: 5.00e-01 for eq: 1", ""},
        {"F 85", [] { Cont = 1e-4; IgnoreContinuityError = 1; }, 0, 0, "7 ResMax: 5.00e-01 for eq: 1", ""},
        {"defect below 1e-6 of the norm", [] { Cont = -9e-6; }, 0, 0, "7 ResMax: 5.00e-01 for eq: 1", ""},
        {"F 183 99", [] { DebugDumpMode = 99; }, 1, 1, "Stopped for debug info    ", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        k.set();
        // A residual of 0.5 is too large to converge and raises no divergence, which leaves the
        // setting of the case as the only cause of a stop.
        EXPECT_EQ(k.stops, Report(1, 0.5));
        EXPECT_EQ(k.stops, StopFlag);
        // A stop without a results write marks the continuity error; the debug stop writes once.
        EXPECT_STREQ(k.stops && !k.writes ? "Error in continuity" : "", FailedFlowStop);   // a debug stop is no failure
        EXPECT_EQ(k.writes, Script.writes);
        EXPECT_STREQ(k.status, StatusLine);
        EXPECT_TRUE(EndsWith(Log(), k.line));
    }
}

}  // namespace
