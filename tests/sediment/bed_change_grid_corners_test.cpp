// The bed change of the centre column of a 3 x 3 box placed on its four corner nodes: the volume
// placed plus the booked rest, the level weightings of F 205 1 to 4 (4 with its floored factors),
// the erosion limit of the non-erodible level, F 242 0, the flow weightings 5 and 6, the
// neighbour areas outside the block, and the velocity-head raise of the corner water levels.
#include <algorithm>
#include <cmath>
#include <string>

#include "sediment/bed_change_grid_fixture.h"

namespace {

// Corner nodes of the centre column (structured column (3, 3)) in the order NE, SE, SW, NW.
constexpr int NodeI[4] = {3, 3, 2, 2}, NodeJ[4] = {3, 2, 2, 3};

class CornerPlacement : public BedChangeGridTest {
protected:
    void SetUp() override
    {
        Build(3, 3);
        b = Bed(2, 2);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) NodePlanes[3][i][j] = -1.0;
        DebugLetter = 'S';
    }
    void Place(int i1 = 2, int i2 = 4, int j1 = 2, int j2 = 4) const { ApplyBedChangeToGridCorners(3, 3, b, i1, i2, j1, j2); }
    static double Moved(int k, const double before[4]) { return std::fabs(BedLevel(NodeI[k], NodeJ[k]) - before[k]); }

    int b = 0;
};

struct CornerCase {
    const char* name;
    int weighting, passes;
    double dz;
    double level[4];                 // NE, SE, SW, NW
    double sediment[4];              // depth above the non-erodible level
    int largest;                     // corner of the largest move; -1 all equal, -2 none placed, -3 NE stays
};

TEST_F(CornerPlacement, PlacedVolumeAndBookedRestMakeTheBedChange)
{
    const CornerCase cases[] = {
        {"equal levels, deposition, F 205 1", 1, 100, 0.02, {0, 0, 0, 0}, {1, 1, 1, 1}, -1},
        {"equal levels, deposition, F 205 2", 2, 100, 0.02, {0, 0, 0, 0}, {1, 1, 1, 1}, -1},
        {"equal levels, deposition, F 205 3", 3, 100, 0.02, {0, 0, 0, 0}, {1, 1, 1, 1}, -1},
        {"equal levels, deposition, F 205 4", 4, 100, 0.02, {0, 0, 0, 0}, {1, 1, 1, 1}, -1},
        {"uneven levels, erosion, F 205 2", 2, 100, -0.02, {0.04, 0.01, -0.02, 0.0}, {1, 1, 1, 1}, 0},
        {"uneven levels, erosion, F 205 4", 4, 100, -0.02, {0.04, 0.01, -0.02, 0.0}, {1, 1, 1, 1}, 0},
        {"uneven levels, deposition, F 205 4", 4, 100, 0.02, {0.04, 0.01, -0.02, 0.0}, {1, 1, 1, 1}, 2},
        {"one corner on its non-erodible level", 0, 100, -0.02, {0, 0, 0, 0}, {0.0, 1, 1, 1}, -3},
        {"no redistribution pass", 0, 0, 0.02, {0, 0, 0, 0}, {1, 1, 1, 1}, -2},
    };
    const double kgPerM3 = SolidFraction * 1000.0 * SedimentDensity;
    for (const CornerCase& k : cases) {
        SCOPED_TRACE(k.name);
        ClearSedimentTotals();
        const std::size_t logStart = Log().size();
        double before[4], factor[4];
        for (int c = 0; c < 4; ++c) {
            BedLevel(NodeI[c], NodeJ[c]) = before[c] = k.level[c];
            NodePlanes[3][NodeI[c]][NodeJ[c]] = k.level[c] - k.sediment[c];
            NodePlanes[1][NodeI[c]][NodeJ[c]] = 0.0;
            factor[c] = 4.0;                    // the four unit columns around every corner
        }
        WeightCornersByLevel(k.weighting, k.dz, k.level, factor);
        BedCornerWeighting = k.weighting, BedCornerIterations = k.passes;
        Bedmove[b] = k.dz;
        Place();

        const double A = 1.0, rest = BedMoveDefAbs / (kgPerM3 * A);
        double placed = 0.0, largest = 0.0;
        int at = -1;
        for (int c = 0; c < 4; ++c) {
            const double moved = Moved(c, before);
            EXPECT_TRUE(std::isfinite(moved));
            EXPECT_NEAR(BedLevel(NodeI[c], NodeJ[c]) - before[c], NodePlanes[1][NodeI[c]][NodeJ[c]], 1e-15);
            EXPECT_GE(BedLevel(NodeI[c], NodeJ[c]), NodePlanes[3][NodeI[c]][NodeJ[c]] - 1e-15) << "corner " << c;
            EXPECT_GE((BedLevel(NodeI[c], NodeJ[c]) - before[c]) * k.dz, 0.0);   // never against the change
            placed += moved * factor[c] / 4.0;
            if (moved > largest + 1e-15) largest = moved, at = c;
        }
        EXPECT_NEAR(std::fabs(k.dz) * A, placed + rest * A, 1e-12);
        EXPECT_DOUBLE_EQ(k.dz < 0 ? -BedMoveDefAbs : BedMoveDefAbs, BedMoveDef);
        const bool warned = Log().find("Warning in bed change", logStart) != std::string::npos;
        EXPECT_EQ(rest > 1e-6, warned);
        if (k.largest == -1) {
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(k.dz / 4.0, BedLevel(NodeI[c], NodeJ[c]) - before[c], 1e-15);
            EXPECT_NEAR(0.0, rest, 1e-12);
        } else if (k.largest == -2) {
            EXPECT_EQ(0.0, placed);
            EXPECT_DOUBLE_EQ(std::fabs(k.dz), rest);
        } else if (k.largest == -3) {
            EXPECT_EQ(0.0, Moved(0, before));       // the others take its share
            EXPECT_NEAR(0.0, rest, 1e-10);
        } else {
            EXPECT_EQ(k.largest, at);
            EXPECT_NEAR(0.0, rest, 1e-10);
        }
    }
}

