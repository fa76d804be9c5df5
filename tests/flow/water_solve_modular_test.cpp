// The modular water-flow driver (F 328 1): its frame on the 2 x 2 x 2 box with doubles for the
// equation steps (order of the steps, turbulence models, residual table, K 1 0, F 1 Q, the
// averages line, the transient early exit), and on the laminar and turbulent channels against
// WaterSolve with the real steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <omp.h>
#include <sstream>
#include <string>
#include <vector>

#include "flow/flow_fixture.h"
#include "flow/water_solve_modular.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"

namespace {

// What the equation doubles saw: U velocity step, P pressure step with Cf on the pressure
// correction (X without), k and e the turbulence equations.
std::string Trace;
// Residual that every equation step puts into its MaxResidual entries.
std::function<double(int equation)> StepResidual;

class ModularDriver : public StoreTest {
protected:
    ModularDriver() { Fresh(); }
    ~ModularDriver() override
    {
        ResetFlowState();
        ModularSteps = BuiltInModularSteps();
    }

    void Fresh(const std::function<void()>& beforeGrid = {}, const std::function<void()>& afterGrid = {})
    {
        ResetStore();
        ResetFlowState();
        Tasks = BuiltInTaskServices();
        InstallFlowDoubles();
        Trace.clear();
        StepResidual = [](int) { return 0.5; };
        ModularSteps.solveVelocityComponents = [](int) {
            Trace += 'U';
            Cf = Cu;                     // a step that leaves Cf on its variable
            for (int e = 1; e <= 3; ++e) MaxResidual[e] = StepResidual(e);
        };
        ModularSteps.solvePressureCorrection = [](int) {
            Trace += Cf == CfOwn ? 'P' : 'X';
            MaxResidual[4] = StepResidual(4);
        };
        ModularSteps.solveTurbulenceEquation = [](int e) {
            Trace += e == 5 ? 'k' : 'e';
            MaxResidual[e] = StepResidual(e);
        };
        if (beforeGrid) beforeGrid();
        BuildFlowBox();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        if (afterGrid) afterGrid();
    }
    // WaterSolveModular's result, or the exit code when it ended the process (then -1000 - code).
    static int Solve()
    {
        int result = 0;
        const std::optional<int> code = ExitCodeOf([&] { result = WaterSolveModular(); });
        return code ? -1000 - *code : result;
    }
};

// Each inner iteration: momentum, the pressure step on p' (Cf given back after the momentum
// step), then k and epsilon unless the model is 4 to 7, whose residual entries stay as they were.
TEST_F(ModularDriver, EquationStepsRunInOrderAndModelsFourToSevenSolveNoTurbulence)
{
    const struct { int model; const char* trace; double kResidual; } cases[] = {
        {0, "UPkeUPkeUPkeUPke", 0.5}, {3, "UPkeUPkeUPkeUPke", 0.5}, {4, "UPUPUPUP", 0.25},
        {5, "UPUPUPUP", 0.25},        {6, "UPUPUPUP", 0.25},        {7, "UPUPUPUP", 0.25},
        {8, "UPkeUPkeUPkeUPke", 0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.model);
        Fresh({}, [&] {
            TurbulenceModel = k.model;
            iterGlobalMax = 2;
            InnerIterations = 2;
            MaxResidual[5] = MaxResidual[6] = 0.25;
        });
        EXPECT_EQ(1, Solve());
        EXPECT_EQ(k.trace, Trace);
        EXPECT_DOUBLE_EQ(k.kResidual, MaxResidual[5]);
        EXPECT_DOUBLE_EQ(k.kResidual, MaxResidual[6]);
        EXPECT_EQ(CfOwn, Cf);
        EXPECT_EQ(4, InnerIterationSum);
    }
}

// A residual below 1e-90 is stored back as 0 and does not count as the largest.
TEST_F(ModularDriver, TinyResidualIsStoredAsZero)
{
    Fresh({}, [] { iterGlobalMax = 1; });
    StepResidual = [](int e) { return e == 2 ? 1e-100 : e == 5 ? 0.03 : 0.02; };
    EXPECT_EQ(1, Solve());
    EXPECT_EQ(0.0, MaxResidual[2]);
    EXPECT_DOUBLE_EQ(0.02, MaxResidual[1]);
    EXPECT_DOUBLE_EQ(0.03, IterationResidual);
    EXPECT_TRUE(Contains(Log(), "Iter: 1, Resid: 2.00e-02 0.00e+00 2.00e-02 2.00e-02 3.00e-02 2.00e-02\n")) << Log();
}

// Components and the F 171 couplings have no step in this driver: one warning each, once per call.
TEST_F(ModularDriver, SettingsWithoutAStepAreNamedInTheLog)
{
    Fresh({}, [] {
        iterGlobalMax = 2;
        NoComponents = 2;
        PressureCouplingMethod = 1;
    });
    EXPECT_EQ(1, Solve());
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Warning: the modular driver (F 328 1) solves no water-quality components: the 2 "
                              "components of F 50 keep their values in task W\n"))
        << log;
    EXPECT_TRUE(Contains(log, "Warning: the modular driver (F 328 1) has no F 171 1 step: the pressure is coupled "
                              "by SIMPLE\n"))
        << log;
    Fresh({}, [] { iterGlobalMax = 1; });
    EXPECT_EQ(1, Solve());
    EXPECT_FALSE(Contains(Log(), "Warning: the modular driver")) << Log();
}

