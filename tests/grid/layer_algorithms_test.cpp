// The layered grid algorithms of F 64 1 to 9: node level counts, cell counts, numbering, corner
// levels and neighbour links on small blocks, and a sound topology and geometry on every one.
#include "grid/layer_algorithm_fixture.h"

// Every algorithm on a sloping, partly dry bed with a steep step: numbered columns, a mutual
// topology, faces that meet their cells and cells that metric accepts.
TEST_F(LayerAlgorithms, EveryAlgorithmBuildsASoundGrid)
{
    for (const int a : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 31, 32, 33, 35, 36, 37, 38, 100, 111, 112, 113, 500}) {
        SCOPED_TRACE(a);
        Fresh();
        ReadFor(a, 7, "F 94 0.05 0.2\n");
        for (int k = 1; k <= NoLevels; ++k) zdistrib[k] = 2.0 + (k - 1) * 8.0 / (NoLevels - 1);
        AddBlock(2, 7, 2, 5).layered = 1;
        Spacing(2.0, 7, 5);
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 5; ++j) Node(i, j, 3.0 + 0.6 * i + (j >= 3 ? 4.5 : 0.0) + 0.1 * j);
        EXPECT_EQ(1, Unstructure());
        EXPECT_GT(NoCells, 20);
        ExpectNumbering(a == 3 || a == 4 || a == 33);
        // algorithm 7 joins level by level across a steep edge whose other node holds the surplus
        // cells of the two columns at different heights, so those faces do not meet in place;
        // algorithm 9 does so across the edges that fill the gaps of its jump lines
        ExpectSoundGrid(a != 7 && a != 37 && a != 9);
    }
}

// Algorithm 1: planes at 0, 1, .. 10 m; a node's count and levels by where its bed lies.
TEST_F(LayerAlgorithms, PlanesAreCutAtTheBed)
{
    const struct { double bed; int count; double lowest; int lowestLevel; } cases[] = {
        {0.5, 10, 1.0, 2},               // below plane 2: planes 2 to 11, the bed below the grid
        {1.0 - 1.5e-6, 10, 1.0, 2},
        {4.5, 7, 4.5, 5},                // between planes 5 and 6: bed in levels 1 to 5
        {4.0 - 5e-7, 7, 4.0 - 5e-7, 5},  // plane 5 within 1e-6 above the bed merges into it
        {4.0 + 5e-7, 7, 4.0 + 5e-7, 5},
        {10.0 - 5e-7, 1, 10.0 - 5e-7, 11},   // above the top plane less 1e-6: dry
        {12.0, 1, 12.0, 11},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bed);
        Fresh();
        ReadFor(1, 11);
        for (int m = 1; m <= NoLevels; ++m) zdistrib[m] = m - 1.0;
        AddBlock(2, 2, 2, 2).layered = 1;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) Node(i, j, k.bed, 7.0);
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(k.count, NodeLevelCount[1][1]);
        EXPECT_DOUBLE_EQ(k.bed, ColumnLevels[1][1][1]);
        EXPECT_DOUBLE_EQ(k.count == 1 ? k.bed : 10.0, ColumnLevels[1][1][NoLevels]);   // the surface moves
        EXPECT_DOUBLE_EQ(k.lowest, ColumnLevels[1][1][k.lowestLevel]);
        for (int m = 2; m < k.lowestLevel; ++m) EXPECT_DOUBLE_EQ(k.bed, ColumnLevels[1][1][m]);
        EXPECT_EQ(k.count - 1, NoCells);
        if (k.count == 10) {             // NoLevels - 2 cells, the lowest from plane 2 to plane 3
            EXPECT_DOUBLE_EQ(1.0, Pz[Cpoint1[1]]);
            EXPECT_DOUBLE_EQ(2.0, Pz[Cpoint5[1]]);
        }
        if (NoCells > 0) ExpectSoundGrid();
    }
}

