// Grid algorithms 10 and 12 (F 64 10, 12) on small blocks: power-law node counts on the reference
// depth, corner levels at dry corners, neighbours of uneven columns, the shoreline corner shift of
// family 10 and the shallow link cut of family 12.
#include "grid/layer_algorithm_fixture.h"

#include "common/structured_store.h"
#include "grid/grid_layer_frame.h"

namespace {

class PowerLawLayers : public LayerAlgorithms {
protected:
    // Nodes 0..ni x 0..nj at surface 0 m with depth depth(i, j).
    template <class Depth>
    static void Depths(int ni, int nj, Depth depth)
    {
        for (int i = 0; i <= ni; ++i)
            for (int j = 0; j <= nj; ++j) Node(i, j, -depth(i, j), 0.0);
    }
    static int CellOf(int i, int j, int m) { return int(ColumnLevels[i][j][0]) + m - 1; }
    static double X(const int* corner, int c) { return Px[corner[c]]; }
    static double Y(const int* corner, int c) { return Py[corner[c]]; }
};

}  // namespace

// Node counts on the deepest node (1 m): as deep as the reference gives NoLevels, below F 86
// one level; column counts are the largest corner count minus 1.
TEST_F(PowerLawLayers, NodeCountsFollowTheReferenceDepth)
{
    const struct { double depth; int count; } cases[] = {
        {1.0, 11},
        {0.5, 7},                        // 2 + trunc(9 * 0.5^0.6 = 5.94)
        {0.001, 2},                      // exactly F 86
        {0.0005, 1},
        {-0.3, 1},
    };
    for (const int a : {10, 12}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << "F 64 " << a << " depth " << k.depth);
            Fresh();
            ReadFor(a, 11, a == 12 ? "F 94 0.0008 0.001\n" : "");
            AddBlock(2, 2, 2, 2).layered = 1;
            AddBlock(5, 5, 2, 2).layered = 1;           // holds the 1 m reference depth
            Depths(5, 2, [&](int i, int) { return i >= 4 ? 1.0 : k.depth; });
            ASSERT_EQ(1, Unstructure());
            EXPECT_EQ(k.count, NodeLevelCount[1][1]);
            EXPECT_EQ(k.count - 1, ColumnCellCount[2][2]);
            EXPECT_EQ(10, ColumnCellCount[5][2]);
            ExpectNumbering(false);
            if (ColumnCellCount[2][2] > 0) ExpectSoundGrid();
        }
    }
}

// A column with a nearly dry corner (1 level, depth 0.5 mm) and a corner whose bed lies above the
// surface: the lowest cell spans bed to surface at the first, every other level of both lies at
// the surface; the deep corners keep their layers.
TEST_F(PowerLawLayers, DryCornersLieAtTheSurface)
{
    for (const int a : {10, 12}) {
        SCOPED_TRACE(a);
        Fresh();
        ReadFor(a, 11, a == 12 ? "F 94 0.0008 0.001\n" : "");
        AddBlock(2, 2, 2, 2).layered = 1;
        Depths(2, 2, [](int i, int j) { return i == 1 && j == 1 ? 0.0005 : (i == 1 && j == 2 ? -0.3 : 1.0); });
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(10, NoCells);
        EXPECT_DOUBLE_EQ(-0.0005, Z(Cpoint1, 1));
        for (int c = 1; c <= 10; ++c) {
            if (c > 1) {
                EXPECT_DOUBLE_EQ(0.0, Z(Cpoint1, c)) << c;
            }
            EXPECT_DOUBLE_EQ(0.0, Z(Cpoint5, c)) << c;
            EXPECT_DOUBLE_EQ(0.0, Z(Cpoint4, c)) << c;
            EXPECT_DOUBLE_EQ(0.0, Z(Cpoint8, c)) << c;
            EXPECT_NEAR(-1.0 + (c - 1) / 10.0, Z(Cpoint3, c), Tol) << c;
        }
        ExpectSoundGrid();
    }
}

// Columns of 5 and 3 cells (F 87 1, reference 1 m: n = 2 + trunc(9 d)): the lowest cells meet,
// cells 2 and 3 of the taller face no cell, cells 4 and 5 meet cells 2 and 3.
TEST_F(PowerLawLayers, UnevenNeighboursJoinAsTheRuleSays)
{
    for (const int a : {10, 12}) {
        SCOPED_TRACE(a);
        Fresh();
        ReadFor(a, 11, "F 87 1.0\n" + std::string(a == 12 ? "F 94 0.05 0.2\n" : ""));
        AddBlock(2, 3, 2, 2).layered = 1;
        AddBlock(5, 5, 2, 2).layered = 1;
        Depths(5, 2, [](int i, int) { return i >= 4 ? 1.0 : (i == 1 ? 0.5 : 0.25); });
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(5, ColumnCellCount[2][2]);
        ASSERT_EQ(3, ColumnCellCount[3][2]);
        const int east[6] = {0, 6, 0, 0, 7, 8}, west[4] = {0, 1, 4, 5};
        for (int c = 1; c <= 5; ++c) EXPECT_EQ(east[c], Ccelle[c]) << c;
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(west[c], Ccellw[5 + c]) << c;
        for (int c = 2; c <= 3; ++c) EXPECT_NEAR(Z(Cpoint2, c), Z(Cpoint6, c), Tol) << c;
        EXPECT_EQ(0, Ccellw[1]);
        ExpectSoundGrid();
    }
}

