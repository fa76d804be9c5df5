// The test program runs on two blocks that see each other.
#include <gtest/gtest.h>
#include <mpi.h>

#include "common/run_state.h"

TEST(TwoBlocks, EveryRankSeesTheOthers)
{
    int sum = 0;
    MPI_Allreduce(&ProcessRank, &sum, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
    EXPECT_EQ(ProcessCount * (ProcessCount - 1) / 2, sum);
    EXPECT_EQ(2, ProcessCount);
}
