// Bed-level grid update: the corner distribution of variant 0 with its weightings and limits,
// the accounts of what it cannot place, the rebuild interval, variants 1 and 3, and the refusal of
// the sediment routines that this build does not have.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/bed_grid_update.h"
#include "geometry/bed_update_services.h"
#include "geometry/metric.h"
#include "grid/grid_work_maps.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "sediment/sediment_accounts.h"

namespace {

class BedGridUpdate : public StoreTest {
protected:
    ~BedGridUpdate() override { BedServices = BedUpdateServices{}; }

    // ni x nj columns of 1 m2 with nk cells, bed at 0 m, surface at 1 m, non-erodible level
    // 10 m below the bed; no rebuild due and no edge lowering unless a test asks.
    void Build(int ni, int nj, int nk = 1)
    {
        ResetStore();
        BedServices = BedUpdateServices{};
        box = BoxChannel{ni, nj, nk, double(ni), double(nj), 1.0};
        BuildBoxChannel(box);
        for (int i = 0; i <= ni + 1; ++i)
            for (int j = 0; j <= nj + 1; ++j) NodePlanes[3][i][j] = -10.0;
        LowerEdgeBed = 0;
        Iter = 2;
        GridRegenerationInterval = 1000;
        BedMoveDef = BedMoveDefAbs = SuspVolumeDefect = 0.0;
    }
    // Bed cell of column (a, b) of the box, 1-based; its structured column is (a + 1, b + 1).
    static int Bed(int a, int b) { return pointbed[a + 1][b + 1]; }
    static double Level(int i, int j) { return ColumnLevels[i][j][1]; }
    // The four corner levels of the single column of a 1 x 1 box: NE, SE, SW, NW.
    static std::vector<double> Corners() { return {Level(2, 2), Level(2, 1), Level(1, 1), Level(1, 2)}; }

    BoxChannel box;
};

constexpr double MassPerVolume = 0.5 * 1000.0 * 2.65;   // SolidFraction, water density, SedimentDensity

TEST_F(BedGridUpdate, InteriorNodeMovesByTheAreaWeightedMeanAndTinyChangesMoveNothing)
{
    Build(2, 2);
    m_armap[3][3] = 3.0;
    Bedmove[Bed(1, 1)] = 0.1, Bedmove[Bed(2, 1)] = 0.2, Bedmove[Bed(1, 2)] = -0.3, Bedmove[Bed(2, 2)] = 0.4;
    UpdateBedGridPoints();
    EXPECT_NEAR((0.1 + 0.2 - 0.3 + 3 * 0.4) / 6.0, Level(2, 2), 1e-12);   // the node shared by all four
    EXPECT_NEAR(Level(2, 2), NodePlanes[1][2][2], 1e-15);
    EXPECT_EQ(0.0, BedMoveDefAbs);

    for (double dz : {1e-12, -1e-12}) {
        Build(1, 1);
        Bedmove[Bed(1, 1)] = dz;
        UpdateBedGridPoints();
        EXPECT_EQ(std::vector<double>(4, 0.0), Corners()) << dz;
    }
}

TEST_F(BedGridUpdate, CornersAtTheirLimitPassTheChangeOnOrCountItAsDeficit)
{
    // Odd (one cell) and even (two cells, the top one working) working cells move alike.
    for (int nk : {1, 2}) {
        SCOPED_TRACE(nk);
        Build(1, 1, nk);
        NodePlanes[3][2][2] = 0.0;           // NE at its non-erodible level
        Bedmove[Bed(1, 1)] = -0.1;
        UpdateBedGridPoints();
        const std::vector<double> z = Corners();
        EXPECT_EQ(0.0, z[0]);
        for (int k = 1; k < 4; ++k) EXPECT_NEAR(-0.4 / 3.0, z[k], 1e-9);
        EXPECT_NEAR(0.0, BedMoveDefAbs, 1e-6);
    }

    Build(1, 1);
    DebugLetter = 'S';
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) NodePlanes[3][i][j] = 0.0;
    Bedmove[Bed(1, 1)] = -0.1;
    UpdateBedGridPoints();
    EXPECT_EQ(std::vector<double>(4, 0.0), Corners());
    EXPECT_NEAR(-0.1 * MassPerVolume, BedMoveDef, 1e-9);
    EXPECT_NEAR(0.1 * MassPerVolume, BedMoveDefAbs, 1e-9);
    EXPECT_NE(std::string::npos, Log().find("Warning in bed change, i,j,ii,l,rest,dz,area = 2 2 5 100 0.1 -0.1 1\n"
                                            "Iter: 2, Thickness top: "))
        << Log();
    EXPECT_NE(std::string::npos, Log().find("Corner 4, move, factor, minmove = 0 1 0\n"));
}

