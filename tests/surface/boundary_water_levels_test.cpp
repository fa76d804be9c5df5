// Edge rules of the grid-node water levels on small box channels: the reference group's level,
// zero gradient (F 187 1), the reference band (F 187 k >= 2), the minimum depth at the second
// group (F 187 -1), the Manning-Strickler outflow edges (F 229 1) and the shallow columns (F 229 2).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <map>

#include "common/reader_state.h"
#include "surface/boundary_water_levels.h"
#include "surface/water_level_box.h"

namespace {

using Nodes = std::map<std::array<int, 2>, double>;

class BoundaryWaterLevels : public WaterLevelBox {
protected:
    // Group g listing the given side surfaces of every cell of each column, so that only the
    // top cells count.
    static void GroupOf(int g, std::initializer_list<std::array<int, 2>> columns, int* const& side)
    {
        DischargeGroup& d = DischargeGroups[g];
        d.noSurfaces = 0;
        for (const auto [i, j] : columns)
            for (int c = Bottom(i, j); c > 0; c = Ccellt[c]) d.surfaces[d.noSurfaces++] = side[c];
    }
    // Node (i, j) at 10 i + j, copy included, so that every copy shows where a level came from.
    static void NumberedLevels()
    {
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) SetLevel(i, j, 10.0 * i + j);
    }
    // Every node of the arrays: the listed level, else `rest`, in both slots.
    static void ExpectLevels(const Nodes& expected, double rest)
    {
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) {
                const auto it = expected.find({i, j});
                const double z = it == expected.end() ? rest : it->second;
                EXPECT_NEAR(z, Level(i, j), 1e-12) << "node " << i << " " << j;
                EXPECT_EQ(Level(i, j), Copy(i, j)) << "node " << i << " " << j;
            }
    }
};

TEST_F(BoundaryWaterLevels, GroupLevelGoesOnTheOpenSidesOfItsColumns)
{
    Build(3, 3, 2);
    SetAllLevels(1.0);
    GlobZRef = 1.25;
    SurfaceRefGroup = 2;
    GroupOf(2, {{4, 3}, {4, 4}}, Csurfe);
    SetGroupWaterLevel();
    for (const auto [i, j] : {std::array<int, 2>{4, 2}, {4, 3}, {4, 4}, {3, 4}}) {
        EXPECT_EQ(1.25, Level(i, j)) << i << " " << j;   // east sides, and the north side of (4, 4)
        EXPECT_EQ(1.0, Copy(i, j));
    }
    EXPECT_EQ(1.0, Level(3, 3));
    EXPECT_EQ(1.0, Level(4, 1));
}

// F 187 1 on a 3 x 3 block, visited i outer and j inner; hand-worked: the first row takes zero
// gradient in i, the first and last lines in j, the east row in i from the west.
TEST_F(BoundaryWaterLevels, ZeroGradientInJThenInI)
{
    Build(3, 3, 2);
    NumberedLevels();
    BoundaryLevelMode = 1;
    SetBoundaryWaterLevels(0.0);
    const Nodes expected = {
        {{1, 1}, 12}, {{1, 2}, 22}, {{1, 3}, 23}, {{1, 4}, 23}, {{2, 1}, 22}, {{2, 2}, 22}, {{2, 3}, 23}, {{2, 4}, 23},
        {{3, 1}, 32}, {{3, 2}, 32}, {{3, 3}, 33}, {{3, 4}, 33}, {{4, 1}, 42}, {{4, 2}, 32}, {{4, 3}, 33}, {{4, 4}, 33},
    };
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(expected.at({i, j}), Level(i, j)) << "node " << i << " " << j;
    EXPECT_EQ(Level(4, 2), Copy(4, 2));
    EXPECT_EQ(5.0, Level(0, 5));         // outside the block's nodes
}

// A block reaching array line 0: its column (0, 2) has an east neighbour and none to the west,
// whose edge nodes (-1, 2) and (-1, 1) lie outside the arrays and are skipped.
TEST_F(BoundaryWaterLevels, ZeroGradientReadsNothingOutsideTheArrays)
{
    Build(3, 3, 2);
    BlockRecords[1].i1 = 1;
    ColumnLevels[0][2][0] = Bottom(2, 2);
    ColumnLevels[1][2][0] = Bottom(2, 3);
    ColumnLevels[1][3][0] = ColumnLevels[1][1][0] = 0.0;
    SetAllLevels(1.0);
    BoundaryLevelMode = 1;
    SetBoundaryWaterLevels(0.0);
    EXPECT_EQ(1.0, Level(0, 2));
    EXPECT_EQ(1.0, Level(0, 1));
}