// An erosion below the sediment of every corner: each corner falls to its non-erodible level and
// the rest is booked at R A SolidFraction 1000 s.
TEST_F(CornerPlacement, ErosionStopsAtTheNonErodibleLevel)
{
    const double sediment[4] = {0.001, 0.002, 0.001, 0.0005};
    for (int c = 0; c < 4; ++c) NodePlanes[3][NodeI[c]][NodeJ[c]] = -sediment[c];
    BedCornerWeighting = 0;
    Bedmove[b] = -0.01;
    Place();
    double placed = 0.0;
    for (int c = 0; c < 4; ++c) {
        EXPECT_DOUBLE_EQ(-sediment[c], BedLevel(NodeI[c], NodeJ[c]));
        placed += sediment[c] * 4.0 / 4.0;
    }
    EXPECT_NEAR((0.01 - placed) * 0.6 * 1000.0 * 2.65, BedMoveDefAbs, 1e-9);
    EXPECT_NE(std::string::npos, NewLog().find("Corner 4, move, factor, minmove = 0.0005 4 0.0005\n"));
}

// F 163 1 limits a deposition to the water depth at each node; 0 does not.
TEST_F(CornerPlacement, DepositionStopsAtTheWaterSurfaceWithF163One)
{
    for (const int limit : {1, 0}) {
        SCOPED_TRACE(limit);
        for (int c = 0; c < 4; ++c) BedLevel(NodeI[c], NodeJ[c]) = 0.0;
        WaterLevel(3, 3) = 0.001;                 // the NE corner lies just under the surface
        ErosionLimitMode = limit;
        Bedmove[b] = 0.02;
        Place();
        EXPECT_NEAR(limit == 1 ? 0.001 : 0.005, BedLevel(3, 3), 1e-15);
        EXPECT_NEAR(limit == 1 ? (0.02 - 0.001) / 3.0 : 0.005, BedLevel(2, 2), 1e-9);   // the rest on the other three
    }
}

// Flow along +x: weighting 5 gives the downstream corners NE and SE the larger factor, so their
// level changes less; 6 does so for erosion only. Bounds of the column alone take the
// neighbours' areas from their bed cells and place the same.
TEST_F(CornerPlacement, FlowWeightingAndNeighbourAreas)
{
    const struct { int weighting; double dz; bool weighted; int i1, i2; } cases[] = {
        {5, 0.02, true, 2, 4}, {6, -0.02, true, 2, 4}, {6, 0.02, false, 2, 4}, {0, 0.02, false, 3, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 205 " << k.weighting << ", dz " << k.dz << ", i1 " << k.i1);
        const double before[4] = {0.0, 0.0, 0.0, 0.0};
        for (int c = 0; c < 4; ++c) BedLevel(NodeI[c], NodeJ[c]) = 0.0;
        ClearSedimentTotals();
        BedCornerWeighting = k.weighting;
        Bedmove[b] = k.dz;
        Place(k.i1, k.i2, k.i1, k.i2);
        EXPECT_EQ(0.0, BedMoveDefAbs);
        EXPECT_NEAR(Moved(0, before), Moved(1, before), 1e-15);
        EXPECT_NEAR(Moved(2, before), Moved(3, before), 1e-15);
        if (k.weighted) {
            EXPECT_LT(Moved(0, before), Moved(2, before));
            // (1 + cos 45 degrees) on the downstream factors, rescaled to the sum of 16
            const double up = 16.0 / (2.0 * (2.0 + std::sqrt(0.5))), down = up * (1.0 + std::sqrt(0.5));
            EXPECT_NEAR(std::fabs(k.dz) / down, Moved(0, before), 1e-15);
            EXPECT_NEAR(std::fabs(k.dz) / up, Moved(3, before), 1e-15);
        } else {
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(std::fabs(k.dz) / 4.0, Moved(c, before), 1e-15);
        }
    }
}

// The velocity head u^2 / (Fr^2 g) raises the four corner water levels to it when it exceeds the
// mean depth; a slower flow or F 132 at most 0.5 leaves them. With TopCellFlag 1 the top cell
// gives the speed and its bottom corners (0.5 m up) the depth.
TEST_F(CornerPlacement, VelocityHeadRaisesTheCornerWaterLevels)
{
    const struct { double froude, speed; int topCell; bool raised; } cases[] = {
        {1.0, 5.0, 0, true}, {1.0, 0.5, 0, false}, {0.5, 5.0, 0, false}, {1.0, 5.0, 1, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 132 " << k.froude << ", u " << k.speed << ", top cell " << k.topCell);
        for (int c = 0; c < 4; ++c) BedLevel(NodeI[c], NodeJ[c]) = 0.0, WaterLevel(NodeI[c], NodeJ[c]) = 1.0;
        SurfaceFroudeLimit = k.froude;
        TopCellFlag = k.topCell;
        const int bottom = Bottom(2, 2);
        Cu[bottom] = k.topCell ? 0.5 : k.speed;
        Cu[Ccellt[bottom]] = k.topCell ? k.speed : 0.5;
        Bedmove[b] = 1e-4;
        Place();
        const double head = k.speed * k.speed / (k.froude * k.froude * 9.81), depth = k.topCell ? 0.5 : 1.0;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(k.raised ? 1.0 + head - depth : 1.0, WaterLevel(NodeI[c], NodeJ[c]), 1e-12) << "corner " << c;
    }
}

}  // namespace