TEST_F(BedGridUpdate, ColumnOnABlockEdgeCountsTheNeighbourBlockAndMovesASharedNodeOnce)
{
    // Two columns, each its own block, sharing node line 2.
    Build(2, 1);
    NoBlocks = 2;
    BlockRecords[2] = BlockRecords[1];
    BlockRecords[1].i2 = 2;
    BlockRecords[2].i1 = 3;
    Bedmove[Bed(1, 1)] = 0.1;
    UpdateBedGridPoints();
    // East corners: areas of both columns, 0.1 x 1 / 2; west corners: 0.1 x 1 / 1.
    EXPECT_NEAR(0.05, Level(2, 2), 1e-15);
    EXPECT_NEAR(0.05, Level(2, 1), 1e-15);
    EXPECT_NEAR(0.1, Level(1, 1), 1e-15);
    EXPECT_NEAR(0.1, Level(1, 2), 1e-15);
    EXPECT_EQ(0.0, Level(3, 2));
}

TEST_F(BedGridUpdate, RiseIsLimitedToTheWaterDepthWithF163One)
{
    Build(1, 1);
    ErosionLimitMode = 1;
    Bedmove[Bed(1, 1)] = 5.0;
    UpdateBedGridPoints();
    EXPECT_EQ(std::vector<double>(4, 1.0), Corners());
    EXPECT_NEAR(4.0 * MassPerVolume, BedMoveDef, 1e-9);
}

TEST_F(BedGridUpdate, LevelWeightingWithoutBaseWeightGivesFiniteMovesLargestAtTheHighestCorner)
{
    Build(1, 1);
    BedCornerWeighting = 4;
    const double z[4] = {0.3, 0.2, 0.1, 0.0};
    ColumnLevels[2][2][1] = z[0], ColumnLevels[2][1][1] = z[1], ColumnLevels[1][1][1] = z[2], ColumnLevels[1][2][1] = z[3];
    Bedmove[Bed(1, 1)] = -0.01;
    UpdateBedGridPoints();
    const std::vector<double> after = Corners();
    double move[4], volume = 0.0, factors = 0.01 + 1.0 / 3 + 2.0 / 3 + 1.0;
    for (int k = 0; k < 4; ++k) {
        move[k] = z[k] - after[k];
        ASSERT_TRUE(std::isfinite(move[k]));
        const double factor = k == 0 ? 0.01 : k / 3.0;   // (zmax - zk) / (zmax - zmin), floored
        volume += move[k] * factor * 4.0 / factors / 4.0;
    }
    EXPECT_GT(move[0], move[1]);
    EXPECT_GT(move[1], move[2]);
    EXPECT_GT(move[2], move[3]);
    EXPECT_NEAR(0.01, volume, 1e-12);        // the column's change, placed in full

    Build(1, 1);                             // four equal levels: equal moves
    BedCornerWeighting = 4;
    Bedmove[Bed(1, 1)] = -0.01;
    UpdateBedGridPoints();
    for (double level : Corners()) EXPECT_NEAR(-0.01, level, 1e-15);
}

TEST_F(BedGridUpdate, GridIsRebuiltEveryF99Steps)
{
    Build(2, 1);
    GridRegenerationInterval = 3;
    std::vector<int> rebuilt;
    for (Iter = 1; Iter <= 7; ++Iter) {
        TimingStamps[41] = 0.0;
        UpdateBedGridPoints();
        if (TimingStamps[41] != 0.0) rebuilt.push_back(Iter);
    }
    EXPECT_EQ((std::vector<int>{1, 4, 7}), rebuilt);
    EXPECT_EQ(0, GridRegenerated);           // the column index took the new grid
}

