// The coupled solver (F 170): the pressure-gradient sources of its momentum rows on a 4 x 3 x 3
// box of unit cells (exact for a linear pressure, the one-sided differences of both orders at the
// ends of a row, no gradient across a blocked neighbour); its driver on a small channel (stops,
// wall terms, surface updates, components, monitor files); and its converged flow against the
// segregated driver's on a k-epsilon and a laminar channel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <omp.h>
#include <string>
#include <utility>
#include <vector>

#include "common/reader_state.h"
#include "flow/flow_steps.h"
#include "flow/solve_flow_coupled.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/channel_runs.h"
#include "helpers/fatal.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "physics/unit_box_fixture.h"
#include "sediment/water_quality_sources.h"

namespace {

class PressureGradientSources : public UnitBoxTest {
protected:
    void SetUp() override { CoupledBox(4, 3, 3); }
    void TearDown() override { PressureGradientSourceMode = 0; }

    static void Run()
    {
        for (int k = 0; k <= 4; ++k) Fill(CsourceSize[k], 0.0);
        AddPressureGradientSources();
    }
};

TEST_F(PressureGradientSources, LinearPressureGivesItsGradient)
{
    const double a = 3.0, b = -2.0, c = 5.0;              // Pa/m
    for (int cell = 1; cell <= NoCells; ++cell) Pres[cell] = a * Cxcenter[cell] + b * Cycenter[cell] + c * Czcenter[cell];
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PressureGradientSourceMode = mode;
        Run();
        for (int cell : {Cell(1, 1, 1), Cell(0, 0, 0), Cell(3, 2, 2), Cell(2, 1, 2)}) {
            SCOPED_TRACE(cell);
            EXPECT_NEAR(-a, CsourceSize[0][cell], 1e-12);
            EXPECT_NEAR(-b, CsourceSize[1][cell], 1e-12);
            EXPECT_NEAR(-c, CsourceSize[2][cell], 1e-12);
        }
    }
}

// p = x^2 along the row (centres 0.5 .. 3.5): at the ends first order gives 2 and 6, second order
// the exact 1 and 7; a blocked neighbour gives no x gradient, nor a second-order one through it.
TEST_F(PressureGradientSources, OneSidedDifferencesAndBlockedNeighbours)
{
    for (int cell = 1; cell <= NoCells; ++cell) Pres[cell] = Cxcenter[cell] * Cxcenter[cell];
    const int west = Cell(0, 1, 1), east = Cell(3, 1, 1);
    const struct { int mode; double west, east; } cases[] = {{0, 2.0, 6.0}, {1, 1.0, 7.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        PressureGradientSourceMode = k.mode;
        Run();
        EXPECT_NEAR(-k.west, CsourceSize[0][west], 1e-12);
        EXPECT_NEAR(-k.east, CsourceSize[0][east], 1e-12);
        EXPECT_NEAR(0.0, CsourceSize[1][west], 1e-12);
        EXPECT_NEAR(0.0, CsourceSize[2][west], 1e-12);
    }
    const int second = Cell(1, 1, 1);
    Ccelle[second] = -1;                                  // blocked face east of the second cell
    PressureGradientSourceMode = 1;
    Run();
    EXPECT_EQ(0.0, CsourceSize[0][second]);
    EXPECT_EQ(0.0, CsourceSize[0][west]);                 // its second-order cell is blocked
    PressureGradientSourceMode = 0;
    Run();
    EXPECT_NEAR(-2.0, CsourceSize[0][west], 1e-12);
}

// The coupled driver on a 12 x 2 x 5 box channel (1 m cells across, 0.2 m layers), 100 l/s in
// through the first cross-section and out through the last, rough bed (F 70 1) under a fixed lid.
class CoupledChannel : public StoreTest {
protected:
    ~CoupledChannel() override
    {
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
        NumThreads = 0;
        SolverType = 0;
    }
    int Run(int iterations, void (*settings)() = [] {}, void (*built)() = [] {})
    {
        CoupledSolverMode = 1;
        WallMode = 1;
        Roughness = 0.02;
        iterGlobalMax = iterations;
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = 100.0;
            d.xyno = 2;
            for (int b = 0; b < 2; ++b) {
                d.x[b] = g == 1 ? 0.0 : 12.0;
                d.y[b] = b + 0.5;
            }
        }
        settings();
        box_ = BoxChannel{.ni = 12, .nj = 2, .nk = 5, .length = 12.0, .width = 2.0, .depth = 1.0};
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        built();
        return SolveFlowCoupled();
    }
    double FluxInto(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= 2; ++b)
            for (int k = 1; k <= 5; ++k) sum += Fflux[Csurfw[BoxCell(box_, a, b, k)]];
        return sum;
    }
    BoxChannel box_;
};

