// Column corrections carried to the grid nodes (plain and upstream-weighted), the completion of
// missing corner cells, and the four smoothing modes, on small box channels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "surface/point_water_levels.h"
#include "surface/water_level_box.h"

namespace {

class PointWaterLevels : public WaterLevelBox {
protected:
    // Cf at the bottom cells of the four columns around node (2, 2): (2, 2), (2, 3), (3, 3), (3, 2).
    static void CornerCorrections(double sw, double nw, double ne, double se)
    {
        Cf[Bottom(2, 2)] = sw, Cf[Bottom(2, 3)] = nw, Cf[Bottom(3, 3)] = ne, Cf[Bottom(3, 2)] = se;
    }
};

TEST_F(PointWaterLevels, NodeTakesTheRelaxedMeanOfItsWetCorners)
{
    Build(3, 3, 2, {{4, 4}});
    SetAllLevels(1.0);
    for (int c = 0; c <= NoCells; ++c) Cf[c] = 0.0;
    CornerCorrections(0.2, 0.2, 0.4, 0.4);
    Cf[Bottom(4, 3)] = 0.5;
    UpdatePointWaterLevels();
    EXPECT_NEAR(1.03, Level(2, 2), 1e-12);                 // 0.1 x 0.3
    EXPECT_NEAR(1.03, Copy(2, 2), 1e-12);
    EXPECT_NEAR(0.03, NodePlanes[4][2][2], 1e-12);
    EXPECT_NEAR(1.02, Level(1, 1), 1e-12);                 // one wet corner: its correction
    EXPECT_NEAR(1.0 + 0.1 * 0.5 / 2, Level(4, 3), 1e-12);  // (4, 3) and the dry (4, 4): only one counts
    SetLevel(4, 4, 7.0);
    NodePlanes[4][4][4] = 9.0;
    UpdatePointWaterLevels();
    EXPECT_EQ(7.0, Level(4, 4));                           // touches only the dry column
    EXPECT_EQ(9.0, NodePlanes[4][4][4]);
}

TEST_F(PointWaterLevels, MethodNineReplacesTheLevelUnlessTheCallerSwitchesItOff)
{
    Build(3, 3, 2);
    FreeSurfaceMethod = 9;
    CornerCorrections(1.2, 1.2, 1.4, 1.4);
    SetAllLevels(1.0);
    UpdatePointWaterLevels();
    EXPECT_NEAR(1.3, Level(2, 2), 1e-12);
    EXPECT_NEAR(0.3, NodePlanes[4][2][2], 1e-12);
    SetAllLevels(1.0);
    UpdatePointWaterLevels(false);
    EXPECT_NEAR(1.13, Level(2, 2), 1e-12);
}

TEST_F(PointWaterLevels, MissingCornerIsCompletedOnceFromTheCellNeighbours)
{
    Build(3, 3, 2);
    for (int c = 0; c <= NoCells; ++c) Cf[c] = 0.0;
    CornerCorrections(0.2, 0.2, 0.4, 0.4);
    const int sw = Bottom(2, 2), nw = Bottom(2, 3), se = Bottom(3, 2), far = Bottom(4, 4);
    Cf[far] = 1.0;
    const struct {
        const char* what;
        bool dropNorthWest;
        int southOfNorthWest, westOfSouthEast;
        double mean;
    } cases[] = {
        {"south of the north-west column", false, far, sw, (1.0 + 0.2 + 0.4 + 0.4) / 4},
        {"else west of the south-east column", false, 0, far, (1.0 + 0.2 + 0.4 + 0.4) / 4},
        {"neither: three corners", false, 0, 0, (0.2 + 0.4 + 0.4) / 3},
        {"two missing, the second from the first", true, 0, sw, 0.3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetAllLevels(1.0);
        ColumnLevels[2][2][0] = 0.0;                       // the cell is there, slot 0 does not name it
        ColumnLevels[2][3][0] = k.dropNorthWest ? 0.0 : nw;
        Ccells[nw] = k.southOfNorthWest;
        Ccellw[se] = k.westOfSouthEast;
        UpdatePointWaterLevels();
        EXPECT_NEAR(1.0 + 0.1 * k.mean, Level(2, 2), 1e-12);
    }
}

TEST_F(PointWaterLevels, UpwindFormWeighsTheColumnsUpstreamOfTheNode)
{
    Build(3, 3, 2);
    CornerCorrections(0.2, 0.2, 0.4, 0.4);
    const int sw = Bottom(2, 2), nw = Bottom(2, 3), ne = Bottom(3, 3), se = Bottom(3, 2);
    // every column flows away from node (2, 2): equal weights 1e-10, the plain mean
    const double away[4][3] = {{double(sw), -1.0, -1.0}, {double(nw), -1.0, 1.0}, {double(ne), 1.0, 1.0},
                               {double(se), 1.0, -1.0}};
    for (const auto& a : away) Cu[int(a[0])] = a[1], Cv[int(a[0])] = a[2];
    SetAllLevels(1.0);
    NodePlanes[4][2][2] = 5.0;
    UpdatePointWaterLevelsUpwind();
    EXPECT_NEAR(1.03, Level(2, 2), 1e-12);
    EXPECT_NEAR(1.03, Copy(2, 2), 1e-12);
    EXPECT_EQ(5.0, NodePlanes[4][2][2]);                   // not written by this form

    // only the south-west column flows straight at the node: its correction decides
    for (int c : {sw, nw, ne, se}) Cu[c] = Cv[c] = 0.0;
    Cu[sw] = Cv[sw] = 1.0;
    CornerCorrections(0.8, 0.2, 0.4, 0.4);
    SetAllLevels(1.0);
    UpdatePointWaterLevelsUpwind();
    EXPECT_NEAR(1.08, Level(2, 2), 1e-9);
}

// Smoothing of a 3 x 3 block whose column (4, 4) is dry, factor 0.5, from spikes of 1 m at the
// nodes (2, 2) (interior), (1, 3) (first row) and the corners (4, 1) and (4, 4), never smoothed
// themselves. Mode 3 leaves the four nodes of the dry column alone, mode 4 the edge nodes beside it.
TEST_F(PointWaterLevels, SmoothingModesVisitTheirNodesInOrder)
{
    using Levels = std::map<std::array<int, 2>, double>;
    const struct {
        int mode;
        Levels expected;                 // nodes not listed stay 0
    } cases[] = {
        {1, {{{1, 3}, 1.0}, {{2, 2}, 0.5}, {{2, 3}, 0.1875}, {{3, 1}, 0.25}, {{3, 2}, 0.0625}, {{3, 3}, 0.03125},
             {{3, 4}, 0.25}, {{4, 1}, 1.0}, {{4, 4}, 1.0}}},
        {2, {{{1, 2}, 0.25}, {{1, 3}, 0.5625}, {{2, 2}, 0.5}, {{2, 3}, 0.1875}, {{3, 1}, 0.25}, {{3, 2}, 0.0625},
             {{3, 3}, 0.03125}, {{3, 4}, 0.25}, {{4, 1}, 1.0}, {{4, 2}, 0.25}, {{4, 3}, 0.3125}, {{4, 4}, 1.0}}},
        {3, {{{1, 3}, 1.0}, {{2, 2}, 0.5}, {{2, 3}, 0.1875}, {{3, 2}, 0.0625}, {{4, 1}, 1.0}, {{4, 4}, 1.0}}},
        {4, {{{1, 2}, 0.25}, {{1, 3}, 0.5625}, {{2, 2}, 0.5}, {{2, 3}, 0.1875}, {{3, 1}, 0.25}, {{3, 2}, 0.0625},
             {{4, 1}, 1.0}, {{4, 2}, 0.25}, {{4, 4}, 1.0}}},
    };
    Build(3, 3, 2, {{4, 4}});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        SetAllLevels(0.0);
        for (const auto [i, j] : {std::array<int, 2>{2, 2}, {1, 3}, {4, 1}, {4, 4}}) SetLevel(i, j, 1.0);
        PointLevelSmoothing = k.mode;
        PointLevelSmoothingFactor = 0.5;
        SmoothPointWaterLevels();
        for (int i = 0; i <= 5; ++i)
            for (int j = 0; j <= 5; ++j) {
                const auto it = k.expected.find({i, j});
                const double z = it == k.expected.end() ? 0.0 : it->second;
                EXPECT_NEAR(z, Level(i, j), 1e-12) << "node " << i << " " << j;
                EXPECT_EQ(Level(i, j), Copy(i, j)) << "node " << i << " " << j;
            }
    }
}

}  // namespace