// Algorithm 1 on a 10 x 5 m column (square root of the area 7.07 m) with surface 10 m: equal
// depths keep the count; a steep column loses ndeep (dmax - dmin - s) / dmax cells, never more
// than down to its shallowest corner's count minus one; a clockwise column is never reduced.
TEST_F(LayerAlgorithms, SteepColumnsLoseCellsByTheirDepthDifference)
{
    const struct { const char* what; double deep, shallow; bool clockwise; int cells; } cases[] = {
        {"equal depths", -3.0, -3.0, false, 9},
        {"13 m beside 4.5 m", -3.0, 5.5, false, 8},          // 10 (13 - 4.5 - 7.07) / 13 = 1.1
        {"110 m beside 0.5 m", -100.0, 9.5, false, 1},       // 9 cut to the limit 10 - 2
        {"clockwise corners", -100.0, 9.5, true, 9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        ReadFor(1, 11);
        for (int m = 1; m <= NoLevels; ++m) zdistrib[m] = m - 1.0;
        AddBlock(2, 2, 2, 2).layered = 1;
        if (k.clockwise)
            for (int i = 1; i <= 2; ++i)
                for (int j = 1; j <= 2; ++j) GridX[i][j] = -GridX[i][j];
        Node(1, 1, k.shallow), Node(2, 1, k.shallow), Node(1, 2, k.shallow);
        Node(2, 2, k.deep);
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(k.cells, ColumnCellCount[2][2]);
        EXPECT_EQ(k.cells, NoCells);
        EXPECT_DOUBLE_EQ(10.0, Pz[Cpoint7[k.cells]]);        // the top cell reaches the top plane
    }
}

// Algorithm 1 and the flat-block rule of algorithms 2, 7, 10 and 12: `levels` equal cells from
// fileReal2 - fileReal1 to fileReal2 at every corner, whatever the bed; 5 and 6 build none.
TEST_F(LayerAlgorithms, FlatBlocksTakeTheirLevels)
{
    for (const int a : {1, 2, 7, 10, 12, 5, 6}) {
        SCOPED_TRACE(a);
        Fresh();
        ReadFor(a, 11);
        AddFlatBlock(2, 3, 2, 3, 4);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) Node(i, j, 3.0 + i, 9.0);
        EXPECT_EQ(1, Unstructure());
        if (a == 5 || a == 6) {
            EXPECT_EQ(0, NoCells);
            continue;
        }
        EXPECT_EQ(16, NoCells);
        ExpectNumbering(false);
        for (int c = 1; c <= 4; ++c) {
            EXPECT_DOUBLE_EQ(8.0 + 0.5 * (c - 1), Z(Cpoint1, c));
            EXPECT_DOUBLE_EQ(8.0 + 0.5 * c, Z(Cpoint7, c));
        }
        EXPECT_EQ(5, Ccelle[1]);
        EXPECT_EQ(1, Ccellw[5]);
        ExpectSoundGrid();
    }
}

// Algorithm 2: counts by depth (F 94 0.1 0.5, F 87 1, F 209 3.9 below the deepest 4 m), slot 0 of
// a column without cells stays 0.
TEST_F(LayerAlgorithms, SurfaceLayerCountsFollowTheDepth)
{
    ReadFor(2, 5, "F 94 0.1 0.5\nF 87 1.0\nF 209 3.9\n");
    AddBlock(2, 5, 2, 2).layered = 1;
    const double depth[6] = {0, 0.05, 0.09, 0.3, 2.0, 4.0};
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 2; ++j) Node(i, j, 10.0 - depth[i]);
    EXPECT_EQ(1, Unstructure());
    const int counts[6] = {0, 1, 1, 2, 3, 5};          // 4 m: 2 + 3 (4 / 3.9) limited to NoLevels
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(counts[i], NodeLevelCount[i][2]) << i;
    const int cells[6] = {0, 0, 0, 1, 2, 4};
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(cells[i], ColumnCellCount[i][2]) << i;
    EXPECT_EQ(0, int(ColumnLevels[2][2][0]));
    EXPECT_EQ(1, int(ColumnLevels[3][2][0]));
    EXPECT_EQ(7, NoCells);
    ExpectNumbering(false);
    // same-level joins: cell 1 (level 5), cells 2, 3 (levels 4, 5), cells 4 to 7 (levels 2 to 5)
    const int east[4] = {3, 6, 7, 0}, west[8] = {0, 0, 0, 1, 0, 0, 2, 3};
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(east[c - 1], Ccelle[c]) << c;
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(west[c], Ccellw[c]) << c;
    ExpectSoundGrid();
}

