// The SIMPLER step, the second corrector's place in the driver, the SIMPLEC coefficient and the
// one-cell dump of a run: the fluxes of the pressure equation at faces with one far cell, the
// pressure equation and the pointers the step borrows, the report of a bad U diagonal, the
// relaxed pressure of F 171 4, the explicit velocities of F 171 5, and which steps each F 171
// value runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <omp.h>
#include <string>
#include <utility>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_fixture.h"
#include "flow/simplec_coefficient.h"
#include "flow/simpler_step.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
#include "helpers/channel_runs.h"
#include "solver/debug_dumps.h"
#include "helpers/text.h"
#include "physics/unit_box_fixture.h"
#include "solver/equation_system.h"

namespace {

class SimplerStep : public UnitBoxTest {
protected:
    SimplerStep()
    {
        PressureCouplingMethod = 2;          // the pseudo-velocity arrays exist
        Allocate();
        ResetFlowDriverState();
    }
    ~SimplerStep() override
    {
        PressureCouplingMethod = 0;
        ResetFlowDriverState();
    }
    static void ActiveRange()
    {
        FirstCell = FirstSurface = 1;
        LastCell = NoCells;
        LastSurface = NoSurfaces;
        for (double& r : ResidualNorm) r = 1.0;
    }
};

// A row of four cells along x: the faces 0|1 and 2|3 have a far cell on one side only, 1|2 on both.
// The pressure equation's fluxes are the driver's: the linear interpolation of the pseudo-velocity
// plus CinvAp times the pressure force, and a Rhie-Chow term only where both far cells exist.
TEST_F(SimplerStep, OneSidedFacesTakeTheInterpolatedPseudoVelocity)
{
    Box(4, 1, 1);
    Geometry();
    ActiveRange();
    const int c[4] = {Cell(0, 0, 0), Cell(1, 0, 0), Cell(2, 0, 0), Cell(3, 0, 0)};
    const int faces[3] = {Csurfe[c[0]], Csurfe[c[1]], Csurfe[c[2]]};
    for (int n = 1; n <= NoCells; ++n) CinvAp[n] = 0.01;
    auto fluxes = [&](const double (&u)[4], const double (&p)[4], double rhieChow) {
        RhieChowRelaxation = rhieChow;
        for (int n = 0; n < 4; ++n)
            Cu_pseudo[c[n]] = u[n], Cv_pseudo[c[n]] = 0.0, Cw_pseudo[c[n]] = 0.0, Pres[c[n]] = p[n];
        double *u0 = Cu, *v0 = Cv, *w0 = Cw;
        ComputePseudoVelocityFluxes();
        EXPECT_EQ(u0, Cu);
        EXPECT_EQ(v0, Cv);
        EXPECT_EQ(w0, Cw);
        for (int n = 0; n < 4; ++n) EXPECT_DOUBLE_EQ(u[n], Cu_pseudo[c[n]]) << n;   // given back
        return std::vector<double>{Fflux[faces[0]], Fflux[faces[1]], Fflux[faces[2]]};
    };
    const struct {
        const char* what;
        double u[4], flux[3];
    } cases[] = {
        {"uniform: the flux of the velocity", {0.2, 0.2, 0.2, 0.2}, {200.0, 200.0, 200.0}},
        {"growing: the linear interpolation, one-sided faces too", {1, 2, 4, 8}, {1500.0, 3000.0, 6000.0}},
    };
    const double level[4] = {50.0, 50.0, 50.0, 50.0};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<double> f = fluxes(k.u, level, 1.0);
        for (int n = 0; n < 3; ++n) EXPECT_NEAR(k.flux[n], f[n], 1e-9) << n;
    }
    // a pressure with a kink: the Rhie-Chow factor changes the two-sided face alone
    const double still[4] = {0.0, 0.0, 0.0, 0.0}, kink[4] = {0.0, 0.0, 9.0, 9.0};
    const std::vector<double> with = fluxes(still, kink, 1.0), without = fluxes(still, kink, 0.0);
    EXPECT_DOUBLE_EQ(without[0], with[0]);
    EXPECT_DOUBLE_EQ(without[2], with[2]);
    EXPECT_GT(std::fabs(with[1] - without[1]), 1e-6);
    EXPECT_GT(std::fabs(without[1]), 1e-6);              // the interpolated force drives the face
}

