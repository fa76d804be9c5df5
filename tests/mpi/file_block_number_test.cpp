// F 308 gives every process its own block number for its data files.
#include <gtest/gtest.h>

#include "common/run_state.h"
#include "common/store.h"
#include "frame/control_reader.h"
#include "helpers/work_dir.h"

// Each process reads a control file and checks both its block number and its log's heading; rank
// and count are carried across the store resets.
TEST(TwoBlocks, F308GivesEachProcessItsBlockNumber)
{
    const int rank = ProcessRank, count = ProcessCount;
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
    WorkDir dir;
    // The 7 does not become the block number: rank 0 expects 1, rank 1 expects 2.
    dir.Write("control", "F 308 7\n");
    kread();
    EXPECT_EQ(rank + 1, FileBlockNumber);
    EXPECT_EQ(0u, dir.Read("boogie.mpi" + std::to_string(rank + 1)).find("FLUMO 2 2012 output file. MPI block no. " +
                                                                          std::to_string(rank + 1) + "\n"));
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
}
