// Bed-slope limiting on the node levels: plane tilting (modes 200, 201), the one-size edge sweeps
// and the bed cells that the several-size sweeps hand to the bed-material move.
#include <cmath>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/bed_grid_update.h"
#include "geometry/bed_update_services.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"

namespace {

class BedSlopeLimit : public StoreTest {
protected:
    ~BedSlopeLimit() override { BedServices = BedUpdateServices{}; }

    // ni x nj columns of `size` m square, bed levels z(x) at every node, non-erodible level far below.
    void Build(int ni, int nj, double size, double (*z)(double x))
    {
        ResetStore();
        BedServices = BedUpdateServices{};
        BuildBoxChannel(BoxChannel{ni, nj, 1, ni * size, nj * size, 1.0});
        for (int i = 0; i <= ni + 1; ++i)
            for (int j = 0; j <= nj + 1; ++j) {
                ColumnLevels[i][j][1] = z(GridX[i][j]);
                NodePlanes[3][i][j] = -100.0;
            }
    }
    static double Level(int i, int j) { return ColumnLevels[i][j][1]; }
    // Corner levels of the single column of a 1 x 1 box: NE, SE, SW, NW.
    static std::vector<double> Corners() { return {Level(2, 2), Level(2, 1), Level(1, 1), Level(1, 2)}; }
};

void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual, double tolerance)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(expected[k], actual[k], tolerance) << "corner " << k;
}

struct MoveCall {
    int b1, b2, b3, b4, r3, r4;
    double x;
    int i, j, i2, j2;
};
std::vector<MoveCall> Moves;

// A bed-material move that only shifts the node levels, as the real one does.
void RecordMove(int b1, int b2, int b3, int b4, int r3, int r4, double x, int i, int j, int i2, int j2)
{
    Moves.push_back({b1, b2, b3, b4, r3, r4, x, i, j, i2, j2});
    ColumnLevels[i][j][1] -= x;
    ColumnLevels[i2][j2][1] += x;
}

TEST_F(BedSlopeLimit, PlaneAtTheCriticalSlopeIsLeftInEveryMode)
{
    for (int mode : {200, 201, 1, 2}) {
        SCOPED_TRACE(mode);
        Build(1, 1, 1.0, [](double x) { return 0.1 * x; });
        BedSlopePasses = mode == 2 ? 1 : mode;
        NoSizes = mode == 2 ? 2 : 1;
        CriticalBedSlope = CriticalBedSlope2 = 0.1;
        Moves.clear();
        BedServices.MoveBedMaterial = RecordMove;
        LimitBedSlopes();
        ExpectNear({0.1, 0.1, 0.0, 0.0}, Corners(), 1e-12);
        EXPECT_TRUE(Moves.empty());
    }
}

TEST_F(BedSlopeLimit, TiltingKeepsTheMeanLevelUnlessACornerHasNoErodibleDepth)
{
    Build(1, 1, 1.0, [](double x) { return x; });
    BedSlopePasses = 200;
    CriticalBedSlope = 0.5;
    LimitBedSlopes();
    ExpectNear({0.75, 0.75, 0.25, 0.25}, Corners(), 1e-12);   // slope 0.5 about the mean 0.5
    EXPECT_NEAR(0.75 - 1.0, NodePlanes[1][2][2], 1e-12);
    EXPECT_NEAR(0.25, NodePlanes[1][1][1], 1e-12);

    Build(1, 1, 1.0, [](double x) { return x; });
    BedSlopePasses = 200;
    CriticalBedSlope = 0.5;
    NodePlanes[3][1][1] = 0.0;                                 // SW at its non-erodible level
    LimitBedSlopes();
    ExpectNear({1.0, 1.0, 0.0, 0.0}, Corners(), 0.0);
}

TEST_F(BedSlopeLimit, OneSizeSweepsShareTheExcessByNodeArea)
{
    const struct {
        double eastArea;      // m2 of the column east of the block, counted at the east nodes
        double east, west;    // levels after the sweep
    } cases[] = {{0.0, 1.5, 0.5}, {300.0, 1.8, 0.8}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.eastArea);
        Build(1, 1, 10.0, [](double x) { return x > 5.0 ? 2.0 : 0.0; });
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 3; ++j)
                if (i != 2 || j != 2) m_armap[i][j] = 0.0;
        m_armap[3][2] = k.eastArea;                            // around NE (2, 2) and SE (2, 1)
        BedSlopePasses = 1;
        CriticalBedSlope = 0.1;
        LimitBedSlopes();
        ExpectNear({k.east, k.east, k.west, k.west}, Corners(), 1e-12);
    }
}

TEST_F(BedSlopeLimit, SlopeLimitFlagWithoutPassesChangesNothing)
{
    Build(1, 1, 1.0, [](double x) { return 5.0 * x; });
    BedSlopePasses = 0;
    BedSlopeLimitFlag = 1;
    LowerEdgeBed = 0;
    Iter = 2;
    GridRegenerationInterval = 100;
    UpdateBedGridPoints();
    ExpectNear({5.0, 5.0, 0.0, 0.0}, Corners(), 0.0);
}

TEST_F(BedSlopeLimit, SeveralSizesMoveBedMaterialWithTheBedCellsAroundBothNodes)
{
    // 3 x 3 columns of 1 m, node (3, 3) 2 m above the others, critical difference 0.5 m per edge.
    Build(3, 3, 1.0, [](double) { return 0.0; });
    ColumnLevels[3][3][1] = 2.0;
    BedSlopePasses = 1;
    NoSizes = 2;
    CriticalBedSlope = 0.5;
    Moves.clear();
    BedServices.MoveBedMaterial = RecordMove;
    LimitBedSlopes();
    auto b = [](int i, int j) { return pointbed[i][j]; };
    const std::vector<MoveCall> expected = {
        // column (3, 3), edge NE-NW: NE gives (own, N, E, NE, then W, NW)
        {b(3, 3), b(3, 4), b(4, 3), b(4, 4), b(2, 3), b(2, 4), 0.75, 3, 3, 2, 3},
        // edge NW-SW: NW gives (own, W, N, NW, then S, SW)
        {b(3, 3), b(2, 3), b(3, 4), b(2, 4), b(3, 2), b(2, 2), 0.125, 2, 3, 2, 2},
        // edge NE-SE: NE gives (own, E, N, NE, then S, SE)
        {b(3, 3), b(4, 3), b(3, 4), b(4, 4), b(3, 2), b(4, 2), 0.375, 3, 3, 3, 2},
        // column (3, 4), edge NW-SW: SW gives (own, W, S, SW, then N, NW: none beyond the grid)
        {b(3, 4), b(2, 4), b(3, 3), b(2, 3), 0, 0, 0.0625, 2, 3, 2, 4},
    };
    ASSERT_GE(Moves.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const MoveCall& e = expected[k];
        const MoveCall& m = Moves[k];
        EXPECT_EQ((std::vector<int>{e.b1, e.b2, e.b3, e.b4, e.r3, e.r4, e.i, e.j, e.i2, e.j2}),
                  (std::vector<int>{m.b1, m.b2, m.b3, m.b4, m.r3, m.r4, m.i, m.j, m.i2, m.j2}));
        EXPECT_NEAR(e.x, m.x, 1e-12);
    }
}

}  // namespace
