// koordina.new in a block run (F 308): each process writes its own numbered file, and only the
// process of rank 0 writes koordina.si1, whose name carries no block number.
#include <gtest/gtest.h>

#include <string>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/store.h"
#include "common/structured_store.h"
#include "frame/control_reader.h"
#include "grid/structured_block_tools.h"
#include "helpers/work_dir.h"

TEST(TwoBlocks, KoordinaNewPerBlockAndSi1OnRankZero)
{
    const int rank = ProcessRank, count = ProcessCount;
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
    {
        WorkDir dir;   // one directory per process
        dir.Write("control", "G 1 4 4 3 1\nF 308 1\n");
        kread();
        ASSERT_EQ(rank + 1, FileBlockNumber);
        BlockRecord& r = BlockRecords[NoBlocks = 1];
        r.i1 = 1, r.i2 = 2, r.j1 = 1, r.j2 = 2;
        for (int i = 0; i <= 5; ++i)
            for (int j = 0; j <= 5; ++j) GridX[i][j] = 100.0 * rank + i, GridY[i][j] = j;
        WriteKoordinaNew();
        const std::string own = "koorina.mpi" + std::to_string(rank + 1) + ".new";
        EXPECT_EQ(0u, dir.Read(own).find(rank == 0 ? "1 1 1.000000 1.000000" : "1 1 101.000000 1.000000")) << own;
        EXPECT_FALSE(dir.Exists("koordina.new"));
        EXPECT_EQ(rank == 0, dir.Exists("koordina.si1"));
        if (rank == 0) {
            EXPECT_EQ(0u, dir.Read("koordina.si1").find("0 0 0.000000 0.000000 0.000000\n"));
        } else {
            EXPECT_NE(std::string::npos, dir.Read("boogie.mpi" + std::to_string(rank + 1)).find("'koordina.si1'"));
        }
    }
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
}
