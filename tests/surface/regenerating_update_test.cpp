// The regenerating free-surface update with doubles for the called routines: the method table of
// F 36, the sediment case without regeneration, the boogie-t lines, the P 15 writes and the
// volume change; SumWaterVolume and CopySolutionToBedCells on the box channel.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "helpers/text.h"
#include "surface/free_surface_update.h"
#include "surface/regenerating_update.h"
#include "surface/surface_reference.h"
#include "surface/water_level_box.h"

namespace {

// Runs the regenerating update against lambdas that append a name to one shared list, so the tests
// can compare the order of calls as a vector of strings. Start rebuilds the store and the box,
// empties the list and installs the doubles, so a test calls it first, then sets its options, then
// runs the update. Both step tables are global, which is why the fixture's destructor puts the
// built-in routines back. Where numbers matter, as with the shift and the copy to the bed cells,
// the real routine runs instead.
std::vector<std::string> Calls;
// Lets the volume double answer by turn: 10.0 on the first call after Start and 7.5 on later ones,
// which makes the expected change 10.0 - 7.5 = 2.5.
int VolumeCalls = 0;

void Record(const std::string& s) { Calls.push_back(s); }

class Regenerating : public WaterLevelBox {
protected:
    ~Regenerating() override
    {
        SurfaceSteps = BuiltInSurfaceSteps();
        RegeneratingSteps = BuiltInRegeneratingSteps();
    }
    void Start()
    {
        ResetStore();
        FreeSurfaceMethod = 8;
        Build(3, 3, 1);
        SetAllLevels(1.0);
        SurfaceRegenerateVariant = 1;
        Calls.clear();
        VolumeCalls = 0;
        SurfaceSteps.computeFroudeAndDepth = [](int, int) { Record("froude"); };
        SurfaceSteps.setBoundaryWaterLevels = [](double) { Record("boundary"); };
        SurfaceSteps.transferNestedWaterLevels = [] { Record("nested"); };
        SurfaceSteps.smoothPointWaterLevels = [] { Record("smooth"); };
        SurfaceSteps.writeResults = [] { Record(std::string("write ") + OutputTitle); };
        SurfaceSteps.exchangeLevels = [] { Record("exchange"); };
        SurfaceSteps.unstructure = [] { Record("unstructure"); return NoCells; };
        SurfaceSteps.metric = [] { Record("metric"); };
        // These two record nothing, which is why the expected lists end in exchange, unstructure,
        // metric without an entry for them.
        SurfaceSteps.rebuildColumnIndex = [] {};
        SurfaceSteps.computeSurfaceFluxes = [](int, int) {};
        RegeneratingSurfaceSteps& r = RegeneratingSteps;
        r.sumWaterVolume = [] { return ++VolumeCalls == 1 ? 10.0 : 7.5; };
        // Marks the start of the window that MethodCalls reads, and leaves values that later cases
        // depend on: column (4, 2) for the pressure call and level 1.2 for the shift.
        r.computeSurfaceReference = [] {
            Record("reference");
            iPres = 4, jPres = 2, GlobZRef = 1.2;
        };
        r.option2 = [] { Record("option2"); };
        r.option4 = [] { Record("option4"); };
        r.option7 = [] { Record("option7"); };
        r.option8 = [] { Record("option8"); };
        r.fixReferenceWaterLevel = [] { Record("fix"); };
        r.setWaterLevelEquationCoefficients = [] {
            Record("coefficients");
            Cf[5] = 2.5;
        };
        r.addWaterLevelFluxSources = [] { Record("fluxSources"); };
        r.correctLines = [] { Record("lines"); };
        r.sweepBedCells = [](int mode) { Record("sweep " + std::to_string(mode) + " from " + std::to_string(Cf[5])); };
        r.checkSurfaceAlgorithmValues = [] { Record("check"); };
        r.updatePointWaterLevels = [](bool) { Record("points"); };
        r.updatePointWaterLevelsUpwind = [] { Record("upwind"); };
        r.setOutflowWaterLevelsManning = [] { Record("manning"); };
        r.copySolutionToBedCells = [] { Record("copy"); };
        r.waterLevelsFromPressure = [](int f, double x) {
            Record("pressure " + std::to_string(f == BottomCellOfColumn(4, 2)) + " " + std::to_string(x));
        };
        r.waterLevelChangeFromContinuity = [] { Record("continuity"); };
        r.uniformShift = [] { Record("shift"); };
        r.setGroupWaterLevel = [](double) { Record("group"); };
        // A leftover for the sweep double, which logs Cf[5]: methods 4, 7 and 8 must log 0.0, so
        // the update has to clear Cf before sweeping, while method 9 must log the 2.5 left by its
        // coefficients double.
        for (int c = 0; c <= NoCells; ++c) Cf[c] = 9.0;
        // 981 Pa times 0.000101937 is about 0.1 m, so method 10 has to pass on 1.2 - 0.1 = 1.1.
        Pres[BottomCellOfColumn(4, 2)] = 981.0;
    }
    // The calls of step 7 alone.
    static std::vector<std::string> MethodCalls()
    {
        std::vector<std::string> m;
        bool in = false;
        for (const std::string& c : Calls) {
            if (c == "exchange") break;
            if (in) m.push_back(c);
            // Tested after the push, so the marker itself stays out of the result. Group,
            // boundary, nested and smooth calls fall into the same window, so cases compared
            // through this function must leave those options off.
            if (c == "reference") in = true;
        }
        return m;
    }
};

TEST_F(Regenerating, MethodTableOfF36)
{
    const std::string zero = std::to_string(0.0), nine = std::to_string(9.0), start = std::to_string(2.5);
    using V = std::vector<std::string>;
    // The debug letter decides whether check appears, but not alike for all methods: with D,
    // methods 4 and 9 run it and method 7 does not, while with E method 7 does. An empty list
    // means that nothing is called between reference and exchange.
    const struct { int method; char debug; V calls; } cases[] = {
        {0, ' ', {"option2"}},
        {2, ' ', {"option2"}},
        {3, ' ', {"shift"}},
        {4, 'D', {"option4", "sweep 4 from " + zero, "check", "points"}},
        {5, ' ', {"continuity"}},
        {6, ' ', {"continuity"}},
        {7, 'D', {"option7", "fix", "sweep 8 from " + zero, "points"}},
        {7, 'E', {"option7", "fix", "sweep 8 from " + zero, "check", "points"}},
        {8, 'E', {"option8", "sweep 8 from " + zero, "check", "points"}},
        {9, 'D', {"coefficients", "fix", "lines", "sweep 4 from " + start, "check", "points"}},
        {10, ' ', {"pressure 1 " + std::to_string(1.2 - 0.000101937 * 981.0)}},
        {1, ' ', {}}, {11, ' ', {}}, {15, ' ', {}}, {19, ' ', {}}, {50, ' ', {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.method);
        Start();
        FreeSurfaceMethod = k.method;
        DebugLetter = k.debug;
        UpdateFreeSurfaceRegenerating();
        EXPECT_EQ(k.calls, MethodCalls());
        EXPECT_EQ("froude", Calls.front());
        EXPECT_EQ((V{"exchange", "unstructure", "metric"}), V(Calls.end() - 3, Calls.end()));
        EXPECT_EQ(1, GridChangedFlag);
    }

    Start();                                     // the options of methods 7 and 9
    FreeSurfaceMethod = 7;
    // The upwind levels take the place of the points call instead of adding to it; the Manning
    // outflow and the copy then follow in that order.
    UpwindPointLevels = 1, ManningOutflowLevels = 1, WaterLevelChangeMode = 4;
    UpdateFreeSurfaceRegenerating();
    EXPECT_EQ((V{"option7", "fix", "sweep 8 from " + zero, "upwind", "manning", "copy"}), MethodCalls());
    Start();
    FreeSurfaceMethod = 9;
    F322Option2 = 1;
    UpdateFreeSurfaceRegenerating();
    EXPECT_EQ((V{"coefficients", "fluxSources", "fix", "lines", "sweep 4 from " + start, "points"}), MethodCalls());
}

TEST_F(Regenerating, PassesWritesSedimentAndVolumeChange)
{
    Start();
    FreeSurfaceMethod = 50;
    BoundaryLevelMode = 1, NestingMode = 3, PointLevelSmoothing = 1, SurfaceRefGroup = 2;
    // Iteration 6 lies past start 5, so results are written both before and after the grid update.
    // The comparison is strict, as the run with start 6 below shows.
    IntermediateResultsStart = 5, Iter = 6;
    DischargeRatingMode = 1;
    UpdateFreeSurfaceRegenerating();
    EXPECT_EQ((std::vector<std::string>{"froude", "reference", "group", "boundary", "nested", "smooth",
                                        "write Written from surface, before grid update", "exchange", "unstructure",
                                        "metric", "write Written from surface, after grid update"}),
              Calls);
    EXPECT_EQ(2.5, WaterVolumeChange);          // V0 - V1, after the regeneration

    Start();                                     // at iteration P 15 itself: no writes
    IntermediateResultsStart = 6, Iter = 6;
    UpdateFreeSurfaceRegenerating();
    for (const std::string& c : Calls) EXPECT_NE(0u, c.rfind("write", 0)) << c;

    Start();                                     // sediment without F 166 or F 308
    FlagTSC = 1;
    DischargeRatingMode = 1;
    // Cleared so that the 2.5 of the first run cannot satisfy the check below.
    WaterVolumeChange = 0.0;
    UpdateFreeSurfaceRegenerating();
    // The sediment run ends with the exchange, without unstructure or metric, yet it still sets
    // the volume change and the grid flag.
    EXPECT_EQ("exchange", Calls.back());
    EXPECT_EQ(2.5, WaterVolumeChange);
    EXPECT_EQ(1, GridChangedFlag);
}

TEST_F(Regenerating, SeriesLinesOnlyForMethodThreeWithE)
{
    for (const int method : {4, 3}) {
        Start();
        // Has to follow Start, which puts the recording double into the same slot.
        RegeneratingSteps.uniformShift = ShiftSurfaceToGlobalReference;
        FreeSurfaceMethod = method;
        DebugLetter = 'E';
        UpdateFreeSurfaceRegenerating();
        EXPECT_EQ(method == 3, dir.Exists("boogie-t")) << method;
    }
    EXPECT_NEAR(1.2, Level(4, 2), 1e-12);       // shifted to GlobZRef
    EXPECT_NEAR(1.2, Level(1, 1), 1e-12);
    UpdateFreeSurfaceRegenerating();             // same process: appended, no second header
    const std::string text = dir.Read("boogie-t");
    EXPECT_EQ(1, CountOf(text, "Time     dh    Czcenter"));
    EXPECT_EQ(3, CountOf(text, "\n"));
    const int f = BottomCellOfColumn(4, 2);
    char line[64];
    std::snprintf(line, sizeof line, " %d 4 2 1.200000 1.200000\n", f);
    EXPECT_NE(std::string::npos, text.find(line)) << text;
}

TEST_F(Regenerating, VolumeAndCopiedSolution)
{
    ResetStore();
    WaterLevelChangeMode = 3;
    Build(3, 2, 2);
    EXPECT_NEAR(3.0 * 2.0 * 1.0, SumWaterVolume(), 1e-9);
    const int c = BottomCellOfColumn(3, 2), b = Cbedcell[c];
    Cf[c] = 0.4;
    BLevelCorrection[b] = 1.0;
    CopySolutionToBedCells();
    EXPECT_EQ(0.4, BLevelCorrection[b]);
    WaterLevelChangeMode = 4;
    BLevelCorrection[b] = 1.0;
    CopySolutionToBedCells();
    // Mode 4 takes the mean of the old and the new value: (1.0 + 0.4) / 2 = 0.7.
    EXPECT_NEAR(0.7, BLevelCorrection[b], 1e-12);
    WaterLevelChangeMode = 1;
    CopySolutionToBedCells();
    // Mode 1 leaves the 0.7 alone; a copy would have given 0.4 and another mean 0.55.
    EXPECT_NEAR(0.7, BLevelCorrection[b], 1e-12);
}

}  // namespace
