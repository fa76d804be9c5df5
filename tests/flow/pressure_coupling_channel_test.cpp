// The pressure-velocity couplings of F 171 in whole runs of task W's driver: SIMPLEC (1), SIMPLER
// (2) and the second corrector (3) on a laminar channel (constant viscosity, no-slip bed under a
// fixed lid) and a short rough turbulent channel (k-epsilon defaults). Each converges, without a
// NaN, to the field of the SIMPLE run within 1 % of the mean velocity. The laminar channel also
// converges with W from continuity (fourth F 69 value 3) and carries its discharge through
// every cross-section.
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
        PressureCouplingMethod = coupling;
        VerticalVelocityMode = verticalVelocityMode_;
        if (continuityNorm_ > 0.0) ContinuityResidualNorm = continuityNorm_;
        BuildBoxChannel(ch.box);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return WaterSolve();
    }

    double MeanVelocity() const { return channel_.MeanVelocity(); }
    std::vector<double> Field() const { return ChannelField(channel_); }

    // F 171 1, 2 and 3 converge to the field of F 171 0.
    void ExpectSameConvergedField(const Channel& ch)
    {
        ASSERT_EQ(0, Run(ch, 0));
        ASSERT_TRUE(Contains(Log(), "Solution converged\n"));
        const std::vector<double> reference = Field();
        std::string counts = "F 171 0: " + std::to_string(Iter);
        for (int coupling : {1, 2, 3}) {
            SCOPED_TRACE(coupling);
            ASSERT_EQ(0, Run(ch, coupling));
            ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
            const double worst = WorstDifference(Field(), reference);
            EXPECT_LT(worst, 0.01 * MeanVelocity());
            counts += ", F 171 " + std::to_string(coupling) + ": " + std::to_string(Iter) + " (worst difference " +
                      std::to_string(worst / MeanVelocity()) + " U)";
        }
        RecordProperty("iterations", counts);
        std::printf("%s\n", counts.c_str());
    }

    // Largest difference of the mass flux through a cross-section between two columns of cells to
    // the discharge, kg/s.
    double WorstCrossSectionError() const
    {
        std::vector<double> section(channel_.box.ni, 0.0);
        for (int c = 1; c <= NoCells; ++c) {
            int i = 0;
            for (int a = Ccellw[c]; a != 0 && i < channel_.box.ni; a = Ccellw[a]) ++i;
            if (Ccelle[c] != 0) section[i] += Fflux[Csurfe[c]];
        }
        double worst = 0.0;
        for (int i = 0; i + 1 < channel_.box.ni; ++i) worst = std::max(worst, std::fabs(section[i] - channel_.q));
        return worst;
    }

    int verticalVelocityMode_ = 0;
    double continuityNorm_ = 0.0;
    Channel channel_{};
    const int threads_;
};

const Channel Laminar{{.ni = 40, .nj = 6, .nk = 10, .length = 4.0, .width = 0.6, .depth = 0.1}, 0.05, true};
const Channel Turbulent{{.ni = 30, .nj = 2, .nk = 10, .length = 30.0, .width = 1.0, .depth = 0.5}, 250.0, false};

TEST_F(PressureCouplingChannel, LaminarChannelConvergesToTheSimpleField) { ExpectSameConvergedField(Laminar); }

TEST_F(PressureCouplingChannel, TurbulentChannelConvergesToTheSimpleField) { ExpectSameConvergedField(Turbulent); }

// W from continuity: converged with a continuity norm of 1e-3 of the discharge (so the summed
// defects end below 1e-6 of it), the discharge passes every cross-section to 1e-6, and W is not
// 0 where the flow develops.
TEST_F(PressureCouplingChannel, LaminarChannelConvergesWithWFromContinuity)
{
    continuityNorm_ = 1e-3 * Laminar.q;
    verticalVelocityMode_ = 3;
    ASSERT_EQ(0, Run(Laminar, 0));
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
    EXPECT_LT(WorstCrossSectionError(), 1e-6 * Laminar.q);
    double largestW = 0.0;
    for (int c = 1; c <= NoCells; ++c) largestW = std::max(largestW, std::fabs(Cw[c]));
    EXPECT_GT(largestW, 1e-3 * MeanVelocity());
    std::printf("F 69 fourth value 3: %d iterations, W up to %g m/s\n", Iter, largestW);
}

}  // namespace
