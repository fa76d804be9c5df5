// The multigrid correction of the pressure correction (K 5 10 with F 168 1 and 2) in whole runs of
// task W's driver: a laminar channel (constant viscosity, no-slip bed under a fixed lid) and a
// short rough turbulent channel (k-epsilon defaults). Each converges to the field of the run
// without the correction, within 1 % of the mean velocity; in a transient run of the turbulent
// channel the fast pair (K 5 11 with F 168 2) keeps the residuals and the field of the default run.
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
#include "helpers/channel_runs.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"

namespace {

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
    int Run(const Channel& ch, int acceleration, int multigrid, double timeStep = 0.0)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        channel_ = ch;
        SetChannelSettings(ch);
        SolverAcceleration[4] = acceleration;
        MultigridMode = multigrid;
        if (timeStep > 0.0) TimeStep = timeStep;     // before the grid: the old-value arrays exist
        BoxChannel box = ch.box;
        box.extraCells = 2 * box.ni * box.nj + 100;  // the coarse levels
        BuildBoxChannel(box);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        if (timeStep > 0.0) TimeStep = 1e-20;        // the steady flow first
        return WaterSolve();
    }

    // Continues the run of Run(..., timeStep) with `steps` time steps of 20 inner iterations.
    int RunSteps(double timeStep, int steps)
    {
        TimeStep = timeStep;
        InnerIterations = 20;
        iterGlobalMax = steps;
        ResetFlowDriverState();
        return WaterSolve();
    }

    double MeanVelocity() const { return channel_.MeanVelocity(); }
    std::vector<double> Field() const { return ChannelField(channel_); }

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

// From the converged steady flow, 20 steps of 10 s of 20 inner iterations each (the correction
// acts in the first inner iteration of every step): the flow stays steady, as in the default run.
TEST_F(MultigridChannel, TransientStepsFromTheSteadyFlowStaySteady)
{
    const Channel ch{{.ni = 30, .nj = 2, .nk = 10, .length = 30.0, .width = 1.0, .depth = 0.5}, 250.0, false};
    double residual[2] = {0.0, 0.0};
    for (const int pair : {0, 1}) {
        SCOPED_TRACE(pair);
        ASSERT_EQ(0, Run(ch, pair ? 11 : 0, pair ? 2 : 0, 10.0));
        ASSERT_TRUE(Contains(Log(), "Solution converged\n"));
        const std::vector<double> steady = Field();
        ASSERT_EQ(1, RunSteps(10.0, 20));
        EXPECT_FALSE(Contains(Log(), "Solution diverged"));
        EXPECT_EQ(20, Iter);
        residual[pair] = IterationResidual;
        EXPECT_LT(IterationResidual, 2e-3);          // converged steady flow: below 1e-3
        const std::vector<double> f = Field();
        double worst = 0.0;
        for (std::size_t n = 0; n < f.size(); ++n) worst = std::max(worst, std::fabs(f[n] - steady[n]));
        EXPECT_LT(worst, 0.01 * MeanVelocity());
    }
    EXPECT_LT(residual[1], 1.5 * residual[0]);
    std::printf("residual after 20 steps: K 5 0 %.3e, K 5 11 with F 168 2 %.3e\n", residual[0], residual[1]);
}

}  // namespace
