// The pressure-velocity couplings of F 171 in whole runs of task W's driver: SIMPLEC (1), SIMPLER
// (2) and the second corrector (3) on a laminar channel (constant viscosity, no-slip bed under a
// fixed lid) and a short rough turbulent channel (k-epsilon defaults). Each converges, without a
// NaN, to the field of the SIMPLE run within 1 % of the mean velocity, SIMPLER to within a few
// per cent after a fixed number of iterations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <omp.h>
#include <string>
#include <vector>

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

class PressureCouplingChannel : public StoreTest {
protected:
    PressureCouplingChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~PressureCouplingChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // A fresh store and log, the channel with inflow on its first and outflow on its last
    // cross-section, then task W's driver with F 171 as given.
    int Run(const Channel& ch, int coupling)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        channel_ = ch;
        SetChannelSettings(ch);
        if (iterGlobalMaxForNextRun_ > 0) iterGlobalMax = iterGlobalMaxForNextRun_;
        iterGlobalMaxForNextRun_ = 0;
        PressureCouplingMethod = coupling;
        BuildBoxChannel(ch.box);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return WaterSolve();
    }

    double MeanVelocity() const { return channel_.MeanVelocity(); }
    std::vector<double> Field() const { return ChannelField(channel_); }

    // F 171 1 and 3 converge to the field of F 171 0. F 171 2 stalls above the residual limit: after
    // `simplerCap` iterations its field is free of NaN and within `simplerTolerance` of the mean
    // velocity of the converged SIMPLE field.
    void ExpectSameConvergedField(const Channel& ch, int simplerCap, double simplerTolerance)
    {
        ASSERT_EQ(0, Run(ch, 0));
        ASSERT_TRUE(Contains(Log(), "Solution converged\n"));
        const std::vector<double> reference = Field();
        std::string counts = "F 171 0: " + std::to_string(Iter);
        for (int coupling : {1, 3}) {
            SCOPED_TRACE(coupling);
            ASSERT_EQ(0, Run(ch, coupling));
            ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
            EXPECT_LT(WorstDifference(Field(), reference), 0.01 * MeanVelocity());
            counts += ", F 171 " + std::to_string(coupling) + ": " + std::to_string(Iter);
        }
        iterGlobalMaxForNextRun_ = simplerCap;
        Run(ch, 2);
        const double worst = WorstDifference(Field(), reference);
        EXPECT_FALSE(Contains(Log(), "diverged"));
        EXPECT_LT(worst, simplerTolerance * MeanVelocity());
        counts += ", F 171 2: " + std::to_string(Iter) + (Contains(Log(), "Solution converged\n") ? "" : " (cap)") +
                  ", worst difference " + std::to_string(worst / MeanVelocity()) + " U";
        RecordProperty("iterations", counts);
        std::printf("%s\n", counts.c_str());
    }

    int iterGlobalMaxForNextRun_ = 0;
    Channel channel_{};
    const int threads_;
};

const Channel Laminar{{.ni = 40, .nj = 6, .nk = 10, .length = 4.0, .width = 0.6, .depth = 0.1}, 0.05, true};
const Channel Turbulent{{.ni = 30, .nj = 2, .nk = 10, .length = 30.0, .width = 1.0, .depth = 0.5}, 250.0, false};

TEST_F(PressureCouplingChannel, LaminarChannelConvergesToTheSimpleField) { ExpectSameConvergedField(Laminar, 4000, 0.03); }

TEST_F(PressureCouplingChannel, TurbulentChannelConvergesToTheSimpleField) { ExpectSameConvergedField(Turbulent, 3000, 0.01); }

}  // namespace
