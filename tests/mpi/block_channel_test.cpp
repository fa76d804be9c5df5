// A channel split along i into one block per process (F 308), each with its own grid and the
// neighbouring blocks sharing one cross-section, against the same channel computed by one
// process: after a fixed number of outer iterations the velocities agree at matching cells,
// the pressure drop from inflow to outflow agrees, every block keeps its mass balance and the
// two copies of a shared cross-section agree.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <omp.h>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/process_store.h"
#include "output/file_names.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "physics/boundary.h"

namespace {

struct ChannelCase {
    int along, across, levels;
    double length, width, depth;
    double q;                            // l/s
    bool laminar;
    int blockIterations;                 // outer iterations of the block run
};

// The block of process p: its first global cross-section and its number of cross-sections.
struct BlockSpan {
    int first, count;
};

BlockSpan SpanOf(int along, int p, int processes)
{
    const int total = along + processes - 1;     // one shared cross-section per interface
    int first = 1;
    for (int r = 0; r < p; ++r) first += total / processes + (r < total % processes) - 1;
    return {first, total / processes + (p < total % processes)};
}

class BlockChannel : public ::testing::Test {
protected:
    ~BlockChannel() override
    {
        NewRankStore(rank_, count_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // Settings of the case and its two discharge groups at x = 0 and x = length; a block that
    // holds neither end still carries the discharge in both groups.
    void Configure(const ChannelCase& k)
    {
        if (k.laminar) {
            TurbulenceModel = 4;
            WallLawType = 5;
            TurbulenceScaleMode = 2;
            TurbulenceScaleK = TurbulenceScaleEps = 1e-8;
            MomentumResidualNorm = 1e-3 * k.q * 1e-3 * k.q / (k.width * k.depth);
            ContinuityResidualNorm = k.q;
        } else {
            Roughness = 0.02;
            // the inflow k and epsilon that a one-process run takes from its inflow velocity, given
            // through F 200 to both runs (the default path is run from a control file elsewhere)
            const double u = 0.001 * k.q / (k.width * k.depth), kIn = 0.0025 * u * u;
            TurbulenceScaleMode = 1;
            TurbulenceScaleK = kIn;
            TurbulenceScaleEps = 0.8 * kIn * std::sqrt(kIn / (k.width * k.depth));
        }
        WallMode = 1;
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = k.q;
            d.xyno = k.across;
            for (int b = 0; b < k.across; ++b) {
                d.x[b] = g == 1 ? 0.0 : k.length;
                d.y[b] = (b + 0.5) * k.width / k.across;
            }
        }
    }

    // The whole channel on this process alone, run to convergence.
    void RunReference(const ChannelCase& k)
    {
        NewRankStore(0, 1);
        Configure(k);
        iterGlobalMax = 40000;
        box_ = BoxChannel{.ni = k.along, .nj = k.across, .nk = k.levels, .length = k.length, .width = k.width,
                          .depth = k.depth};
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        ASSERT_EQ(0, WaterSolve());
        ASSERT_TRUE(Contains(dir.Read(LogFileName), "Solution converged\n"));
        referenceIterations_ = Iter;
        reference_.clear();
        for (int a = 1; a <= k.along; ++a)
            for (int b = 1; b <= k.across; ++b)
                for (int l = 1; l <= k.levels; ++l) reference_.push_back(Cu[BoxCell(box_, a, b, l)]);
        referenceDrop_ = MeanPressure(k, 1) - MeanPressure(k, k.along);
    }

    // This process's block of the channel in block mode, a fixed number of outer iterations.
    int RunBlock(const ChannelCase& k)
    {
        NewRankStore(rank_, count_);
        FileBlockNumber = rank_ + 1;
        Configure(k);
        iterGlobalMax = k.blockIterations;
        span_ = SpanOf(k.along, rank_, count_);
        const double dx = k.length / k.along;
        box_ = BoxChannel{.ni = span_.count, .nj = k.across, .nk = k.levels, .length = dx * span_.count,
                          .width = k.width, .depth = k.depth, .x0 = dx * (span_.first - 1)};
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        const int result = WaterSolve();
        EXPECT_TRUE(dir.Exists(BlockFileName("result"))) << "each block writes its own results at the end";
        return result;
    }

    double MeanPressure(const ChannelCase& k, int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= k.across; ++b)
            for (int l = 1; l <= k.levels; ++l) sum += Pres[BoxCell(box_, a, b, l)];
        return sum / (k.across * k.levels);
    }

    double Reference(const ChannelCase& k, int a, int b, int l) const
    {
        return reference_[std::size_t(((a - 1) * k.across + (b - 1)) * k.levels + (l - 1))];
    }