TEST_F(BoundaryWaterLevels, ReferenceBandRaisesTheNodeLinesInsideTheBlock)
{
    Build(3, 3, 2);
    ReferenceGroup = 1;
    GroupOf(1, {{4, 3}}, Csurfe);        // the east edge of the last (only) block
    const struct {
        int k;
        Nodes expected;
    } cases[] = {
        {2, {{{4, 3}, 1.5}, {{4, 2}, 1.5}, {{3, 3}, 1.5}, {{3, 2}, 1.5}, {{2, 3}, 2.0}, {{2, 2}, 1.5}}},
        {10, {{{4, 3}, 1.5}, {{4, 2}, 1.5}, {{3, 3}, 1.5}, {{3, 2}, 1.5}, {{2, 3}, 2.0}, {{2, 2}, 1.5}, {{1, 3}, 1.5},
              {{1, 2}, 1.5}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.k);
        SetAllLevels(1.0);
        SetLevel(4, 3, 3.0);             // an edge node is set, not raised
        SetLevel(2, 3, 2.0);             // higher than the reference: stays
        BoundaryLevelMode = k.k;
        SetBoundaryWaterLevels(1.5);
        ExpectLevels(k.expected, 1.0);   // node line 0 lies outside the block
    }
    ReferenceGroup = 0;
    SetAllLevels(1.0);
    SetBoundaryWaterLevels(1.5);
    ExpectLevels({}, 1.0);
}

TEST_F(BoundaryWaterLevels, MinimumDepthAtTheSecondGroupLeavesTheCorners)
{
    Build(3, 3, 2);
    SecondReferenceGroup = 3;
    MinimumDepth = 0.2;
    GroupOf(3, {{2, 2}, {2, 3}, {2, 4}}, Csurfw);   // the inflow edge
    SetAllLevels(0.1);
    SetLevel(1, 3, 0.5);
    ColumnLevels[1][2][1] = 0.05;                   // a higher bed at one node
    BoundaryLevelMode = -1;
    SetBoundaryWaterLevels(0.0);
    // only column (2, 3) has neighbours on both sides along its west edge
    ExpectLevels({{{1, 2}, 0.05 + 0.20002}, {{1, 3}, 0.5}}, 0.1);
}

class OutflowWaterLevels : public BoundaryWaterLevels {};

// A 4 x 4 block whose column (5, 3) is dry: the inner column (4, 3) has an east outflow edge,
// nodes (4, 3) and (4, 2). Top cell 0.5 m high and 1 m wide, kst 50, flow 1 m/s east.
TEST_F(OutflowWaterLevels, ManningEdgesRiseTowardsTheNormalFlowLevel)
{
    Build(4, 4, 2, {{5, 3}});
    ManningOutflowLevels = 1;
    const int a = Top(4, 3);
    const double target = 1.0 - 0.5 / std::pow(50.0 * std::pow(0.5, 0.666667), 2.0);
    const struct {
        const char* what;
        double dt, u, v, normal, low, expected;
    } cases[] = {
        {"half way in a quarter second", 0.25, 1.0, 0.0, 1.0, 0.9, 0.9 + 0.5 * (target - 0.9)},
        {"cosine scales the share", 1.0, 0.8, 0.6, 1.0, 0.9, 0.9 + 0.8 * (target - 0.9)},
        {"steady run: no time", 0.0, 1.0, 0.0, 1.0, 0.9, 0.9},
        {"flow not leaving: cosine 0.4", 1.0, 0.4, std::sqrt(0.84), 1.0, 0.9, 0.9},
        {"never lowered", 1.0, 1.0, 0.0, 1.0, 1.2, 1.2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TimeStep = k.dt;
        for (int c = 1; c <= NoCells; ++c) Cu[c] = k.u, Cv[c] = k.v;
        Fnormalx[Csurfe[a]] = k.normal, Fnormaly[Csurfe[a]] = 0.0;
        SetAllLevels(1.0);
        SetLevel(4, 3, k.low);
        SetLevel(4, 2, k.low);
        SetOutflowWaterLevelsManning();
        ExpectLevels({{{4, 3}, k.expected}, {{4, 2}, k.expected}}, 1.0);
    }
}

// F 229 2 on the inner column (3, 3) of a 4 x 4 block, its corners 0.05 m deep at most and
// MinimumDepth 0.1 m: each pair of dry opposite neighbours through which the flow leaves raises
// the four corners by 0.05 + 1e-5 m.
TEST_F(OutflowWaterLevels, ShallowSupercriticalColumnsRiseOncePerLeavingPair)
{
    const struct {
        const char* what;
        std::initializer_list<std::array<int, 2>> dry;
        double u, v, froude, deepest, raises;
    } cases[] = {
        {"north and south dry, flow north", {{3, 4}, {3, 2}}, 0.0, 1.0, 0.5, 0.05, 1},
        {"all four dry, flow north-east", {{3, 4}, {3, 2}, {2, 3}, {4, 3}}, 1.0, 1.0, 0.5, 0.05, 2},
        {"flow south", {{3, 4}, {3, 2}}, 0.0, -1.0, 0.5, 0.05, 0},
        {"east and west wet", {}, 1.0, 1.0, 0.5, 0.05, 0},
        {"subcritical enough", {{3, 4}, {3, 2}}, 0.0, 1.0, 0.1, 0.05, 0},
        {"deep enough", {{3, 4}, {3, 2}}, 0.0, 1.0, 0.5, 0.1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        Build(4, 4, 2, k.dry);
        ManningOutflowLevels = 2;
        MinimumDepth = 0.1;
        const int a = Bottom(3, 3);
        Cu[a] = k.u, Cv[a] = k.v;
        Bfroude[Cbedcell[a]] = k.froude;
        for (int s : {Csurfn[a], Csurfs[a]}) Fnormalx[s] = 0.0, Fnormaly[s] = 1.0;
        for (int s : {Csurfe[a], Csurfw[a]}) Fnormalx[s] = 1.0, Fnormaly[s] = 0.0;
        SetAllLevels(0.04);
        SetLevel(2, 3, k.deepest);
        const double rise = k.raises * (0.1 - k.deepest + 1e-5);
        SetOutflowWaterLevelsManning();
        ExpectLevels({{{3, 3}, 0.04 + rise}, {{2, 3}, k.deepest + rise}, {{2, 2}, 0.04 + rise}, {{3, 2}, 0.04 + rise}},
                     0.04);
    }
}

}  // namespace
