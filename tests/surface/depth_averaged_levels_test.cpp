// surface2DLL on the box channel with doubles for the regeneration and the result writes: the
// level change of the fixed columns at their corner nodes, the other methods of F 36, the edge
// copying, the smoothing, the time and regeneration of sediment runs, the P 15 writes, and the
// reference level from the time series.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "helpers/fatal.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"
#include "surface/depth_averaged_levels.h"
#include "surface/free_surface_update.h"
#include "surface/water_level_box.h"

namespace {

using Nodes = std::map<std::array<int, 2>, double>;
std::vector<std::string> Calls;

class DepthAveraged : public WaterLevelBox {
protected:
    ~DepthAveraged() override
    {
        SurfaceSteps = BuiltInSurfaceSteps();
        NoTimeiSteps = 0;
        TimeiTimes = TimeiWaterLevel = nullptr;
        stime = 0.0;
    }
    // A 4 x 3 box of 2 layers, cell tops at 1 m, node levels at 0.9 m, reference column (5, 3).
    void Start(std::initializer_list<std::array<int, 2>> dry = {}, void (*settings)() = nullptr)
    {
        ResetStore();
        if (settings) settings();
        TimeStep = 1.0;
        ThreeLevelTime = 1;
        Build(4, 3, 2, dry);
        SetAllLevels(0.9);
        iPres = 5, jPres = 3;
        Calls.clear();
        SurfaceSteps.writeResults = [] { Calls.push_back(std::string("write ") + OutputTitle); };
        SurfaceSteps.unstructure = [] {
            Calls.push_back(Cu_old[3] == Cu[3] ? "unstructure after the copies" : "unstructure");
            return NoCells;
        };
        SurfaceSteps.metric = [] { Calls.push_back("metric"); };
        SurfaceSteps.rebuildColumnIndex = [] { Calls.push_back("rebuildColumnIndex"); };
        SurfaceSteps.computeSurfaceFluxes = [](int, int) { Calls.push_back("fluxes"); };
        for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.5, Cu_old[c] = 7.0, CinvAp[c] = 3.0;
        GridChangedFlag = 0;
    }
    // Group g made of the west surfaces of every cell of column (i, j); only the bottom one counts.
    static void GroupOfColumn(int g, int i, int j)
    {
        DischargeGroup& d = DischargeGroups[g];
        d.noSurfaces = 0;
        for (int c = Bottom(i, j); c > 0; c = Ccellt[c]) d.surfaces[d.noSurfaces++] = Csurfw[c];
    }
    // Every node of the block: the listed level, else `rest`, the copy equal to the level.
    static void ExpectLevels(const Nodes& expected, double rest)
    {
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 4; ++j) {
                const auto it = expected.find({i, j});
                const double z = it == expected.end() ? rest : it->second;
                EXPECT_NEAR(z, Level(i, j), 1e-12) << "node " << i << " " << j;
                EXPECT_EQ(Level(i, j), Copy(i, j)) << "node " << i << " " << j;
            }
    }
};

// With no coupling only the fixed columns carry a change (the difference of the one-row series
// level 1.2 to their top faces at 1.0); each corner node moves by the relaxation times the mean
// over the columns around it.
TEST_F(DepthAveraged, OnlyTheCornersOfTheFixedColumnsMove)
{
    Start();
    FreeSurfaceMethod = 4;
    PointLevelRelaxation = 0.5;
    ReferenceGroup = 1;
    GroupOfColumn(1, 2, 2);
    double times[] = {100.0}, levels[] = {1.2};
    NoTimeiSteps = 1, TimeiTimes = times, TimeiWaterLevel = levels;
    surface2DLL();
    const double d = 0.2, r = 0.5;
    EXPECT_NEAR(d, Cf[Bottom(5, 3)], 1e-12);
    EXPECT_NEAR(d, Cf[Bottom(2, 2)], 1e-12);
    for (int i = 2; i <= 5; ++i)
        for (int j = 2; j <= 4; ++j) {
            if ((i == 5 && j == 3) || (i == 2 && j == 2)) continue;
            EXPECT_EQ(0.0, Cf[Bottom(i, j)]) << i << " " << j;
        }
    EXPECT_EQ(0.0, Cf[Top(5, 3)]);
    ExpectLevels({{{4, 2}, 0.9 + r * d / 4}, {{5, 2}, 0.9 + r * d / 2}, {{5, 3}, 0.9 + r * d / 2},
                  {{4, 3}, 0.9 + r * d / 4}, {{1, 1}, 0.9 + r * d}, {{2, 1}, 0.9 + r * d / 2},
                  {{1, 2}, 0.9 + r * d / 2}, {{2, 2}, 0.9 + r * d / 4}},
                 0.9);
    EXPECT_EQ(1, GridChangedFlag);
}

