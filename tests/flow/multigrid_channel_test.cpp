// The multigrid correction of the pressure correction (K 5 10 with F 168 1 and 2) in whole runs of
// task W's driver: a laminar channel (constant viscosity, no-slip bed under a fixed lid) and a
// short rough turbulent channel (k-epsilon defaults). Each converges to the field of the run
// without the correction, within 1 % of the mean velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <omp.h>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"

namespace {

struct Channel {
    BoxChannel box;
    double q;                                // l/s
    bool laminar;
};

class MultigridChannel : public StoreTest {
protected:
    MultigridChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~MultigridChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // A fresh store and log, the channel with inflow on its first and outflow on its last
    // cross-section, then task W's driver with K 5 of the pressure correction and F 168 as given.
    int Run(const Channel& ch, int acceleration, int multigrid)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        channel_ = ch;
        WallMode = 1;                                // only the bed is a wall
        iterGlobalMax = 30000;
        if (ch.laminar) {
            TurbulenceModel = 4;                     // constant viscosity
            WallLawType = 5;                         // smooth walls
            TurbulenceScaleMode = 2;
            TurbulenceScaleK = TurbulenceScaleEps = 1e-8;
            MomentumResidualNorm = 4e-5;
            ContinuityResidualNorm = 0.05;
        } else {
            Roughness = 0.02;
        }
        SolverAcceleration[4] = acceleration;
        MultigridMode = multigrid;
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = ch.q;
            d.xyno = ch.box.nj;
            for (int b = 0; b < ch.box.nj; ++b) {
                d.x[b] = g == 1 ? 0.0 : ch.box.length;
                d.y[b] = (b + 0.5) * ch.box.width / ch.box.nj;
            }
        }
        BoxChannel box = ch.box;
        box.extraCells = 2 * box.ni * box.nj + 100;  // the coarse levels
        BuildBoxChannel(box);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return WaterSolve();
    }

    double MeanVelocity() const { return 0.001 * channel_.q / (channel_.box.width * channel_.box.depth); }

    std::vector<double> Field() const
    {
        const int n = channel_.box.ni * channel_.box.nj * channel_.box.nk;
        std::vector<double> f;
        for (int c = 1; c <= n; ++c) f.insert(f.end(), {Cu[c], Cv[c], Cw[c]});
        return f;
    }

    // Converges with the correction, to the field of the default run.
    void ExpectSameConvergedField(const Channel& ch)
    {
        ASSERT_EQ(0, Run(ch, 0, 0));
        ASSERT_TRUE(Contains(Log(), "Solution converged\n"));
        const std::vector<double> reference = Field();
        std::string counts = "K 5 0: " + std::to_string(Iter);
        for (int mode : {1, 2}) {
            SCOPED_TRACE(mode);
            ASSERT_EQ(0, Run(ch, 10, mode));
            ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
            EXPECT_EQ(channel_.box.ni * channel_.box.nj, BlockRecords[2].lastCell - BlockRecords[2].firstCell + 1);
            const std::vector<double> f = Field();
            double worst = 0.0;
            for (std::size_t n = 0; n < f.size(); ++n) worst = std::max(worst, std::fabs(f[n] - reference[n]));
            EXPECT_LT(worst, 0.01 * MeanVelocity());
            counts += ", F 168 " + std::to_string(mode) + ": " + std::to_string(Iter);
        }
        RecordProperty("iterations", counts);
        std::printf("%s\n", counts.c_str());
    }

    Channel channel_{};
    const int threads_;
};

TEST_F(MultigridChannel, LaminarChannelConvergesToTheDefaultField)
{
    ExpectSameConvergedField({{.ni = 40, .nj = 6, .nk = 10, .length = 4.0, .width = 0.6, .depth = 0.1}, 0.05, true});
}

TEST_F(MultigridChannel, TurbulentChannelConvergesToTheDefaultField)
{
    ExpectSameConvergedField({{.ni = 30, .nj = 2, .nk = 10, .length = 30.0, .width = 1.0, .depth = 0.5}, 250.0, false});
}

}  // namespace