// A few iterations, sequential, with threads and with F 164 27: p' is solved, the five rows and
// p' report their residuals, and the log holds the driver's lines.
TEST_F(CoupledChannel, SolvesTheRowsAndThePressureCorrection)
{
    const struct { int threads, solver; } cases[] = {{0, 0}, {2, 0}, {0, 27}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 206 " << k.threads << " F 164 " << k.solver);
        NumThreads = k.threads;
        SolverType = k.solver;
        ASSERT_EQ(0, Run(3));
        double pres = 0.0;
        for (int c = 1; c <= NoCells; ++c) pres = std::max(pres, std::fabs(Pres[c]));
        EXPECT_GT(pres, 0.0);
        for (int e : {1, 2, 3, 4, 5, 6}) EXPECT_GT(MaxResidual[e], 0.0) << e;
        const std::string log = Log();
        EXPECT_TRUE(Contains(log, "Iter: 3, Resid: "));
        EXPECT_TRUE(Contains(log, "Cont: "));
        ResetStore();
    }
}

TEST_F(CoupledChannel, RefusesMultiNeighbourListsAndCoarseLevels)
{
    const struct { void (*set)(); const char* message; } cases[] = {
        {[] { MultiNeighbourCells = 1; }, "Error: F 170 1 with F 137 1"},
        {[] { CoarseGridLevels = 2; }, "Error: F 170 1 with F 152 2"}};
    for (const auto& k : cases) {
        k.set();
        CoupledSolverMode = 1;
        const auto code = ExitCodeOf([] { RefuseCoupledSolverCombinations(); });
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(1, *code);
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
        MultiNeighbourCells = 0;
        CoarseGridLevels = 0;
    }
}

// A residual above F 301 and a not-a-number residual stop the run as diverged at once, StopFlag 1,
// and the run will end non-zero; a grid change is taken over before the first inner iteration.
TEST_F(CoupledChannel, DivergedStops)
{
    const struct { const char* name; void (*built)(); } cases[] = {
        {"above F 301", [] { DivergenceLimit = 1e-30; }},
        // a grid change before the first inner iteration runs metric through the step table,
        // whose double leaves a not-a-number velocity behind
        {"NaN", [] {
             GridChangedFlag = 1;
             Steps.metric = [] {
                 metric();
                 Cu[60] = std::nan("");
             };
         }}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(0, Run(50, [] {}, k.built));
        EXPECT_TRUE(Contains(Log(), "Solution diverged\n"));
        EXPECT_FALSE(Contains(Log(), "Solution converged\n"));
        EXPECT_EQ(1, StopFlag);
        EXPECT_EQ(1, Iter);
        EXPECT_STREQ("Solution diverged", FailedFlowStop);
        EXPECT_EQ(0, InFlowTask);
        EXPECT_EQ(0, GridChangedFlag);
        ResetStore();
        StopFlag = 0;
        dir.Write("boogie.mpi1", "");
    }
}

// Under a fixed lid a continuity defect above 1e-6 of the norm stops the run: the outflow group
// takes 90 of the 100 l/s, so that the cells keep a net defect of 10 kg/s; F 85 1 lets it go on.
TEST_F(CoupledChannel, ContinuityErrorWithFixedLid)
{
    static int ignore;
    const auto outflowShort = [] {
        DischargeGroups[2].discharge = 90.0;
        DivergenceLimit = 1e30;
        IgnoreContinuityError = ignore;
    };
    for (int f85 : {0, 1}) {
        SCOPED_TRACE(f85);
        ignore = f85;
        ASSERT_EQ(0, Run(4, outflowShort));
        EXPECT_EQ(f85 == 0, Contains(Log(), "Error in continuity\n")) << Log();
        EXPECT_EQ(f85 == 0 ? 1 : 4, Iter);
        EXPECT_EQ(f85 == 0 ? 1 : 0, StopFlag);
        EXPECT_STREQ(f85 == 0 ? "Error in continuity" : "", FailedFlowStop);
        ResetStore();
        StopFlag = 0;
        dir.Write("boogie.mpi1", "");
    }
}