TEST_F(SimplerStep, PressureEquationKeepsItsDiagonalAndGivesBackWhatItBorrows)
{
    Box(3, 2, 2);
    Box(1, 1, 1, 5.0);                       // a cell without neighbours; its walls give U a diagonal
    Geometry();
    ActiveRange();
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.1, Pres[c] = 100.0 - c;
    RhieChowRelaxation = 0.7;
    double *u = Cu, *v = Cv, *w = Cw, *f = Cf;
    ASSERT_FALSE(ExitCodeOf([] { SolveSimplerPressureStep(1); }));
    EXPECT_EQ(u, Cu);
    EXPECT_EQ(v, Cv);
    EXPECT_EQ(w, Cw);
    EXPECT_EQ(f, Cf);
    EXPECT_EQ(0.7, RhieChowRelaxation);
    EXPECT_EQ(4, Equation);
    EXPECT_EQ(1e-20, Cap[NoCells]);
    for (int c = 1; c < NoCells; ++c) EXPECT_GT(Cap[c], 1e-20) << c;
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_TRUE(std::isfinite(Pres[c])) << c;
        EXPECT_TRUE(std::isfinite(Cu_pseudo[c])) << c;
    }
}

TEST_F(SimplerStep, BadUDiagonalEndsTheRunThroughTheCellReport)
{
    Box(1, 1, 1);
    Geometry();
    ActiveRange();
    WallLawType = 1;                         // no wall friction: nothing on the diagonal
    TurbulenceModel = 4;
    EXPECT_EQ(1, ExitCodeOf([] { SolveSimplerPressureStep(1); }));
    EXPECT_TRUE(Contains(Log(), "Error 2, Cap(1) = 0.000000e+00\n")) << Log();
    EXPECT_STREQ("Error, Cap(1) = 0.000000e+00\n", StatusLine);
}

// F 171 5: the velocities are the pseudo-velocities plus the pressure force times CinvAp, and the
// monitor's continuity residual is that of their fluxes (the defect of the pressure correction;
// the box has no inflow or outflow group).
TEST_F(SimplerStep, ExplicitVelocitiesCarryTheirOwnContinuityResidual)
{
    Box(3, 2, 2);
    Geometry();
    ActiveRange();
    PressureCouplingMethod = 5;
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.1 * c, Pres[c] = 10.0 * c;
    ASSERT_FALSE(ExitCodeOf([] { SolveSimplerPressureStep(1); }));
    double sum = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        const double out = Fflux[Csurfe[c]] - Fflux[Csurfw[c]] + Fflux[Csurfn[c]] - Fflux[Csurfs[c]] +
                           Fflux[Csurft[c]] - Fflux[Csurfb[c]];
        EXPECT_NEAR(-out, Csource[c], 1e-9) << c;
        sum += std::fabs(Csource[c]);
    }
    EXPECT_GT(sum, 0.0);
    EXPECT_NEAR(sum, MaxResidual[4], 1e-9 * sum);
}

