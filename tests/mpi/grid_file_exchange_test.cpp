// The level exchange of the grid reader between two blocks with F 308 and F 313: the shared node
// lines of the first block reach the second, a missing koordina file does not stop the exchange,
// and F 337 gives each block its own discharges.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/structured_store.h"
#include "frame/control_reader.h"
#include "frame/log.h"
#include "geometry/grid_file_reader.h"
#include "helpers/work_dir.h"

namespace {

class GridFileExchange : public ::testing::Test {
protected:
    GridFileExchange() { NewProcessStore(); }
    ~GridFileExchange() override { NewProcessStore(); }

    // The store of a new process on this rank, with its own log.
    static void NewProcessStore()
    {
        const int rank = ProcessRank, count = ProcessCount;
        ResetStore();
        ResetGridFileState();
        ProcessRank = rank;
        ProcessCount = count;
        BuildLogFileName();
    }
    // Each rank reads its own copy of the two-column grid (nodes 1..3 by 1..2, block columns i 2..3).
    int ReadBlock(const std::string& control)
    {
        const std::string n = std::to_string(ProcessRank + 1);
        dir.Write("control", "G 1 5 4 3 1\nG 3 0.0 0.5 1.0\nF 308 1\n" + control);
        dir.Write("unstruc.mpi" + n,
                  ReadWholeFile(std::filesystem::path(FLUMO_FIXTURES) / "unstruc_v3_two_columns"));
        kread();
        return ReadUnstructure();
    }
    std::string Log() const { return dir.Read(LogFileName); }
    static bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    WorkDir dir;                         // one directory per rank
};

// The water levels of nodes (2, j) and (3, j) of the first block become those of nodes (1, j) and
// (2, j) of the second; without F 313 2 the bed levels stay.
TEST_F(GridFileExchange, SharedWaterLevelsReachTheNextBlock)
{
    ASSERT_EQ(2, ProcessCount);
    if (ProcessRank == 0)
        dir.Write("koordina.mpi1", "2 1 10.0 0.0 -0.5 1.1\n3 1 20.0 0.0 -0.5 1.2\n2 2 10.0 5.0 -0.5 1.3\n"
                                   "3 2 20.0 5.0 -0.5 1.4\n");
    else
        dir.Write("koordina.mpi2", "1 1 0.0 0.0 -0.7 2.0\n2 1 10.0 0.0 -0.7 2.0\n1 2 0.0 5.0 -0.7 2.0\n"
                                   "2 2 10.0 5.0 -0.7 2.0\n");
    EXPECT_EQ(0, ReadBlock("F 313 1\n"));

    const std::string log = Log();
    if (ProcessRank == 0) {
        EXPECT_TRUE(Contains(log, "Have sent 4 surface values to block 2\n")) << log;
        EXPECT_FALSE(Contains(log, "Have received"));
    } else {
        EXPECT_TRUE(Contains(log, "Have received 4 surface values from block 1\n")) << log;
        EXPECT_FALSE(Contains(log, "Have sent"));
        EXPECT_EQ(1.1, ColumnLevels[1][1][NoLevels]);
        EXPECT_EQ(1.2, ColumnLevels[2][1][NoLevels]);
        EXPECT_EQ(1.3, ColumnLevels[1][2][NoLevels]);
        EXPECT_EQ(1.4, ColumnLevels[2][2][NoLevels]);
        EXPECT_EQ(-0.7, ColumnLevels[1][1][1]);
    }
}

// The second block has no koordina.mpi2: both blocks still exchange, water and bed levels (F 313
// 2), each message checked against the length the receiver expects.
TEST_F(GridFileExchange, MissingKoordinaFileStillMeetsTheNeighbour)
{
    if (ProcessRank == 0)
        dir.Write("koordina.mpi1", "2 1 10.0 0.0 -0.5 1.1\n3 1 20.0 0.0 -0.6 1.2\n");
    EXPECT_EQ(0, ReadBlock("F 313 2\n"));

    const std::string log = Log();
    const std::string line = ProcessRank == 0 ? "Have sent 4 surface values to block 2\n"
                                              : "Have received 4 surface values from block 1\n";
    EXPECT_EQ(2u, [&] {
        std::size_t n = 0;
        for (auto p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++n;
        return n;
    }()) << log;
    EXPECT_EQ(ProcessRank == 0, Contains(log, "you should specify an F 112 1 option"));   // koordina read
    if (ProcessRank == 1) {
        EXPECT_EQ(1.1, ColumnLevels[1][1][NoLevels]);
        EXPECT_EQ(-0.5, ColumnLevels[1][1][1]);
        EXPECT_EQ(-0.6, ColumnLevels[2][1][1]);
    }
}

// F 337: each block takes the discharges of its own row; the inflow group 1 stays in the first
// block only and the outflow group 2 in the last block only.
TEST_F(GridFileExchange, BlockDischargesKeepEachGroupInItsBlock)
{
    EXPECT_EQ(0, ReadBlock("F 337 1 1 2.5\nF 337 2 2 1.5\n"));
    const DischargeGroup &in = DischargeGroups[1], &out = DischargeGroups[2];
    if (ProcessRank == 0) {
        EXPECT_EQ(2500.0, in.discharge);
        EXPECT_EQ(2, in.noSurfaces);
        EXPECT_EQ(0.0, out.discharge);
        EXPECT_EQ(0, out.noSurfaces);
        EXPECT_EQ(0, out.xyno);
    } else {
        EXPECT_EQ(0.0, in.discharge);
        EXPECT_EQ(0, in.noSurfaces);
        EXPECT_EQ(1500.0, out.discharge);
        EXPECT_EQ(2, out.xyno);
    }
}

}  // namespace
