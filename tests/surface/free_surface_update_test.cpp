// The order of one free-surface update with doubles for the called routines (hand-overs, the
// passes after the level method, the regeneration and its log line, the bookkeeping), the water
// volume change, and a whole update of the box channel with the real routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "flow/water_solve.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "surface/free_surface_update.h"
#include "surface/surface_reference.h"
#include "surface/water_level_box.h"

namespace {

std::vector<std::string> Calls;
int CellsDropped = 0;                    // by the generator double

// Every node of the arrays moves by dz (both slots).
void MoveAllNodes(double dz)
{
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j) {
            ColumnLevels[i][j][NoLevels] += dz;
            ColumnLevels[i][j][NoLevels + 1] = ColumnLevels[i][j][NoLevels];
        }
}

class SurfaceUpdate : public WaterLevelBox {
protected:
    ~SurfaceUpdate() override { SurfaceSteps = BuiltInSurfaceSteps(); }

    // Doubles that record their names; the level method lowers every node by 0.1 m, the
    // generator drops CellsDropped cells and checks that the old values were copied before it.
    static void InstallDoubles()
    {
        Calls.clear();
        SurfaceSteps.regenerating = [] { Calls.push_back("regenerating"); };
        SurfaceSteps.averageNestedPressures = [] { Calls.push_back("averageNestedPressures"); };
        SurfaceSteps.computeFroudeAndDepth = [](int first, int last) {
            Calls.push_back("froude " + std::to_string(first) + " " + std::to_string(last));
        };
        SurfaceSteps.capBlockPressure = [] { Calls.push_back("capBlockPressure"); };
        SurfaceSteps.surface2DLL = [] { Calls.push_back("surface2DLL"); };
        SurfaceSteps.reference = [] { Calls.push_back("reference"); };
        SurfaceSteps.waterLevels = [] {
            Calls.push_back("waterLevels");
            MoveAllNodes(-0.1);
        };
        SurfaceSteps.setBoundaryWaterLevels = [](double z) { Calls.push_back("boundary " + std::to_string(z)); };
        SurfaceSteps.transferNestedWaterLevels = [] { Calls.push_back("nested"); };
        SurfaceSteps.smoothPointWaterLevels = [] { Calls.push_back("smooth"); };
        SurfaceSteps.writeResults = [] { Calls.push_back(std::string("write ") + OutputTitle); };
        SurfaceSteps.exchangeLevels = [] { Calls.push_back("exchange"); };
        SurfaceSteps.unstructure = [] {
            const bool copied = Cu_old && Cu_old[3] == Cu[3] && Pres_old[3] == Pres[3] && Cu_old2[3] == 7.0;
            Calls.push_back(copied ? "unstructure after the copies" : "unstructure");
            NoCells -= CellsDropped;
            return NoCells;
        };
        SurfaceSteps.metric = [] { Calls.push_back("metric"); };
        SurfaceSteps.rebuildColumnIndex = [] { Calls.push_back("rebuildColumnIndex"); };
        SurfaceSteps.computeSurfaceFluxes = [](int, int) { Calls.push_back("fluxes"); };
        SurfaceSteps.buildMultigridLevels = [] { Calls.push_back("multigrid"); };
    }
    // A fresh transient box (old-value arrays exist; `settings` run before the arrays are sized)
    // with the doubles in place.
    void Start(int ni = 3, int nj = 3, void (*settings)() = nullptr)
    {
        ResetStore();
        if (settings) settings();
        TimeStep = 1.0;
        ThreeLevelTime = 1;
        Build(ni, nj, 2);
        SetAllLevels(1.0);
        InstallDoubles();
        for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.5, Pres[c] = 100.0, Cu_old[c] = 7.0, CinvAp[c] = 3.0;
        ZRef = 0.75;
        PresRef = 0.0;
        GridChangedFlag = 0;
    }
};