// F 171 4 (no pressure correction follows): Pres takes RelaxPressure of the change that F 171 2
// makes from the same state, the p' array holds that change, and both leave the continuity
// residual of the fluxes at the present pressure.
TEST_F(SimplerStep, PressureWithoutCorrectionTakesTheRelaxedChange)
{
    Box(3, 2, 2);
    Geometry();
    ActiveRange();
    RelaxPressure = 0.2;
    const std::vector<double> fluxes(Fflux, Fflux + NoSurfaces + 1);
    auto run = [&fluxes](int coupling) {
        PressureCouplingMethod = coupling;
        std::copy(fluxes.begin(), fluxes.end(), Fflux);
        for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.1 * c, Cv[c] = 0.0, Cw[c] = 0.0, Pres[c] = 10.0 * c;
        EXPECT_FALSE(ExitCodeOf([] { SolveSimplerPressureStep(1); }));
        std::vector<double> change(NoCells + 1);
        for (int c = 1; c <= NoCells; ++c) change[c] = Pres[c] - 10.0 * c;
        return std::make_pair(change, MaxResidual[4]);
    };
    const auto [full, residual] = run(2);
    const auto [relaxed, residual4] = run(4);
    EXPECT_GT(residual, 0.0);
    EXPECT_DOUBLE_EQ(residual, residual4);
    double largest = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_NEAR(0.2 * full[c], relaxed[c], 1e-9 * (1.0 + std::fabs(full[c]))) << c;
        EXPECT_NEAR(relaxed[c], Cf[c], 1e-12 * (1.0 + std::fabs(full[c]))) << c;
        largest = std::max(largest, std::fabs(full[c]));
    }
    EXPECT_GT(largest, 1e-6);
}

// The SIMPLEC coefficient alpha / (S_P + (1 - alpha) sum a_nb) in every cell: an inner cell of a
// steady run (S_P 0), a wall cell (S_P 4) and a cell with second neighbours; with alpha 1 and S_P
// 0 the cell keeps 1 / Cap.
TEST_F(SimplerStep, SimplecCoefficientTakesTheStandardFormInEveryCell)
{
    Box(3, 1, 1);
    Geometry();
    ActiveRange();
    PressureCouplingMethod = 1;
    const int a = Cell(0, 0, 0), b = Cell(1, 0, 0), c = Cell(2, 0, 0);
    const struct {
        double alpha, sp[3], sums[3];
    } cases[] = {{0.8, {0.0, 4.0, 1.0}, {3.0, 3.0, 5.0}}, {0.5, {0.0, 4.0, 1.0}, {3.0, 6.0, 2.0}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.alpha);
        RelaxVelocity = k.alpha;
        RelaxVelocityInverse = 1.0 / k.alpha;
        const int cells[3] = {a, b, c};
        for (int n = 0; n < 3; ++n) Cap[cells[n]] = k.sp[n];
        SetSimplecCoefficientBeforeSums();
        for (int n = 0; n < 3; ++n) Cap[cells[n]] = (k.sp[n] + k.sums[n]) / k.alpha;   // the sums, relaxed
        SetSimplecCoefficientAfterSums();
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(k.alpha / (k.sp[n] + (1.0 - k.alpha) * k.sums[n]), CinvApSimplec[cells[n]],
                        1e-12 * CinvApSimplec[cells[n]])
                << n;
    }
    RelaxVelocity = RelaxVelocityInverse = 1.0;
    Cap[a] = 0.0;
    SetSimplecCoefficientBeforeSums();
    Cap[a] = 3.0;
    SetSimplecCoefficientAfterSums();
    EXPECT_DOUBLE_EQ(1.0 / 3.0, CinvApSimplec[a]);
}

class CouplingDriver : public StoreTest {
protected:
    CouplingDriver()
    {
        ResetStore();
        ResetFlowState();
        InstallFlowDoubles();
        BuildFlowBox();
        iterGlobalMax = 1;
        Script.residual = [](int, int, int) { return 1.0; };
        Steps.solveSimplerPressureStep = [](int) { Trace += 'S'; };
        Steps.solveVelocityComponents = [](int) {
            Trace += 'M';
            for (int e = 1; e <= 6; ++e) MaxResidual[e] = 1.0;   // far from convergence
        };
        Steps.solvePressureCorrection = [](int) { Trace += 'P'; };
        Steps.applySecondCorrector = [](int) { Trace += '2'; };
        Steps.solveTurbulenceEquation = [](int e) { Trace += e == 5 ? 'k' : 'e'; };
        Trace.clear();
    }
    ~CouplingDriver() override
    {
        ResetFlowState();
        PressureCouplingMethod = 0;
    }
    static inline std::string Trace;
};

