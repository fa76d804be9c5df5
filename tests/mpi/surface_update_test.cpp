// Whole free-surface updates on a pool split along i into one block per process (F 308), no flow
// solve: each block is 4 columns long and shares its first and last cross-sections with its
// neighbours. The node rule with the chained reference, the exchange of the ghost node lines
// (tags 70, 71) and the regeneration's barriers; the grid follows the surface through
// FollowSurfaceLevels in place of the generator.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cmath>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/text.h"
#include "helpers/process_store.h"
#include "helpers/work_dir.h"
#include "physics/block_interfaces.h"
#include "surface/free_surface_update.h"
#include "surface/surface_reference.h"

namespace {

constexpr int Along = 4, Across = 3;
constexpr double Cell = 1.0, Slope = 0.01;   // m; with a rising field, m of head per m upstream
constexpr double Head = 1.01937e-4;          // m per Pa

class SurfaceUpdateBlocks : public ::testing::Test {
protected:
    SurfaceUpdateBlocks()
    {
        NewProcessStore();
        FreeSurfaceMethod = 2;
        BuildBoxChannel(BoxChannel{.ni = Along, .nj = Across, .nk = 2, .length = Along * Cell, .width = Across * Cell,
                                   .depth = 1.0, .x0 = X0(ProcessRank)});
        SurfaceSteps = BuiltInSurfaceSteps();
        SurfaceSteps.unstructure = FollowSurfaceLevels;
        iPres = Along + 1, jPres = 2;            // no velocity picks another column
    }
    ~SurfaceUpdateBlocks() override
    {
        SurfaceSteps = BuiltInSurfaceSteps();
        NewProcessStore();
    }
    static double X0(int rank) { return rank * (Along - 1) * Cell; }
    static double End() { return X0(ProcessCount - 1) + Along * Cell; }
    // Pressure of the rising field at x: 0.01 m of head per m upstream of the end of the pool.
    static double Rising(double x) { return Slope * (End() - x) / Head; }
    static bool Upstream() { return ProcessRank > 0; }
    static bool Downstream() { return ProcessRank < ProcessCount - 1; }

    // One update in the rising field; every node moves by 0.1 (p - reference pressure) k.
    void RisingUpdate()
    {
        for (int c = 1; c <= NoCells; ++c) Pres[c] = Rising(Cxcenter[c]);
        const double presRef = Rising(End() - 0.5 * Cell);
        UpdateFreeSurface();
        const BlockRecord& r = BlockRecords[1];
        auto expected = [&](int i, bool both) {
            const double x = X0(ProcessRank) + (i - 1) * Cell;
            double p = 0.0;
            int n = 0;
            if (both || i >= r.i1) p += Rising(x - 0.5 * Cell), ++n;       // column i
            if (both || i + 1 <= r.i2) p += Rising(x + 0.5 * Cell), ++n;   // column i + 1
            return 1.0 + 0.1 * (p / n - presRef) * Head;
        };
        for (int i = r.i1 - 1; i <= r.i2; ++i) {
            const bool ghost = (i == r.i1 - 1 && Upstream()) || (i == r.i2 && Downstream());
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                EXPECT_NEAR(expected(i, ghost), ColumnLevels[i][j][NoLevels], 1e-12) << i << " " << j;
                EXPECT_NEAR(expected(i, false), ColumnLevels[i][j][NoLevels + 1], 1e-12) << "copy " << i << " " << j;
            }
        }
        // the top faces of the cells follow the nodes
        const int top = int(ColumnLevels[r.i1][r.j1][0]) + 1;
        EXPECT_NEAR(0.5 * (expected(r.i1 - 1, Upstream()) + expected(r.i1, false)), Czcenter[top] + Ckdist[top], 1e-9);
    }

    WorkDir dir;
};

TEST_F(SurfaceUpdateBlocks, UniformPressureKeepsEveryNodeAtTheLastBlocksLevel)
{
    for (int c = 1; c <= NoCells; ++c) Pres[c] = 500.0;
    for (int update = 1; update <= 2; ++update) {
        UpdateFreeSurface();
        for (int i = 1; i <= Along + 1; ++i)
            for (int j = 1; j <= Across + 1; ++j) ASSERT_NEAR(1.0, ColumnLevels[i][j][NoLevels], 1e-12) << i << " " << j;
        EXPECT_EQ(1, GridChangedFlag);
    }
    EXPECT_DOUBLE_EQ(1.0, ZRef);
    EXPECT_DOUBLE_EQ(500.0, PresRef);
    EXPECT_EQ(2, CountOf(dir.Read(LogFileName), "Regenerating mesh from surface computation, cells: 24 24\n"));
}

// The cells take the rising field at their centres; the chain gives every block the pressure of
// the last block's reference cell (the interface means agree), so that a node at x with corner
// columns centred at x - 0.5 and x + 0.5 m moves by 0.1 (p - PresRef) k. A node line at a block
// end takes the half of its corners in the block, and the ghost lines the neighbour's values.
TEST_F(SurfaceUpdateBlocks, RisingPressureMovesTheNodesByTheChainedReference)
{
    RisingUpdate();
    EXPECT_NEAR(Rising(End() - 0.5 * Cell), PresRef, 1e-9);
}

// The regenerating update (F 323 1) with the node rule of its method 2: the same chain (GlobPresRef,
// GlobZRef through the last process), the same node moves, the exchange and the regeneration.
TEST_F(SurfaceUpdateBlocks, RegeneratingUpdateChainsAndMovesTheNodesTheSameWay)
{
    SurfaceRegenerateVariant = 1;
    RisingUpdate();
    EXPECT_NEAR(Rising(End() - 0.5 * Cell), GlobPresRef, 1e-9);
    EXPECT_DOUBLE_EQ(1.0, GlobZRef);
    EXPECT_EQ(Along + 1, iPres);
    EXPECT_EQ(1, GridChangedFlag);
    EXPECT_EQ(1, CountOf(dir.Read(LogFileName), "Regenerating mesh from surface computation, cells: 24 24\n"));
}

// A block 1,200 columns wide exchanges its node lines whole.
TEST_F(SurfaceUpdateBlocks, WideBlocksExchangeWholeLines)
{
    NewProcessStore();
    BuildBoxChannel(BoxChannel{.ni = 2, .nj = 1200, .nk = 1, .length = 2.0, .width = 1200.0, .depth = 1.0,
                               .x0 = 1.0 * ProcessRank});
    const BlockRecord& r = BlockRecords[1];
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) ColumnLevels[i][j][NoLevels] = 1000.0 * ProcessRank + j;
    ExchangeBlockWaterLevels();
    for (int j = r.j1 - 1; j <= r.j2; ++j) {
        ASSERT_EQ(1000.0 * (Upstream() ? ProcessRank - 1 : ProcessRank) + j, ColumnLevels[r.i1 - 1][j][NoLevels]) << j;
        ASSERT_EQ(1000.0 * (Downstream() ? ProcessRank + 1 : ProcessRank) + j, ColumnLevels[r.i2][j][NoLevels]) << j;
    }
}

}  // namespace
