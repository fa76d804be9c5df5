// con2res, compres, timeo and fracres with two processes in one directory: with F 308 every
// process writes and reads its own files; the names without a block number are written by rank 0
// alone.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/process_store.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "output/concentration_files.h"
#include "output/timeo_monitor.h"
#include "physics/boundary.h"

namespace fs = std::filesystem;

namespace {

// Both processes work in the directory that rank 0 creates.
class SharedDirectory {
public:
    SharedDirectory() : dir_(ProcessRank == 0)
    {
        char path[4096] = {};
        if (ProcessRank == 0) std::snprintf(path, sizeof path, "%s", dir_.Path().c_str());
        MPI_Bcast(path, sizeof path, MPI_CHAR, 0, MPI_COMM_WORLD);
        path_ = path;
        previous_ = fs::current_path();
        if (ProcessRank != 0) fs::current_path(path_);
    }
    ~SharedDirectory()
    {
        if (ProcessRank != 0) fs::current_path(previous_);
        MPI_Barrier(MPI_COMM_WORLD);     // rank 0 removes the directory only after both are done
    }
    std::string Read(const std::string& name) const { return ReadWholeFile(path_ / name); }

private:
    WorkDir dir_;
    fs::path path_, previous_;
};

// A channel of 4 cells on each process, values that differ between the processes.
void BuildProcessGrid()
{
    NewProcessStore();
    NoSizes = 2;
    NoComponents = 2;
    FlagTSC = 1;
    TimeStep = 1.0;
    BuildBoxChannel({.ni = 2, .nj = 1, .nk = 2});
    for (int c = 1; c <= NoCells; ++c) {
        for (int s = 1; s <= NoSizes; ++s) conc[s][c] = 0.25 * s + c + 10.0 * ProcessRank;
        for (int k = 0; k < NoComponents; ++k) Ccomp[k][c] = 0.5 * k + c + 100.0 * ProcessRank;
    }
}

}  // namespace

TEST(TwoProcessConcentrationFiles, WithF308EachProcessGetsBackItsOwnValues)
{
    ASSERT_EQ(2, ProcessCount);
    SharedDirectory dir;
    BuildProcessGrid();
    const std::string block = std::to_string(ProcessRank + 1);
    EXPECT_EQ(0, WriteCon2resFile());
    EXPECT_EQ(0, WriteCompresFile());
    MPI_Barrier(MPI_COMM_WORLD);
    EXPECT_TRUE(fs::exists("con2res.mpi" + block + ".new"));
    EXPECT_TRUE(fs::exists("compres.mpi" + block));
    EXPECT_FALSE(fs::exists("con2res.new"));
    EXPECT_FALSE(fs::exists("compres"));
    fs::rename("con2res.mpi" + block + ".new", "con2res.mpi" + block);
    for (int c = 1; c <= NoCells; ++c) {
        for (int s = 0; s <= NoSizes; ++s) conc[s][c] = 0.0;
        for (int k = 0; k < NoComponents; ++k) Ccomp[k][c] = 0.0;
    }
    BedLayersGiven = 1;
    EXPECT_EQ(0, ReadResultFractionFiles());
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_DOUBLE_EQ(0.25 + c + 10.0 * ProcessRank, conc[1][c]);
        EXPECT_DOUBLE_EQ(0.5 + c + 100.0 * ProcessRank, Ccomp[1][c]);
    }
    MPI_Barrier(MPI_COMM_WORLD);
    NewProcessStore();
}

TEST(TwoProcessConcentrationFiles, SharedNamesAreWrittenByRankZeroAlone)
{
    ASSERT_EQ(2, ProcessCount);
    SharedDirectory dir;
    BuildProcessGrid();
    FileBlockNumber = 0;                 // no F 308
    NoOutputEvents = 1;
    TimeiOutputEvents[0] = TimeiOutputEvent{};
    TimeiOutputEvents[0].count = 1;
    TimeiOutputEvents[0].letter[0] = 'q';
    TimeiOutputEvents[0].number[0] = 1;
    TimeiOutputEvents[0].index[0] = 0;
    stime = 1.0;
    EXPECT_EQ(0, WriteCompresFile());
    EXPECT_EQ(0, WriteFracresFile());
    EXPECT_EQ(0, WriteCon2resFile());    // a process's own data: rank 1 under its block number
    WriteTimeo();
    MPI_Barrier(MPI_COMM_WORLD);
    const std::string compres = dir.Read("compres");
    EXPECT_EQ(0u, compres.find("1.000000e+00 1.500000e+00 \n")) << compres;   // rank 0's cell 1
    EXPECT_EQ("1.0000e+00 1.000000e+00 \n", dir.Read("timeo"));
    EXPECT_TRUE(fs::exists("fracres.new"));
    EXPECT_TRUE(fs::exists("con2res.new"));
    EXPECT_TRUE(fs::exists("con2res.mpi2.new"));
    if (ProcessRank == 1) {
        EXPECT_TRUE(Contains(ReadWholeFile("boogie.mpi2"),
                             "The concentrations of this block are written to the 'con2res.mpi2.new' file\n"));
    }
    int files = 0;
    for (const auto& e : fs::directory_iterator(".")) files += e.path().filename().string().rfind("boogie", 0) != 0;
    EXPECT_EQ(5, files);                 // no temporary or second copy is left
    MPI_Barrier(MPI_COMM_WORLD);
    NewProcessStore();
}
