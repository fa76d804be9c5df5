// The node level exchange of F 319 between the blocks of neighbouring processes in the uneven-
// column grid: the last two node lines of a block take the counts of the next block's first two,
// each process logs both sides, and the grid of each block is written to its own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/run_state.h"
#include "common/unstructured_store.h"
#include "geometry/grid_file_writer.h"
#include "grid/grid_generator.h"
#include "physics/block_exchange.h"
#include "helpers/work_dir.h"
#include "mpi/uneven_grid_blocks.h"

TEST(UnevenGridExchange, LastLinesTakeTheNextBlocksFirstLines)
{
    WorkDir dir;
    PlaceUnevenBlock(false, 3);
    SynchronousBlockSends = true;        // no send may wait for a receive posted after it
    const int built = Unstructure();
    SynchronousBlockSends = false;
    ASSERT_EQ(1, built);
    const bool last = ProcessRank == ProcessCount - 1;
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(UnevenNodeCount(ProcessRank, 1, j), NodeLevelCount[1][j]) << j;   // sent, kept
        EXPECT_EQ(UnevenNodeCount(last ? ProcessRank : ProcessRank + 1, last ? 3 : 1, j), NodeLevelCount[3][j]) << j;
        EXPECT_EQ(UnevenNodeCount(last ? ProcessRank : ProcessRank + 1, last ? 4 : 2, j), NodeLevelCount[4][j]) << j;
    }
    std::string expected = "Upstream side: \n";
    for (int j = 1; j <= 3; ++j)
        expected += "j=" + std::to_string(j) + ": " + std::to_string(NodeLevelCount[1][j]) + " " +
                    std::to_string(NodeLevelCount[2][j]) + "\n";
    expected += "Downstream side: \n";
    for (int j = 1; j <= 3; ++j)
        expected += "j=" + std::to_string(j) + ": " + std::to_string(NodeLevelCount[3][j]) + " " +
                    std::to_string(NodeLevelCount[4][j]) + "\n";
    const std::string log = dir.Read(LogFileName);
    EXPECT_NE(std::string::npos, log.find(expected)) << log;
    EXPECT_GT(NoCells, 0);
    EXPECT_EQ(0, WriteUnstructFile());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / ("unstruc.mpi" + std::to_string(ProcessRank + 1))));
    NewProcessStore();
}