TEST_F(CouplingDriver, EachCouplingRunsItsSteps)
{
    const struct {
        int coupling;
        const char* trace;
    } cases[] = {
        {0, "MPke"}, {1, "MPke"}, {2, "SMPke"}, {3, "MP2ke"}, {4, "SMke"}, {5, "Ske"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.coupling);
        PressureCouplingMethod = k.coupling;
        Trace.clear();
        ResetFlowDriverState();
        WaterSolve();
        EXPECT_EQ(k.trace, Trace);
    }
}

// F 183 1: the pressure-correction dump of a run meets a runaway p', the mode becomes 99 and the
// monitor stops the run.
TEST_F(CouplingDriver, PressureCorrectionDumpStopsTheRunForDebugInfo)
{
    iterGlobalMax = 5;
    DebugDumpMode = 1;
    Steps.solvePressureCorrection = [](int) {
        Cf[2] = Iter == 2 ? 3e5 : 0.0;
        for (int c = 1; c <= NoCells; ++c) Cap[c] = 1.0;
        DumpPressureCorrectionDebug();
    };
    EXPECT_EQ(0, WaterSolve());
    EXPECT_EQ(2, Iter);
    EXPECT_EQ(99, DebugDumpMode);
    EXPECT_TRUE(Contains(Log(), "Debug, Pressure-correction, l=2\nCf = 300000.000000"));
    EXPECT_TRUE(Contains(StatusLine, "Stopped for debug info"));
    DebugDumpMode = 0;
}

// F 218 0 3 with two inner iterations: one block per equation solved (U, V, W, p', k, epsilon) in
// each of the inner iterations 1 and 2 of outer iteration 1, none later.
class BugtrapRun : public StoreTest {
protected:
    BugtrapRun() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~BugtrapRun() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        BugtrapCell = 0;
        BugtrapIteration = -10;
    }
    const int threads_;
};

const Channel SmallChannel{{.ni = 4, .nj = 2, .nk = 3, .length = 4.0, .width = 1.0, .depth = 0.5}, 250.0, false};

TEST_F(BugtrapRun, WritesOneBlockPerEquationInTheFirstTwoInnerIterations)
{
    const Channel& ch = SmallChannel;
    SetChannelSettings(ch);
    iterGlobalMax = 2;
    InnerIterations = 3;
    BugtrapIteration = 0;
    BugtrapCell = 3;
    BuildBoxChannel(ch.box);
    Steps = BuiltInFlowSteps();
    ResetFlowDriverState();
    WaterSolve();
    const std::string log = Log();
    std::string expected;
    for (int inner = 1; inner <= 2; ++inner)
        for (int e = 1; e <= 6; ++e)
            expected += "Bugtrap, values for Iter = 1, cellno = 3, Equation = " + std::to_string(e) +
                        ", InnerIter = " + std::to_string(inner) + "\n";
    std::string found;
    for (auto p = log.find("Bugtrap, values"); p != std::string::npos; p = log.find("Bugtrap, values", p + 1))
        found += log.substr(p, log.find('\n', p) - p + 1);
    EXPECT_EQ(expected, found);
    EXPECT_EQ(12, CountOf(log, "invAp: lwsentb:"));
    EXPECT_EQ(2, Iter);
}

// F 223 1 in a run: the momentum assembly sets every neighbour coefficient that the check preset,
// so nothing is reported and the run goes on.
TEST_F(BugtrapRun, CoefficientCheckOfARunFindsEverySideSet)
{
    SetChannelSettings(SmallChannel);
    iterGlobalMax = 3;
    CoefficientCheck = 1;
    BuildBoxChannel(SmallChannel.box);
    Steps = BuiltInFlowSteps();
    ResetFlowDriverState();
    WaterSolve();
    CoefficientCheck = 0;
    EXPECT_EQ(3, Iter);
    EXPECT_FALSE(Contains(Log(), "Error in setting coefficients"));
}

}  // namespace
