// Coupling of the sediment equations across the block borders of a chain of two or three
// processes: what each side adds for one size along the columns and per size along the interface
// lists, the books of the receiver, unequal border counts, long lines and lines beyond a message.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "sediment/sediment_accounts.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/fatal.h"
#include "helpers/text.h"
#include "helpers/process_store.h"
#include "helpers/work_dir.h"
#include "sediment/suspended_sediment_inflow.h"

namespace {

class SedimentBorder : public ::testing::Test {
protected:
    SedimentBorder() { NewProcessStore(); }
    ~SedimentBorder() override { NewProcessStore(); }

    // One box of nx x ny x nz unit cells per process, two sizes, a time step; every rank calls metric.
    void Grid(int nx, int ny, int nz)
    {
        NoSizes = 2;
        FlagTSC = 2;
        TimeStep = 10.0;
        MaxCeller = nx * ny * nz + 10;
        MaxFlater = 4 * nx * ny * nz + 2 * (nx * ny + ny * nz + nx * nz) + 10;
        MaxPoints = (nx + 1) * (ny + 1) * (nz + 1) + 10;
        MaxNestLinks = 10;
        MaxConnectingSurfaces = 5;
        NoGridLinesI = nx + 2;
        NoGridLinesJ = ny + 2;
        NoLevels = nz + 1;
        AllocateStructuredArrays();
        AllocateUnstructuredArrays();
        std::memset(static_cast<void*>(BlockRecords), 0, sizeof BlockRecords);
        AddBox(nx, ny, nz);
        metric();
        for (int c = 1; c <= NoCells; ++c) {
            Caw[c] = CawOf(ProcessRank, c);
            Cae[c] = CaeOf(ProcessRank, c);
            for (int n = 1; n <= 2; ++n) conc[n][c] = ConcOf(ProcessRank, n, c);
        }
    }
    // The values every process gives its cells, so that a receiver can recompute its sender's.
    static double CawOf(int rank, int c) { return 1.0 + rank + 0.01 * c; }
    static double CaeOf(int rank, int c) { return 2.0 + rank + 0.01 * c; }
    static double ConcOf(int rank, int n, int c) { return 0.001 * (rank + 1) + 1e-5 * c + 1e-6 * n; }

    // Cells of column line i, j rising, each column from the bed up.
    static std::vector<int> Line(int i)
    {
        std::vector<int> cells;
        const BlockRecord& r = BlockRecords[1];
        for (int j = r.j1; j <= r.j2; ++j)
            for (int c = int(ColumnLevels[i][j][0]); c > 0; c = Ccellt[c]) cells.push_back(c);
        return cells;
    }
    bool First() const { return ProcessRank == 0; }
    bool Last() const { return ProcessRank == ProcessCount - 1; }
    std::string Log() const { return dir.Read(LogFileName); }