// A transient run never stops as converged: with a time step of 1e6 s it reaches the steady
// residuals (below 0.001) and runs on to its last time step. With F 54 above every residual each
// time step ends after its first inner iteration, so no iteration reaches the residual lines.
TEST_F(CoupledChannel, TransientRunsNeverStopAsConverged)
{
    ASSERT_EQ(0, Run(220, [] { TimeStep = 1e6; }));
    EXPECT_FALSE(Contains(Log(), "Solution converged\n"));
    EXPECT_EQ(220, Iter);
    double c = 1.0;
    ASSERT_EQ(1, std::sscanf(StatusLine, "%*d ResMax: %lf", &c)) << StatusLine;
    EXPECT_LT(c, 0.001) << "the steady run converges after 168 iterations";
    static double f54;
    for (double limit : {1e30, 0.0}) {
        SCOPED_TRACE(limit);
        ResetStore();
        dir.Write("boogie.mpi1", "");
        f54 = limit;
        ASSERT_EQ(0, Run(5, [] {
            TimeStep = 100.0;
            InnerIterations = 2;
            TransientConvergence = f54;
        }));
        EXPECT_EQ(5, Iter);
        EXPECT_EQ(limit == 0.0, Contains(Log(), "Iter: 5, Resid: "));
    }
}

// P 10 writes the results when Iter + 1 is a multiple of it, P 15 after its iteration, both under
// the driver's title, at the last inner iteration.
TEST_F(CoupledChannel, IntermediateResultsCarryTheDriversTitle)
{
    static std::vector<std::pair<int, std::string>> writes;
    const struct { void (*set)(); std::vector<int> iterations; } cases[] = {
        {[] { ResultSeriesInterval = 2; }, {1, 3, 5}}, {[] { IntermediateResultsStart = 3; }, {4, 5}}};
    for (const auto& k : cases) {
        writes.clear();
        ASSERT_EQ(0, Run(5, k.set, [] {
            InnerIterations = 2;
            Steps.writeResults = [] { writes.emplace_back(Iter, OutputTitle); };
        }));
        std::vector<int> driver;
        for (const auto& [iter, title] : writes)
            if (title == "Written from watersolve_fast") driver.push_back(iter);
        EXPECT_EQ(k.iterations, driver);
        ResetStore();
        dir.Write("boogie.mpi1", "");
    }
}

// With F 24 4 to 7 the momentum rows carry the bed friction of the segregated laminar walls, as
// with the standard model, and the k and epsilon rows no wall term: off the bed and the inflow the
// central coefficient is the neighbour sum, and k and epsilon have only the relaxation source.
TEST_F(CoupledChannel, LaminarModelsPutWallFrictionIntoTheMomentumRowsOnly)
{
    for (int model : {4, 5, 6, 7, 0}) {
        SCOPED_TRACE(model);
        static int chosen;
        chosen = model;
        ASSERT_EQ(0, Run(1, [] { TurbulenceModel = chosen; }));
        AssembleCoupledRows();
        const double relax[5] = {RelaxVelocity, RelaxVelocity, RelaxVelocity, RelaxK, RelaxEpsilon};
        const double* phi[5] = {Cu, Cv, Cw, Ck, Ceps};
        int differing = 0;
        for (int c = FirstCell; c <= LastCell; ++c) {
            if (Cgroup[c] > 0) continue;
            const double a = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
            for (int k = 0; k <= (model == 0 ? 2 : 4); ++k) {
                const bool same = std::fabs(CapCoupled[k][c] * relax[k] - a) <= 1e-12 * a;
                if (k <= 2) {
                    differing += !same;
                    continue;
                }
                EXPECT_TRUE(same) << "cell " << c << " row " << k;
                EXPECT_NEAR((1.0 - relax[k]) * phi[k][c] * CapCoupled[k][c], CsourceSize[k][c],
                            1e-12 * std::fabs(CsourceSize[k][c]) + 1e-300)
                    << "cell " << c << " row " << k;
            }
        }
        EXPECT_EQ(22 * 3, differing) << "the 22 bed cells off the inflow carry wall terms in rows 0 to 2";
        ResetStore();
        dir.Write("boogie.mpi1", "");
    }
}

