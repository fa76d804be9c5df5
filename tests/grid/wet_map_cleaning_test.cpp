// Wet-map cleaning and channel deepening on small node and column maps with the F 159 and F 183
// options. Maps are drawn north row first: '.' a dry node (count 1) or a column without cells,
// a digit the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "grid/grid_fixture.h"
#include "grid/wet_map_cleaning.h"

namespace {

using Rows = std::vector<std::string>;

class WetMap : public GridFixture {
protected:
    // Reads the control file (grid of ni x 6 lines, 5 levels) and allocates the maps; every node
    // of the arrays gets bed 9 under a surface at 10 m.
    void Prepare(const std::string& extra, int ni = 12)
    {
        Fresh();
        ASSERT_FALSE(ReadControl("G 1 " + std::to_string(ni) + " 6 5 1\nF 94 0.1 0.5\n" + extra).has_value()) << Log();
        ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) Depth(i, j, 1.0);
    }
    static void Depth(int i, int j, double d)
    {
        ColumnLevels[i][j][NoLevels] = 10.0;
        ColumnLevels[i][j][1] = 10.0 - d;
    }
    static double Bed(int i, int j) { return ColumnLevels[i][j][1]; }
    // Fills `map` from rows whose first character lies at (i0, top row j0 + rows - 1).
    static void Draw(int** map, int i0, int j0, const Rows& rows, int blank)
    {
        const int h = int(rows.size());
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < int(rows[r].size()); ++c)
                map[i0 + c][j0 + h - 1 - r] = rows[r][c] == '.' ? blank : rows[r][c] - '0';
    }
    static Rows Drawn(int** map, int i0, int j0, int w, int h, int blank)
    {
        Rows rows;
        for (int r = 0; r < h; ++r) {
            std::string row;
            for (int c = 0; c < w; ++c) {
                const int v = map[i0 + c][j0 + h - 1 - r];
                row += v <= blank ? '.' : char('0' + v);
            }
            rows.push_back(row);
        }
        return rows;
    }
};

}  // namespace

