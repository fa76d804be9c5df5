// Grid algorithm family 8 (F 64 8, 11, 13, 38, 100 to 500) and its F 159 options on small blocks:
// node and column counts, corner levels, the neighbours of uneven columns, numbering, and a sound
// grid on every case.
#include "grid/layer_algorithm_fixture.h"

#include "common/settings_g.h"
#include "common/structured_store.h"
#include "grid/grid_layer_frame.h"

namespace {

class UnevenColumns : public LayerAlgorithms {
protected:
    // F 64 `algorithm` on 11 levels with MaxDepth 1 m (F 209), MinimumDepth 0.05 m and
    // ShallowDepthLimit 0.2 m, and the extra data sets.
    void ReadUneven(const std::string& extra = "", int algorithm = 8)
    {
        ReadFor(algorithm, 11, "F 209 1.0\nF 94 0.05 0.2\n" + extra);
    }
    // Nodes 0..ni x 0..nj at surface 0 m with depth depth(i, j).
    template <class Depth>
    static void Depths(int ni, int nj, Depth depth)
    {
        for (int i = 0; i <= ni; ++i)
            for (int j = 0; j <= nj; ++j) Node(i, j, -depth(i, j), 0.0);
    }
    // The cell `m` (1 = bottom) of column (i, j).
    static int CellOf(int i, int j, int m) { return int(ColumnLevels[i][j][0]) + m - 1; }
};

}  // namespace

// Counts of a uniform column: the thresholds of F 94 are inclusive at their upper ends; a node as
// deep as MaxDepth stops one level short of NoLevels, only F 192 above 1 reaches it.
TEST_F(UnevenColumns, NodeCountsFollowThePowerLaw)
{
    const struct { double depth; const char* extra; int count; } cases[] = {
        {0.04, "", 1},
        {0.05, "", 2},                   // exactly MinimumDepth
        {0.2, "", 5},                    // exactly ShallowDepthLimit: 2 + trunc(9 * 0.2^0.6 = 3.43)
        {1.0, "", 10},                   // exactly MaxDepth: 9 (1 - 1e-10)^0.6 cuts to 8
        {1.0, "F 192 2.0\n", 11},
        {5.0, "F 192 2.0\n", 11},        // never above NoLevels
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.depth);
        Fresh();
        ReadUneven(k.extra);
        AddBlock(2, 2, 2, 2).layered = 1;
        Depths(2, 2, [&](int, int) { return k.depth; });
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(k.count, NodeLevelCount[1][1]);
        EXPECT_EQ(k.count - 1, ColumnCellCount[2][2]);
        EXPECT_EQ(k.count - 1, NoCells);
        if (NoCells > 0) ExpectSoundGrid();
    }
}

// A dry corner of a 9-cell column: the bottom corner of the bottom cell on its bed, every other
// corner of its cells at the surface; the deep corners keep their layers.
TEST_F(UnevenColumns, DryCornerLiesAtTheSurface)
{
    ReadUneven();
    AddBlock(2, 2, 2, 2).layered = 1;
    Depths(2, 2, [](int i, int j) { return i == 1 && j == 1 ? 0.01 : 1.0; });
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(1, NodeLevelCount[1][1]);
    ASSERT_EQ(9, NoCells);
    EXPECT_DOUBLE_EQ(-0.01, Z(Cpoint1, 1));
    for (int c = 1; c <= 9; ++c) {
        if (c > 1) {
            EXPECT_DOUBLE_EQ(0.0, Z(Cpoint1, c)) << c;
        }
        EXPECT_DOUBLE_EQ(0.0, Z(Cpoint5, c)) << c;
        EXPECT_NEAR(-1.0 + (c - 1) / 9.0, Z(Cpoint3, c), Tol) << c;   // n = 10: layers of 1/9 m
    }
    ExpectSoundGrid();
}