// K 1 0: the start of the run, no outer iteration, and the end of the run: InFlowTask and
// RhieChowMode set back, or on a block process (F 308) the results written.
TEST_F(ModularDriver, NoOuterIterationWithK1ZeroButTheEndOfTheRun)
{
    for (const int fileBlock : {0, 1}) {
        SCOPED_TRACE(fileBlock);
        Fresh({}, [&] {
            FileBlockNumber = fileBlock;
            DischargeGroups[1].discharge = 100.0;
            iterGlobalMax = 0;
            RhieChowModeInput = 3;
            RhieChowMode = 7;
            InFlowTask = 1;
        });
        EXPECT_EQ(1, Solve());
        EXPECT_EQ("", Trace);
        EXPECT_EQ(1, Script.metrics);    // the start of the run
        EXPECT_EQ(0, AverageCount);
        EXPECT_EQ(fileBlock, Script.writes);
        EXPECT_EQ(fileBlock == 0 ? 3 : 7, RhieChowMode);
        EXPECT_EQ(fileBlock, InFlowTask);
    }
}

TEST_F(ModularDriver, F1QEndsTheRunWithTwoLinesAndStatusMinus5)
{
    const char* lines = "Error: The F 1 Q data set in the control file is only used when generating\n"
                        "the grid. It is not used when running the program\n\n";
    Fresh({}, [] { DebugLetter = 'Q'; });
    EXPECT_EQ(-1000 - -5, Solve());
    EXPECT_EQ(lines, Log());
    EXPECT_EQ(0, Script.metrics);
    EXPECT_EQ("", Trace);

    // a whole run: task W reaches the modular driver (F 328 1 is no longer refused), and the shell
    // sees -5 as 251
    const FlumoRun run = RunFlumo({{"control", "F 2 W\nF 328 1\nF 1 Q\n"}});
    EXPECT_EQ(251, run.status);
    EXPECT_TRUE(EndsWith(run.File("boogie.mpi1"), lines)) << run.File("boogie.mpi1");
}

// With F 1 D the averages line of an outer iteration whose inner iterations all ran counts
// exactly InnerIterations.
TEST_F(ModularDriver, AveragesLineCountsExactlyTheInnerIterations)
{
    Fresh({}, [] {
        DebugLetter = 'D';
        iterGlobalMax = 2;
        InnerIterations = 3;
    });
    EXPECT_EQ(1, Solve());
    EXPECT_EQ(2, CountOf(Log(), "Average max residual: 0.500000, Average number of inner iterations: 3.000000\n"))
        << Log();
    EXPECT_EQ(3, InnerIterationsUsed);
    EXPECT_EQ(6, InnerIterationSum);
    EXPECT_EQ(2, AverageCount);
}

