// Bed material moves between grid nodes on the two-layer bed, and the bed repair at block edges:
// what RemoveBedMaterial takes and how the active layer is refilled, how AddBedMaterial fills it,
// the volume and the sizes a move keeps, a sand cone slumping to its angle of repose, and the
// three modes of F 222.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/bed_grid_update.h"
#include "geometry/bed_update_services.h"
#include "helpers/fatal.h"
#include "sediment/bed_change_grid_fixture.h"

namespace {

class BedMaterialMoves : public BedChangeGridTest {
protected:
    void SetUp() override
    {
        Build(3, 3, 2);
        ActiveLayerThickness = 0.1;
    }
    static std::vector<double> SizeVolumes(int b) { return {SizeVolume(b, 1), SizeVolume(b, 2)}; }
    static void ClearMoveVolume()
    {
        for (double& v : BedMoveVolume) v = 0.0;
    }
};

// Each size leaves the layers by what BedMoveVolume receives; layer 0 refills the active layer
// while it lasts.
TEST_F(BedMaterialMoves, RemoveTakesAtMostTheActiveLayerAndRefillsIt)
{
    const struct { const char* name; double x, t0, t1After, t0After; } cases[] = {
        {"within the active layer", 0.04, 1.0, 0.1, 0.96},
        {"more than the active layer", 0.3, 1.0, 0.1, 0.9},
        {"no layer 0 to refill from", 0.04, 0.0, 0.06, 0.0},
        {"layer 0 thinner than the removal", 0.04, 0.01, 0.07, 0.0},
    };
    const std::vector<double> f1 = {0.6, 0.4}, f0 = {0.2, 0.8};
    const int b = Bed(1, 1);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SetLayers(b, 0.1, f1, k.t0, f0);
        ClearMoveVolume();
        const std::vector<double> before = SizeVolumes(b);
        RemoveBedMaterial(b, k.x);
        const double taken = std::min(k.x, 0.1);
        for (int s = 1; s <= 2; ++s) {
            EXPECT_NEAR(taken * f1[s - 1] * Barea[b], BedMoveVolume[s], 1e-15);
            EXPECT_NEAR(before[s - 1] - BedMoveVolume[s], SizeVolume(b, s), 1e-15);
        }
        EXPECT_NEAR(k.t1After, LayerThickness(1, b), 1e-15);
        EXPECT_NEAR(k.t0After, LayerThickness(0, b), 1e-15);
        ExpectFractionsSumToOne(b);
    }
    // by hand: 0.06 of the old active mix and 0.04 brought up from layer 0
    SetLayers(b, 0.1, f1, 1.0, f0);
    RemoveBedMaterial(b, 0.04);
    EXPECT_NEAR(0.44, LayerFraction(1, 1, b), 1e-15);
}

// The active layer fills to F 106, the rest and the displaced active material go below; each size
// gains x times its share of the composition.
TEST_F(BedMaterialMoves, AddFillsTheActiveLayerToItsThickness)
{
    const struct { const char* name; double t1, t0, x, t1After; } cases[] = {
        {"thin active layer, small addition", 0.05, 1.0, 0.02, 0.07},
        {"thin active layer, addition beyond it", 0.05, 1.0, 0.2, 0.1},
        {"full active layer", 0.1, 1.0, 0.03, 0.1},
        {"active layer thicker than F 106", 0.15, 1.0, 0.02, 0.1},
        {"no layer 0", 0.05, 0.0, 0.02, 0.07},
        {"no layer 0, addition beyond the active layer", 0.05, 0.0, 0.2, 0.1},
    };
    const double V[3] = {0.0, 0.25, 0.75};
    const int b = Bed(2, 2);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SetLayers(b, k.t1, {0.6, 0.4}, k.t0, {0.2, 0.8});
        BedMoveVolume[1] = V[1], BedMoveVolume[2] = V[2];
        const std::vector<double> before = SizeVolumes(b);
        AddBedMaterial(b, k.x);
        for (int s = 1; s <= 2; ++s) EXPECT_NEAR(before[s - 1] + k.x * V[s] * Barea[b], SizeVolume(b, s), 1e-15);
        EXPECT_NEAR(k.t1After, LayerThickness(1, b), 1e-15);
        EXPECT_NEAR(k.t1 + k.t0 + k.x, LayerThickness(1, b) + LayerThickness(0, b), 1e-15);
        ExpectFractionsSumToOne(b);
    }
}