TEST_F(BedGridUpdate, AveragedVariantNeverLowersANodeBelowItsNonErodibleLevel)
{
    Build(2, 1);
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 2; ++j) NodePlanes[3][i][j] = -0.3;
    NodePlanes[3][1][1] = -10.0;
    Bedmove[Bed(1, 1)] = Bedmove[Bed(2, 1)] = -1.0;
    UpdateBedGridPointsAveraged();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            if (i != 1 || j != 1) {
                EXPECT_DOUBLE_EQ(-0.3, Level(i, j)) << i << " " << j;
            }
    EXPECT_DOUBLE_EQ(-1.0, Level(1, 1));
    EXPECT_DOUBLE_EQ(-1.0, NodePlanes[1][1][1]);
}

std::vector<int> CornerCalls;

TEST_F(BedGridUpdate, ByLinesPlacesDepositionThenDeepThenShallowErosion)
{
    Build(3, 1);
    ASSERT_TRUE(BSedDistrib);
    for (int a = 1; a <= 3; ++a) BSedDistrib[1][0][Bed(a, 1)] = 0.2, BSedDistrib[0][0][Bed(a, 1)] = 0.2;
    Bedmove[Bed(1, 1)] = -0.5;               // 1.25 of the two layers
    Bedmove[Bed(2, 1)] = 0.1;
    Bedmove[Bed(3, 1)] = -0.1;               // 0.25 of them
    CornerCalls.clear();
    BedServices.ApplyBedChangeToGridCorners = [](int i, int j, int b, int i1, int i2, int j1, int j2) {
        EXPECT_EQ(pointbed[i][j], b);
        EXPECT_EQ((std::vector<int>{2, 4, 2, 2}), (std::vector<int>{i1, i2, j1, j2}));
        CornerCalls.push_back(i);
    };
    UpdateBedGridPointsByLines();
    EXPECT_EQ((std::vector<int>{3, 2, 4}), CornerCalls);
}

// F 266 1 runs the bank check once after the corner distribution; F 266 0 leaves it out.
TEST_F(BedGridUpdate, BankCheckRunsAfterTheCornersWithF266)
{
    static std::vector<double> seen;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Build(1, 1);
        seen.clear();
        BankStabilityMode = mode;
        Bedmove[Bed(1, 1)] = 0.1;
        BedServices.ComputeBankStability = [] { seen.push_back(Level(2, 2)); };
        UpdateBedGridPoints();
        ASSERT_EQ(size_t(mode), seen.size());
        if (mode == 1) {
            EXPECT_NEAR(0.1, seen[0], 1e-12);   // the corners have moved already
        }
    }
    EXPECT_EQ(&::ComputeBankStability, BedUpdateServices{}.ComputeBankStability);
}

TEST_F(BedGridUpdate, SedimentRoutinesNotInThisBuildAreRefused)
{
    const struct {
        std::function<void()> set;
        std::function<void()> run;
        const char* routine;
    } cases[] = {
        {[] { BankStabilityMode = 1; BedServices.ComputeBankStability = nullptr; }, UpdateBedGridPoints,
         "(ComputeBankStability) is not available in this build"},
        {[] { CoarseGridLevels = 1; Iter = 1; BedServices.RebuildColumnBlock = nullptr; }, UpdateBedGridPoints,
         "(RebuildColumnBlock) is not available"},
        {[] { LowerEdgeBed = 1; BedServices.LowerBedAtBlockEdges = nullptr; }, UpdateBedGridPointsAveraged,
         "(LowerBedAtBlockEdges) is not available"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.routine);
        Build(1, 1);
        k.set();
        const size_t logged = Log().size();
        EXPECT_EQ(1, ExitCodeOf(k.run).value_or(0));
        EXPECT_NE(std::string::npos, Log().find(k.routine, logged)) << Log().substr(logged);
    }
}

}  // namespace