    // Velocities of the block against the one-process field, the pressure drop summed over the
    // blocks, the mass balance and the shared cross-sections.
    void ExpectAgreement(const ChannelCase& k)
    {
        const double U = 0.001 * k.q / (k.width * k.depth);
        double worst = 0.0;
        for (int a = 1; a <= span_.count; ++a)
            for (int b = 1; b <= k.across; ++b)
                for (int l = 1; l <= k.levels; ++l)
                    worst = std::max(worst, std::fabs(Cu[BoxCell(box_, a, b, l)] -
                                                      Reference(k, span_.first + a - 1, b, l)));
        EXPECT_LT(worst, 0.01 * U) << "block " << FileBlockNumber;
        EXPECT_LT(std::fabs(Cont), 1e-6 * k.q) << "block " << FileBlockNumber;

        double drop = MeanPressure(k, 1) - MeanPressure(k, span_.count), total = 0.0;
        MPI_Allreduce(&drop, &total, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
        EXPECT_LT(std::fabs(total - referenceDrop_), 0.02 * std::fabs(referenceDrop_))
            << total << " Pa against " << referenceDrop_ << " Pa";

        // the last cross-section of each block against the first of the next
        const int n = k.across * k.levels;
        std::vector<double> mine(n), theirs(n, 0.0);
        for (int m = 0; m < n; ++m) mine[m] = Cu[BoxCell(box_, span_.count, m / k.levels + 1, m % k.levels + 1)];
        MPI_Status status;
        const int down = rank_ + 1 < count_ ? rank_ + 1 : MPI_PROC_NULL, up = rank_ > 0 ? rank_ - 1 : MPI_PROC_NULL;
        MPI_Sendrecv(mine.data(), n, MPI_DOUBLE, down, 90, theirs.data(), n, MPI_DOUBLE, up, 90, MPI_COMM_WORLD,
                     &status);
        if (up != MPI_PROC_NULL) {
            for (int m = 0; m < n; ++m)
                EXPECT_LT(std::fabs(theirs[m] - Cu[BoxCell(box_, 1, m / k.levels + 1, m % k.levels + 1)]), 0.01 * U)
                    << "shared cell " << m;
        }
        RecordProperty("block" + std::to_string(FileBlockNumber),
                       std::to_string(referenceIterations_) + " iterations alone, velocity " +
                           std::to_string(worst / U) + " U, drop " + std::to_string(total / referenceDrop_ - 1.0));
    }

    // The whole channel alone, then this process's block for the fixed iterations, compared.
    void RunAndCompare(const ChannelCase& k)
    {
        RunReference(k);
        EXPECT_EQ(1, RunBlock(k));
        EXPECT_EQ(k.blockIterations, Iter);
        ExpectAgreement(k);
    }

    OneThreadPerRank oneThread_;
    WorkDir dir;                         // one directory per rank
    const int rank_ = ProcessRank, count_ = ProcessCount;
    BoxChannel box_;
    BlockSpan span_{1, 1};
    std::vector<double> reference_;
    double referenceDrop_ = 0.0;
    int referenceIterations_ = 0;
};

TEST_F(BlockChannel, LaminarChannelAgreesWithOneProcess)
{
    const ChannelCase k{.along = 40, .across = 6, .levels = 10, .length = 4.0, .width = 0.6, .depth = 0.1,
                        .q = 0.05, .laminar = true, .blockIterations = 1500};
    RunAndCompare(k);

    // the developed half Poiseuille profile between 2.4 and 3.4 m, in whichever block holds it
    const double U = 0.001 * k.q / (k.width * k.depth);
    double worstProfile = 0.0;
    for (int a = std::max(25 - span_.first + 1, 1); a <= std::min(34 - span_.first + 1, span_.count); ++a)
        for (int b = 1; b <= k.across; ++b)
            for (int l = 1; l <= k.levels; ++l) {
                const int c = BoxCell(box_, a, b, l);
                const double z = Czcenter[c] / k.depth;
                worstProfile = std::max(worstProfile, std::fabs(Cu[c] - 1.5 * U * (2.0 * z - z * z)) / U);
            }
    EXPECT_LT(worstProfile, 0.03);
}

// The rough k-epsilon channel (bed ks 0.02 m, 0.5 m deep, 250 l/s), shortened to 30 depths; the
// one-process run converges after about 1800 iterations.
TEST_F(BlockChannel, TurbulentChannelAgreesWithOneProcess)
{
    RunAndCompare({.along = 30, .across = 2, .levels = 10, .length = 15.0, .width = 1.0, .depth = 0.5, .q = 250.0,
                   .laminar = false, .blockIterations = 2500});
}

}  // namespace
