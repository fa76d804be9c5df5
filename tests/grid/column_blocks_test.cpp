// Column blocks: the hydrostatic block over wet columns, the shallow-water block over every
// column of block 1, the multigrid column block with its coarse levels, and the full-array stop.
#include <gtest/gtest.h>

#include <string>

#include "geometry/column_index.h"
#include "grid/column_blocks.h"
#include "grid/layer_algorithm_fixture.h"

namespace {

class ColumnBlocks : public LayerAlgorithms {
protected:
    // A flat 4-level block over 2..i2 x 2..j2 at F 64 0; `dry` columns (i, j) get no cells.
    static void FlatGridWithDryColumns(int i2, int j2, std::initializer_list<std::pair<int, int>> dry)
    {
        AddFlatBlock(2, i2, 2, j2, 4);
        for (const auto& [i, j] : dry) BlockedColumn[i][j] = 1;
    }
};

}  // namespace

TEST_F(ColumnBlocks, HydrostaticBlockHasOneCellPerWetColumn)
{
    ReadFor(0, 11, "F 68 1\n");
    FlatGridWithDryColumns(6, 4, {{2, 2}, {3, 3}, {4, 4}, {6, 2}, {6, 4}});
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(60, NoCellsBase);                               // the flat block builds blocked columns too
    EXPECT_EQ(70, NoCells);
    EXPECT_EQ(61, FirstCell);
    EXPECT_EQ(70, LastCell);
    ASSERT_EQ(2, NoBlocks);
    EXPECT_EQ(1, BlockRecords[2].kind);
    EXPECT_EQ(61, BlockRecords[2].firstCell);
    EXPECT_EQ(70, BlockRecords[2].lastCell);
    // each column cell spans its column, and the column index gives it its own bed cell
    const int c = CellIndexMap[3][2][1];
    const int bottom = int(ColumnLevels[3][2][0]);
    EXPECT_EQ(1, Ckind[c]);
    EXPECT_DOUBLE_EQ(Pz[Cpoint1[bottom]], Pz[Cpoint1[c]]);
    EXPECT_DOUBLE_EQ(Pz[Cpoint5[bottom + 3]], Pz[Cpoint5[c]]);
    EXPECT_EQ(CellIndexMap[4][2][1], Ccelle[c]);
    EXPECT_EQ(0, Ccelln[c]);                                  // (3, 3) is dry
    EXPECT_EQ(Csurfe[c], Csurfw[Ccelle[c]]);
    ExpectSoundGrid(false);
    RebuildColumnIndex();
    for (int j = 2; j <= 4; ++j)
        for (int i = 2; i <= 6; ++i)
            if (int(ColumnLevels[i][j][0]) >= 1) {
                EXPECT_GE(Cbedcell[CellIndexMap[i][j][1]], 1) << i << " " << j;
                EXPECT_EQ(Cbedcell[int(ColumnLevels[i][j][0])], Cbedcell[CellIndexMap[i][j][1]]) << i << " " << j;
            }

    // a regeneration replaces the old column block rather than adding another
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(2, NoBlocks);
    EXPECT_EQ(70, NoCells);
}

TEST_F(ColumnBlocks, ShallowWaterBlockCoversEveryColumnOfBlockOne)
{
    ReadFor(0, 11, "F 311 1\n");
    FlatGridWithDryColumns(5, 4, {{3, 3}});
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) Node(i, j, 1.0, 3.0);
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(48 + 12, NoCells);
    EXPECT_EQ(49, FirstCell);
    int next = 49;
    for (int j = 2; j <= 4; ++j)
        for (int i = 2; i <= 5; ++i, ++next) {
            EXPECT_EQ(next, int(ColumnLevels[i][j][0]));
            EXPECT_EQ(1, Ckind[next]);
        }
    const int c = int(ColumnLevels[3][3][0]);                // over the dry column too
    EXPECT_DOUBLE_EQ(1.0, Pz[Cpoint1[c]]);
    EXPECT_DOUBLE_EQ(ColumnLevels[3][3][NoLevels], Pz[Cpoint7[c]]);
}