TEST_F(SurfaceUpdate, HandOversRunAloneOrAfterTheColumnPreparations)
{
    Start();
    SurfaceRegenerateVariant = 1;
    NestingMode = 4;
    UpdateFreeSurface();
    EXPECT_EQ(std::vector<std::string>{"regenerating"}, Calls);
    EXPECT_EQ(0, GridChangedFlag);

    Start();
    NestingMode = 4;
    Surface2DMethod = 9;
    FreeSurfaceMethod = 7;
    InterfacePressureCoupling = 8;
    Ccells[0] = Ccelle[0] = 4;
    Pres[0] = 5.0;
    UpdateFreeSurface();
    const std::string froude = "froude " + std::to_string(BlockRecords[1].firstBedCell) + " " +
                               std::to_string(BlockRecords[1].lastBedCell);
    EXPECT_EQ((std::vector<std::string>{"averageNestedPressures", froude, "capBlockPressure", "surface2DLL"}), Calls);
    EXPECT_EQ(0, Ccells[0]);
    EXPECT_EQ(0, Ccelle[0]);
    EXPECT_EQ(0.0, Pres[0]);
    EXPECT_EQ(0, GridChangedFlag);
}

TEST_F(SurfaceUpdate, PassesRegenerationAndBookkeepingRunInTheirOrder)
{
    Start();
    BoundaryLevelMode = 1;
    NestingMode = 3;
    PointLevelSmoothing = 2;
    IntermediateResultsStart = 5;
    Iter = 6;
    MultigridMode = 1;
    SurfacePressureMode = -1;
    const int before = NoCells;
    CellsDropped = 2;
    UpdateFreeSurface();
    CellsDropped = 0;
    const std::vector<std::string> expected = {
        "reference", "waterLevels", "boundary 0.750000", "nested", "smooth",
        "write Written from surface, before grid update", "exchange", "unstructure after the copies", "metric",
        "rebuildColumnIndex", "fluxes", "multigrid", "write Written from surface, after grid update"};
    EXPECT_EQ(expected, Calls);
    EXPECT_TRUE(EndsWith(Log(), "Regenerating mesh from surface computation, cells: " + std::to_string(before) + " " +
                                    std::to_string(before - 2) + "\n"))
        << Log();
    EXPECT_EQ(1, CountOf(Log(), "Regenerating mesh"));
    EXPECT_EQ(0.0, CinvAp[1]);
    EXPECT_EQ(0.0, CinvAp[NoCells]);
    EXPECT_EQ(1, GridChangedFlag);
    for (int c = 0; c <= NoCells; ++c) ASSERT_EQ(0.0, Pres[c]) << c;   // F 128 -1

    // P 15 not below Iter, F 168 0: no result writes, no multigrid levels; F 187 0, F 238 5
    Start();
    NestingMode = 5;
    IntermediateResultsStart = 6;
    Iter = 6;
    UpdateFreeSurface();
    EXPECT_EQ((std::vector<std::string>{"reference", "waterLevels", "nested", "exchange", "unstructure after the copies",
                                        "metric", "rebuildColumnIndex", "fluxes"}),
              Calls);
}

TEST_F(SurfaceUpdate, GridThatCannotBeRegeneratedEndsTheRun)
{
    Start();
    SurfaceSteps.unstructure = [] { return -1; };
    const std::optional<int> code = ExitCodeOf([] { UpdateFreeSurface(); });
    ASSERT_TRUE(code);
    EXPECT_EQ(1, *code);
    EXPECT_TRUE(EndsWith(Log(), "Error: the grid could not be regenerated after the surface update\n")) << Log();
}

