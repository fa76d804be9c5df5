// The groundwater block under block 1: placement and copied nodes, the first build at the bed,
// later groundwater levels from BwaterLevel, blocked columns, flat lower cells, a grid too small,
// the variant and the alternative routine, and the topology check and metric over their grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "geometry/column_index.h"
#include "grid/groundwater_block.h"
#include "grid/layer_algorithm_fixture.h"

namespace {

class GroundwaterBlock : public LayerAlgorithms {
protected:
    GroundwaterBlock() { GroundwaterBlockBuilt = 0; }
    ~GroundwaterBlock() override { GroundwaterBlockBuilt = 0; }

    // F 262 alone; block 1 of 4 levels over 2..5 x 2..6, bed 8, non-erodible level 5 (9 at node (5, 6)).
    void Prepare(const std::string& grid = "G 1 12 14 11 1\n", const std::string& extra = "")
    {
        ASSERT_FALSE(ReadControl(grid + "F 262 1 0.001\n" + extra).has_value()) << Log();
        MinimumDepth = 0.01;
        AddFlatBlock(2, 5, 2, 6, 4);
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 6; ++j) {
                ColumnLevels[i][j][1] = 8.0;
                NodePlanes[3][i][j] = 5.0;
            }
        NodePlanes[3][5][6] = 9.0;
    }
    // Bed cells with BwaterLevel `level` under every groundwater column, wet (Bcellt above 0).
    static void ComputedLevels(double level)
    {
        int b = 0;
        for (int i = 0; i <= 6; ++i)
            for (int j = 8; j <= 14; ++j) pointbed[i][j] = ++b, BwaterLevel[b] = level, Bcellt[b] = 1;
    }
    // The lower-zone cell of groundwater column (i, j).
    static int LowerCell(int i, int j) { return int(ColumnLevels[i][j][0]); }
};

}  // namespace

TEST_F(GroundwaterBlock, FirstBuildPutsOneLowerCellUnderTheBed)
{
    Prepare();
    BlockedColumn[3][10] = 1;
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(2, NoBlocks);
    const BlockRecord& g = BlockRecords[2];
    EXPECT_EQ(1, g.porousFlag);
    EXPECT_EQ(2, g.i1);
    EXPECT_EQ(5, g.i2);
    EXPECT_EQ(9, g.j1);
    EXPECT_EQ(13, g.j2);
    for (int j = 8; j <= 13; ++j)
        for (int i = 1; i <= 5; ++i) {
            EXPECT_DOUBLE_EQ(GridX[i][j - 7], GridX[i][j]);
            EXPECT_DOUBLE_EQ(GridY[i][j - 7], GridY[i][j]);
            EXPECT_DOUBLE_EQ(8.0, NodePlanes[5][i][j]);         // at the bed
            EXPECT_DOUBLE_EQ(8.0, NodePlanes[5][i][j - 7]);
        }
    EXPECT_EQ(BlockRecords[1].lastCell + 19, g.lastCell);        // 20 columns less the blocked one
    EXPECT_EQ(NoCells, g.lastCell);
    EXPECT_EQ(0, ColumnCellCount[2][9]);
    EXPECT_EQ(0, LowerCell(3, 10));
    const int c = LowerCell(2, 9);
    EXPECT_EQ(g.firstCell, c);
    EXPECT_EQ(0, Ccellt[c]);
    EXPECT_DOUBLE_EQ(5.0, Pz[Cpoint1[c]]);
    EXPECT_DOUBLE_EQ(8.0, Pz[Cpoint5[c]]);
    EXPECT_DOUBLE_EQ(8.0, Pz[Cpoint3[LowerCell(5, 13)]]);     // non-erodible above the bed: the bed
    EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
}