// With only b1 the receiving node rises by 4 (removed volume) / Barea[b1], here less than x since
// the active layer holds only part of the quarter.
TEST_F(BedMaterialMoves, MoveWithOneCellRaisesByWhatItRemoved)
{
    const int b1 = Bed(1, 1);
    SetLayers(b1, 0.01, {0.6, 0.4}, 1.0, {0.2, 0.8});
    BedLevel(1, 1) = 0.5;
    MoveBedMaterial(b1, 0, 0, 0, 0, 0, 0.2, 1, 1, 2, 1);
    EXPECT_DOUBLE_EQ(0.3, BedLevel(1, 1));
    EXPECT_NEAR(4.0 * 0.01 * Barea[b1] / Barea[b1], BedLevel(2, 1), 1e-15);
    ExpectFractionsSumToOne(b1);
    EXPECT_EQ(1, ExitCodeOf([] { MoveBedMaterial(0, 0, 0, 0, 0, 0, 0.1, 1, 1, 2, 1); }));
}

// Equal unit cells whose active layers hold every quarter: the giving node falls by x, the
// receiving node rises by x, and every size's bed volume is kept over the six cells.
TEST_F(BedMaterialMoves, MoveKeepsTheVolumeAndEachSize)
{
    // nodes (2, 2) -> (3, 2): shared box columns (2, 1), (2, 2); the giver's (1, 1), (1, 2); the receiver's (3, 1), (3, 2)
    const int cells[6] = {Bed(2, 1), Bed(2, 2), Bed(1, 1), Bed(1, 2), Bed(3, 1), Bed(3, 2)};
    for (int k = 0; k < 6; ++k) {
        const double f = 0.1 + 0.15 * k;
        SetLayers(cells[k], 0.1, {f, 1.0 - f}, 0.5, {1.0 - f, f});
    }
    double before[3] = {0.0, 0.0, 0.0};
    for (int b : cells)
        for (int s = 1; s <= 2; ++s) before[s] += SizeVolume(b, s);
    BedLevel(2, 2) = 0.3, BedLevel(3, 2) = 0.0;
    const double x = 0.12;
    MoveBedMaterial(cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], x, 2, 2, 3, 2);
    EXPECT_NEAR(0.3 - x, BedLevel(2, 2), 1e-15);
    EXPECT_NEAR(x, BedLevel(3, 2), 1e-15);
    for (int s = 1; s <= 2; ++s) {
        double after = 0.0;
        for (int b : cells) after += SizeVolume(b, s);
        EXPECT_NEAR(before[s], after, 1e-15) << "size " << s;
    }
    for (int b : cells) ExpectFractionsSumToOne(b);
}

class AngleOfRepose : public BedChangeGridTest {
protected:
    static constexpr int N = 14;                // columns each way, nodes 1..N + 1
    static constexpr double Slope = 0.6;

    // Bed volume above the floor: each column's area times the mean of its corner levels.
    static double BedVolume()
    {
        double v = 0.0;
        for (int b = 1; b <= NoBedCells; ++b) {
            const int i = Bkooi[b], j = Bkooj[b];
            v += Barea[b] * 0.25 * (BedLevel(i, j) + BedLevel(i, j - 1) + BedLevel(i - 1, j - 1) + BedLevel(i - 1, j));
        }
        return v;
    }
    static double SteepestEdge()
    {
        double s = 0.0;
        for (int i = 1; i <= N + 1; ++i)
            for (int j = 1; j <= N + 1; ++j) {
                if (i <= N) s = std::max(s, std::fabs(BedLevel(i, j) - BedLevel(i + 1, j)));
                if (j <= N) s = std::max(s, std::fabs(BedLevel(i, j) - BedLevel(i, j + 1)));
            }
        return s;
    }
};