    WorkDir dir;
};

// One size: the first process receives nothing from upstream, the last nothing from downstream;
// a receiving line gets the sender's Caw (Cae) and Caw x conc of the cells west (east) of its line.
TEST_F(SedimentBorder, SingleSizeAddsTheNeighboursCoefficientsAlongTheColumns)
{
    Grid(3, 2, 2);
    SetSedimentInflowSingleSize();
    const std::vector<int> up = Line(BlockRecords[1].i1), down = Line(BlockRecords[1].i2);
    ASSERT_EQ(4u, up.size());
    for (size_t m = 0; m < up.size(); ++m) {
        const int c = up[m], sender = down[m];            // the same grid on every process
        const double coef = First() ? 0.0 : CawOf(ProcessRank - 1, sender);
        const double source = First() ? 0.0 : coef * ConcOf(ProcessRank - 1, 1, Ccellw[sender]);
        EXPECT_DOUBLE_EQ(coef, Cap[c]);
        EXPECT_DOUBLE_EQ(source, Csource[c]);
    }
    for (size_t m = 0; m < down.size(); ++m) {
        const int c = down[m], sender = up[m];
        const double coef = Last() ? 0.0 : CaeOf(ProcessRank + 1, sender);
        const double source = Last() ? 0.0 : coef * ConcOf(ProcessRank + 1, 1, Ccelle[sender]);
        EXPECT_DOUBLE_EQ(coef, Cap[c]);
        EXPECT_DOUBLE_EQ(source, Csource[c]);
    }
    EXPECT_EQ(0.0, InflowMass);
}

// Per size only the downstream direction acts; the receiver books the added source at the bed
// (size 1 only) and in the inflow masses.
TEST_F(SedimentBorder, PerSizeCouplesDownstreamAndBooksTheReceivedSource)
{
    Grid(3, 2, 2);
    SetSedimentInflowForSize(2);
    double received = 0.0;
    for (int m = 0; m < UpstreamBoundaryCellCount; ++m) {
        const int c = UpstreamBoundaryCells[m], sender = DownstreamBoundaryCells[m];
        const double coef = First() ? 0.0 : CawOf(ProcessRank - 1, sender);
        const double source = First() ? 0.0 : coef * ConcOf(ProcessRank - 1, 2, Ccellw[sender]);
        EXPECT_DOUBLE_EQ(coef, CapSize[2][c]);
        EXPECT_DOUBLE_EQ(source, CsourceSize[2][c]);
        received += source;
    }
    for (int m = 0; m < DownstreamBoundaryCellCount; ++m) EXPECT_EQ(0.0, CapSize[2][DownstreamBoundaryCells[m]]);
    for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(0.0, BboundaryFlux[b]);
    EXPECT_NEAR(received * TimeStep * SedimentDensity, InflowMassSize[2], 1e-15);
    EXPECT_NEAR(InflowMassSize[2], InflowMass, 1e-15);

    SetSedimentInflowForSize(1);
    for (int m = 0; m < UpstreamBoundaryCellCount; ++m) {
        const int c = UpstreamBoundaryCells[m];
        if (Ccellb[c] == 0) {
            EXPECT_DOUBLE_EQ(CsourceSize[1][c], BboundaryFlux[Cbedcell[c]]);
        }
    }
    EXPECT_EQ(First(), InflowMassSize[1] == 0.0);
}

// Blocks whose borders count different cells: the receiver ends the job naming the tag, the
// neighbour and both counts.
TEST_F(SedimentBorder, UnequalBorderCountsEndTheRun)
{
    const int ny = ProcessRank == 1 ? 3 : 2;
    Grid(3, ny, 2);
    const std::optional<int> code = ExitCodeOf([] { SetSedimentInflowForSize(2); });
    if (First()) {
        EXPECT_FALSE(code);
    } else {
        EXPECT_EQ(1, code);
        const int got = ProcessRank == 1 ? 4 : 6, own = 2 * ny;
        // shorter and longer messages alike are named with the length the neighbour sent
        const std::string message = "message with tag 10 from process " + std::to_string(ProcessRank - 1) +
                                    " holds " + std::to_string(got) + " values, expected " + std::to_string(own);
        EXPECT_TRUE(Contains(Log(), message)) << Log();
    }
}

// A border line of 2000 cells completes in both directions; one beyond the 4000 values of a
// message is refused on every process before anything is sent.
TEST_F(SedimentBorder, LongLinesCompleteAndLinesBeyondAMessageAreRefused)
{
    Grid(2, 40, 50);
    ASSERT_EQ(2000, UpstreamBoundaryCellCount);
    SetSedimentInflowSingleSize();
    SetSedimentInflowForSize(1);
    const int c = UpstreamBoundaryCells[1999], sender = DownstreamBoundaryCells[1999];
    EXPECT_DOUBLE_EQ(First() ? 0.0 : CawOf(ProcessRank - 1, sender), CapSize[1][c]);

    NewProcessStore();
    Grid(2, 81, 50);
    for (int size : {0, 1}) {
        SCOPED_TRACE(size);
        const std::optional<int> code =
            ExitCodeOf([size] { size == 0 ? SetSedimentInflowSingleSize() : SetSedimentInflowForSize(1); });
        EXPECT_EQ(1, code);
    }
    EXPECT_TRUE(Contains(Log(), "block " + std::to_string(ProcessRank + 1) + " has 4050 cells")) << Log();
    EXPECT_TRUE(Contains(Log(), "a message holds at most 4000 values"));
}

}  // namespace