// The free-surface updates with their residual limits: F 36 3 after every outer iteration of a
// steady run with the iteration's residual; F 36 6 at the last inner iteration of the first outer
// iteration, after which the driver logs that iteration's residuals and the no-convergence warning
// and returns without results; the fixed-lid level update of G 6
// after each inner iteration of every LevelUpdateInterval-th iteration, with LevelUpdateResidual.
TEST_F(CoupledChannel, FreeSurfaceUpdates)
{
    static std::vector<std::pair<int, double>> updates;
    static int results;
    const struct { const char* name; void (*set)(); std::vector<int> iterations; bool levelLimit; } cases[] = {
        {"F 36 3", [] { FreeSurfaceMethod = 3; }, {1, 2, 3, 4}, false},
        {"F 36 6", [] { FreeSurfaceMethod = 6; }, {1}, false},
        {"G 6", [] {
             ReferenceCell = 1;
             LevelUpdateInterval = 2;
             LevelUpdateResidual = 1e10;
         }, {2, 2, 4, 4}, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        updates.clear();
        results = 0;
        ASSERT_EQ(0, Run(4, k.set, [] {
            InnerIterations = 2;
            Steps.updateFreeSurface = [](double limit) { updates.emplace_back(Iter, limit); };
            Steps.writeResults = [] { ++results; };
        }));
        std::vector<int> iterations;
        for (const auto& [iter, limit] : updates) {
            iterations.push_back(iter);
            if (k.levelLimit) EXPECT_EQ(1e10, limit);
            else EXPECT_GT(limit, 0.0);
        }
        EXPECT_EQ(k.iterations, iterations);
        EXPECT_EQ(k.iterations.back(), Iter);
        if (FreeSurfaceMethod == 6) {
            EXPECT_EQ(0, results);
            EXPECT_TRUE(Contains(Log(), "Iter: 1,")) << Log();   // the iteration it ended in, and that unconverged
            EXPECT_TRUE(Contains(Log(), "Warning: no convergence after 1 iterations")) << Log();
        }
        ResetStore();
        dir.Write("boogie.mpi1", "");
    }
}

// F 50 2: both components are solved in every inner iteration under equations 8 and 9, the first
// carries the inflow concentration of group 1 into the channel, and P 9 writes compres every
// second iteration.
TEST_F(CoupledChannel, ComponentsAreTransported)
{
    static std::vector<int> equations, compres;
    equations.clear();
    compres.clear();
    ASSERT_EQ(0, Run(4, [] {
        NoComponents = 2;
        NumberedResultFiles = 2;
        DischargeGroups[1].component = 0;
        DischargeGroups[1].value = 3.0;
    }, [] {
        Steps.addWaterQualitySources = [] {
            equations.push_back(Equation);
            AddWaterQualitySources();
        };
        Steps.writeCompresFile = [] {
            compres.push_back(Iter);
            return 0;
        };
    }));
    EXPECT_EQ(std::vector<int>({8, 9, 8, 9, 8, 9, 8, 9}), equations);
    EXPECT_EQ(std::vector<int>({2, 4}), compres);
    const int inflow = BoxCell(box_, 1, 1, 3), downstream = BoxCell(box_, 3, 1, 3);
    EXPECT_GT(Ccomp[0][inflow], 0.1);
    EXPECT_GT(Ccomp[0][downstream], 0.0);
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.0, Ccomp[1][c]) << c;
}

// Once per outer iteration: the timeo line (here every second iteration; timeo starts empty) and,
// with F 143, one more sample of the pressure statistics.
TEST_F(CoupledChannel, TimeoAndPressureStatisticsPerOuterIteration)
{
    static std::vector<int> timeo;
    timeo.clear();
    dir.Write("timeo", "old lines\n");
    ASSERT_EQ(0, Run(5, [] {
        NoOutputEvents = 1;
        TimeiOutputEvents[0].time = 0.0;
        TimeoInterval = 2;
        PressureStatisticsMode = 1;
        InnerIterations = 2;
    }, [] { Steps.writeTimeo = [] { timeo.push_back(Iter); }; }));
    EXPECT_EQ(std::vector<int>({2, 4}), timeo);
    EXPECT_TRUE(dir.Exists("timeo"));
    EXPECT_EQ("", dir.Read("timeo"));
    EXPECT_EQ(5, PresTrendSample);
}

