// Two blocks with F 308 and binary results (F 48 15) in one shared directory: each block writes
// its own resultb (rank 0 the plain name, rank 1 "resultb.mpi2"), and a restart gives each
// block back exactly its own field, although both grids are of the same size.
#include <gtest/gtest.h>

#include <filesystem>
#include <mpi.h>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "helpers/box_channel.h"
#include "helpers/fatal.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "output/result_dispatcher.h"
#include "output/result_file.h"

namespace fs = std::filesystem;

namespace {

// A value that differs from cell to cell, array to array and block to block.
double FieldValue(int block, int array, int n) { return 1000.0 * block + 10.0 * array + n / 7.0; }

void SetProcess(int rank, int count)
{
    ProcessRank = rank;
    ProcessCount = count;
    BuildLogFileName();
}

}  // namespace

TEST(TwoBlocks, BinaryResultsOfEachBlockAreWrittenAndReadBackUnderItsOwnName)
{
    ASSERT_EQ(2, ProcessCount);
    const int rank = ProcessRank, count = ProcessCount, block = rank + 1;
    // one directory for both processes, as in a real run
    std::unique_ptr<WorkDir> shared;
    char path[4096] = "";
    if (rank == 0) {
        shared = std::make_unique<WorkDir>(false);
        std::snprintf(path, sizeof path, "%s", shared->Path().c_str());
    }
    MPI_Bcast(path, sizeof path, MPI_CHAR, 0, MPI_COMM_WORLD);
    const fs::path previous = fs::current_path();
    fs::current_path(path);

    ResetStore();
    SetProcess(rank, 1);                 // the grid of each block is built alone
    BuildBoxChannel({.ni = 3, .nj = 2, .nk = 2});
    SetProcess(rank, count);
    FileBlockNumber = block;
    OutputCode = 15;
    OutputSwitches[1] = 0;               // no bedres: the flow results alone
    double* arrays[8] = {Cu, Cv, Cw, Ck, Ceps, Pres, Fflux, CinvAp};
    auto entries = [](int a) { return a == 6 ? NoSurfaces : NoCells; };
    for (int a = 0; a < 8; ++a)
        for (int n = 0; n <= entries(a); ++n) arrays[a][n] = FieldValue(block, a, n);

    EXPECT_FALSE(ExitCodeOf(WriteResults));             // task M
    MPI_Barrier(MPI_COMM_WORLD);
    const std::string own = rank == 0 ? "resultb" : "resultb.mpi2";
    std::error_code missing;
    EXPECT_EQ(8u * (7 * (NoCells + 1) + NoSurfaces + 1), fs::file_size(own, missing)) << own;
    if (rank == 1) {
        EXPECT_TRUE(Contains(ReadWholeFile(LogFileName), "The results of this block are written to the "
                                                         "'resultb.mpi2' file\n"));
    }

    for (int a = 0; a < 8; ++a)
        for (int n = 0; n <= entries(a); ++n) arrays[a][n] = -1.0;
    EXPECT_FALSE(ExitCodeOf([] { readres(); }));       // task R
    int differing = 0;                   // no ASSERT here: the other process waits at the barriers below
    for (int a = 0; a < 8; ++a)
        for (int n = 0; n <= entries(a); ++n) differing += arrays[a][n] != FieldValue(block, a, n);
    EXPECT_EQ(0, differing) << "values of block " << block << " not restored";
    EXPECT_TRUE(Contains(ReadWholeFile(LogFileName),
                         "Have read " + std::to_string(NoCells) + " cell values from " + own + " file\n"));

    MPI_Barrier(MPI_COMM_WORLD);
    fs::current_path(previous);
    ResetStore();
    SetProcess(rank, count);
    MPI_Barrier(MPI_COMM_WORLD);         // rank 0 removes the directory only after both are done
}