// A sand cone of two sizes with 1:1 sides on a flat non-erodible floor slumps under the bed-slope
// limiting of F 56 (150 sweeps, material moved between the columns of each edge) to slopes of 0.6
// (about 31 degrees) without losing or gaining bed, without cutting into the floor, and with
// sound layers.
TEST_F(AngleOfRepose, SandConeSlumpsToTheCriticalSlope)
{
    Build(N, N, 2, 1);
    ActiveLayerThickness = 0.2;
    CriticalBedSlope = Slope;
    const double centre = 0.5 * N;
    for (int i = 1; i <= N + 1; ++i)
        for (int j = 1; j <= N + 1; ++j) {
            const double r = std::hypot(GridX[i][j] - centre, GridY[i][j] - centre);
            BedLevel(i, j) = std::max(0.0, 4.0 - r);
            NodePlanes[3][i][j] = 0.0;
        }
    for (int b = 1; b <= NoBedCells; ++b) {
        const bool cone = std::hypot(Bkooi[b] - 1.5 - centre, Bkooj[b] - 1.5 - centre) < 4.0;
        SetLayers(b, 0.2, cone ? std::vector<double>{0.7, 0.3} : std::vector<double>{0.2, 0.8}, 10.0, {0.5, 0.5});
    }
    const double volume = BedVolume();
    ASSERT_GT(SteepestEdge(), 0.9);
    BedServices = BedUpdateServices{};          // the real material moves
    BedSlopePasses = 150;
    LimitBedSlopes();
    std::printf("steepest edge %.6f, volume change %.3g of %.6f m3\n", SteepestEdge(), BedVolume() - volume, volume);

    EXPECT_LE(SteepestEdge(), 1.01 * Slope);
    EXPECT_NEAR(volume, BedVolume(), 1e-10 * volume);
    double lowest = 1.0;
    for (int i = 1; i <= N + 1; ++i)
        for (int j = 1; j <= N + 1; ++j) lowest = std::min(lowest, BedLevel(i, j) - NodePlanes[3][i][j]);
    EXPECT_GE(lowest, 0.0);
    for (int b = 1; b <= NoBedCells; ++b) ExpectFractionsSumToOne(b);
}

class BlockEdges : public BedChangeGridTest {
protected:
    void SetUp() override
    {
        Build(3, 3);
        ResetNodes();
    }
    static void ResetNodes()
    {
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) BedLevel(i, j) = 0.2, WaterLevel(i, j) = 1.0, NodePlanes[0][i][j] = -0.5;
    }
    // Box column (i, j) with net boundary flux q.
    static void Flux(int i, int j, double q) { BboundaryFlux[Bed(i, j)] = q; }
};

struct EdgeCase {
    const char* name;
    int mode;
    std::vector<std::pair<int, int>> changed;    // structured nodes that take the new level
    double level;                                 // that level
};

// Outflow at the east edge's middle column and the interior column, inflow at the west edge's
// middle column, a negligible outflow at the north edge, outflow at the south-west corner.
TEST_F(BlockEdges, EachModeChangesOnlyItsNodes)
{
    const EdgeCase cases[] = {
        {"F 222 1 lowers the east edge to the column bottom", 1, {{4, 3}, {4, 2}}, 0.0},
        {"F 222 2 restores the edges with a boundary flux", 2, {{4, 3}, {4, 2}, {1, 3}, {1, 2}, {1, 1}, {2, 1}}, -0.5},
        {"F 222 3 restores every corner of an outflow column", 3,
         {{4, 3}, {4, 2}, {3, 3}, {3, 2}, {2, 3}, {2, 2}, {2, 1}, {1, 1}, {1, 2}}, -0.5},
        {"F 222 0 changes nothing", 0, {}, 0.0},
    };
    for (const EdgeCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetNodes();
        BedOutflowDefect = 0.0;
        Flux(3, 2, -1.0), Flux(2, 2, -1.0), Flux(1, 2, 1.0), Flux(2, 3, -1e-11), Flux(1, 1, -1.0);
        LowerEdgeBed = k.mode;
        LowerBedAtBlockEdges();
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) {
                const bool named = std::find(k.changed.begin(), k.changed.end(), std::make_pair(i, j)) != k.changed.end();
                EXPECT_NEAR(named ? k.level : 0.2, BedLevel(i, j), 1e-15) << "node " << i << " " << j;
            }
        const double defect = k.mode == 1 ? 2 * 1000.0 * 0.25 * 0.2 * 1.0 * 2.65 * 0.6 : 0.0;
        EXPECT_NEAR(defect, BedOutflowDefect, 1e-9);
    }
}

// F 222 1 never raises a bed: a node below the column bottom is left where it is.
TEST_F(BlockEdges, LoweringNeverRaisesABed)
{
    BedLevel(4, 2) = -0.1;
    Flux(3, 2, -1.0);
    LowerEdgeBed = 1;
    LowerBedAtBlockEdges();
    EXPECT_DOUBLE_EQ(-0.1, BedLevel(4, 2));
    EXPECT_NEAR(0.0, BedLevel(4, 3), 1e-15);
    EXPECT_NEAR(1000.0 * 0.25 * 0.2 * 2.65 * 0.6, BedOutflowDefect, 1e-9);
}

}  // namespace
