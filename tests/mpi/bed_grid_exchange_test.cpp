// The interface bed-level exchange of the bed-level grid update between two blocks: each block
// receives the neighbour's node line into its outer line before both rebuild in the same step,
// also with lines longer than an MPI library sends without a matching receive; a neighbour with
// another row count ends the job with the count named.
#include <gtest/gtest.h>
#include <mpi.h>

#include <string>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/log.h"
#include "geometry/bed_grid_update.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/fatal.h"
#include "helpers/process_store.h"
#include "helpers/work_dir.h"

namespace {

class BedGridExchange : public ::testing::Test {
protected:
    BedGridExchange() { NewProcessStore(); }
    ~BedGridExchange() override { NewProcessStore(); }

    // A 2 x nj channel on each rank; node (i, j) of rank r at 1000 r + 10 i + j / 1000 m. The
    // rebuild makes one cell of the upper two levels, so that the flat block leaves level 1 alone.
    void Build(int nj)
    {
        BuildBoxChannel(BoxChannel{2, nj, 2, 2.0, double(nj), 1.0});
        BlockRecords[1].levels = 1;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= nj + 1; ++j) ColumnLevels[i][j][1] = Level(ProcessRank, i, j);
        LowerEdgeBed = 0;
        GridRegenerationInterval = 1;
        Iter = 1;
    }
    static double Level(int rank, int i, int j) { return 1000.0 * rank + 10.0 * i + j / 1000.0; }

    WorkDir dir;
};

TEST_F(BedGridExchange, NeighbourLinesArriveBeforeBothRebuild)
{
    ASSERT_EQ(2, ProcessCount);
    const int nj = 12000;                    // a line of 96 kB
    Build(nj);
    TimingStamps[41] = 0.0;
    UpdateBedGridPoints();
    const BlockRecord& r = BlockRecords[1];
    for (int j = r.j1 - 1; j <= r.j2; j += 997) {
        if (ProcessRank == 0) EXPECT_DOUBLE_EQ(Level(1, r.i1, j), ColumnLevels[r.i2][j][1]) << j;
        else EXPECT_DOUBLE_EQ(Level(0, r.i2 - 1, j), ColumnLevels[r.i1 - 1][j][1]) << j;
    }
    EXPECT_DOUBLE_EQ(Level(ProcessRank, 2, 5), ColumnLevels[2][5][1]);   // own lines unchanged
    int rebuilt = TimingStamps[41] != 0.0, both = 0;
    MPI_Allreduce(&rebuilt, &both, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
    EXPECT_EQ(2, both);
}

TEST_F(BedGridExchange, AnotherRowCountEndsTheJob)
{
    ASSERT_EQ(2, ProcessCount);
    Build(ProcessRank == 0 ? 3 : 5);         // lines of 4 and 6 levels
    const std::optional<int> code = ExitCodeOf([] { UpdateBedGridPoints(); });
    EXPECT_EQ(1, code.value_or(0));
    const std::string expected = ProcessRank == 0
        ? "Error in the bed-level grid update: message with tag 60 from process 1 holds 6 bed levels, expected 4\n"
        : "Error in the bed-level grid update: message with tag 61 from process 0 holds 4 bed levels, expected 6\n";
    EXPECT_NE(std::string::npos, dir.Read(LogFileName).find(expected)) << dir.Read(LogFileName);
    MPI_Barrier(MPI_COMM_WORLD);
}

}  // namespace