// Stage 1 of the shoreline shift: the dry node (2, 1) between two columns moves along the edge
// to node (2, 2) by -D / (Dwet - D), capped by F 89 so it never reaches the wet node, in both columns
// alike; F 89 0 moves nothing.
TEST_F(PowerLawLayers, ShorelineCornerMovesAlongTheEdge)
{
    const struct { double dry, weight, y; } cases[] = {
        {-0.25, 0.5, 1.0},               // w0 = 0.25 / 1.25 of the 5 m edge
        {-4.0, 0.5, 2.5},                // w0 = 0.8 capped at 0.5
        {-4.0, 0.999, 4.0},              // below the cap
        {-0.25, 0.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dry << " " << k.weight);
        Fresh();
        ReadFor(10, 11);
        CornerInterpolationWeight = k.weight;
        AddBlock(2, 3, 2, 2).layered = 1;
        Depths(3, 2, [&](int i, int j) { return i == 2 && j == 1 ? k.dry : 1.0; });
        ASSERT_EQ(1, Unstructure());
        const int west = CellOf(2, 2, 1), east = CellOf(3, 2, 1);
        EXPECT_DOUBLE_EQ(10.0, X(Cpoint2, west));
        EXPECT_DOUBLE_EQ(k.y, Y(Cpoint2, west));
        EXPECT_DOUBLE_EQ(k.y, Y(Cpoint6, west));
        EXPECT_DOUBLE_EQ(k.y, Y(Cpoint1, east));
        EXPECT_DOUBLE_EQ(k.y, Y(Cpoint5, east));
        // the cells above keep the moved corner, so their edges stay vertical
        EXPECT_EQ(Cpoint6[west], Cpoint2[west + 1]);
        EXPECT_DOUBLE_EQ(k.y, Y(Cpoint6, west + 1));
        EXPECT_DOUBLE_EQ(k.y, Y(Cpoint5, east + 9));
        ExpectSoundGrid(false);
    }
}

// Stage 2 of a lone 10 m x 5 m column with one wet corner (3): corner 1 snaps onto the nearer
// corner 4, corners 2 and 4 move towards corner 3 by w0 = 0.5; F 89 0 stops the moves and keeps the snap.
TEST_F(PowerLawLayers, OpenCornersMoveOrSnap)
{
    for (const double weight : {0.5, 0.0}) {
        SCOPED_TRACE(weight);
        Fresh();
        ReadFor(10, 11);
        CornerInterpolationWeight = weight;
        AddBlock(2, 2, 2, 2).layered = 1;
        Depths(2, 2, [](int i, int j) { return i == 2 && j == 2 ? 1.0 : -1.0; });
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(10, NoCells);
        EXPECT_DOUBLE_EQ(0.0, X(Cpoint1, 1));
        EXPECT_DOUBLE_EQ(5.0, Y(Cpoint1, 1));
        EXPECT_DOUBLE_EQ(5.0, Y(Cpoint5, 1));
        EXPECT_DOUBLE_EQ(5.0 * weight, Y(Cpoint2, 1));
        EXPECT_DOUBLE_EQ(10.0 * weight, X(Cpoint4, 1));
        EXPECT_DOUBLE_EQ(10.0 * weight, X(Cpoint8, 1));
        EXPECT_DOUBLE_EQ(5.0, Y(Cpoint5, 10));
        ExpectSoundGrid(false);
    }
}

// Family 12 links one-cell columns when the positive depths of their shared nodes sum to F 86 or
// more (F 86 set to 0.15 m in the test), and a one-cell column beside a two-cell one always.
TEST_F(PowerLawLayers, ShallowLinkCut)
{
    // depths of the shared nodes (2, 1) and (2, 2), of nodes i = 3, and whether they are linked
    const struct { double s1, s2, east; bool linked; } cases[] = {
        {0.07, 0.07, 0.1, false},
        {0.08, 0.08, 0.1, true},
        {-0.5, 0.18, 0.1, true},         // a negative depth counts 0, not -0.5
        {-0.5, 0.1, 0.1, false},
        {0.0, 0.0, 0.2, true},           // beside two cells
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.s1 << " " << k.s2 << " " << k.east);
        Fresh();
        ReadFor(12, 11, "F 87 1.0\n");
        MinimumDepth = 0.05, ShallowDepthLimit = 0.2, DryDepthLimit = 0.15;
        AddBlock(2, 3, 2, 2).layered = 1;
        AddBlock(5, 5, 2, 2).layered = 1;
        Depths(5, 2, [&](int i, int j) {
            return i >= 4 ? 1.0 : (i == 2 ? (j == 1 ? k.s1 : k.s2) : (i == 3 ? k.east : 0.1));
        });
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(1, ColumnCellCount[2][2]);
        ASSERT_EQ(k.east < 0.2 ? 1 : 2, ColumnCellCount[3][2]);
        const int west = CellOf(2, 2, 1), east = CellOf(3, 2, 1);
        EXPECT_EQ(k.linked ? east : 0, Ccelle[west]);
        EXPECT_EQ(k.linked ? west : 0, Ccellw[east]);
        EXPECT_EQ(k.linked, Csurfe[west] == Csurfw[east]);
        ExpectSoundGrid();
    }
}