// Columns of 5 and 3 cells (F 87 1: n = 2 + trunc(9 d)): the bottom cells meet, cells 2 and 3 of
// the deeper one face no cell, cells 4 and 5 meet cells 2 and 3; the same from the other side.
TEST_F(UnevenColumns, UnevenNeighboursMeetAtEqualLevels)
{
    ReadUneven("F 87 1.0\n");
    AddBlock(2, 3, 2, 2).layered = 1;
    Depths(3, 2, [](int i, int) { return i == 1 ? 0.5 : 0.25; });
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(5, ColumnCellCount[2][2]);
    ASSERT_EQ(3, ColumnCellCount[3][2]);
    const int east[6] = {0, 6, 0, 0, 7, 8}, west[4] = {0, 1, 4, 5};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(east[c], Ccelle[c]) << c;
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(west[c], Ccellw[5 + c]) << c;
    // cells 2 and 3 have zero height on the shared side
    for (int c = 2; c <= 3; ++c) EXPECT_NEAR(Z(Cpoint2, c), Z(Cpoint6, c), Tol) << c;
    EXPECT_EQ(0, Ccellw[1]);             // the west edge of the block
    ExpectSoundGrid();
}

// F 165: rows numbered north to south while the cells are still built south to north.
TEST_F(UnevenColumns, F165NumbersRowsNorthToSouth)
{
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        Fresh();
        ReadUneven("F 165 " + std::to_string(option) + "\n");
        AddBlock(2, 3, 2, 3).layered = 1;
        Depths(3, 3, [](int, int) { return 0.5; });
        ASSERT_EQ(1, Unstructure());
        const int c = ColumnCellCount[2][2];
        ASSERT_EQ(6, c);             // 2 + trunc(9 * 0.5^0.6 = 5.94) levels
        EXPECT_EQ(option ? 2 * c + 1 : 1, CellOf(2, 2, 1));
        EXPECT_EQ(option ? 1 : 2 * c + 1, CellOf(2, 3, 1));
        for (int m = 1; m <= c; ++m) EXPECT_EQ(CellOf(2, 3, m), Ccelln[CellOf(2, 2, m)]) << m;
        // the south row was built first: its north surfaces are the north row's south surfaces
        EXPECT_EQ(Csurfn[CellOf(2, 2, 1)], Csurfs[CellOf(2, 3, 1)]);
        ExpectSoundGrid();
    }
}