// Later builds: the level follows BwaterLevel, never above the bed. A level below the bottom
// gives flat lower corners at the bottom (at node (5, 13), whose non-erodible level lies above the
// bed, at 7 already), and a lower zone flat at all four corners gives no cell: the upper zone
// then starts at the bottom. metric accepts every case.
TEST_F(GroundwaterBlock, LaterBuildsFollowTheComputedLevel)
{
    Prepare();
    ASSERT_EQ(1, Unstructure());
    const struct { double level; bool lower; bool upper; } cases[] = {{7.0, true, true}, {9.0, true, false},
                                                                    {4.0, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level);
        ComputedLevels(k.level);
        GenerateGroundwaterBlock(1);
        EXPECT_DOUBLE_EQ(std::min(k.level, 8.0), NodePlanes[5][3][10]);     // stored as computed
        EXPECT_EQ(k.lower ? 1 : 0, NodeMaxCellCount[3][10]);
        EXPECT_EQ(k.upper, ColumnCellCount[3][10] > 0);
        const int c = LowerCell(3, 10);
        const double zoneLevel = std::clamp(k.level, 5.0, 8.0);
        EXPECT_DOUBLE_EQ(5.0, Pz[Cpoint1[c]]);
        if (k.lower) {
            EXPECT_DOUBLE_EQ(zoneLevel, Pz[Cpoint5[c]]);
        }
        if (k.lower && k.upper) {
            EXPECT_EQ(0, Ccellb[c + 1]);                          // the upper zone is cut from the lower
            EXPECT_EQ(c + 1, Ccellt[c]);
            EXPECT_DOUBLE_EQ(zoneLevel, Pz[Cpoint1[c + 1]]);      // the upper zone starts on it
        }
        if (!k.lower) {
            EXPECT_EQ(0, Ccellb[c]);
        }
        if (k.lower) {
            const int wedge = LowerCell(5, 13);
            EXPECT_DOUBLE_EQ(8.0, Pz[Cpoint3[wedge]]);            // flat corner at the bed
            EXPECT_DOUBLE_EQ(8.0, Pz[Cpoint7[wedge]]);
            EXPECT_DOUBLE_EQ(zoneLevel, Pz[Cpoint5[wedge]]);
        }
        EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
        for (int cell = BlockRecords[2].firstCell; cell <= NoCells; ++cell) EXPECT_GT(Volume[cell], 0.0) << cell;
    }
}

TEST_F(GroundwaterBlock, GridTooSmallInJIsRefused)
{
    Prepare("G 1 12 12 11 1\n");
    EXPECT_EQ(1, ExitCodeOf([] { Unstructure(); }).value_or(0));
    EXPECT_NE(std::string::npos, Log().find("Error for G 1: the groundwater block needs 14 grid lines in j, the grid "
                                            "has 12"))
        << Log();
}

// F 289 variant: one layered zone from the non-erodible level to the bed, appended after the
// current counts; the level comes from the wet columns only and shapes no cell. A regeneration
// builds the same block again rather than keeping the old one's cells.
TEST_F(GroundwaterBlock, VariantLaysOneZoneFromBottomToBed)
{
    Prepare("G 1 12 14 11 1\n", "F 289 0 1 0 0\nF 209 3\nF 87 1\n");
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(2, NoBlocks);
    const BlockRecord& g = BlockRecords[2];
    EXPECT_EQ(BlockRecords[1].lastCell + 1, g.firstCell);
    EXPECT_EQ(9, g.j1);
    EXPECT_EQ(13, g.j2);
    EXPECT_EQ(NoCells, g.lastCell);
    // thickness 3 of MaxDepth 3 (+ 1e-10): 2 + 9 x just under 1 gives 10 levels, nine cells from 5
    // up to 8, numbered upwards
    ASSERT_EQ(9, ColumnCellCount[3][10]);
    const int c = LowerCell(3, 10);
    EXPECT_EQ(c, CellIndexMap[3][10][3]);
    EXPECT_DOUBLE_EQ(5.0, Pz[Cpoint1[c]]);
    for (int m = 1; m < 9; ++m) EXPECT_EQ(c + m, Ccellt[c + m - 1]) << m;
    EXPECT_DOUBLE_EQ(8.0, Pz[Cpoint7[c + 8]]);
    EXPECT_EQ(1, NodeLevelCount[5][13]);                           // non-erodible above the bed
    EXPECT_DOUBLE_EQ(8.0, Pz[Cpoint3[LowerCell(5, 13)]]);
    EXPECT_DOUBLE_EQ(NodePlanes[5][3][10], std::min(0.0, 8.0));    // no bed cells yet: level 0
    EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
    const int cells = NoCells;
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(cells, NoCells);

    // the wet columns' mean, capped at the bed; a dry column's level is left out
    ComputedLevels(7.0);
    BwaterLevel[pointbed[3][10]] = 2.0;
    Bcellt[pointbed[3][10]] = 0;
    BwaterLevel[pointbed[4][10]] = 9.0;
    for (const int i : {4, 5})
        for (const int j : {12, 13}) BwaterLevel[pointbed[i][j]] = 9.0;
    GenerateGroundwaterBlockVariant(1);
    EXPECT_EQ(cells + 1, g.firstCell);                             // after the counts, not over them
    EXPECT_DOUBLE_EQ(23.0 / 3.0, NodePlanes[5][3][9]);             // columns (3, 9), (4, 9), (4, 10)
    EXPECT_DOUBLE_EQ(23.0 / 3.0, NodePlanes[5][3][2]);             // copied back to block 1's node
    EXPECT_DOUBLE_EQ(7.5, NodePlanes[5][4][9]);
    EXPECT_DOUBLE_EQ(8.0, NodePlanes[5][4][12]);                   // 9 capped at the bed
    EXPECT_EQ(9, ColumnCellCount[3][10]);
    EXPECT_DOUBLE_EQ(5.0, Pz[Cpoint1[LowerCell(3, 10)]]);
}