// Algorithm 2: a node exactly as deep as the reference depth (F 209 or the deepest water) gets
// NoLevels levels, one just shallower one level less.
TEST_F(LayerAlgorithms, DeepestNodeOfAlgorithm2GetsEveryLevel)
{
    for (const char* reference : {"F 209 4.0\n", ""}) {
        SCOPED_TRACE(reference);
        Fresh();
        ReadFor(2, 9, std::string("F 94 0.1 0.5\nF 87 1.0\n") + reference);
        AddBlock(2, 3, 2, 2).layered = 1;
        for (int j = 1; j <= 2; ++j) Node(1, j, 6.0), Node(2, j, 6.001), Node(3, j, 6.0);
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(9, NodeLevelCount[1][2]);
        EXPECT_EQ(8, NodeLevelCount[2][2]);       // 2 + trunc(7 x 0.99975)
        EXPECT_EQ(8, ColumnCellCount[2][2]);      // as many cells as its deepest corner has layers
        ExpectSoundGrid();
    }
}

// Corner counts 5, 3, 3, 3 (depths 4, 2, 2, 2 with F 87 1, or the fixed 0.6 of algorithm 5;
// NoLevels 5) give four cells. Algorithms 2 and 5 lay the lowest two flat on the bed at the
// shallow corners, algorithm 3 the upper two flat on the surface; algorithm 4 keeps the top cell as
// the upper layer and lays cells 2 and 3 flat one layer below the surface. Bottom and top levels of
// cells 1 to 4 at the shallow north-east corner.
TEST_F(LayerAlgorithms, ShallowCornersOfAFourCellColumn)
{
    const struct { int algorithm; const char* extra; double z[4][2]; } cases[] = {
        {2, "F 209 3.9\n", {{8, 8}, {8, 8}, {8, 9}, {9, 10}}},
        {5, "", {{8, 8}, {8, 8}, {8, 9}, {9, 10}}},
        {3, "", {{8, 9}, {9, 10}, {10, 10}, {10, 10}}},
        {4, "", {{8, 9}, {9, 9}, {9, 9}, {9, 10}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.algorithm);
        Fresh();
        ReadFor(k.algorithm, 5, std::string("F 94 0.1 0.5\nF 87 1.0\n") + k.extra);
        AddBlock(2, 2, 2, 2).layered = 1;
        Node(1, 1, 6.0), Node(2, 1, 8.0), Node(2, 2, 8.0), Node(1, 2, 8.0);
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(5, NodeLevelCount[1][1]);
        EXPECT_EQ(3, NodeLevelCount[2][2]);
        EXPECT_EQ(4, NoCells);
        ExpectNumbering(k.algorithm == 3 || k.algorithm == 4);
        for (int c = 1; c <= 4; ++c) {
            SCOPED_TRACE(c);
            EXPECT_NEAR(k.z[c - 1][0], Z(Cpoint3, c), Tol);
            EXPECT_NEAR(k.z[c - 1][1], Z(Cpoint7, c), Tol);
            EXPECT_NEAR(5.0 + c, Z(Cpoint1, c), Tol);   // the deep corner: layers of 1 m from 6 m
        }
        ExpectSoundGrid();
    }
}

// Algorithm 4: the 5, 3, 3, 3 column (cells 1 to 4) beside a column of 2 cells (5, 6) to its
// east: lowest cells joined, top cells joined across their different levels, walls beside cells 2
// and 3. Beside a column of one cell the top cell has a wall, so every link is mutual. Algorithm 3
// joins the same two columns level by level.
TEST_F(LayerAlgorithms, Algorithm4JoinsTopCells)
{
    // columns (2, 2) and (3, 2), every bed at `bed` but the 4 m deep south-west corner
    const auto TwoColumns = [this](double bed, int algorithm = 4) {
        ReadFor(algorithm, 5, "F 94 0.1 0.5\nF 87 1.0\n");
        AddBlock(2, 3, 2, 2).layered = 1;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 2; ++j) Node(i, j, bed);
        Node(1, 1, 6.0);
        EXPECT_EQ(1, Unstructure());
    };
    TwoColumns(8.0);
    EXPECT_EQ(4, ColumnCellCount[2][2]);
    EXPECT_EQ(2, ColumnCellCount[3][2]);
    ExpectNumbering(true);
    const int east[5] = {0, 5, 0, 0, 6};
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(east[c], Ccelle[c]) << c;
    EXPECT_EQ(1, Ccellw[5]);
    EXPECT_EQ(4, Ccellw[6]);
    EXPECT_EQ(Csurfe[4], Csurfw[6]);
    EXPECT_EQ(0, Ccellw[1]);             // block border of the first column
    ExpectSoundGrid();

    Fresh();                             // 4 cells beside 1: 0.3 m at the shared nodes counts 2
    TwoColumns(9.7);
    EXPECT_EQ(4, ColumnCellCount[2][2]);
    EXPECT_EQ(1, ColumnCellCount[3][2]);
    EXPECT_EQ(5, Ccelle[1]);
    EXPECT_EQ(1, Ccellw[5]);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(0, Ccelle[c]) << c;
    ExpectSoundGrid();

    Fresh();                             // algorithm 3 joins the two columns at the same levels
    TwoColumns(8.0, 3);
    const int sameLevel[5] = {0, 5, 6, 0, 0};
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(sameLevel[c], Ccelle[c]) << c;
    EXPECT_EQ(2, Ccellw[6]);
    ExpectSoundGrid();
}