TEST_F(SurfaceUpdate, SedimentRunsRegenerateOnlyWhenAsked)
{
    const struct { const char* name; int regenerate, fileBlock; bool regenerates; } cases[] = {
        {"F 37 alone", 0, 0, false},
        {"F 166 1", 1, 0, true},
        {"F 308", 0, 1, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Start();
        FlagTSC = 1;
        RegenerateAfterSurface = k.regenerate;
        FileBlockNumber = k.fileBlock;
        const int lines = CountOf(Log(), "Regenerating mesh");
        UpdateFreeSurface();
        EXPECT_NEAR(0.9, Level(3, 3), 1e-12);                    // the nodes moved in every case
        EXPECT_EQ(k.regenerates ? 1 : 0, CountOf(Log(), "Regenerating mesh") - lines);
        EXPECT_EQ(k.regenerates ? 1 : 0, int(std::count(Calls.begin(), Calls.end(), "metric")));
        EXPECT_EQ(1, GridChangedFlag);
    }
}

// The generators of F 64 0, 30, 1 and 31 set the surface to the block levels: one warning per run.
TEST_F(SurfaceUpdate, FixedLevelGeneratorWarnsOnceThatTheSurfaceStays)
{
    const struct { int algorithm; int warnings; } cases[] = {{0, 1}, {30, 1}, {1, 1}, {31, 1}, {2, 0}, {7, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.algorithm);
        Start();
        GridAlgorithm = k.algorithm;
        const int before = CountOf(Log(), "Warning: F 64 ");
        for (SurfaceUpdates = 1; SurfaceUpdates <= 3; ++SurfaceUpdates) UpdateFreeSurface();
        EXPECT_EQ(before + k.warnings, CountOf(Log(), "Warning: F 64 ")) << Log();
        if (k.warnings) {
            EXPECT_TRUE(Contains(Log(), "Warning: F 64 " + std::to_string(k.algorithm) +
                                            " lays the block levels again at every regeneration: the water surface "
                                            "stays at the block levels (the layered blocks of F 64 2 to 7 follow "
                                            "the surface)\n"));
        }
    }
}

// 10 x 10 columns of 1 m2 lowered by 0.1 m release 10 m3.
TEST_F(SurfaceUpdate, VolumeChangeIsAQuarterOfTheFourfoldVolumeDifference)
{
    Start(10, 10);
    DischargeRatingMode = 1;
    UpdateFreeSurface();
    EXPECT_NEAR(10.0, WaterVolumeChange, 1e-9);
    Start(10, 10);
    DischargeRatingMode = 0;
    WaterVolumeChange = 3.0;
    UpdateFreeSurface();
    EXPECT_EQ(3.0, WaterVolumeChange);
}

TEST_F(SurfaceUpdate, ReferenceGroupLevelCorrectionsAndStatisticsAreReset)
{
    Start(3, 3, [] {
        PressureStatisticsMode = 1;
        WaterLevelChangeMode = 1;
    });
    SurfaceSteps.waterLevels = [] {};
    SurfaceRefGroup = 2;
    DischargeGroup& d = DischargeGroups[2];
    d.noSurfaces = 0;
    for (int c = Bottom(4, 3); c > 0; c = Ccellt[c]) d.surfaces[d.noSurfaces++] = Csurfe[c];
    BLevelCorrection[1] = BLevelCorrection[NoBedCells] = 0.3;
    PresTrendSample = 4;
    PresTrendCount[3][3] = 4, PresTrendSumP[3][3] = 40.0, PresTrendSumNP[3][3] = 1.0;
    UpdateFreeSurface();
    EXPECT_EQ(0.75, Level(4, 3));                                // the open east side of (4, 3)
    EXPECT_EQ(0.75, Level(4, 2));
    EXPECT_EQ(1.0, Copy(4, 3));                                  // slot NoLevels only
    EXPECT_EQ(1.0, Level(3, 3));
    EXPECT_EQ(0.0, BLevelCorrection[1]);
    EXPECT_EQ(0.0, BLevelCorrection[NoBedCells]);
    EXPECT_EQ(0, PresTrendSample);
    EXPECT_EQ(0, PresTrendCount[3][3]);
    EXPECT_EQ(0.0, PresTrendSumP[3][3]);
    EXPECT_EQ(0.0, PresTrendSumNP[3][3]);
}

// The real routines on the box but the generator (whose fixed-level algorithm keeps the levels of
// its block records): a time-series level 0.2 m above the surface with method 3 lifts every node
// and leaves the reference node at the series level.
TEST_F(SurfaceUpdate, MethodThreeWithATimeSeriesLiftsEveryNode)
{
    Build(4, 2, 3);
    SurfaceSteps.unstructure = [] { return NoCells; };
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.5;            // the reference column is the first
    FreeSurfaceMethod = 3;
    double times[1] = {0.0}, levels[1] = {1.2};
    NoTimeiSteps = 1;
    TimeiTimes = times;
    TimeiWaterLevel = levels;
    const int cells = NoCells;
    UpdateFreeSurface();
    NoTimeiSteps = 0;
    TimeiTimes = TimeiWaterLevel = nullptr;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(1.2, Level(i, j), 1e-12) << i << " " << j;
    EXPECT_NEAR(1.2, ZRef, 1e-12);
    EXPECT_EQ(5, iPres);
    EXPECT_EQ(2, jPres);
    EXPECT_EQ(cells, NoCells);
    EXPECT_EQ(1, CountOf(Log(), "Regenerating mesh from surface computation, cells: 24 24\n"));
    EXPECT_EQ(1, GridChangedFlag);
    EXPECT_EQ(1, SurfaceUpdates);
}

}  // namespace
