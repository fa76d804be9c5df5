// The groundwater block under block 1: placement and copied nodes, the first build at the bed,
// later groundwater levels from BwaterLevel, blocked columns, flat lower cells, a grid too small.
#include <gtest/gtest.h>

#include <string>

#include "grid/groundwater_block.h"
#include "grid/layer_algorithm_fixture.h"

namespace {

class GroundwaterBlock : public LayerAlgorithms {
protected:
    GroundwaterBlock() { GroundwaterBlockBuilt = 0; }
    ~GroundwaterBlock() override { GroundwaterBlockBuilt = 0; }

    // F 262 alone; block 1 of 4 levels over 2..5 x 2..6, bed 8, non-erodible level 5 (9 at node (5, 6)).
    void Prepare(const std::string& grid = "G 1 12 14 11 1\n")
    {
        ASSERT_FALSE(ReadControl(grid + "F 262 1 0.001\n").has_value()) << Log();
        MinimumDepth = 0.01;
        AddFlatBlock(2, 5, 2, 6, 4);
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 6; ++j) {
                ColumnLevels[i][j][1] = 8.0;
                NodePlanes[3][i][j] = 5.0;
            }
        NodePlanes[3][5][6] = 9.0;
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

// Later builds: the level follows BwaterLevel, never above the bed; a level below the bottom
// gives a flat lower cell.
TEST_F(GroundwaterBlock, LaterBuildsFollowTheComputedLevel)
{
    Prepare();
    ASSERT_EQ(1, Unstructure());
    const struct { double level; double lowerTop; bool upper; } cases[] = {{7.0, 7.0, true}, {9.0, 8.0, false},
                                                                         {4.0, 5.0, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level);
        int b = 0;
        for (int i = 0; i <= 6; ++i)
            for (int j = 8; j <= 14; ++j) pointbed[i][j] = ++b, BwaterLevel[b] = k.level;
        GenerateGroundwaterBlock(1);
        EXPECT_DOUBLE_EQ(std::min(k.level, 8.0), NodePlanes[5][3][10]);
        const int c = LowerCell(3, 10);
        EXPECT_DOUBLE_EQ(5.0, Pz[Cpoint1[c]]);
        EXPECT_DOUBLE_EQ(k.lowerTop, Pz[Cpoint5[c]]);
        EXPECT_EQ(k.upper, ColumnCellCount[3][10] > 0);
        if (k.upper) {
            EXPECT_EQ(0, Ccellb[c + 1]);                          // the upper zone is cut from the lower
            EXPECT_DOUBLE_EQ(k.lowerTop, Pz[Cpoint1[c + 1]]);     // the upper zone starts on it
        }
        EXPECT_GE(Pz[Cpoint5[c]], Pz[Cpoint1[c]]);              // never inverted
        if (k.level > 5.0) {
            EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
        }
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
