// The interface count exchange at the end of metric between two blocks with F 308: a difference
// is logged on both sides and the run goes on; equal counts log nothing; cellvol comes from rank 0.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdio>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "frame/log.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/process_store.h"
#include "helpers/work_dir.h"

namespace {

class GeometryExchange : public ::testing::Test {
protected:
    GeometryExchange() { NewProcessStore(); }
    ~GeometryExchange() override { NewProcessStore(); }

    std::string Log() const { return dir.Read(LogFileName); }

    WorkDir dir;                         // one directory per rank
};

// The lines after a count that differs from the neighbour's: levels beside column line i (surface
// 2 m, bed 0 m on every node), then the cells of each column of the line.
std::string MismatchReport(const char* side, int received, int own, int columns)
{
    char line[96];
    std::snprintf(line, sizeof line, "Error in metric: %s boundary cells: %d %d\n", side, received, own);
    std::string text = line;
    for (int j = 0; j <= columns; ++j) {
        std::snprintf(line, sizeof line, "zvals: %d 2.000000 2.000000 0.000000 0.000000\n", j);
        text += line;
    }
    for (int j = 1; j <= columns; ++j) {
        std::snprintf(line, sizeof line, "Cells: j=%d, cellno=2\n", j);
        text += line;
    }
    return text;
}

TEST_F(GeometryExchange, DifferentInterfaceCountsAreLoggedOnBothSidesAndTheRunGoesOn)
{
    ASSERT_EQ(2, ProcessCount);
    AllocateSmallGrid();
    const int columns = ProcessRank == 0 ? 2 : 3;   // 4 and 6 cells on each interface
    AddBox(2, columns, 2);
    DebugLetter = 'D';
    metric();

    const std::string log = Log();
    if (ProcessRank == 0) {
        EXPECT_NE(std::string::npos, log.find(MismatchReport("downstream", 6, 4, 2) +
                                              "In metric: MPI cell numbers: upstream: 0 4, downstream 6 4\n"))
            << log;
        EXPECT_EQ(std::string::npos, log.find("upstream boundary cells"));
    } else {
        EXPECT_NE(std::string::npos, log.find(MismatchReport("upstream", 4, 6, 3) +
                                              "In metric: MPI cell numbers: upstream: 4 6, downstream 0 6\n"))
            << log;
        EXPECT_EQ(std::string::npos, log.find("downstream boundary cells"));
    }

    metric();                            // both blocks go on and meet again
    int alive = 0, one = 1;
    MPI_Allreduce(&one, &alive, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
    EXPECT_EQ(2, alive);
}

TEST_F(GeometryExchange, EqualCountsLogNothingAndOnlyRankZeroWritesCellvol)
{
    AllocateSmallGrid();
    AddBox(2, 2, 2);
    SpecialOutputCode = 12;
    metric();
    EXPECT_EQ(std::string::npos, Log().find("Error in metric"));
    EXPECT_EQ(4, UpstreamBoundaryCellCount);
    EXPECT_EQ(ProcessRank == 0, dir.Exists("cellvol"));
}

}  // namespace
