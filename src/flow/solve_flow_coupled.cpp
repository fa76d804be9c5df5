// Coupled five-variable flow solver: the driver of task W with F 170 and the pressure-gradient
// sources of its momentum rows.
#include "flow/solve_flow_coupled.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/pressure_correction.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "physics/boundary.h"
#include "physics/coupled_inflow_sources.h"
#include "physics/eddy_viscosity.h"
#include "physics/turbulence_sources.h"
#include "physics/wall_laws_simple.h"
#include "solver/convection_diffusion.h"
#include "solver/equation_system.h"
#include "solver/residuals.h"
#include "solver/surface_fluxes.h"

namespace {

// Pressure difference across cell P from its minus and plus neighbours (Pa): central with both,
// one-sided with one (second order with `second` where the next cell exists), 0 when a neighbour
// number is negative or both are missing.
double PressureDifference(int P, const int* minusOf, const int* plusOf, bool second)
{
    const int m = minusOf[P], p = plusOf[P];
    if (m < 0 || p < 0 || (m == 0 && p == 0)) return 0.0;
    if (m > 0 && p > 0) return (Pres[p] - Pres[m]) * 0.5;
    if (m == 0) {
        if (second) {
            const int pp = plusOf[p];
            if (pp < 0) return 0.0;
            if (pp > 0) return (4.0 * Pres[p] - 3.0 * Pres[P] - Pres[pp]) * 0.5;
        }
        return Pres[p] - Pres[P];
    }
    if (second) {
        const int mm = minusOf[m];
        if (mm < 0) return 0.0;
        if (mm > 0) return (3.0 * Pres[P] - 4.0 * Pres[m] + Pres[mm]) * 0.5;
    }
    return Pres[P] - Pres[m];
}

}  // namespace

void AddPressureGradientSources()
{
    const bool second = PressureGradientSourceMode != 0;
    for (int P = FirstCell; P <= LastCell; ++P) {
        const double dx = PressureDifference(P, Ccellw, Ccelle, second);
        const double dy = PressureDifference(P, Ccells, Ccelln, second);
        const double dz = PressureDifference(P, Ccellb, Ccellt, false);
        const int e = Csurfe[P], w = Csurfw[P], n = Csurfn[P], s = Csurfs[P], t = Csurft[P], b = Csurfb[P];
        CsourceSize[0][P] += -0.5 * ((Fareax[e] + Fareax[w]) * dx + (Fareax[n] + Fareax[s]) * dy +
                                     (Fareax[t] + Fareax[b]) * dz);
        CsourceSize[1][P] += -0.5 * ((Fareay[e] + Fareay[w]) * dx + (Fareay[n] + Fareay[s]) * dy +
                                     (Fareay[t] + Fareay[b]) * dz);
        CsourceSize[2][P] -= dz * Fareaz[t];
    }
}

namespace {

double* const* CoupledFields()
{
    static double* fields[5];
    fields[0] = Cu, fields[1] = Cv, fields[2] = Cw, fields[3] = Ck, fields[4] = Ceps;
    return fields;
}

}  // namespace

void RefuseCoupledSolverCombinations()
{
    if (CoupledSolverMode < 1) return;
    if (MultiNeighbourCells >= 1)
        FatalExit(1, " Error in control file",
                  "Error: F 170 %d with F 137 %d: the coupled rows leave the multi-neighbour lists out\n",
                  CoupledSolverMode, MultiNeighbourCells);
    if (CoarseGridLevels >= 1)
        FatalExit(1, " Error in control file",
                  "Error: F 170 %d with F 152 %d: the coupled solver solves no coarse level\n", CoupledSolverMode,
                  CoarseGridLevels);
}