// A column missing from the column index (slot 0 cleared) still counts at a node through the
// cell neighbours of the columns beside it: the south neighbour of the column north of it, or
// the west neighbour of the column east of it.
TEST_F(DepthAveraged, MissingCornerColumnsAreFilledFromTheirNeighbours)
{
    Start();
    FreeSurfaceMethod = 4;
    PointLevelRelaxation = 1.0;
    ReferenceGroup = 1;
    GroupOfColumn(1, 2, 2);
    ColumnLevels[2][2][0] = 0.0;
    double times[] = {0.0, 10.0}, levels[] = {1.4, 1.4};
    NoTimeiSteps = 2, TimeiTimes = times, TimeiWaterLevel = levels;
    surface2DLL();
    EXPECT_NEAR(0.9 + 0.4 / 4, Level(2, 2), 1e-12);        // f from Ccells of (2, 3), n = 4
    EXPECT_NEAR(0.9 + 0.4 / 2, Level(2, 1), 1e-12);        // g from Ccellw of (3, 2), n = 2
    EXPECT_EQ(0.9, Level(1, 1));                           // no indexed column around it
}

// Other methods than 4 change no level but by the edge copying and the smoothing, and the grid
// is still regenerated.
TEST_F(DepthAveraged, OtherMethodsOnlyCopyAndSmoothTheEdges)
{
    Start();
    FreeSurfaceMethod = 2;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) SetLevel(i, j, 0.9 + 0.01 * i + 0.001 * j);
    Nodes before;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) before[{i, j}] = Level(i, j);
    surface2DLL();
    ExpectLevels(before, 0.0);
    EXPECT_EQ((std::vector<std::string>{"unstructure after the copies", "metric", "rebuildColumnIndex", "fluxes"}), Calls);
    EXPECT_EQ(0.0, CinvAp[1]);

    // zero gradient at the edges: the south row of nodes takes the row above it
    BoundaryLevelMode = 1;
    surface2DLL();
    EXPECT_EQ(Level(4, 2), Level(4, 1));
    EXPECT_EQ(Level(2, 2), Level(2, 1));
    EXPECT_EQ(Level(3, 2), Copy(3, 1));
    EXPECT_NE((before[{3, 1}]), Level(3, 1));
}

// A wet column with dry columns on all four sides is left alone by the edge copying.
TEST_F(DepthAveraged, CopyingLeavesAnIslandColumnAlone)
{
    Start({{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 4}, {4, 2}, {4, 3}, {4, 4}, {5, 2}, {5, 3}, {5, 4}});
    FreeSurfaceMethod = 2;
    BoundaryLevelMode = 1;
    Nodes before;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) SetLevel(i, j, before[{i, j}] = 0.9 + 0.01 * i + 0.001 * j);
    ASSERT_NE(0, Bottom(3, 3));
    surface2DLL();
    ExpectLevels(before, 0.0);
}

// F 154 1: inner nodes from four neighbours, the edge rows j1 - 1 and j2 from three, in place
// (later nodes see the new values of earlier ones); the node rows i1 - 1 and i2 stay.
TEST_F(DepthAveraged, SmoothingRunsInPlaceOverInnerNodesAndTheEdgeRows)
{
    Start();
    FreeSurfaceMethod = 2;
    PointLevelSmoothing = 1;
    PointLevelSmoothingFactor = 0.5;
    SetLevel(3, 2, 1.9);                                                       // one raised node
    surface2DLL();
    const double f = 0.5;
    const double z22 = (1 - f) * 0.9 + f * 0.25 * (0.9 + 0.9 + 1.9 + 0.9);     // before it
    const double z21 = (1 - f) * 0.9 + f * 0.3333333 * (0.9 + 0.9 + z22);      // edge row, after (2, 2)
    const double z32 = (1 - f) * 1.9 + f * 0.25 * (z22 + 0.9 + 0.9 + 0.9);     // sees the new (2, 2)
    EXPECT_NEAR(z22, Level(2, 2), 1e-12);
    EXPECT_NEAR(z21, Level(2, 1), 1e-12);
    EXPECT_NEAR(z32, Level(3, 2), 1e-12);
    EXPECT_EQ(Level(3, 2), Copy(3, 2));
    EXPECT_EQ(0.9, Level(1, 2));
    EXPECT_EQ(0.9, Level(5, 2));
}

