// The coupled solver (F 170) on a channel split along i into one block per process (F 308), the
// neighbouring blocks sharing one cross-section: every rank runs the same iterations, the blocks
// agree with the channel computed by one process, and a stop that one rank alone would take
// ends the run on every rank.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/solve_flow_coupled.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "helpers/box_channel.h"
#include "helpers/channel_runs.h"
#include "helpers/process_store.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "output/file_names.h"
#include "physics/boundary.h"

namespace {

constexpr int Along = 12, Across = 2, Levels = 5;
constexpr double Length = 12.0, Width = 2.0, Depth = 1.0, Q = 100.0;   // m, l/s

class CoupledBlocks : public ::testing::Test {
protected:
    ~CoupledBlocks() override
    {
        NewRankStore(rank_, count_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // The rough channel with 100 l/s between the groups at x = 0 and x = 12 m; the inflow k and
    // epsilon given, since a block run would take 0.01 for both.
    static void Configure(int iterations)
    {
        SetDischargeChannelSettings(false, Across, Length, Width, Depth, Q, iterations);
        CoupledSolverMode = 1;
        const double u = 0.001 * Q / (Width * Depth), kIn = 0.0025 * u * u;
        TurbulenceScaleMode = 1;
        TurbulenceScaleK = kIn;
        TurbulenceScaleEps = 0.8 * kIn * std::sqrt(kIn / (Width * Depth));
    }

    // The whole channel on this process alone, to convergence; keeps U of every cell.
    void RunReference()
    {
        NewRankStore(0, 1);
        Configure(3000);
        box_ = BoxChannel{.ni = Along, .nj = Across, .nk = Levels, .length = Length, .width = Width, .depth = Depth};
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        ASSERT_EQ(0, SolveFlowCoupled());
        ASSERT_TRUE(Contains(dir.Read(LogFileName), "Solution converged\n"));
        reference_.clear();
        for (int a = 1; a <= Along; ++a)
            for (int b = 1; b <= Across; ++b)
                for (int l = 1; l <= Levels; ++l) reference_.push_back(Cu[BoxCell(box_, a, b, l)]);
    }

    // This process's block: cross-sections first_..first_ + count_ - 1 of the channel, one shared
    // with each neighbour.
    void RunBlock(int iterations, void (*built)() = [] {})
    {
        NewRankStore(rank_, count_);
        dir.Write(LogFileName, "");
        FileBlockNumber = rank_ + 1;
        Configure(iterations);
        const int total = Along + count_ - 1;
        first_ = 1;
        for (int r = 0; r < rank_; ++r) first_ += total / count_ + (r < total % count_) - 1;
        sections_ = total / count_ + (rank_ < total % count_);
        const double dx = Length / Along;
        box_ = BoxChannel{.ni = sections_, .nj = Across, .nk = Levels, .length = dx * sections_, .width = Width,
                          .depth = Depth, .x0 = dx * (first_ - 1)};
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        built();
        ASSERT_EQ(0, SolveFlowCoupled());
    }

    OneThreadPerRank oneThread_;
    WorkDir dir;                         // one directory per rank
    const int rank_ = ProcessRank, count_ = ProcessCount;
    BoxChannel box_;
    int first_ = 1, sections_ = 1;
    std::vector<double> reference_;
};

// A fixed number of iterations in step (no convergence stop in block mode), the velocities at
// matching cells against the one-process field, each block's mass balance, and its results
// written at the end.
TEST_F(CoupledBlocks, AgreeWithOneProcess)
{
    RunReference();
    RunBlock(400);
    EXPECT_EQ(400, Iter);
    EXPECT_EQ(0, StopFlag);
    EXPECT_FALSE(Contains(dir.Read(LogFileName), "Solution converged\n"));
    EXPECT_TRUE(dir.Exists(BlockFileName("result"))) << "each block writes its own results at the end";
    int iterations[2] = {Iter, -Iter};
    MPI_Allreduce(MPI_IN_PLACE, iterations, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    EXPECT_EQ(iterations[0], -iterations[1]) << "every rank ran the same iterations";

    const double U = 0.001 * Q / (Width * Depth);
    double worst = 0.0;
    for (int a = 1; a <= sections_; ++a)
        for (int b = 1; b <= Across; ++b)
            for (int l = 1; l <= Levels; ++l) {
                const double r = reference_[std::size_t(((first_ + a - 2) * Across + (b - 1)) * Levels + (l - 1))];
                worst = std::max(worst, std::fabs(Cu[BoxCell(box_, a, b, l)] - r));
            }
    EXPECT_LT(worst, 0.01 * U) << "block " << FileBlockNumber;
    EXPECT_LT(std::fabs(Cont), 1e-6 * Q) << "block " << FileBlockNumber;
    RecordProperty("block" + std::to_string(FileBlockNumber), std::to_string(worst / U) + " U");
}

// The divergence limit reached on the last rank alone stops every rank in the same iteration.
TEST_F(CoupledBlocks, StopOfOneRankIsAgreed)
{
    RunBlock(50, [] {
        if (ProcessRank == ProcessCount - 1) DivergenceLimit = 1e-30;
    });
    EXPECT_EQ(1, Iter);
    EXPECT_EQ(1, StopFlag);
    EXPECT_TRUE(Contains(dir.Read(LogFileName), "Solution diverged\n"));
    EXPECT_STREQ("Solution diverged", FailedFlowStop);
}

}  // namespace
