// bootime carries no block number: with two processes in one directory rank 0 alone creates and
// appends it, so two steps leave two lines.
#include <gtest/gtest.h>
#include <mpi.h>

#include <filesystem>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "frame/log.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "sediment/sediment_account_logs.h"

namespace {

void NewProcessStore()
{
    const int rank = ProcessRank, count = ProcessCount;
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
    BuildLogFileName();
    NoSizes = 0;                         // no size volumes: the line holds the counts and residuals
}

TEST(TwoProcessTimingFile, OnlyRankZeroWritesBootime)
{
    ASSERT_EQ(2, ProcessCount);
    NewProcessStore();
    WorkDir dir(ProcessRank == 0);       // rank 0 creates the directory, rank 1 works in it too
    char path[4096] = {};
    if (ProcessRank == 0) std::snprintf(path, sizeof path, "%s", dir.Path().c_str());
    MPI_Bcast(path, sizeof path, MPI_CHAR, 0, MPI_COMM_WORLD);
    const std::filesystem::path previous = std::filesystem::current_path();
    if (ProcessRank != 0) std::filesystem::current_path(path);

    OpenTimingFiles();
    MPI_Barrier(MPI_COMM_WORLD);
    for (Iter = 1; Iter <= 2; ++Iter) {
        WriteTimingLine();
        MPI_Barrier(MPI_COMM_WORLD);
    }
    CloseTimingFiles();
    const std::string text = ReadWholeFile(std::filesystem::path(path) / "bootime");
    EXPECT_EQ(2, CountOf(text, "\n"));
    EXPECT_EQ(0u, text.find("1 0 0 0 0 "));

    if (ProcessRank != 0) std::filesystem::current_path(previous);
    MPI_Barrier(MPI_COMM_WORLD);         // rank 0 removes the directory only after both have read
    NewProcessStore();
}

}  // namespace