// F 231 on a 2 x 2 block (F 87 1, deepest node 3 m): the east edge of column (2, 2) between two
// 3-cell columns has nodes of count 2; its deeper node, or at equal depths node (2, 1), is raised
// to 3. One column row gets no raise.
TEST_F(LayerAlgorithms, EdgeRaiseLiftsTheDeeperNodeOfAnEdge)
{
    const struct { const char* what; int j2; double d22; int raised22, raised21, cells; } cases[] = {
        {"node (2, 2) deeper", 3, 0.8, 3, 2, 3},
        {"equal depths", 3, 0.7, 2, 3, 3},
        {"one column row", 2, 0.8, 2, 2, 4},   // its deepest nodes are the 2.5 m ones
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        ReadFor(3, 5, "F 94 0.1 0.5\nF 87 1.0\nF 231 1\n");
        AddBlock(2, 3, 2, k.j2).layered = 1;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) Node(i, j, 10.0 - 0.7);
        Node(1, 1, 7.5), Node(3, 1, 7.5), Node(2, 2, 10.0 - k.d22);
        if (k.j2 == 3) Node(3, 3, 7.0);
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(k.cells, ColumnCellCount[2][2]);
        EXPECT_EQ(k.cells, ColumnCellCount[3][2]);
        EXPECT_EQ(k.raised22, NodeLevelCount[2][2]);
        EXPECT_EQ(k.raised21, NodeLevelCount[2][1]);
        if (k.j2 == 3) {
            EXPECT_EQ(k.raised22 - 1, ColumnCellCount[2][3]);   // counted again after the raise
        }
        ExpectSoundGrid();
    }
}

// Algorithm 5, NoLevels 11: 2 m of the deepest 8 m counts 2 + int(9 0.25^0.6) = 5; a corner
// whose bed lies above its surface holds every level of the column at the surface.
TEST_F(LayerAlgorithms, Algorithm5CountsAndDryCorners)
{
    ReadFor(5, 11, "F 94 0.1 0.5\n");
    AddBlock(2, 2, 2, 2).layered = 1;
    Node(1, 1, 2.0), Node(2, 1, 8.0), Node(1, 2, 8.0);
    Node(2, 2, 10.5);
    EXPECT_EQ(1, Unstructure());
    EXPECT_EQ(11, NodeLevelCount[1][1]);
    EXPECT_EQ(5, NodeLevelCount[2][1]);
    EXPECT_EQ(1, NodeLevelCount[2][2]);
    EXPECT_EQ(10, NoCells);
    for (int c = 1; c <= 10; ++c) {
        EXPECT_DOUBLE_EQ(10.0, Z(Cpoint3, c));
        EXPECT_DOUBLE_EQ(10.0, Z(Cpoint7, c));
    }
    ExpectSoundGrid();
}