// Column rules: variant 13 keeps a shallow column that held cells before; BlockedColumn and a
// G 13 region placed in another block clear columns; variant 112 drops shallow columns.
TEST_F(UnevenColumns, ColumnRulesClearColumns)
{
    // depth 0.3 m: 2 + trunc(9 * 0.3^0.6 = 4.37) levels, 5 cells; corner depths sum to 1.2 m
    const struct { const char* what; int algorithm; const char* extra; int kept[3]; } cases[] = {
        {"variant 13 keeps the old column", 13, "F 162 0.5\n", {1, 0, 0}},
        {"variant 8 ignores F 162", 8, "F 162 0.5\n", {1, 1, 1}},
        {"variant 112 below 2 F 162", 112, "F 162 0.7\n", {0, 0, 0}},
        {"variant 112 above 2 F 162", 112, "F 162 0.5\n", {1, 1, 1}},
        {"blocked column", 8, "", {1, 0, 1}},
        {"G 13 region", 8, "", {1, 1, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        ReadUneven(k.extra, k.algorithm);
        AddBlock(2, 3, 2, 2).layered = 1;
        AddBlock(5, 5, 2, 2).layered = 1;
        Depths(5, 2, [](int, int) { return 0.3; });
        ColumnLevels[2][2][0] = 1.0;     // column (2, 2) held cells before
        if (std::string(k.what) == "blocked column") BlockedColumn[3][2] = 1;
        if (std::string(k.what) == "G 13 region") {
            NoBlockingRegions = 1;       // read with block 1, covering column 5 of block 2
            BlockingRegions[1] = BlockingRegion{0, 5, 5, 2, 2, 1, NoLevels};
        }
        ASSERT_EQ(1, Unstructure());
        const int columns[3] = {2, 3, 5};
        for (int n = 0; n < 3; ++n) EXPECT_EQ(k.kept[n] ? 5 : 0, ColumnCellCount[columns[n]][2]) << columns[n];
        if (NoCells > 0) ExpectSoundGrid();
    }
}

// F 319 on one process: nothing is sent, the run goes on; with 2 the two node lines of each side.
TEST_F(UnevenColumns, InterfaceExchangeOnOneProcessLogsBothSides)
{
    ReadUneven("F 319 2\nF 87 1.0\n");
    AddBlock(2, 3, 2, 2).layered = 1;
    Depths(3, 2, [](int i, int) { return i == 3 ? 0.04 : 0.5; });
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(1, NodeLevelCount[3][1]);   // its own count, nothing received
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("Upstream side: \nj=1: 6 6\nj=2: 6 6\nDownstream side: \nj=1: 6 1\nj=2: 6 1\n"))
        << log;
}

namespace {

// Two columns along i over nodes 1..3: a shallow node line i = 1 (0.1 m, two levels) and bed
// steps of `drop` metres per 10 m down to node line 2, then 1 m more to node line 3.
void ShallowBankNodes(double drop)
{
    for (int j = 1; j <= 2; ++j) {
        ColumnLevels[1][j][1] = -0.1;
        ColumnLevels[2][j][1] = -0.1 - drop;
        ColumnLevels[3][j][1] = -1.1 - drop;
        for (int i = 1; i <= 3; ++i) ColumnLevels[i][j][NoLevels] = 0.0;
    }
}

}  // namespace

// Options 2 and 3 of F 159: the base of a selected node at least ShallowDepthLimit (0.2 m) below
// the surface; option 3 selects the upper nodes of north and east column edges steeper than 0.37.
TEST_F(UnevenColumns, BaseBelowTheSurfaceAtSelectedNodes)
{
    const struct { int option; double drop; bool marked; double lowest; } cases[] = {
        {3, 3.7, false, -0.1},           // slope 0.37: not steeper, the standard grid
        {3, 5.0, true, -0.2},
        {2, 3.0, false, -0.2},           // every node of two levels or more
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.option << " " << k.drop);
        std::vector<double> standard;
        for (const int option : {0, k.option}) {
            Fresh();
            ReadUneven("F 159 0 0 0 0 " + std::to_string(option) + "\n");
            AddBlock(2, 3, 2, 2).layered = 1;
            ShallowBankNodes(k.drop);
            ASSERT_EQ(1, Unstructure());
            if (option == 0) {
                standard.assign(Pz + 1, Pz + NoPoints + 1);
                continue;
            }
            // the north and east edges of each column are tested: node (1, 1) is never marked
            EXPECT_EQ(k.marked ? 1 : 0, SteepColumn[1][2]);
            EXPECT_EQ(0, SteepColumn[1][1] + SteepColumn[2][1] + SteepColumn[2][2] + SteepColumn[3][2]);
            EXPECT_DOUBLE_EQ(k.lowest, Z(Cpoint4, 1));
            EXPECT_DOUBLE_EQ(k.option == 2 ? -0.2 : -0.1, Z(Cpoint1, 1));
            EXPECT_NEAR(0.0, Z(Cpoint8, 1), Tol);   // the one layer of the node
            if (!k.marked && k.option == 3) {
                EXPECT_EQ(standard, std::vector<double>(Pz + 1, Pz + NoPoints + 1));
            }
            ExpectSoundGrid();
        }
    }
}