// A bank whose bed rises above the surface (nodes j = 1 and 2 dry, F 64 2): a dry node gives a
// corner of no depth at the surface, never an inverted cell; the columns of row 2, dry at all four
// corners, get the depth floor of 0.1 m over the bed; metric accepts every cell.
TEST_F(ColumnBlocks, ShallowWaterBlockOverADryBank)
{
    ReadFor(2, 9, "F 311 1\n");
    AddBlock(2, 5, 2, 4).layered = 1;
    const double bed[5] = {0, 3.4, 3.2, 2.0, 1.0};                 // by j; the surface at 3 m
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) Node(i, j, bed[j] + 0.01 * i, 3.0);
    ASSERT_EQ(1, Unstructure());
    const int dry = int(ColumnLevels[3][2][0]), bank = int(ColumnLevels[3][3][0]);
    EXPECT_EQ(1, Ckind[dry]);
    EXPECT_DOUBLE_EQ(3.0, Pz[Cpoint1[dry]]);                      // dry: the surface, not the bed
    EXPECT_DOUBLE_EQ(3.1, Pz[Cpoint5[dry]]);
    EXPECT_DOUBLE_EQ(3.0, Pz[Cpoint1[bank]]);                     // the raised corner it shares
    EXPECT_DOUBLE_EQ(3.1, Pz[Cpoint5[bank]]);
    EXPECT_DOUBLE_EQ(2.03, Pz[Cpoint3[bank]]);                    // wet corners from bed to surface
    EXPECT_DOUBLE_EQ(3.0, Pz[Cpoint7[bank]]);
    const int wet = int(ColumnLevels[3][4][0]);
    EXPECT_DOUBLE_EQ(3.0, Pz[Cpoint5[wet]]);
    ExpectSoundGrid();
}

// F 152 4 over 8 x 8 wet columns less one: 63 column cells, 15 on level 3, 3 on level 4, the
// same numbers at every rebuild.
TEST_F(ColumnBlocks, MultigridLevelsAgglomerateWetGroups)
{
    ASSERT_FALSE(ReadControl("G 1 12 12 11 1\nF 152 4\n").has_value()) << Log();
    FlatGridWithDryColumns(9, 9, {{9, 9}});
    ASSERT_EQ(1, Unstructure());
    const int base = NoCells;
    ASSERT_EQ(64 * 4, base);                                 // the flat block builds the blocked column too
    int first[3] = {};
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        SCOPED_TRACE(rebuild);
        RebuildColumnBlock();
        ASSERT_EQ(4, NoBlocks);
        const BlockRecord &l2 = BlockRecords[2], &l3 = BlockRecords[3], &l4 = BlockRecords[4];
        EXPECT_EQ(2, l2.mgLevel);
        EXPECT_EQ(63, l2.lastCell - l2.firstCell + 1);
        EXPECT_EQ(15, l3.lastCell - l3.firstCell + 1);
        EXPECT_EQ(3, l4.lastCell - l4.firstCell + 1);
        EXPECT_EQ(base + 1, l2.firstCell);
        EXPECT_EQ(l4.lastCell, NoCells);
        if (rebuild == 0) first[0] = l2.firstCell, first[1] = l3.firstCell, first[2] = l4.firstCell;
        EXPECT_EQ(first[1], l3.firstCell);
        EXPECT_EQ(first[2], l4.firstCell);
        EXPECT_EQ(0, CellIndexMap[8][8][2]);                 // the group with the dry column
        EXPECT_EQ(0, CellIndexMap[6][6][3]);
    }
    // links: 3D cell -> column cell -> level 3 -> level 4, corners from the children
    const int column = CellIndexMap[2][2][1], c3 = CellIndexMap[2][2][2], c4 = CellIndexMap[2][2][3];
    const int bottom = int(ColumnLevels[2][2][0]);
    EXPECT_EQ(column, Cmultigrid[bottom][0]);
    EXPECT_EQ(column, Cmultigrid[bottom + 3][0]);
    EXPECT_EQ(bottom, Cmultigrid[column][1]);
    EXPECT_EQ(bottom + 3, Cmultigrid[column][4]);
    EXPECT_EQ(c3, Cmultigrid[column][0]);
    EXPECT_EQ(c4, Cmultigrid[c3][0]);
    EXPECT_EQ(c3, Cmultigrid[c4][1]);
    EXPECT_EQ(CellIndexMap[2][3][1], Cmultigrid[c3][2]);
    EXPECT_EQ(CellIndexMap[3][3][1], Cmultigrid[c3][3]);
    EXPECT_EQ(CellIndexMap[3][2][1], Cmultigrid[c3][4]);
    EXPECT_EQ(Cpoint3[CellIndexMap[3][3][1]], Cpoint3[c3]);
    EXPECT_EQ(CellIndexMap[4][2][2], Ccelle[c3]);
    EXPECT_EQ(Csurfe[c3], Csurfw[Ccelle[c3]]);
    EXPECT_EQ(2, CgridI[c3]);
    EXPECT_EQ(CellIndexMap[6][2][3], Ccelle[c4]);
}