// A transient step leaves its inner iterations below F 54 on a single process; with F 308 all run.
TEST_F(ModularDriver, TransientStepLeavesItsInnerIterationsBelowF54OnlyWithoutBlockFiles)
{
    const struct { const char* name; int fileBlock; int used; } cases[] = {
        {"transient", 0, 3},
        {"transient with F 308", 1, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh([] { TimeStep = 1.5; }, [&] {
            FileBlockNumber = k.fileBlock;
            DischargeGroups[1].discharge = 100.0;
            iterGlobalMax = 2;
            InnerIterations = 5;
        });
        static int inner;
        inner = 0;
        ModularSteps.solveVelocityComponents = [](int j) {
            inner = j;
            Cu[NoCells] = OuterIteration;
            for (int e = 1; e <= 3; ++e) MaxResidual[e] = StepResidual(e);
        };
        StepResidual = [](int) { return inner == 1 ? 0.1 : inner == 2 ? 0.01 : 0.001; };
        EXPECT_EQ(1, Solve());
        EXPECT_EQ(k.used, InnerIterationsUsed);
        EXPECT_EQ(2 * k.used, InnerIterationSum);
        EXPECT_DOUBLE_EQ(3.0, stime);
        EXPECT_DOUBLE_EQ(1.0, Cu_old[NoCells]);   // the second step starts from the first one's velocity
    }
}

// The two drivers with the real steps on a box channel, one thread, from the same start.
class DriversOnTheChannel : public StoreTest {
protected:
    DriversOnTheChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~DriversOnTheChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ModularSteps = BuiltInModularSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    struct Outcome {
        int result = 0, iter = 0, innerSum = 0;
        std::vector<std::vector<double>> fields;
        std::vector<std::string> residualLines;
    };

    // Runs `driver` on a channel of `box` with the inflow group on its first and the outflow group
    // on its last cross-section, Q kg/s, after `settings`.
    Outcome Run(int (*driver)(), const BoxChannel& box, double q, const std::function<void()>& settings)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        WallMode = 1;                    // only the bed is a wall
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = q;
            d.xyno = box.nj;
            for (int b = 0; b < box.nj; ++b) {
                d.x[b] = g == 1 ? 0.0 : box.length;
                d.y[b] = (b + 0.5) * box.width / box.nj;
            }
        }
        settings();
        BuildBoxChannel(box);
        Steps = BuiltInFlowSteps();
        ModularSteps = BuiltInModularSteps();
        ResetFlowDriverState();
        Outcome o;
        o.result = driver();
        o.iter = Iter;
        o.innerSum = InnerIterationSum;
        for (const double* f : {Cu, Cv, Cw, Pres, Ck, Ceps, Cnut}) o.fields.emplace_back(f + 1, f + NoCells + 1);
        o.fields.emplace_back(Fflux + 1, Fflux + NoSurfaces + 1);
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);)
            if (line.rfind("Iter:", 0) == 0) o.residualLines.push_back(line);
        return o;
    }

    // Same iterations, same monitor lines, every field within 1e-12 of its largest magnitude.
    static void ExpectSameFlow(const Outcome& a, const Outcome& b, const char* name)
    {
        EXPECT_EQ(a.result, b.result);
        EXPECT_EQ(a.iter, b.iter);
        EXPECT_EQ(a.innerSum, b.innerSum);
        EXPECT_EQ(a.residualLines, b.residualLines);
        const char* names[] = {"Cu", "Cv", "Cw", "Pres", "Ck", "Ceps", "Cnut", "Fflux"};
        double worst = 0.0;
        for (size_t f = 0; f < a.fields.size(); ++f) {
            ASSERT_EQ(a.fields[f].size(), b.fields[f].size());
            double scale = 1e-300, diff = 0.0;
            for (size_t c = 0; c < a.fields[f].size(); ++c) {
                scale = std::max(scale, std::fabs(a.fields[f][c]));
                diff = std::max(diff, std::fabs(a.fields[f][c] - b.fields[f][c]));
            }
            EXPECT_LE(diff / scale, 1e-12) << names[f];
            worst = std::max(worst, diff / scale);
        }
        RecordProperty(name, std::to_string(a.iter) + " iterations, largest relative difference " + std::to_string(worst));
    }

    int threads_;
};

// The laminar channel of the SIMPLE tests (4 m, 0.6 m wide, 0.1 m deep, 0.05 l/s, no k and
// epsilon) run to convergence by both drivers.
TEST_F(DriversOnTheChannel, LaminarChannelConvergesAsWithWaterSolve)
{
    const BoxChannel box{.ni = 40, .nj = 6, .nk = 10, .length = 4.0, .width = 0.6, .depth = 0.1};
    auto settings = [] {
        TurbulenceModel = 4;
        WallLawType = 5;
        TurbulenceScaleMode = 2;
        TurbulenceScaleK = TurbulenceScaleEps = 1e-8;
        MomentumResidualNorm = 4e-5;
        ContinuityResidualNorm = 0.05;
        iterGlobalMax = 20000;
    };
    const Outcome reference = Run(WaterSolve, box, 0.05, settings);
    ASSERT_EQ(0, reference.result);      // converged
    ASSERT_LT(reference.iter, 20000);
    const Outcome modular = Run(WaterSolveModular, box, 0.05, settings);
    ExpectSameFlow(reference, modular, "laminar");
}

// The turbulent rough channel (k-epsilon at its defaults), the first 300 outer iterations.
TEST_F(DriversOnTheChannel, TurbulentChannelIteratesAsWithWaterSolve)
{
    const BoxChannel box{.ni = 60, .nj = 2, .nk = 20, .length = 60.0, .width = 1.0, .depth = 0.5};
    auto settings = [] {
        Roughness = 0.02;
        iterGlobalMax = 300;
        DebugLetter = 'E';               // every iteration's residual line
    };
    const Outcome reference = Run(WaterSolve, box, 250.0, settings);
    ASSERT_EQ(1, reference.result);
    ASSERT_EQ(300u, reference.residualLines.size());
    const Outcome modular = Run(WaterSolveModular, box, 250.0, settings);
    ExpectSameFlow(reference, modular, "turbulent");
}

}  // namespace