// Option 4 on one column: a planar bed gets shifts 0 and the standard grid; a twisted one (the
// corners 1 and 3 0.3 m above the plane through 2 and 4, layers of 0.12 m there) shifts them by
// 2 layers: the two lowest cells go down by 2 and 1 layers of 1.2 / 11 m, stacked without gaps.
TEST_F(UnevenColumns, PlaneFitLowersTheLowestCellsOfTwistedColumns)
{
    const struct { const char* what; double b[5]; int shift; } cases[] = {
        {"planar", {0, -1.0, -2.0, -2.5, -1.5}, 0},
        {"twisted", {0, -1.2, -1.0, -1.2, -2.0}, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<double> standard;
        for (const int option : {0, 4}) {
            Fresh();
            ReadUneven("F 209 0.5\nF 159 0 0 0 0 " + std::to_string(option) + "\n");
            AddBlock(2, 2, 2, 2).layered = 1;
            for (int q = 1; q <= 4; ++q) Node(2 + CornerDi[q], 2 + CornerDj[q], k.b[q], 0.0);
            ASSERT_EQ(1, Unstructure());
            ASSERT_EQ(10, NoCells);
            if (option == 0) {
                standard.assign(Pz + 1, Pz + NoPoints + 1);
                continue;
            }
            EXPECT_EQ(k.shift, SteepColumn[2][2]);
            if (k.shift == 0) {
                EXPECT_EQ(standard, std::vector<double>(Pz + 1, Pz + NoPoints + 1));
                continue;
            }
            const double t = 1.2 / 11;
            EXPECT_NEAR(-1.2 - 2 * t, Z(Cpoint1, 1), Tol);
            EXPECT_NEAR(-1.08 - t, Z(Cpoint5, 1), Tol);
            EXPECT_NEAR(-1.08 - t, Z(Cpoint3, 2), Tol);
            EXPECT_NEAR(-0.96, Z(Cpoint7, 2), Tol);
            EXPECT_DOUBLE_EQ(-1.0, Z(Cpoint2, 1));   // corners on the plane keep their levels
            for (int c = 1; c < 10; ++c)
                for (const int* pair : {Cpoint1, Cpoint2, Cpoint3, Cpoint4}) {
                    const int* top = pair == Cpoint1 ? Cpoint5 : pair == Cpoint2 ? Cpoint6 : pair == Cpoint3 ? Cpoint7 : Cpoint8;
                    EXPECT_NEAR(Z(top, c), Z(pair, c + 1), Tol) << c;
                }
            ExpectSoundGrid();
        }
    }
}

// Option 4 beside a column of one cell whose bank shifts it by many layers: the links of the
// deeper column to it reach its one cell at most, never a cell of another column.
TEST_F(UnevenColumns, PlaneFitLinksStayInTheNeighbourColumn)
{
    ReadUneven("F 159 0 0 0 0 4\n");
    AddBlock(2, 3, 2, 2).layered = 1;
    // column (2, 2): nodes 0.15 m deep (two levels), corners 1 and 3 1.5 m above the plane
    Node(1, 1, 0.0, 0.15), Node(2, 1, -1.0, -0.85), Node(2, 2, 0.0, 0.15), Node(1, 2, -2.0, -1.85);
    Node(3, 1, -3.0, 0.0), Node(3, 2, -3.0, 0.0);
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(1, ColumnCellCount[2][2]);
    ASSERT_GE(SteepColumn[2][2], 2);
    const int first = CellOf(3, 2, 1), count = ColumnCellCount[3][2];
    ASSERT_EQ(10, count);
    for (int m = 1; m <= count; ++m) {
        const int w = Ccellw[first + m - 1];
        EXPECT_TRUE(w == 0 || w == 1) << m << " links to " << w;
    }
    ExpectSoundGrid(false);
}

// F 159 second value 9: a side loses its neighbour only when both its nodes are shallower than
// MinimumDepth; 10 only when both are below depth 0.
TEST_F(UnevenColumns, DrySidesLoseTheirNeighbours)
{
    const struct { int mode; double d1, d2; bool linked; } cases[] = {
        {9, 0.01, 0.01, false}, {9, 0.01, 0.5, true}, {10, 0.01, 0.01, true}, {10, -0.01, -0.02, false},
        {0, 0.01, 0.01, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.mode << " " << k.d1 << " " << k.d2);
        Fresh();
        ReadUneven("F 159 0 " + std::to_string(k.mode) + " 0 0 0\n");
        AddBlock(2, 3, 2, 2).layered = 1;
        Depths(3, 2, [&](int i, int j) { return i != 2 ? 0.5 : (j == 1 ? k.d1 : k.d2); });
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(6, ColumnCellCount[2][2]);
        const int east = CellOf(3, 2, 1);
        EXPECT_EQ(k.linked ? east : 0, Ccelle[1]);
        EXPECT_EQ(k.linked ? 1 : 0, Ccellw[east]);
        ExpectSoundGrid();
    }
}