namespace {

void RefuseCoupledSettings()
{
    RefuseCoupledSolverCombinations();
    char what[160];
    if (FreeSurfaceMethod != 0 || (ReferenceCell > 0 && SurfaceUpdateFlag == 1)) {
        std::snprintf(what, sizeof what, "F 36 %d or G 6 with F 170 (free-surface update of SolveFlowCoupled)",
                      FreeSurfaceMethod);
        NotAvailableInThisBuild(what);
    }
    if (NoComponents > 0) {
        std::snprintf(what, sizeof what, "F 50 %d with F 170 (components of SolveFlowCoupled)", NoComponents);
        NotAvailableInThisBuild(what);
    }
    if (NoNestLinks > 0) NotAvailableInThisBuild("nesting links with F 170 (SolveFlowCoupled)");
    if (ProcessCount > 1) NotAvailableInThisBuild("F 170 on several processes (agreed stops of SolveFlowCoupled)");
}

// Steps 4 to 13 of an inner iteration: the five rows assembled, relaxed, inverted and swept.
void SolveCoupledRows()
{
    double* const* phi = CoupledFields();
    Equation = 1;
    ComputeEddyViscosity(FirstCell, LastCell);
    AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    for (int k = 0; k <= 4; ++k) std::copy(phi[k] + 1, phi[k] + NoCells + 1, CfCoupled[k] + 1);
    const int first = FirstCell, last = LastCell;
    for (int k = 0; k <= 4; ++k)
        for (int c = first; c <= last; ++c) CapCoupled[k][c] = CsourceSize[k][c] = 0.0;
    ComputeCoupledTurbulenceSources();
    if (TurbulenceModel < 4 || TurbulenceModel > 7) ApplyWallLawsAllEquations();
    AddPressureGradientSources();
    AddInflowBoundarySources();
    if (TimeStep > 1e-8) {
        const double* old[5] = {Cu_old, Cv_old, Cw_old, Ck_old, Ceps_old};
        for (int c = first; c <= last; ++c) {
            const double d = 1000.0 * Volume[c] / TimeStep;
            for (int k = 0; k <= 4; ++k) {
                CapCoupled[k][c] += d;
                CsourceSize[k][c] += d * old[k][c];
            }
        }
    }
    const bool twelve = ConvectionScheme[1] == 1 && Cann;
    const double relax[5] = {RelaxVelocity, RelaxVelocity, RelaxVelocity, RelaxK, RelaxEpsilon};
    for (int c = first; c <= last; ++c) {
        double a = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
        if (twelve) a += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
        for (int k = 0; k <= 4; ++k) {
            const double ap = (CapCoupled[k][c] + a) / relax[k];
            CapCoupled[k][c] = ap;
            CsourceSize[k][c] += (1.0 - relax[k]) * phi[k][c] * ap;
        }
    }
    for (int k = 0; k <= 4; ++k)
        for (int c = first; c <= last; ++c) CapCoupled[k][c] = 1.0 / CapCoupled[k][c];
    for (int c = first; c <= last; ++c) CinvAp[c] = CapCoupled[0][c];
    ComputeResidualFields();
    SolveEquation(true);
    for (int k = 0; k <= 4; ++k) std::copy(CfCoupled[k] + 1, CfCoupled[k] + NoCells + 1, phi[k] + 1);
    for (int c = first; c <= last; ++c) {
        Ck[c] = std::max(Ck[c], MinimumK);
        if (!(Ceps[c] > 1e-16)) Ceps[c] = 1e-16;
    }
}

// The largest residual of MaxResidual[1..6] and its equation; entries below 1e-90 become 0.
double LargestResidual(int& equation)
{
    double c = 0.0;
    equation = 1;
    for (int e = 1; e <= 6; ++e) {
        if (MaxResidual[e] < 1e-90) MaxResidual[e] = 0.0;
        if (std::isnan(MaxResidual[e])) {
            equation = e;
            return MaxResidual[e];
        }
        if (MaxResidual[e] > c) c = MaxResidual[e], equation = e;
    }
    return c;
}

enum class Stop { None, Converged, Diverged, Continuity };

// Steps 29 to 34: the log lines of the iteration and its stop, if any.
Stop ReportAndTest(int j)
{
    int equation = 1;
    const double c = LargestResidual(equation);
    if (j == InnerIterations && QuietIteration == 0) {
        AppendToLog("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter, MaxResidual[1], MaxResidual[2],
                    MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6]);
        const int m = DefMaxCell >= 0 && DefMaxCell <= NoCells ? DefMaxCell : 0;
        AppendToLog("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d): %8.2e %8.2e %8.2e\n", Cont, DefMax, DefMaxCell, Cu[m],
                    Cv[m], Cw[m]);
    }
    SetStatusLine("%d ResMax: %8.2e for eq: %d", Iter, c, equation);
    if (c < 0.001 && TimeStep < 1e-8) {
        AppendToLog("Solution converged\n");
        SetStatusLine("Solution converged  ");
        return Stop::Converged;
    }
    if (std::isnan(c) || c > DivergenceLimit) {
        AppendToLog("Solution diverged\n");
        SetStatusLine("Solution diverged  ");
        StopFlag = 1;
        return Stop::Diverged;
    }
    if (std::fabs(Cont) / ResidualNorm[4] > 1e-6 && FreeSurfaceMethod == 0 && IgnoreContinuityError == 0) {
        AppendToLog("Error in continuity\n");
        SetStatusLine("Error in continuity  ");
        StopFlag = 1;
        return Stop::Continuity;
    }
    return Stop::None;
}

}  // namespace

