// Grid algorithm family 8 (F 64 8, 11, 13, 38, 100 to 500) and its F 159 options on small blocks:
// node and column counts, corner levels, the neighbours of uneven columns, numbering, and a sound
// grid on every case.
#include "grid/layer_algorithm_fixture.h"

#include "common/settings_g.h"
#include "common/structured_store.h"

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
