// Every pressure-velocity coupling form of task W converges to the SIMPLE flow: F 171 0 to 5 and
// W from continuity (fourth F 69 value 1, 3 and 5) on three short channels, each form against the
// SIMPLE run of the same channel, all converged with the fast setting (F 168 2, K 5 10 on p'):
// - the example channel (examples/channel: side walls and bed are walls), run by flumo;
// - a laminar half-Poiseuille channel (constant viscosity, no-slip bed under a fixed lid), whose
//   developed velocity below the lid is the analytic 1.5 U (2 z/h - z^2/h^2);
// - a rough turbulent channel with only the bed a wall.
// A form converges ("Solution converged") and its velocities agree with SIMPLE within 0.5 % of
// the mean velocity U. W from continuity has no vertical momentum, so its pressure changes evenly
// over the depth: it is held to 0.5 % of U where the SIMPLE flow's pressure is even over the
// depth too (the cross-sections from the middle of a box channel to four fifths of its length),
// and to 5 % of U in the inlet and outlet cross-sections. The SIMPLER forms (F 171 2, 4, 5) with
// W from continuity are refused before any iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <omp.h>
#include <sstream>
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
#include "solver/equation_system.h"

namespace {

struct Form {
    const char* name;
    int coupling;                        // F 171
    int vertical;                        // fourth F 69 value
};

const Form Forms[] = {{"F171_0", 0, 0}, {"F171_1", 1, 0}, {"F171_2", 2, 0}, {"F171_3", 3, 0}, {"F171_4", 4, 0},
                      {"F171_5", 5, 0}, {"F69_1", 0, 1},  {"F69_3", 0, 3},  {"F69_5", 0, 5}};

enum class Case { Example, Laminar, Turbulent };

const char* ChannelName(Case k)
{
    return k == Case::Example ? "ExampleChannel" : k == Case::Laminar ? "Laminar" : "Turbulent";
}
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }
void PrintTo(Case k, std::ostream* os) { *os << ChannelName(k); }

struct Outcome {
    bool converged = false;
    int iterations = 0;
    std::vector<double> u, v, w;         // per cell, index 0 unused
};

// The example channel with the fast setting and the form, run by flumo; U, V, W from its result.
Outcome RunExample(const Form& f)
{
    std::ostringstream lines;
    lines << "F 168 2\nK 5 0 0 0 10 0 0\nF 171 " << f.coupling << "\nF 69 0 0 0 " << f.vertical << " 0 0 0";
    const FlumoRun run = RunFlumo(ExampleChannelFiles({{"", lines.str()}}));
    EXPECT_EQ(0, run.status) << run.errors;
    Outcome r;
    const std::string log = run.File("boogie.mpi1");
    r.converged = Contains(log, "Solution converged\n");
    std::istringstream result(run.File("result"));
    std::string line;
    r.u.push_back(0.0), r.v.push_back(0.0), r.w.push_back(0.0);
    while (std::getline(result, line)) {
        if (line.rfind("Results, iter = ", 0) == 0) r.iterations = std::stoi(line.substr(16));
        if (line.rfind("C ", 0) != 0) continue;
        std::istringstream in(line.substr(2));
        int c = 0;
        double u = 0.0, v = 0.0, w = 0.0;
        in >> c >> u >> v >> w;
        r.u.push_back(u), r.v.push_back(v), r.w.push_back(w);
    }
    return r;
}

const Channel Laminar{{.ni = 24, .nj = 2, .nk = 10, .length = 2.4, .width = 0.6, .depth = 0.1}, 0.05, true};
const Channel Turbulent{{.ni = 20, .nj = 2, .nk = 10, .length = 20.0, .width = 1.0, .depth = 0.5}, 250.0, false};

class CouplingForms : public StoreTest, public testing::WithParamInterface<std::tuple<Case, Form>> {
protected:
    CouplingForms() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~CouplingForms() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // The box channel with the fast setting and the form, run by task W's driver.
    Outcome RunBox(const Channel& ch, const Form& f)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        SetChannelSettings(ch);
        PressureCouplingMethod = f.coupling;
        VerticalVelocityMode = f.vertical;
        MultigridMode = 2;
        SolverAcceleration[4] = 10;
        for (double& r : MaxResidual) r = 0.0;
        BoxChannel box = ch.box;
        box.extraCells = 2 * box.ni * box.nj + 100;      // the coarse levels
        BuildBoxChannel(box);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        EXPECT_EQ(0, WaterSolve());
        Outcome r;
        r.converged = Contains(Log(), "Solution converged\n");
        r.iterations = Iter;
        r.u.assign(Cu, Cu + NoCells + 1);
        r.v.assign(Cv, Cv + NoCells + 1);
        r.w.assign(Cw, Cw + NoCells + 1);
        return r;
    }

    Outcome RunCase(Case k, const Form& f)
    {
        if (k == Case::Example) return RunExample(f);
        return RunBox(k == Case::Laminar ? Laminar : Turbulent, f);
    }

    const int threads_;
};