// F 152 4 over 8 x 8 wet columns: 64 column cells, 16 on level 3 and 4 on level 4.
TEST_F(ColumnBlocks, MultigridLevelsOfAllWetColumns)
{
    ASSERT_FALSE(ReadControl("G 1 12 12 11 1\nF 152 4\n").has_value()) << Log();
    FlatGridWithDryColumns(9, 9, {});
    ASSERT_EQ(1, Unstructure());
    RebuildColumnBlock();
    ASSERT_EQ(4, NoBlocks);
    const int sizes[3] = {64, 16, 4};
    for (int b = 2; b <= 4; ++b) EXPECT_EQ(sizes[b - 2], BlockRecords[b].lastCell - BlockRecords[b].firstCell + 1) << b;
}

TEST_F(ColumnBlocks, FullArraysLogAndEndTheRun)
{
    ReadFor(0, 11, "F 65 65 10000 10000 10 10\nF 68 1\n");
    FlatGridWithDryColumns(6, 4, {});
    const auto code = ExitCodeOf([] { Unstructure(); });
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(0, *code);
    EXPECT_NE(std::string::npos,
              dir.Read("boogie").find("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"));
}

// The second type (F 168 3) over 4 x 4 columns with (3, 3) dry: 15 column cells of kind 2, four
// level-2 cells (the group with the dry column too, without that child) and one level-3 cell,
// linked to their children and to the earlier cells west and south.
TEST_F(ColumnBlocks, SecondTypeAgglomeratesGroupsWithAnyChild)
{
    ReadFor(0, 11, "F 168 3\n");
    FlatGridWithDryColumns(5, 5, {{3, 3}});
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(64, NoCells);
    AddColumnBlockType2();
    ASSERT_EQ(4, NoBlocks);
    const int sizes[3] = {15, 4, 1};
    for (int L = 1; L <= 3; ++L) {
        const BlockRecord& r = BlockRecords[L + 1];
        EXPECT_EQ(2, r.kind) << L;
        EXPECT_EQ(L, r.mgLevel) << L;
        EXPECT_EQ(sizes[L - 1], r.lastCell - r.firstCell + 1) << L;
    }
    EXPECT_EQ(65, BlockRecords[2].firstCell);
    EXPECT_EQ(1, Ckind[CellIndexMap[2][2][1]]);
    EXPECT_EQ(0, CellIndexMap[3][3][1]);
    const int g = CellIndexMap[2][2][2], east = CellIndexMap[4][2][2], north = CellIndexMap[2][4][2];
    const int sw = CellIndexMap[2][2][1], nw = CellIndexMap[2][3][1], se = CellIndexMap[3][2][1];
    EXPECT_EQ(sw, Cmultigrid[g][1]);
    EXPECT_EQ(nw, Cmultigrid[g][2]);
    EXPECT_EQ(0, Cmultigrid[g][3]);                         // the dry column
    EXPECT_EQ(se, Cmultigrid[g][4]);
    EXPECT_EQ(g, Cmultigrid[nw][0]);
    EXPECT_EQ(Cpoint3[nw], Cpoint3[g]);                      // the missing corner from a child beside it
    EXPECT_EQ(Cpoint1[sw], Cpoint1[g]);
    EXPECT_EQ(g, Ccellw[east]);
    EXPECT_EQ(east, Ccelle[g]);
    EXPECT_EQ(g, Ccells[north]);
    EXPECT_EQ(north, Ccelln[g]);
    const int top = CellIndexMap[2][2][3];
    EXPECT_EQ(top, Cmultigrid[g][0]);
    EXPECT_EQ(CellIndexMap[4][4][2], Cmultigrid[top][3]);
    EXPECT_EQ(NoCells, top);

    // full arrays: the message of this type in boogie, and the end of the run
    Fresh();
    ReadFor(0, 11, "F 65 70 10000 10000 10 10\nF 168 3\n");
    FlatGridWithDryColumns(5, 5, {});
    ASSERT_EQ(1, Unstructure());
    const auto code = ExitCodeOf([] { AddColumnBlockType2(); });
    EXPECT_EQ(1, code.value_or(0));
    EXPECT_NE(std::string::npos, dir.Read("boogie").find("Error: Unstructured arrays are too small. Increase with the "
                                                         "F 65 data set.\n \t\t\t\t\tNoPointsNew, NoSurfacesNew, NoCells = "));
}