// Time and regeneration: a sediment run (FlagTSC above 0) keeps its grid and its time and still
// flags the grid changed; without sediment the time advances with F 36 above 1 only. The P 15
// writes come before and after the regeneration, and only after iteration P 15.
TEST_F(DepthAveraged, SedimentRunsKeepGridAndTimeAndP15WritesFrameTheRegeneration)
{
    const struct { const char* name; int tsc, method, iter; double time; std::vector<std::string> calls; } cases[] = {
        {"sediment", 1, 4, 0, 0.0, {}},
        {"sediment after P 15", 2, 4, 6, 0.0, {"write Written from surface2DLL, before grid update"}},
        {"F 36 1 without sediment", 0, 1, 0, 0.0, {"unstructure after the copies", "metric", "rebuildColumnIndex", "fluxes"}},
        {"F 36 4 at P 15", 0, 4, 5, 1.0, {"unstructure after the copies", "metric", "rebuildColumnIndex", "fluxes"}},
        {"F 36 4 after P 15", 0, 4, 6, 1.0,
         {"write Written from surface2DLL, before grid update", "unstructure after the copies", "metric",
          "rebuildColumnIndex", "fluxes", "write Written from surface2DLL, after grid update"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Start();
        FlagTSC = k.tsc;
        FreeSurfaceMethod = k.method;
        IntermediateResultsStart = 5;
        Iter = k.iter;
        stime = 0.0;
        surface2DLL();
        EXPECT_EQ(k.calls, Calls);
        EXPECT_EQ(k.time, stime);
        EXPECT_EQ(1, GridChangedFlag);
        EXPECT_EQ(k.tsc == 0 ? 0.0 : 3.0, CinvAp[1]);
        EXPECT_EQ(k.tsc == 0 ? 0.5 : 7.0, Cu_old[3]);
    }
}

// The reference level: the top face of the reference column without a table; from the table
// between rows, before the first row (the line through rows 0 and 1), after the last, one row.
TEST_F(DepthAveraged, ReferenceLevelFromTheTopFaceOrTheTimeSeries)
{
    Start();
    EXPECT_DOUBLE_EQ(1.0, DepthAveragedReferenceLevel(Top(5, 3)));
    double times[] = {0.0, 10.0, 20.0}, levels[] = {1.0, 2.0, 4.0};
    NoTimeiSteps = 3, TimeiTimes = times, TimeiWaterLevel = levels;
    const struct { double time; int rows; double level; } cases[] = {
        {5.0, 3, 1.5}, {10.0, 3, 2.0}, {15.0, 3, 3.0}, {-5.0, 3, 0.5}, {25.0, 3, 4.0}, {-5.0, 1, 1.0}, {50.0, 1, 1.0},
    };
    for (const auto& k : cases) {
        NoTimeiSteps = k.rows;
        stime = k.time;
        EXPECT_NEAR(k.level, DepthAveragedReferenceLevel(Top(5, 3)), 1e-12) << k.time << " s, " << k.rows << " rows";
    }
    // the update advances the time before it reads the table: 9 s + 1 s reads row 1
    NoTimeiSteps = 3;
    stime = 9.0;
    FreeSurfaceMethod = 4;
    PointLevelRelaxation = 1.0;
    surface2DLL();
    EXPECT_NEAR(2.0 - 1.0, Cf[Bottom(5, 3)], 1e-12);
}

// A dry reference column fixes no cell (it would fix entry 0, which every missing corner reads)
// and leaves every node where it was, the copy of its own node (which touches no wet column)
// included; the reference group still holds its columns.
TEST_F(DepthAveraged, DryReferenceColumnFixesNothing)
{
    Start({{5, 3}, {5, 4}});
    FreeSurfaceMethod = 4;
    PointLevelRelaxation = 1.0;
    double times[] = {0.0}, levels[] = {1.3};
    NoTimeiSteps = 1, TimeiTimes = times, TimeiWaterLevel = levels;
    surface2DLL();
    EXPECT_EQ(0.0, Cf[0]);
    EXPECT_EQ(1e-4, Cap[0]);
    ExpectLevels({}, 0.9);
    ReferenceGroup = 1;
    GroupOfColumn(1, 2, 2);
    surface2DLL();
    EXPECT_NEAR(0.9 + 0.3, Level(1, 1), 1e-12);
}

// A grid that cannot be regenerated (capacity overflow) ends the run after the generator.
TEST_F(DepthAveraged, GridThatCannotBeRegeneratedEndsTheRun)
{
    Start();
    SurfaceSteps.unstructure = [] { return -1; };
    const std::optional<int> code = ExitCodeOf([] { surface2DLL(); });
    ASSERT_TRUE(code);
    EXPECT_EQ(1, *code);
    EXPECT_TRUE(EndsWith(Log(), "Error: the grid could not be regenerated after the surface update\n")) << Log();
}

// Under a second-order equation the sweeps read the second-neighbour coefficients too: those left
// by the last flow equation couple no column.
TEST_F(DepthAveraged, CoefficientsOfAnEarlierEquationCoupleNoColumn)
{
    Start({}, [] { ConvectionScheme[1] = 1; });
    ASSERT_TRUE(Caee && Caww && Cann && Cass && Catt && Cabb);
    for (double* a : {Caee, Caww, Cann, Cass, Catt, Cabb}) std::fill(a, a + NoCells + 1, 0.3);
    Equation = 1;
    FreeSurfaceMethod = 4;
    double times[] = {0.0}, levels[] = {1.2};
    NoTimeiSteps = 1, TimeiTimes = times, TimeiWaterLevel = levels;
    surface2DLL();
    Equation = 0;
    EXPECT_NEAR(0.2, Cf[Bottom(5, 3)], 1e-12);
    for (int i = 2; i <= 5; ++i)
        for (int j = 2; j <= 4; ++j) {
            if (i != 5 || j != 3) {
                EXPECT_EQ(0.0, Cf[Bottom(i, j)]) << i << " " << j;
            }
        }
}

}  // namespace
