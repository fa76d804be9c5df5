// The water-flow driver with other linear solvers than the default on small channels: the K 5
// schedules of the block correction in the momentum, pressure-correction and turbulence steps
// (counted calls), a control file that selects the solvers, and the laminar and turbulent
// channels converging with the column hybrid, the block correction and the epsilon lines to the
// field of the default solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <omp.h>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "helpers/box_channel.h"
#include "helpers/channel_runs.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "solver/block_correction.h"
#include "solver/equation_system.h"

namespace {

constexpr double Depth = 0.5, Width = 1.0;

// The README's fastest settings on the 0.5 m/s channel: K 5 11 on p' with F 168 2,
// K 3 0.9 0.9 0.9 0.2 0.8 0.8 and the G 18 start at the mean velocity with the inflow k and epsilon.
void UseFastestSettings()
{
    SolverAcceleration[4] = 11;
    MultigridMode = 2;
    for (int e : {1, 2, 3}) RelaxationFactor[e] = 0.9;
    RelaxationFactor[5] = RelaxationFactor[6] = 0.8;
    NoInitialValues = 1;
    InitialValues[1] = {0.0, 0.5, 0.0, 0.0, 0.0, 6.25e-4, 1.8e-5};
}

class SolverChoiceChannel : public StoreTest {
protected:
    SolverChoiceChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~SolverChoiceChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // A channel of `along` x 2 x `levels` cells, 1 m cells along it, inflow and outflow groups at
    // its ends; `laminar` a smooth-bed laminar flow of 0.5 l/s, else the rough turbulent channel
    // of 250 l/s. `settings` runs after the defaults and before the grid is built.
    int Run(bool laminar, int along, int levels, int iterations, const std::function<void()>& settings)
    {
        const int across = 2;
        const double length = along, q = laminar ? 0.5 : 250.0;   // l/s
        SetDischargeChannelSettings(laminar, across, length, Width, Depth, q, iterations);
        settings();
        for (double& r : MaxResidual) r = 0.0;       // not reset with the store: k and epsilon of an earlier run
        box_ = BoxChannel{.ni = along, .nj = across, .nk = levels, .length = length, .width = Width, .depth = Depth,
                          .extraCells = 2 * along * across + 100};   // the coarse levels of F 168
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return WaterSolve();
    }

    std::vector<double> Velocity() const { return std::vector<double>(Cu + 1, Cu + NoCells + 1); }

    // Largest difference from `reference` relative to the mean velocity.
    double WorstDifference(const std::vector<double>& reference, double mean) const
    {
        double worst = 0.0;
        for (int c = 1; c <= NoCells; ++c) worst = std::max(worst, std::fabs(Cu[c] - reference[c - 1]));
        return worst / mean;
    }

    // The default solver's converged field on a channel of 16 x 2 x `levels` cells, then each
    // setting from a fresh start: converged, and the velocity of every cell within 1 % of the mean
    // velocity of the default field.
    void ExpectSameConvergedField(bool laminar, int levels,
                                  const std::vector<std::pair<const char*, std::function<void()>>>& cases)
    {
        const double mean = 1e-3 * (laminar ? 0.5 : 250.0) / (Width * Depth);
        auto run = [&](const std::function<void()>& set) {
            ResetStore();
            std::filesystem::remove(dir.Path() / "boogie.mpi1");
            EXPECT_EQ(0, Run(laminar, 16, levels, 20000, set));
            EXPECT_TRUE(Contains(Log(), "Solution converged\n"));
        };
        run([] {});
        const std::vector<double> reference = Velocity();
        RecordProperty("default solver", std::to_string(Iter) + " iterations");
        for (const auto& [name, set] : cases) {
            SCOPED_TRACE(name);
            run(set);
            EXPECT_LT(WorstDifference(reference, mean), 0.01);
            RecordProperty(name, std::to_string(Iter) + " iterations");
        }
    }

    BoxChannel box_;
    int threads_;
};

// Two outer iterations of two inner ones with the same K 5 value for all six equations:
// 1 corrects in every inner iteration, 2 in the first of each outer one, 3 only in the first of
// the first. Each equation is counted on its own.
TEST_F(SolverChoiceChannel, BlockCorrectionSchedules)
{
    const struct { int value; long calls; } cases[] = {{0, 0}, {1, 4}, {2, 2}, {3, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "K 5 " << k.value);
        ResetStore();
        for (long& n : BlockCorrectionCalls) n = 0;
        Run(false, 6, 4, 2, [&] {
            InnerIterations = 2;
            for (int e = 1; e <= 6; ++e) SolverAcceleration[e] = k.value;
        });
        for (int e = 1; e <= 6; ++e) EXPECT_EQ(k.calls, BlockCorrectionCalls[e]) << "equation " << e;
    }
}

// The example channel with the block correction on every schedule, the epsilon lines and the
// column hybrid on two threads: the run completes.
TEST(SolverChoiceProgram, ControlFileSelectsTheSolvers)
{
    const std::filesystem::path example = std::filesystem::path(FLUMO_EXAMPLES) / "channel";
    auto read = [&](const char* name) {
        std::ifstream in(example / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string control = read("control") + "K 1 3\nK 5 1 2 3 1 2 3\nF 186 1\nF 164 31\nF 206 2\n";
    const FlumoRun run = RunFlumo({{"control", control}, {"unstruc", read("unstruc")}});
    EXPECT_EQ(0, run.status);
    const std::string log = run.File("boogie.mpi1");
    EXPECT_TRUE(Contains(log, "Iter: 3,")) << log;
    EXPECT_FALSE(Contains(log, "is not available in this build")) << log;
}

TEST_F(SolverChoiceChannel, LaminarChannelConvergesWithOtherSolvers)
{
    ExpectSameConvergedField(true, 6, {{"F 164 31 on 2 threads", [] { SolverType = 31; NumThreads = 2; }},
                                       {"K 5 1 on the pressure correction", [] { SolverAcceleration[4] = 1; }}});
}

TEST_F(SolverChoiceChannel, TurbulentChannelConvergesWithOtherSolvers)
{
    ExpectSameConvergedField(false, 8, {{"F 164 31 on 2 threads", [] { SolverType = 31; NumThreads = 2; }},
                                        {"K 5 1 on the pressure correction", [] { SolverAcceleration[4] = 1; }},
                                        {"F 186 1", [] { EpsilonVerticalLines = 1; }},
                                        {"the fastest settings", [] { UseFastestSettings(); }}});
}

}  // namespace
