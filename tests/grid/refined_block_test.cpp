// The refined block of F 130: the appended record, the interpolated and tied fine nodes, the
// blocked columns, the twelve connections, the rebuild on regeneration and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "common/reader_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/grid_file_reader.h"
#include "geometry/metric.h"
#include "grid/grid_fixture.h"
#include "grid/grid_generator.h"
#include "grid/refined_block.h"

namespace {

class RefinedBlock : public GridFixture {
protected:
    // A 20 x 40 grid with F 130 5 7 3 4 (or `refine`) and block 1 over 2..10 x 2..20 of 4 levels.
    void Prepare(const std::string& grid = "G 1 20 40 11 1\n", const std::string& refine = "F 130 5 7 3 4\n")
    {
        const auto code = ReadControl(grid + refine);
        ASSERT_FALSE(code.has_value()) << Log();
        AddFlatBlock(2, 10, 2, 20, 4);
        for (int i = 1; i <= 10; ++i)
            for (int j = 1; j <= 20; ++j) {
                GridX[i][j] = 10.0 * i + 0.5 * j;     // skewed, so the x weights show in i and j
                GridY[i][j] = 5.0 * j;
                ColumnLevels[i][j][1] = 0.1 * i + 0.01 * j;
                ColumnLevels[i][j][NoLevels] = 9.0;
            }
    }
};

}  // namespace

TEST_F(RefinedBlock, AppendsTheFineBlockOverTheCoarseColumns)
{
    Prepare();
    PrepareRefinedBlock();       // the nodes before a generator lays its levels over them

    ASSERT_EQ(2, NoBlocks);
    const BlockRecord& r = BlockRecords[2];
    EXPECT_EQ(2, r.i1);
    EXPECT_EQ(16, r.i2);
    EXPECT_EQ(22, r.j1);
    EXPECT_EQ(33, r.j2);
    EXPECT_EQ(2, r.nestLevel);
    EXPECT_EQ(1, r.layered);
    EXPECT_EQ(NoLevels, r.levels);

    EXPECT_DOUBLE_EQ(GridX[5][3], GridX[7][27]);
    EXPECT_DOUBLE_EQ(ColumnLevels[5][3][1], ColumnLevels[7][27][1]);
    EXPECT_DOUBLE_EQ(0.66667 * GridX[5][3] + 0.33333 * GridX[6][3], GridX[8][27]);
    EXPECT_DOUBLE_EQ(0.66667 * GridY[5][3] + 0.33333 * GridY[5][4], GridY[7][28]);
    EXPECT_DOUBLE_EQ(0.33333 * ColumnLevels[5][3][1] + 0.66667 * ColumnLevels[6][3][1], ColumnLevels[9][27][1]);
    EXPECT_NEAR(9.0, ColumnLevels[8][28][NoLevels], 1e-4);     // the water level interpolated as well
    // corner ties to the coarse nodes around the refined range
    EXPECT_DOUBLE_EQ(GridX[3][1], GridX[3][22]);
    EXPECT_DOUBLE_EQ(GridY[8][5], GridY[14][32]);

    // coarse columns 4..8 x 2..5 blocked, their neighbours not; ring of the fine block with openings
    for (int i = 3; i <= 9; ++i)
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ(i >= 4 && i <= 8 && j >= 2 && j <= 5 ? 1 : 0, BlockedColumn[i][j]) << i << " " << j;
    EXPECT_EQ(1, BlockedColumn[2][22]);
    EXPECT_EQ(1, BlockedColumn[3][23]);
    EXPECT_EQ(0, BlockedColumn[4][23]);
    EXPECT_EQ(0, BlockedColumn[6][22]);
    EXPECT_EQ(0, BlockedColumn[2][26]);
    EXPECT_EQ(1, BlockedColumn[5][22]);
    EXPECT_EQ(1, BlockedColumn[15][32]);

    ASSERT_EQ(12, NoConnections);
    const int expected[12][4] = {{3, 22, 2, 23},   {3, 22, 3, 1},   {2, 23, 3, 1},   {15, 31, 14, 32},
                                 {15, 31, 8, 5},   {14, 32, 8, 5},  {14, 22, 15, 23}, {14, 22, 8, 1},
                                 {15, 23, 8, 1},   {2, 31, 3, 32},  {2, 31, 3, 5},   {3, 32, 3, 5}};
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(expected[k][0], Connections[k].iA);
        EXPECT_EQ(expected[k][1], Connections[k].jA);
        EXPECT_EQ(expected[k][2], Connections[k].iB);
        EXPECT_EQ(expected[k][3], Connections[k].jB);
    }

    // Generation and a regeneration rebuild the same block instead of appending one more.
    EXPECT_EQ(1, Unstructure());
    EXPECT_EQ(2, NoBlocks);
    EXPECT_EQ(12, NoConnections);
    EXPECT_GT(BlockRecords[2].lastCell, BlockRecords[2].firstCell);
    EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
    // the fine block meets the coarse cells through its joined ring openings alone: no nest link
    // closes a joined face, and the south ring's open sides face the wall
    EXPECT_EQ(0, NoNestLinks);
    EXPECT_GT(NoConnectingSurfaces, 0);
    const int cells = NoCells;
    EXPECT_EQ(1, Unstructure());
    EXPECT_EQ(2, NoBlocks);
    EXPECT_EQ(12, NoConnections);
    EXPECT_EQ(cells, NoCells);
}

