// Coupled five-variable flow solver: the driver of task W with F 170 and the pressure-gradient
// sources of its momentum rows.
#include "flow/solve_flow_coupled.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mpi.h>
#include <vector>

#include "common/grid_records.h"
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
#include "output/timeo_monitor.h"
#include "physics/boundary.h"
#include "physics/coupled_inflow_sources.h"
#include "physics/coupled_interfaces.h"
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

// One process, no block file: the driver's per-process shortcuts (convergence stop, transient
// early end) are allowed; several processes or block mode run every iteration in step.
bool InStep() { return ProcessCount > 1 || FileBlockNumber >= 1; }
bool Transient() { return TimeStep > 1e-8; }

// F 36 methods whose surface the coupled driver does not move (it calls only UpdateFreeSurface,
// for 0 with G 6 and for 2..10: not surface_tfs nor UpdateSurfaceLevels) are run with the surface
// as it is; the log says so once.
void WarnSurfaceWithoutUpdate()
{
    const int m = FreeSurfaceMethod;
    if (m != 0 && (m < 2 || m > 10))
        AppendToLog("Warning: F 36 %d: the coupled solver (F 170) makes no surface update of this method; the "
                    "water surface stays as it is\n",
                    m);
}

// Active range of an inner iteration: the whole grid, or with nesting links up to the last cell
// and surface of the last outer (not nested, not column) block record.
void SetCoupledActiveRange()
{
    FirstCell = FirstSurface = 1;
    if (NoNestLinks <= 0) {
        LastCell = NoCells;
        LastSurface = NoSurfaces;
        return;
    }
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind == 1 || r.nestLevel != 0) continue;
        LastCell = r.lastCell;
        LastSurface = r.lastSurface;
    }
}

// Steps 1 to 5: geometry, column index, set-up, initial fluxes, timeo and multigrid levels.
void StartCoupledRun()
{
    metric();
    if (RoughnessMode >= 1 && !Cbedcell) Need(Steps.rebuildColumnIndex, "RebuildColumnIndex")();
    InitializeSolverParameters();
    SetCoupledActiveRange();
    if (FlowInitialised == 0) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    FlowInitialised = 1;
    StructuredReallocFlag = 0;
    if (FlagTSC == 0 && FreeSurfaceMethod >= 2 && FreeSurfaceMethod <= 10 && NoBedCells == 0)
        Need(Steps.rebuildColumnIndex, "RebuildColumnIndex")();
    if (NoOutputEvents > 0 && FlagTSC == 0) CreateEmptyTimeo();
    if (FlagTSC == 0 && Transient()) stime = 0.0;
    if (MultigridMode >= 1 && NoBlocks >= 0 && NoBlocks < MaxBlockRecords && BlockRecords[NoBlocks].mgLevel == 0)
        Need(Steps.buildMultigridLevels, "BuildMultigridLevels")();
}

// The neighbour coefficients of the segregated epsilon equation (eddy viscosity over sigma_eps 1.3,
// the scheme of equation 6), six per cell in the order east, west, north, south, top, bottom.
std::vector<double> EpsilonCoefficients;

bool SolvesKEpsilon() { return TurbulenceModel < 2 || TurbulenceModel > 7; }

void KeepEpsilonCoefficients()
{
    Equation = 6;
    ComputeEddyViscosity(FirstCell, LastCell);
    AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    EpsilonCoefficients.resize(6 * std::size_t(NoCells + 1));
    double* const a = EpsilonCoefficients.data();
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        double* const own = a + 6 * std::size_t(c);
        own[0] = Cae[c], own[1] = Caw[c], own[2] = Can[c], own[3] = Cas[c], own[4] = Cat[c], own[5] = Cab[c];
    }
}

// The one coefficient set of the five rows diffuses epsilon with the momentum's eddy viscosity;
// the difference to the epsilon equation's own coefficients enters row 4 as a deferred source,
// sum (a_eps - a) (eps_nb - eps_P), so that the converged epsilon is the segregated one.
void AddEpsilonDiffusionCorrection()
{
    const double* const a = EpsilonCoefficients.data();
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double* const own = a + 6 * std::size_t(c);
        const int nb[6] = {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c], Ccellt[c], Ccellb[c]};
        const double shared[6] = {Cae[c], Caw[c], Can[c], Cas[c], Cat[c], Cab[c]};
        double sum = 0.0;
        for (int m = 0; m < 6; ++m)
            if (nb[m] > 0) sum += (own[m] - shared[m]) * (Ceps[nb[m]] - Ceps[c]);
        CsourceSize[4][c] += sum;
    }
}

}  // namespace