// The alternative routine: a layered lower zone of its own counts joined to the upper zone,
// appended after the current counts. MaxDepth 2, exponent 1: at the level 7, the lower zone of 2 m
// has 5 levels (four cells at 5, 5.5, 6, 6.5 up to 7) and the upper zone of 1 m four (three cells).
TEST_F(GroundwaterBlock, AltLayersTheLowerZoneAndKeepsTheLink)
{
    Prepare();
    ASSERT_EQ(1, Unstructure());
    const int before = NoCells;
    MaxDepth = 2.0;
    VerticalDistributionExponent = 1.0;
    ComputedLevels(7.0);
    GenerateGroundwaterBlockAlt(1);
    const BlockRecord& g = BlockRecords[2];
    EXPECT_EQ(before + 1, g.firstCell);
    EXPECT_EQ(5, NodeMinCellCount[3][10]);
    EXPECT_EQ(1, NodeMinCellCount[5][13]);                         // the bottom lies above the level
    ASSERT_EQ(4, NodeMaxCellCount[3][10]);
    ASSERT_EQ(3, ColumnCellCount[3][10]);
    const int c = LowerCell(3, 10);
    EXPECT_EQ(c, CellIndexMap[3][10][2]);
    const double levels[5] = {5.0, 5.5, 6.0, 6.5, 7.0};
    for (int m = 0; m < 4; ++m) {
        EXPECT_NEAR(levels[m], Pz[Cpoint1[c + m]], Tol) << m;
        EXPECT_NEAR(levels[m + 1], Pz[Cpoint5[c + m]], Tol) << m;
    }
    const int upper = c + 4;
    EXPECT_EQ(upper, CellIndexMap[3][10][9]);
    EXPECT_EQ(c + 3, Ccellb[upper]);                               // kept, not cut
    EXPECT_EQ(upper, Ccellt[c + 3]);
    EXPECT_EQ(Csurft[c + 3], Csurfb[upper]);
    EXPECT_EQ(upper, Fcell2[Csurfb[upper]]);
    EXPECT_NEAR(7.0, Pz[Cpoint1[upper]], Tol);
    EXPECT_NEAR(8.0, Pz[Cpoint5[upper + 2]], Tol);
    EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
}

// The topology check and metric after the first build, after later builds whose levels cut the
// upper zone from the lower one (7) or lie below the bottom (4), after the alternative routine,
// after a regeneration, and for the variant: only the cut bottom surfaces of the upper zones miss
// their cell (code 12), as the cut intends.
TEST_F(GroundwaterBlock, GridsPassTheTopologyCheckAndMetric)
{
    Prepare();
    const auto cut = [](int code, int c) {
        return code == 12 && Ccellb[c] == 0 && Fcell2[Csurfb[c]] == 0 && Ccellt[Fcell1[Csurfb[c]]] == c;
    };
    ASSERT_EQ(1, Unstructure());
    ExpectCheckedGrid();
    for (const double level : {7.0, 4.0}) {
        SCOPED_TRACE(level);
        ComputedLevels(level);
        GenerateGroundwaterBlock(1);
        ExpectCheckedGrid(cut);
        RebuildColumnIndex();
        GenerateGroundwaterBlockAlt(1);      // after the cells of the standard block, which stay
        ExpectCheckedGrid(cut);
    }
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(2, NoBlocks);
    ExpectCheckedGrid(cut);

    Fresh();
    Prepare("G 1 12 14 11 1\n", "F 289 0 1 0 0\n");
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 6; ++j) NodePlanes[3][i][j] = 5.0 + 0.1 * i;
    ASSERT_EQ(1, Unstructure());
    ExpectCheckedGrid();
}