int SolveFlowCoupled()
{
    RefuseCoupledSettings();
    metric();
    InitializeSolverParameters();
    FirstCell = 1, LastCell = NoCells, FirstSurface = 1, LastSurface = NoSurfaces;
    if (FlowInitialised == 0) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    FlowInitialised = 1;
    double* const entryCf = Cf;
    double* const entryCfOld = Cf_old;
    const int outer = FlagTSC <= 0 ? iterGlobalMax : 1;
    if (FlagTSC == 0 && TimeStep > 1e-8) stime = 0.0;
    for (int i = 1; i <= outer; ++i) {
        if (FlagTSC == 0) Iter = i;
        FirstCell = 1, LastCell = NoCells, FirstSurface = 1, LastSurface = NoSurfaces;
        if (FlagTSC == 0) {
            const bool every = DebugLetter == 'D' || DebugLetter == 'E' || Iter < 10 || Iter == iterGlobalMax ||
                               (Iter < 100 && Iter % 10 == 0);
            QuietIteration = every ? 0 : (ResultsInterval > 0 && Iter % ResultsInterval == 0 ? 0 : 1);
        }
        if (TimeStep > 1e-8) {
            std::copy(Cu + 1, Cu + NoCells + 1, Cu_old + 1);
            std::copy(Cv + 1, Cv + NoCells + 1, Cv_old + 1);
            std::copy(Cw + 1, Cw + NoCells + 1, Cw_old + 1);
            std::copy(Ck + 1, Ck + NoCells + 1, Ck_old + 1);
            std::copy(Ceps + 1, Ceps + NoCells + 1, Ceps_old + 1);
            stime += TimeStep;
        }
        for (int j = 1; j <= InnerIterations; ++j) {
            std::snprintf(StatusLine2, sizeof StatusLine2, " MB-Flow             ");
            SolveCoupledRows();
            Equation = 4;
            Cf = entryCf;
            Cf_old = entryCfOld;
            SolvePressureCorrection(j, PressureStepCaller::Modular);
            if (j == InnerIterations && ((ResultSeriesInterval != 0 && (Iter + 1) % ResultSeriesInterval == 0) ||
                                         (IntermediateResultsStart != 0 && IntermediateResultsStart < Iter))) {
                std::snprintf(OutputTitle, sizeof OutputTitle, "Written from watersolve_fast");
                CallWriteResults();
            }
            Cf = entryCf;
            Cf_old = entryCfOld;
            const Stop stop = ReportAndTest(j);
            if (stop == Stop::Converged) {
                InFlowTask = 0;
                CallWriteResults();
                return 0;
            }
            if (stop != Stop::None) {
                InFlowTask = 0;
                return 0;
            }
            int equation = 1;
            if (TimeStep > 1e-8 && LargestResidual(equation) < TransientConvergence) break;
        }
    }
    InFlowTask = 0;
    return 0;
}