TEST_F(RefinedBlock, RefusesWhatDoesNotFitAndSkipsWithNineBlocks)
{
    Prepare("G 1 20 32 11 1\n");
    EXPECT_EQ(1, ExitCodeOf([] { Unstructure(); }).value_or(0));
    EXPECT_NE(std::string::npos, Log().find("Error for F 130: the refined block needs grid lines in j of G 1: 33, "
                                            "the limit is 32"))
        << Log();

    Fresh();
    Prepare();
    NoConnections = 190;
    EXPECT_EQ(1, ExitCodeOf([] { Unstructure(); }).value_or(0));
    EXPECT_NE(std::string::npos, Log().find("needs connection records 202, the limit is 200")) << Log();
    EXPECT_EQ(1, NoBlocks);

    Fresh();
    Prepare();
    for (int b = 2; b <= 9; ++b) BlockRecords[b] = BlockRecords[1];
    for (int b = 1; b <= 9; ++b) BlockRecords[b].i2 = BlockRecords[b].j2 = 3;
    NoBlocks = 9;
    EXPECT_EQ(1, Unstructure());
    EXPECT_EQ(9, NoBlocks);
    EXPECT_EQ(0, NoConnections);
    EXPECT_NE(std::string::npos, Log().find("Warning: F 130 refinement skipped, 9 blocks exist")) << Log();
}

// The point-first grids (F 64 14 and 15) would build the columns under and around the fine block:
// F 130 with them ends the run before anything of the grid changes.
TEST_F(RefinedBlock, PointFirstAlgorithmsAreRefused)
{
    for (const char* algorithm : {"14", "15"}) {
        SCOPED_TRACE(algorithm);
        Fresh();
        Prepare("G 1 20 40 11 1\nF 64 " + std::string(algorithm) + "\n");
        NoCells = 7;
        EXPECT_EQ(1, ExitCodeOf([] { Unstructure(); }).value_or(0));
        EXPECT_NE(std::string::npos,
                  Log().find(std::string("Error for F 130: a refined block cannot be built by the grid algorithm of "
                                         "F 64 = ") + algorithm + ", which builds the columns under and around the "
                                         "fine block; use another F 64 value or leave out F 130\n"))
            << Log();
        EXPECT_EQ(1, NoBlocks);
        EXPECT_EQ(7, NoCells);
    }
}