void AssembleCoupledRows()
{
    double* const* phi = CoupledFields();
    const bool kEpsilon = SolvesKEpsilon();
    if (kEpsilon) KeepEpsilonCoefficients();
    Equation = 1;
    ComputeEddyViscosity(FirstCell, LastCell);
    AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    for (int k = 0; k <= 4; ++k) std::copy(phi[k] + 1, phi[k] + NoCells + 1, CfCoupled[k] + 1);
    const int first = FirstCell, last = LastCell;
    for (int k = 0; k <= 4; ++k)
        for (int c = first; c <= last; ++c) CapCoupled[k][c] = CsourceSize[k][c] = 0.0;
    ComputeCoupledTurbulenceSources();
    ApplyWallLawsAllEquations();
    if (kEpsilon) AddEpsilonDiffusionCorrection();
    AddPressureGradientSources();
    AddInflowBoundarySources();
    CoupleCoupledRowInterfaces();
    if (Transient()) {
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
}

namespace {

// Steps 11 to 13 of an inner iteration: the assembled rows inverted, swept and taken back.
void SolveCoupledRows()
{
    AssembleCoupledRows();
    double* const* phi = CoupledFields();
    const int first = FirstCell, last = LastCell;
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

// The largest residual c of this iteration, its equation, and the divergence and continuity
// tests, agreed by all processes: a max reduction drops a NaN, so the NaN travels as a flag of its
// own, and a stop that one process takes (its own F 301) is taken by all.
struct CoupledVerdict {
    double c;
    int equation;
    bool diverged, continuityError;
};

CoupledVerdict TakeVerdict()
{
    CoupledVerdict v{0.0, 1, false, false};
    bool nan = false;
    for (int e = 1; e <= 6; ++e) {
        if (MaxResidual[e] < 1e-90) MaxResidual[e] = 0.0;
        if (std::isnan(MaxResidual[e])) {
            if (!nan) v.equation = e;
            nan = true;
        } else if (!nan && MaxResidual[e] > v.c) {
            v.c = MaxResidual[e];
            v.equation = e;
        }
    }
    v.diverged = nan || v.c > DivergenceLimit;
    v.continuityError = std::fabs(Cont) / ResidualNorm[4] > 1e-6 && FreeSurfaceMethod == 0 && IgnoreContinuityError == 0;
    if (ProcessCount > 1) {
        double mine[4] = {nan ? 0.0 : v.c, nan ? 1.0 : 0.0, v.diverged ? 1.0 : 0.0, v.continuityError ? 1.0 : 0.0};
        double all[4];
        MPI_Allreduce(mine, all, 4, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
        v.c = all[0];
        nan = all[1] > 0.0;
        v.diverged = all[2] > 0.0;
        v.continuityError = all[3] > 0.0;
    }
    if (nan) v.c = std::numeric_limits<double>::quiet_NaN();
    return v;
}

// P 11 line of the reported iteration, sums over the active cells.
void WriteCoupledMonitorLine()
{
    const int m = MonitorOutput;
    if (m == 4) {
        AppendToLog("Number of cells: %d, surfaces: %d, points: %d\n", NoCells, NoSurfaces, NoPoints);
        return;
    }
    if (!(m == 1 && NoComponents >= 2 && Ccomp) && !(m == 2 && NoComponents >= 1 && Ccomp) && m != 3) return;
    double sum[3] = {0.0, 0.0, 0.0};
    int tops = 0;
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (m == 1) {
            sum[0] += Ccomp[1][c] * Volume[c];
        } else if (Ccellt[c] == 0) {
            ++tops;
            sum[0] += m == 2 ? Ccomp[0][c] * Volume[c] : Cu[c];
            sum[1] += m == 2 ? Volume[c] : Cv[c];
        }
    }
    if (m == 1) AppendToLog("Amount: %e\n", sum[0]);
    if (m == 2) AppendToLog("Average surface conc.: %e\n", sum[1] > 0.0 ? sum[0] / sum[1] : 0.0);
    if (m == 3) {
        const double n = tops > 0 ? tops : 1;
        AppendToLog("Average top velocity: %e\n", std::hypot(sum[0] / n, sum[1] / n));
    }
}

// A stop of the driver: status line, InFlowTask 0, StopFlag 1 for a failure, the log closed.
void StopCoupled(const char* message, const char* status, bool failure)
{
    AppendToLog("%s", message);
    SetStatusLine("%s", status);
    InFlowTask = 0;
    if (failure) StopFlag = 1;
    ReleaseLog();
}

enum class Inner { Continue, EndOuter, Return };

// One inner iteration j (steps 11.1 to 11.36); c is the largest residual of the run.
Inner RunCoupledInnerIteration(int j, double& c, double* entryCf, double* entryCfOld)
{
    std::snprintf(StatusLine2, sizeof StatusLine2, " MB-Flow%13s", "");
    if (CoarseGridLevels == 0) SetCoupledActiveRange();
    RefreshChangedGrid();
    SolveCoupledRows();

    Equation = 4;
    Cf = entryCf;
    Cf_old = entryCfOld;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (FreeSurfaceMethod == 6 && c < 1e6 && SurfaceUpdateFlag == 1 && j == InnerIterations &&
        (FlagTSC == 0 || (Iter != 0 && IsIterationMultiple(Iter, SurfaceUpdateInterval)))) {
        Need(Steps.updateFreeSurface, "UpdateFreeSurface")(c);
        EndAfterSurfaceUpdate();
        return Inner::Return;
    }
    SolvePressureCorrection(j, PressureStepCaller::WaterFlowDriver);
    ComputeContinuitySums();
    if (NoComponents > 0) SolveWaterQualityComponents(j);
    if (j == InnerIterations && ((ResultSeriesInterval != 0 && IsIterationMultiple(Iter + 1, ResultSeriesInterval)) ||
                                 (IntermediateResultsStart != 0 && IntermediateResultsStart < Iter))) {
        std::snprintf(OutputTitle, sizeof OutputTitle, "Written from watersolve_fast");
        CallWriteResults();
    }
    Cf = entryCf;
    Cf_old = entryCfOld;

    ReopenLogOrExit();
    const CoupledVerdict v = TakeVerdict();
    c = v.c;
    if (j == InnerIterations && QuietIteration == 0) {
        AppendToLog("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter, MaxResidual[1], MaxResidual[2],
                    MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6]);
        const int m = DefMaxCell >= 0 && DefMaxCell <= NoCells ? DefMaxCell : 0;
        AppendToLog("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d): %8.2e %8.2e %8.2e\n", Cont, DefMax, DefMaxCell, Cu[m],
                    Cv[m], Cw[m]);
        WriteCoupledMonitorLine();
    }
    SetStatusLine("%d ResMax: %8.2e for eq: %d", Iter, c, v.equation);
    if (c < 0.001 && !Transient() && !InStep()) {
        StopCoupled("Solution converged\n", "Solution converged  ", false);
        CallWriteResults();
        return Inner::Return;
    }
    if (v.diverged) {
        StopCoupled("Solution diverged\n", "Solution diverged  ", true);
        RecordFailedFlow("Solution diverged");
        return Inner::Return;
    }
    if (v.continuityError) {
        StopCoupled("Error in continuity\n", "Error in continuity  ", true);
        RecordFailedFlow("Error in continuity");
        return Inner::Return;
    }
    ReleaseLog();
    if (IsIterationMultiple(Iter, LevelUpdateInterval) && ReferenceCell >= 1 && LevelUpdateResidual > c &&
        FreeSurfaceMethod == 0 && SurfaceUpdateFlag == 1)
        Need(Steps.updateFreeSurface, "UpdateFreeSurface")(LevelUpdateResidual);
    if (Transient() && c < TransientConvergence && !InStep()) return Inner::EndOuter;
    return Inner::Continue;
}

}  // namespace

int SolveFlowCoupled()
{
    RefuseCoupledSolverCombinations();
    RefuseServicesNotInThisBuild();
    WarnSurfaceWithoutUpdate();
    double* const entryCf = Cf;
    double* const entryCfOld = Cf_old;
    StartCoupledRun();
    const int outer = CoarseGridLevels > 0 ? 300 : (FlagTSC <= 0 ? iterGlobalMax : 1);
    double c = 1e4;
    for (int i = 1; i <= outer; ++i) {
        if (FlagTSC == 0 && CoarseGridLevels == 0) Iter = i;
        if (CoarseGridLevels == 0) SetCoupledActiveRange();
        if (FlagTSC == 0) QuietIteration = IsReportedIteration(Iter) ? 0 : 1;
        if (Transient()) SaveTimeLevel();
        WriteTimeoWhenDue();
        for (int j = 1; j <= InnerIterations; ++j) {
            const Inner step = RunCoupledInnerIteration(j, c, entryCf, entryCfOld);
            if (step == Inner::Return) return 0;
            if (step == Inner::EndOuter) break;
        }
        if (PressureStatisticsMode > 0) SamplePressureStatistics();
        const int m = FreeSurfaceMethod;
        if (m >= 2 && m <= 10 && m != 6 && c < 1e6 && SurfaceUpdateFlag == 1 &&
            (FlagTSC == 0 || (Iter != 0 && IsIterationMultiple(Iter, SurfaceUpdateInterval))))
            Need(Steps.updateFreeSurface, "UpdateFreeSurface")(c);
    }
    // In step the convergence stop, which writes the results, is off: a steady run writes them here.
    if (InStep() && FlagTSC == 0) CallWriteResults();
    InFlowTask = 0;
    return 0;
}