// The reference depth comes from the 3D blocks (kind 0): a block of kind 2 deeper than it counts
// no more than NoLevels, and with no depth in the 3D blocks the power-law term is 0.
TEST_F(LayerAlgorithms, LevelCountsStayWithinTheGridLevels)
{
    const struct { double depth3d, depth2; int count2; } cases[] = {{2.0, 8.0, 11}, {0.0, 1.0, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.depth3d);
        Fresh();
        ReadFor(5, 11, "F 94 0.1 0.5\n");
        AddBlock(2, 2, 2, 2).layered = 1;
        AddBlock(4, 4, 2, 2).layered = 1;
        BlockRecords[2].kind = 2;
        for (int j = 1; j <= 2; ++j) {
            Node(1, j, 10.0 - k.depth3d), Node(2, j, 10.0 - k.depth3d);
            Node(3, j, 10.0 - k.depth2), Node(4, j, 10.0 - k.depth2);
        }
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(k.count2, NodeLevelCount[4][2]);
        EXPECT_EQ(k.count2 - 1, ColumnCellCount[4][2]);
        ExpectSoundGrid();
    }
}

// Algorithm 6 (NoLevels 5, F 86 0.01): 0.011 m counts 3, 0.009 m is dry. Block 2 (columns 2 and
// 3, built after block 1 at column 4): a 4-cell column (3 to 6) beside a 2-cell one (7, 8), with
// the lowest cells joined, walls beside cells 2 and 3 and the top cells joined; nothing is joined
// across a block border. At the shared corner of count 3 cell 1 reaches one layer above the bed,
// cells 2 and 3 lie flat there, cell 4 reaches the surface.
TEST_F(LayerAlgorithms, Algorithm6JoinsLowestCellsAndKeepsABottomLayer)
{
    ReadFor(6, 5, "F 86 0.01\n");
    AddBlock(4, 4, 2, 2).layered = 1;
    AddBlock(2, 3, 2, 2).layered = 1;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 2; ++j) Node(i, j, 9.0);
    Node(1, 1, 6.0);
    Node(4, 1, 10.0 - 0.011), Node(4, 2, 10.0 - 0.009);
    EXPECT_EQ(1, Unstructure());
    EXPECT_EQ(3, NodeLevelCount[4][1]);
    EXPECT_EQ(1, NodeLevelCount[4][2]);
    EXPECT_EQ(5, NodeLevelCount[1][1]);
    EXPECT_EQ(2, ColumnCellCount[4][2]);
    EXPECT_EQ(4, ColumnCellCount[2][2]);
    EXPECT_EQ(2, ColumnCellCount[3][2]);
    ExpectNumbering(false);
    const int east[4] = {7, 0, 0, 8};
    for (int m = 0; m < 4; ++m) EXPECT_EQ(east[m], Ccelle[3 + m]) << m;
    EXPECT_EQ(3, Ccellw[7]);
    EXPECT_EQ(6, Ccellw[8]);
    EXPECT_EQ(0, Ccelle[7]);             // column 4 belongs to block 1
    EXPECT_EQ(0, Ccelle[8]);
    EXPECT_EQ(0, Ccellw[1]);
    const double bottom[4] = {9.0, 9.5, 9.5, 9.5}, top[4] = {9.5, 9.5, 9.5, 10.0};
    for (int m = 0; m < 4; ++m) {
        EXPECT_NEAR(bottom[m], Z(Cpoint3, 3 + m), Tol) << m;
        EXPECT_NEAR(top[m], Z(Cpoint7, 3 + m), Tol) << m;
    }
    ExpectSoundGrid();
}

