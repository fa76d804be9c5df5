// Test program for exchanges between neighbouring blocks: every rank runs every test under MPI.
#include <gtest/gtest.h>
#include <mpi.h>

#include "common/run_state.h"

#include <cstdio>

namespace {

// The failures of a rank other than 0, each line marked with the rank.
class RankFailurePrinter : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& r) override
    {
        if (!r.failed()) return;
        std::printf("[rank %d] %s:%d: %s\n", ProcessRank, r.file_name() ? r.file_name() : "?", r.line_number(),
                    r.message());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &ProcessRank);
    MPI_Comm_size(MPI_COMM_WORLD, &ProcessCount);
    ::testing::InitGoogleTest(&argc, argv);
    if (ProcessRank != 0) {                // one rank reports; the others only fail the run
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
        listeners.Append(new RankFailurePrinter);
    }
    int failed = RUN_ALL_TESTS();
    int anyFailed = 0;
    MPI_Allreduce(&failed, &anyFailed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    MPI_Finalize();
    return anyFailed;
}