TEST_F(CoupledChannel, Converges)
{
    ASSERT_EQ(0, Run(3000));
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
    std::printf("converged after %d iterations\n", Iter);
    EXPECT_LT(std::fabs(Cont), 1e-6 * 100.0);
    for (int a = 2; a <= 12; ++a) EXPECT_NEAR(100.0, FluxInto(a), 0.2) << a;
}

// The coupled solver against the segregated driver on two channels with the bed their only wall
// under a fixed lid, 40 cross-sections, inflow and outflow groups at the ends: a turbulent one
// (k-epsilon defaults, ks 0.02 m), 40 x 4 x 10 cells, 40 m x 4 m x 1 m, 1 m3/s; and a laminar one
// (constant viscosity, smooth bed), 40 x 6 x 10 cells, 4 m x 0.6 m x 0.1 m, 0.05 l/s. The pressure
// correction takes the fast setting (F 168 2, K 5 10 on p').
class CoupledAgainstSegregated : public StoreTest {
protected:
    CoupledAgainstSegregated() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~CoupledAgainstSegregated() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // Runs the channel with the segregated driver (coupled false) or F 170 1; true when converged.
    bool Run(bool laminar, bool coupled)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        box_ = laminar ? BoxChannel{.ni = 40, .nj = 6, .nk = 10, .length = 4.0, .width = 0.6, .depth = 0.1, .extraCells = 2400}
                       : BoxChannel{.ni = 40, .nj = 4, .nk = 10, .length = 40.0, .width = 4.0, .depth = 1.0, .extraCells = 1600};
        q_ = laminar ? 0.05 : 1000.0;
        SetDischargeChannelSettings(laminar, box_.nj, box_.length, box_.width, box_.depth, q_, 20000);
        MultigridMode = 2;
        SolverAcceleration[4] = 10;
        CoupledSolverMode = coupled ? 1 : 0;
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        coupled ? SolveFlowCoupled() : WaterSolve();
        return Contains(Log(), "Solution converged\n");
    }
    double MeanVelocity() const { return 0.001 * q_ / (box_.width * box_.depth); }
    std::vector<double> U() const
    {
        return std::vector<double>(Cu + 1, Cu + box_.ni * box_.nj * box_.nk + 1);
    }

    BoxChannel box_;
    double q_ = 0.0;
    const int threads_;
};

// With the k-epsilon model the coupled rows take the segregated wall laws, sources and epsilon
// diffusion, so the converged field is the segregated one.
TEST_F(CoupledAgainstSegregated, KEpsilonChannelGivesTheSegregatedFlow)
{
    ASSERT_TRUE(Run(false, false)) << Log().substr(Log().size() - 400);
    const int segregated = Iter;
    const std::vector<double> reference = U();
    ASSERT_TRUE(Run(false, true)) << Log().substr(Log().size() - 400);
    const double worst = WorstDifference(U(), reference) / MeanVelocity();
    EXPECT_LT(worst, 0.01);
    const std::string figures = "segregated " + std::to_string(segregated) + " iterations, F 170 1 " +
                                std::to_string(Iter) + ", largest difference " + std::to_string(worst) + " of U";
    RecordProperty("fields", figures);
    std::printf("%s\n", figures.c_str());
}

// With constant viscosity the momentum rows take the friction of the segregated laminar bed: the
// developed columns hold the half-Poiseuille profile u = 1.5 U (2 z/h - (z/h)^2) under the lid.
TEST_F(CoupledAgainstSegregated, LaminarChannelGivesTheHalfPoiseuilleProfile)
{
    ASSERT_TRUE(Run(true, true)) << Log().substr(Log().size() - 400);
    double worst = 0.0;
    for (int a = 20; a <= 35; ++a)
        for (int b = 1; b <= box_.nj; ++b)
            for (int k = 1; k <= box_.nk; ++k) {
                const double eta = (k - 0.5) / box_.nk;
                const double law = 1.5 * MeanVelocity() * (2.0 * eta - eta * eta);
                worst = std::max(worst, std::fabs(Cu[BoxCell(box_, a, b, k)] - law));
            }
    EXPECT_LT(worst, 0.03 * MeanVelocity());
    RecordProperty("profile", std::to_string(worst / MeanVelocity()) + " of U after " + std::to_string(Iter));
}

}  // namespace
