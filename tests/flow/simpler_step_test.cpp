// The SIMPLER step, the second corrector's place in the driver, the SIMPLEC coefficient and the
// one-cell dump of a run: face fluxes of pseudo-velocities on a row of unit cells, the pressure
// equation and the pointers the step borrows, the report of a bad U diagonal, the explicit
// velocities of F 171 5, and which steps each F 171 value runs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_fixture.h"
#include "flow/simplec_coefficient.h"
#include "flow/simpler_step.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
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
TEST_F(SimplerStep, OneSidedFacesTakeTheThreePointInterpolation)
{
    Box(4, 1, 1);
    Geometry();
    ActiveRange();
    const int c[4] = {Cell(0, 0, 0), Cell(1, 0, 0), Cell(2, 0, 0), Cell(3, 0, 0)};
    const int f01 = Csurfe[c[0]], f12 = Csurfe[c[1]], f23 = Csurfe[c[2]];
    RhieChowRelaxation = 0.0;
    FluxRefreshFlag = 1;
    const struct {
        const char* what;
        double u[4], flux[3];
    } cases[] = {
        {"uniform: the flux of the linear interpolation", {0.2, 0.2, 0.2, 0.2}, {200.0, 200.0, 200.0}},
        // 0.75 u_N + 0.375 u_D - 0.125 u_F with N the cell next to the far cell
        {"growing: three points where one far cell exists, linear in between", {1, 2, 4, 8}, {1375.0, 3000.0, 5750.0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (int n = 0; n < 4; ++n) Cu[c[n]] = k.u[n], Cv[c[n]] = 5.0, Cw[c[n]] = 7.0;
        ComputePseudoVelocityFluxes();
        EXPECT_NEAR(k.flux[0], Fflux[f01], 1e-9);
        EXPECT_NEAR(k.flux[1], Fflux[f12], 1e-9);
        EXPECT_NEAR(k.flux[2], Fflux[f23], 1e-9);
    }
    // without the flux refresh the two-sided face keeps the flux it had
    FluxRefreshFlag = 0;
    Fflux[f12] = 77.0;
    ComputePseudoVelocityFluxes();
    EXPECT_EQ(77.0, Fflux[f12]);
    EXPECT_NEAR(1375.0, Fflux[f01], 1e-9);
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
// monitor's continuity residual is that of their fluxes.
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

TEST_F(SimplerStep, SimplecCoefficientIsFiniteWhereTheDiagonalStartsAtZero)
{
    Box(2, 1, 1);
    Geometry();
    ActiveRange();
    PressureCouplingMethod = 1;
    RelaxVelocity = 0.8;
    const int a = Cell(0, 0, 0), b = Cell(1, 0, 0);
    Cap[a] = 0.0;                            // an inner cell of a steady run
    Cap[b] = 4.0;                            // a wall cell
    for (int c : {a, b}) Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0.0;
    Cae[a] = 3.0, Caw[b] = 3.0;
    SetSimplecCoefficientBeforeSums();
    EXPECT_DOUBLE_EQ(0.8 / 4.0, CinvApSimplec[b]);
    for (int c : {a, b}) Cap[c] = (Cap[c] + 3.0) / 0.8;   // the sums and the relaxation
    SetSimplecCoefficientAfterSums();
    EXPECT_DOUBLE_EQ(0.8 / 4.0, CinvApSimplec[b]);
    EXPECT_DOUBLE_EQ(1.0 / (3.0 / 0.8 - 3.0), CinvApSimplec[a]);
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
        Steps.solveVelocityComponents = [](int) { Trace += 'M'; };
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

}  // namespace
