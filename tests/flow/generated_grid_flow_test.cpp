// Task W's driver on grids that the generator builds from the example channel's blocks: the
// point-first grids (F 64 14 and 15) over a bed sloping across the channel, whose columns have
// collapsed edges where their corners count different points, and a refined block (F 130) over
// the same bed. Each converges without a continuity error and carries the inflow through every
// cross-section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <omp.h>
#include <string>

#include "common/run_state.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "geometry/grid_file_reader.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"
#include "helpers/text.h"

namespace {

constexpr double Inflow = 5000.0;        // kg/s, the 5 m3/s of the example's groups
constexpr double Length = 100.0;         // m

class GeneratedGridFlow : public StoreTest {
protected:
    GeneratedGridFlow() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~GeneratedGridFlow() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
    }

    // Reads the example's control with `extra` appended and its grid (bed sloped across when
    // `sloped`), generates the grid from its blocks and runs task W's driver.
    int Run(const std::string& extra, bool sloped)
    {
        auto files = ExampleChannelFiles({{"", extra}});
        dir.Write("unstruc", sloped ? CrossSlopedUnstruc(files["unstruc"]) : files["unstruc"]);
        const auto code = ReadControl(files["control"]);
        EXPECT_FALSE(code.has_value()) << Log();
        ReadUnstructure();
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return WaterSolve();
    }

    // Net mass flux (kg/s) from the cells whose centre lies upstream of x to those downstream,
    // each face counted once, by the upstream cell through its own surface.
    static double DischargeAt(double x)
    {
        const int* const sides[6] = {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft};
        double q = 0.0;
        for (int c = 1; c <= NoCells; ++c) {
            if (!(Cxcenter[c] < x)) continue;
            for (const int* side : sides) {
                const int s = side[c];
                if (s < 1) continue;
                const int other = Fcell1[s] == c ? Fcell2[s] : Fcell1[s];
                if (other < 1 || Cxcenter[other] < x) continue;
                q += Fcell1[s] == c ? Fflux[s] : -Fflux[s];
            }
        }
        return q;
    }

    // Converged, and every cross-section from the first to the last column's centre, every 1.25 m
    // (between or through the centres of the 5 m columns and of the fine ones), carries the
    // inflow within 1 %.
    void ExpectInflowCarried(const std::string& extra, bool sloped)
    {
        EXPECT_EQ(0, Run(extra, sloped));
        EXPECT_TRUE(Contains(Log(), "Solution converged\n")) << Log().substr(Log().size() - 300);
        EXPECT_FALSE(Contains(Log(), "Error in continuity"));
        double worst = 0.0;
        for (double x = 5.0; x < Length - 4.0; x += 1.25) {
            const double q = DischargeAt(x);
            EXPECT_NEAR(Inflow, q, 0.01 * Inflow) << "x = " << x;
            worst = std::max(worst, std::fabs(q - Inflow) / Inflow);
        }
        std::string name = extra;
        std::replace(name.begin(), name.end(), '\n', ',');
        RecordProperty("iterations", Iter);
        std::printf("%s: %d iterations, cross-sections within %.4f %% of the inflow\n", name.c_str(), Iter, 100.0 * worst);
    }

    const int threads_;
};

}  // namespace

// The multigrid correction of p' on the water columns and their 2 x 2 groups.
const std::string FastSolver = "\nF 168 2\nK 5 0 0 0 10 0 0";

TEST_F(GeneratedGridFlow, PointFirstGridsOverACrossSlopedBed)
{
    for (const char* algorithm : {"F 64 14", "F 64 15"}) {
        SCOPED_TRACE(algorithm);
        ExpectInflowCarried(algorithm + FastSolver, true);
    }
}

// The coarse columns 5..7 x 3..4 refined three times; the fine block's ring openings are joined to
// the coarse cells around it, and its south ring faces the channel's side wall. With the default
// algorithm and with the uneven columns of F 64 8, whose joins pair the lowest cells; the
// multigrid correction on the water columns alone (F 168 1), since its 2 x 2 groups diverge
// beside the fine block's ring.
TEST_F(GeneratedGridFlow, RefinedBlock)
{
    for (const char* algorithm : {"", "\nF 64 8"}) {
        SCOPED_TRACE(algorithm);
        ExpectInflowCarried(std::string("G 1 22 20 6 1\nF 130 5 7 3 4\nF 168 1\nK 5 0 0 0 10 0 0") + algorithm, true);
    }
}

// The 2 x 2 multigrid levels of F 168 2 on a grid with a refined block are refused at the start of
// task W, naming both data sets and F 168 1, before any iteration.
TEST(GeneratedGridFlowRefused, SquareMultigridWithARefinedBlock)
{
    const FlumoRun run = RunFlumo(ExampleChannelFiles({{"G 1 22 7 6 1", "G 1 22 20 6 1\nF 130 5 7 3 4"}}));
    EXPECT_EQ(1, run.status);
    const std::string log = run.File("boogie.mpi1");
    EXPECT_TRUE(Contains(log, "Error: F 168 2 with K 5 11 (equation 4) diverges on a grid with a refined block "
                              "(F 130 5 7 3 4); use F 168 1 there\n"))
        << log;
    EXPECT_FALSE(Contains(log, "Iter:"));
    EXPECT_TRUE(Contains(run.errors, "F 168 2 with K 5 11")) << run.errors;
}