// Largest velocity difference of the cells `take` accepts, m/s.
template <class Take>
double Worst(const Outcome& a, const Outcome& b, Take&& take)
{
    double worst = 0.0;
    const std::size_t n = std::min(a.u.size(), b.u.size());
    for (std::size_t c = 1; c < n; ++c) {
        if (!take(int(c))) continue;
        for (double d : {a.u[c] - b.u[c], a.v[c] - b.v[c], a.w[c] - b.w[c]}) {
            if (std::isnan(d)) return d;
            worst = std::max(worst, std::fabs(d));
        }
    }
    return worst;
}

TEST_P(CouplingForms, ConvergeToTheSimpleFlow)
{
    const auto [k, form] = GetParam();
    const Outcome simple = RunCase(k, Forms[0]);
    ASSERT_TRUE(simple.converged);
    const Outcome run = RunCase(k, form);
    ASSERT_TRUE(run.converged) << run.iterations << " iterations";
    ASSERT_EQ(simple.u.size(), run.u.size());
    const Channel* ch = k == Case::Laminar ? &Laminar : k == Case::Turbulent ? &Turbulent : nullptr;
    const double U = ch ? ch->MeanVelocity() : 0.5;        // the example: 5 m3/s through 10 m x 1 m

    // the cross-section of a box cell: columns along the channel, each from the bed up
    auto column = [&](int c) { return (c - 1) / ch->box.nk % ch->box.ni + 1; };
    auto evenPressure = [&](int c) {
        const int i = column(c);
        return 2 * i >= ch->box.ni && 5 * i <= 4 * ch->box.ni;
    };
    const double all = Worst(run, simple, [](int) { return true; });
    if (form.vertical == 0 || !ch) {
        EXPECT_LT(all, 0.005 * U);
    } else {
        EXPECT_LT(Worst(run, simple, evenPressure), 0.005 * U);
        EXPECT_LT(all, 0.05 * U);
    }
    if (k == Case::Laminar) {
        // developed below the lid: the top cell's centre at 0.95 h
        const double analytic = 1.5 * (2.0 * 0.95 - 0.95 * 0.95);
        const int top = BoxCell(Laminar.box, 3 * Laminar.box.ni / 4, 1, Laminar.box.nk);
        EXPECT_NEAR(analytic, run.u[top] / U, 0.03 * analytic);
    }
    RecordProperty("iterations", run.iterations);
    std::printf("%s: %d iterations (SIMPLE %d), largest difference %.2e U\n", form.name, run.iterations,
                simple.iterations, all / U);
}

// The SIMPLER forms with W from continuity are refused before any iteration, naming both values
// and the forms to use.
TEST(CouplingFormsRefused, SimplerWithWFromContinuity)
{
    for (int m : {2, 4, 5}) {
        SCOPED_TRACE(m);
        const std::string lines = "F 171 " + std::to_string(m) + "\nF 69 0 0 0 3 0 0 0";
        const FlumoRun run = RunFlumo(ExampleChannelFiles({{"", lines}}));
        EXPECT_EQ(1, run.status);
        const std::string log = run.File("boogie.mpi1");
        EXPECT_TRUE(Contains(log, "Error: F 171 " + std::to_string(m) +
                                      " (SIMPLER) does not converge to the flow with the vertical velocity from "
                                      "continuity (F 69 fourth value 3); use F 171 0, 1 or 3 with it, or F 69 "
                                      "fourth value 0\n"))
            << log;
        EXPECT_FALSE(Contains(log, "Iter:"));
    }
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Case, Form>>& p)
{
    return std::string(ChannelName(std::get<0>(p.param))) + "_" + std::get<1>(p.param).name;
}

INSTANTIATE_TEST_SUITE_P(Channels, CouplingForms,
                         testing::Combine(testing::Values(Case::Example, Case::Laminar, Case::Turbulent),
                                          testing::ValuesIn(std::begin(Forms) + 1, std::end(Forms))),
                         CaseName);

}  // namespace