// Algorithm 7 (NoLevels 6, F 87 1, nodes 1 m apart, deepest 8 m): the nodes (2, 1) and (1, 2)
// stand 5.5 m above node (1, 1) and are steep; a rise of exactly 2 m marks nothing. At the steep
// node of 3 levels (layers t = 1.25 m) the lowest three of the column's five cells lie below its
// bed at 7.5 m, the lowest from 3 t below; the east column of two cells is joined level by level
// across the steep edge.
TEST_F(LayerAlgorithms, Algorithm7ContinuesLayersBelowSteepNodes)
{
    ReadFor(7, 6, "F 94 0.1 0.5\nF 87 1.0\n");
    AddBlock(2, 3, 2, 2).layered = 1;
    Spacing(1.0, 3, 2);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) Node(i, j, 7.5);
    Node(1, 1, 2.0);
    Node(3, 2, 9.5), Node(3, 1, 9.5 - 2.0);   // node (3, 2) rises exactly 2 m over (3, 1)
    EXPECT_EQ(1, Unstructure());
    EXPECT_EQ(1, SteepColumn[2][1]);
    EXPECT_EQ(1, SteepColumn[1][2]);
    EXPECT_NE(1, SteepColumn[3][2]);
    EXPECT_EQ(-1, SteepColumn[2][2]);    // not steep, with cells below its lowest layer
    EXPECT_EQ(3, NodeLevelCount[2][1]);
    EXPECT_EQ(5, ColumnCellCount[2][2]);
    EXPECT_EQ(2, ColumnCellCount[3][2]);
    ExpectNumbering(false);
    const double t = 1.25;
    for (int c = 1; c <= 5; ++c) {
        EXPECT_NEAR(7.5 + (c - 4) * t, Z(Cpoint2, c), Tol) << c;
        EXPECT_NEAR(7.5 + (c - 3) * t, Z(Cpoint6, c), Tol) << c;
    }
    // the node (2, 2) beside it is not steep: a bottom layer and flat surplus cells, as algorithm 6
    const double ne[5][2] = {{7.5, 8.75}, {8.75, 8.75}, {8.75, 8.75}, {8.75, 8.75}, {8.75, 10.0}};
    for (int c = 1; c <= 5; ++c) {
        EXPECT_NEAR(ne[c - 1][0], Z(Cpoint3, c), Tol) << c;
        EXPECT_NEAR(ne[c - 1][1], Z(Cpoint7, c), Tol) << c;
    }
    const int east[5] = {0, 0, 0, 6, 7};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(east[c - 1], Ccelle[c]) << c;
    EXPECT_EQ(4, Ccellw[6]);
    EXPECT_EQ(5, Ccellw[7]);
    ExpectSoundGrid();
}

// Algorithm 7: a dry node (0.05 m, count 1) marked steep has no layer to continue below its bed;
// every level of the column stays between its bed and its surface there.
TEST_F(LayerAlgorithms, Algorithm7SteepDryNodeStaysInItsDepth)
{
    ReadFor(7, 6, "F 94 0.1 0.5\nF 87 1.0\n");
    AddBlock(2, 2, 2, 2).layered = 1;
    Spacing(1.0, 2, 2);
    Node(1, 1, 2.0), Node(2, 1, 7.0), Node(1, 2, 7.0), Node(2, 2, 9.95);
    EXPECT_EQ(1, Unstructure());
    EXPECT_EQ(1, SteepColumn[2][2]);
    EXPECT_EQ(1, NodeLevelCount[2][2]);
    ASSERT_EQ(5, NoCells);
    for (int c = 1; c <= NoCells; ++c)
        for (const int* corner : {Cpoint3, Cpoint7}) {
            EXPECT_GE(Z(corner, c), 9.95 - Tol) << c;
            EXPECT_LE(Z(corner, c), 10.0 + Tol) << c;
        }
    ExpectSoundGrid();
}

// The layered algorithms test the capacity after every cell: full arrays end the run with the report.
TEST_F(LayerAlgorithms, FullArraysEndTheRun)
{
    for (const int a : {1, 3, 6, 8, 9}) {
        SCOPED_TRACE(a);
        Fresh();
        ReadFor(a, 5, "F 65 10 1000 1000 10 10\n");
        for (int k = 1; k <= NoLevels; ++k) zdistrib[k] = 2.0 * (k - 1);
        AddBlock(2, 5, 2, 3).layered = 1;
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 3; ++j) Node(i, j, 1.0 + 0.1 * i, 8.0);
        const auto code = ExitCodeOf([] { Unstructure(); });
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(0, *code);
        // the block's cells are numbered first, so the first cell built fills the cell array
        const std::string boogie = dir.Read("boogie");
        EXPECT_EQ(0u, boogie.find("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"));
        EXPECT_NE(std::string::npos, boogie.find("NoPoints=8, MaxPoints=1000\n")) << boogie;
        EXPECT_NE(std::string::npos, boogie.find(", MaxCeller=10\n")) << boogie;
        std::filesystem::remove(dir.Path() / "boogie");
    }
}