// CleanWetMapColumns over the block of columns 2..6 by 2..5 (nodes 1..6 by 1..5).
TEST_F(WetMap, NodeMapCleaning)
{
    const struct { const char* what; const char* control; Rows in, out; } cases[] = {
        {"defaults dry only a lonely node", "",
         {"......", ".3....", "......", "...33.", "......"},
         {"......", "......", "......", "...33.", "......"}},
        {"F 183 2 keeps it", "F 183 2\n",
         {"......", ".3....", "......", "...33.", "......"},
         {"......", ".3....", "......", "...33.", "......"}},
        {"the F 159 third value changes nothing", "F 159 1 0 1 1 0\n",
         {"......", ".3....", "...5..", "..333.", "......"},
         {"......", "......", "...5..", "..333.", "......"}},
        {"defaults keep a dry pair in the water", "",
         {"333333", "333333", "333..3", "333333", "333333"},
         {"333333", "333333", "333..3", "333333", "333333"}},
        {"mode 2 wets it", "F 159 1 2 0 1 0\n",
         {"333333", "333333", "333..3", "333333", "333333"},
         {"333333", "333333", "333223", "333333", "333333"}},
        {"mode 3 dries an opposite pair", "F 159 1 3 0 1 0\n",
         {"333333", "333333", "333.33", "333333", "333333"},
         {"333333", "333333", "33..33", "333333", "333333"}},
        {"mode 11 wets a dry line in the water", "F 159 1 11 0 1 0\n",
         {"333333", "333333", "......", "333333", "333333"},
         {"333333", "333333", "..2222", "333333", "333333"}},
        {"mode 12 wets its pairs within dry lines", "F 159 1 12 0 1 0\n",
         {"333333", "333333", "......", "333333", "333333"},
         {"333333", "333333", "..22.2", "333333", "333333"}},   // (6, 3) and (7, 3) too
        {"F 159 fourth value 2 copies onto the border", "F 159 1 0 0 2 0\n",
         {"......", ".4....", ".4....", ".4....", "......"},
         {".4....", "44....", "44....", "44....", ".4...."}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Prepare(k.control);
        Draw(NodeLevelCount, 1, 1, k.in, 1);
        Depth(3, 3, 0.2);                          // mode 3: 0.2 m beside -0.3 m sums below 0.01 m
        Depth(4, 3, -0.3);
        ColumnLevels[5][3][1] = 10.5;              // lowered when wetted, unless already lower
        CleanWetMapColumns(2, 6, 2, 5);
        EXPECT_EQ(k.out, Drawn(NodeLevelCount, 1, 1, 6, 5, 1));
        const bool wetted = k.out[2][4] == '2';
        EXPECT_DOUBLE_EQ(wetted ? 10.0 - 0.1 - 1e-6 : 10.5, Bed(5, 3));
        EXPECT_DOUBLE_EQ(9.0, Bed(2, 4));
        EXPECT_DOUBLE_EQ(9.0, Bed(6, 3));
    }
}

// A block whose last node line is the grid's last (i2 = 12): the pair (12, 3), (13, 3) would need
// node 14 beyond the maps, so it stays dry.
TEST_F(WetMap, PairTestsStopAtTheEndOfTheMaps)
{
    Prepare("F 159 1 12 0 1 0\n");
    const Rows in = {"3333333", "3333333", "3333...", "3333333", "3333333"};
    Draw(NodeLevelCount, 7, 1, in, 1);
    CleanWetMapColumns(8, 12, 2, 5);
    EXPECT_EQ(in, Drawn(NodeLevelCount, 7, 1, 7, 5, 1));
}

// CleanWetMapAndDeepenChannels over columns 2..7 by 2..5, every node wet.
TEST_F(WetMap, ColumnMapCleaning)
{
    const struct { const char* what; const char* control; Rows in, out; } cases[] = {
        {"a single column vanishes, the first and last column lines stay", "",
         {"1....1", "......", "..1...", "1....1"}, {"1....1", "......", "......", "1....1"}},
        {"a column joined to one other is thin", "",
         {"......", "..11..", "......", "......"}, {"......", "......", "......", "......"}},
        {"a block of columns stays", "",
         {"......", ".222..", ".222..", "......"}, {"......", ".222..", ".222..", "......"}},
        {"isolated columns go, a joined pair stays", "F 159 0 0 0 1 0\n",
         {"......", "....1.", ".11.1.", "......"}, {"......", "......", ".11...", "......"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Prepare(k.control);
        for (int i = 0; i <= 9; ++i)
            for (int j = 0; j <= 7; ++j) NodeLevelCount[i][j] = 3;
        NodeLevelCount[5][3] = NodeLevelCount[6][3] = 1;   // the side between columns (6, 3) and (6, 4)
        Draw(ColumnCellCount, 2, 2, k.in, 0);
        CleanWetMapAndDeepenChannels(2, 7, 2, 5);
        EXPECT_EQ(k.out, Drawn(ColumnCellCount, 2, 2, 6, 4, 0));
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(9.0, Bed(i, j));
    }
}

// The sweeps work in place: a channel one column wide along i vanishes from a blind west end in
// one sweep, from a blind east end one column per sweep, 30 in all.
TEST_F(WetMap, BlindChannelsAreEatenFromTheirEnd)
{
    for (const bool westEnd : {true, false}) {
        SCOPED_TRACE(westEnd);
        Prepare("", 40);
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 4; ++j) NodeLevelCount[i][j] = 3;
        const int pool1 = westEnd ? 35 : 1, pool2 = westEnd ? 39 : 5;
        for (int i = pool1; i <= pool2; ++i)
            for (int j = 1; j <= 3; ++j) ColumnCellCount[i][j] = 2;
        const int c1 = westEnd ? 2 : 6, c2 = westEnd ? 34 : 38;
        for (int i = c1; i <= c2; ++i) ColumnCellCount[i][2] = 2;
        CleanWetMapAndDeepenChannels(1, 39, 1, 3);
        for (int i = c1; i <= c2; ++i) EXPECT_EQ(!westEnd && i <= 8 ? 2 : 0, ColumnCellCount[i][2]) << i;
        for (int i = pool1; i <= pool2; ++i)
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(2, ColumnCellCount[i][j]) << i << " " << j;
    }
}

// Deepening of the one east edge (nodes (2, 0), (2, 1)) between columns A = (2, 1) and B = (3, 1)
// of the row of columns 1..4 (F 94 0.1 0.5): each mode on one shallow edge, and the final pass.
TEST_F(WetMap, ShallowEdgesAreDeepened)
{
    const struct {
        const char* what;
        const char* control;
        int cellsA, cellsBeyondA, countEdge2;
        double edge;                     // depth of both edge nodes, m
        double bed1, bed2;               // of nodes (2, 0) and (2, 1) after the call
    } cases[] = {
        {"mode 1: sum below 1.6 MinimumDepth, to 0.8", "F 159 0 1 0 0 0\n", 2, 2, 3, 0.05, 9.92, 9.92},
        {"mode 4: sum below 0.4, to 0.2", "F 159 0 4 0 0 0\n", 2, 2, 3, 0.15, 9.8, 9.8},
        {"mode 7: sum below 0.5, to 0.5", "F 159 0 7 0 0 0\n", 2, 2, 3, 0.2, 9.5, 9.5},
        {"mode 5: a quarter of the lone cell's mean depth", "F 159 0 5 0 0 0\n", 1, 0, 3, 0.05, 9.74375, 9.74375},
        {"mode 5: MinimumDepth beside a deeper column", "F 159 0 5 0 0 0\n", 2, 2, 3, 0.05, 9.9, 9.9},
        {"mode 6: the larger quarter mean in any case", "F 159 0 6 0 0 0\n", 2, 2, 3, 0.05, 9.74375, 9.74375},
        {"mode 8: ShallowDepthLimit at wet nodes only", "F 159 0 8 0 0 0\n", 1, 0, 1, 0.05, 9.5, 9.95},
        {"final pass: wet corners to ShallowDepthLimit", "F 159 0 0 0 0 1\n", 2, 2, 1, 0.05, 9.5, 9.95},
        {"defaults change no bed", "", 2, 2, 3, 0.05, 9.95, 9.95},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Prepare(k.control);
        for (int i = 0; i <= 5; ++i)
            for (int j = 0; j <= 2; ++j) NodeLevelCount[i][j] = 3;
        for (int i = 1; i <= 4; ++i) ColumnCellCount[i][1] = 2;
        ColumnCellCount[2][1] = k.cellsA;
        ColumnCellCount[1][1] = k.cellsBeyondA;
        NodeLevelCount[2][1] = k.countEdge2;
        Depth(2, 0, k.edge), Depth(2, 1, k.edge);
        Depth(1, 0, 2.0), Depth(1, 1, 2.0);        // A's mean depth 1.025 m with the 0.05 m edge
        CleanWetMapAndDeepenChannels(1, 4, 1, 1);
        EXPECT_NEAR(k.bed1, Bed(2, 0), 1e-12);
        EXPECT_NEAR(k.bed2, Bed(2, 1), 1e-12);
    }
}
