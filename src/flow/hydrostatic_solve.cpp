// The hydrostatic and 2D-spread drivers. The 2D block and the 3D columns correspond by position:
// the columns of the 3D blocks, block by block and by increasing top cell, are the consecutive
// cells of the 2D block, which the start of both drivers checks.
#include "flow/hydrostatic_solve.h"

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
#include "flow/depth_averaged_momentum.h"
#include "flow/flow_steps.h"
#include "flow/pressure_correction.h"
#include "flow/solver_setup.h"
#include "flow/turbulence_equations.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "output/timeo_monitor.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

constexpr double SettledChange = 1e-5;   // 3D fields settled: largest change per outer iteration over the speed

bool Transient() { return TimeStep > 1e-8; }
bool IsCell(int c) { return c >= 1 && c <= NoCells; }
bool SolvesTurbulence() { return TurbulenceModel < 4 || TurbulenceModel > 7; }

// Cf and Cf_old as the driver found them, given back after every equation step.
double* EntryCf = nullptr;
double* EntryCfOld = nullptr;

void RestoreSolvedVariable()
{
    Cf = EntryCf;
    Cf_old = EntryCfOld;
}

void SetRange(int firstCell, int lastCell, int firstSurface, int lastSurface)
{
    FirstCell = firstCell, LastCell = lastCell, FirstSurface = firstSurface, LastSurface = lastSurface;
}

void RefuseComponentsWithoutTransport(const char* driver)
{
    if (NoComponents > 0 && !Steps.solveComponentTransport) {
        char what[160];
        std::snprintf(what, sizeof what, "F 50 %d (water-quality components, SolveComponentTransport) with %s",
                      NoComponents, driver);
        NotAvailableInThisBuild(what);
    }
}

void ComputeFluxes() { Need(Steps.computeSurfaceFluxes, "ComputeSurfaceFluxes")(FirstSurface, LastSurface); }

void StartOfCall(const char* driver)
{
    EntryCf = Cf;
    EntryCfOld = Cf_old;
    CheckColumnBlockMap();
    RefuseComponentsWithoutTransport(driver);
    Need(Steps.metric, "metric")();
    InitializeSolverParameters();
    if (FlowInitialised == 0) {
        Need(Steps.boundary, "boundary")();
        ComputeFluxes();
    }
    FlowInitialised = 1;
    StructuredReallocFlag = 0;
    if (NoOutputEvents > 0 && FlagTSC == 0) CreateEmptyTimeo();
    std::fill(Ckind, Ckind + NoCells + 1, 0);
    const BlockRecord& last = BlockRecords[NoBlocks];
    std::fill(Ckind + last.firstCell, Ckind + last.lastCell + 1, 1);
    if (Transient() && FlagTSC == 0) stime = 0.0;   // the sediment loop keeps its clock
}

// The old time level of this driver: velocities, k, epsilon and the components (no pressure and
// no second level, unlike the water-flow driver's).
void SaveVelocityTimeLevel()
{
    if (!Cu_old || !Cv_old || !Cw_old || !Ck_old || !Ceps_old)
        FatalExit(1, nullptr, "Error in the hydrostatic flow driver: transient run without the old-value arrays\n");
    const bool components = CopyComponentsEachStep == 1 && NoComponents > 0 && Ccomp && Ccomp_old;
    for (int c = FirstCell; c <= LastCell; ++c) {
        Cu_old[c] = Cu[c];
        Cv_old[c] = Cv[c];
        Cw_old[c] = Cw[c];
        Ck_old[c] = Ck[c];
        Ceps_old[c] = Ceps[c];
        if (components)
            for (int k = 0; k < NoComponents; ++k) Ccomp_old[k][c] = Ccomp[k][c];
    }
    stime += TimeStep;
}

void StartOuterIteration()
{
    ResetRelaxation();
    if (FlagTSC == 0) QuietIteration = IsReportedIteration(Iter) ? 0 : 1;
    SetRange(1, NoCells, 1, NoSurfaces);
    if (NumThreads > 0) {
        ThreadCellChunk = (LastCell - FirstCell + 1) / NumThreads;
        ThreadSurfaceChunk = (LastSurface - FirstSurface + 1) / NumThreads;
    }
    if (Transient()) SaveVelocityTimeLevel();
}

void SolveTurbulence()
{
    if (!SolvesTurbulence()) return;
    SolveTurbulenceEquation(5, TurbulenceCaller::Modular);
    RestoreSolvedVariable();
    SolveTurbulenceEquation(6, TurbulenceCaller::Modular);
    RestoreSolvedVariable();
}

// Eddy viscosity and the U coefficients of the active range, then U and V in `mode`.
bool SolveMomentum(int mode)
{
    Equation = 1;
    Need(Steps.computeEddyViscosity, "ComputeEddyViscosity")(FirstCell, LastCell);
    Need(Steps.assembleConvectionDiffusionCoefficients, "AssembleConvectionDiffusionCoefficients")(FirstSurface,
                                                                                                  LastSurface);
    const bool solved = SolveMomentumEquation(mode);
    RestoreSolvedVariable();
    return solved;
}

// The pressure correction with its face fluxes before it and the continuity sums after it.
void CorrectPressure(int i)
{
    Equation = 4;
    ComputeFluxes();
    Need(Steps.solvePressureCorrection, "SolvePressureCorrection")(i);
    ComputeContinuitySums();
    RestoreSolvedVariable();
}

// The largest residual and its equation (a not-a-number first, else the lowest equation on
// ties), with several processes agreed by all of them together with the continuity test.
struct StageVerdict {
    double residual;
    int equation;
    bool continuityError;
};

StageVerdict JudgeResiduals()
{
    StageVerdict v{0.0, 0, FreeSurfaceMethod == 0 && std::fabs(Cont) / ResidualNorm[4] > 1e-6};
    bool nan = false;
    for (int e = 1; e <= 6; ++e) {
        double& r = MaxResidual[e];
        if (r < 1e-90) r = 0.0;
        if (std::isnan(r)) {
            if (!nan) v.equation = e;
            nan = true;
        } else if (!nan && r > v.residual) {
            v.residual = r;
            v.equation = e;
        }
    }
    if (ProcessCount > 1) {
        double mine[3] = {nan ? 0.0 : v.residual, nan ? 1.0 : 0.0, v.continuityError ? 1.0 : 0.0}, all[3];
        MPI_Allreduce(mine, all, 3, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
        v.residual = all[0];
        nan = all[1] > 0.0;
        v.continuityError = all[2] > 0.0;
    }
    if (nan) v.residual = std::numeric_limits<double>::quiet_NaN();
    return v;
}

int Stop(const char* line, const char* status)
{
    AppendToLog("%s\n", line);
    SetStatusLine("%s  ", status);
    StopFlag = 1;
    InFlowTask = 0;
    ReleaseLog();
    RecordFailedFlow(status);
    RestoreSolvedVariable();
    return 0;
}

enum class StageEnd { Completed, Stopped };

// The log lines of inner iteration i of the 2D stage and its stops; `converged` ends a
// transient stage.
StageEnd MonitorInnerIteration(int i, bool& converged, double& residual)
{
    const StageVerdict v = JudgeResiduals();
    residual = v.residual;
    ReopenLogOrExit();
    if (i == InnerIterations && QuietIteration == 0) {
        const double* r = MaxResidual;
        AppendToLog("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter, r[1], r[2], r[3], r[4], r[5], r[6]);
    }
    SetStatusLine("%d ResMax: %8.2e for eq: %d", Iter, v.residual, v.equation);
    if (v.residual > DivergenceLimit || std::isnan(v.residual)) {
        Stop("Solution diverged", "Solution diverged");
        return StageEnd::Stopped;
    }
    if (v.continuityError) {
        Stop("Error in continuity", "Error in continuity");
        return StageEnd::Stopped;
    }
    ReleaseLog();
    converged = Transient() && ProcessCount == 1 && v.residual < TransientConvergence;
    return StageEnd::Completed;
}

// First stage: the flow of the 2D block, 20 F 33 inner iterations (fewer when a transient step
// converges); `residual` is the largest residual of its last inner iteration. False when the
// driver stopped.
bool Solve2DBlock(double& residual)
{
    std::snprintf(StatusLine2, sizeof StatusLine2, " MB-Flow 2D ");
    const BlockRecord& last = BlockRecords[NoBlocks];
    for (int i = 1; i <= 20 * InnerIterations; ++i) {
        RefreshChangedGrid();
        if (!(Iter == 1 && i == 1)) Need(Steps.boundary, "boundary")();
        SetRange(last.firstCell, last.lastCell, last.firstSurface, last.lastSurface);
        if (!SolveMomentum(2)) return false;
        CorrectPressure(i);
        SolveTurbulence();
        bool converged = false;
        if (MonitorInnerIteration(i, converged, residual) == StageEnd::Stopped) return false;
        if (converged) break;
    }
    return true;
}

// The net inflow (Csource) of the column from `top` down removed in proportion to the cell
// heights: mode 4 of the vertical velocity, and every column of the hydrostatic driver.
void RemoveColumnNetInflow(int top)
{
    double p = 0.0, m = 0.0, h = 0.0;
    for (int c = top, n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n) {
        (Csource[c] > 0.0 ? p : m) += Csource[c];
        h += Ckdist[c];
    }
    const double perHeight = (p + m) / (h + 1e-20);
    for (int c = top, n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n) Csource[c] -= perHeight * Ckdist[c];
}

// The volume mean of f over the column from `top` down brought to `target`: the profile scaled
// where it points the same way with at least half the target's size (its shape kept), else shifted.
void MatchColumnMean(double* f, int top, double target)
{
    double volume = 0.0, sum = 0.0;
    for (int c = top, n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n) volume += Volume[c], sum += f[c] * Volume[c];
    if (!(volume > 0.0)) return;
    const double mean = sum / volume;
    const bool scales = mean * target > 0.0 && std::fabs(mean) >= 0.5 * std::fabs(target);
    for (int c = top, n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n)
        f[c] = scales ? f[c] * (target / mean) : f[c] + (target - mean);
}

// Every 3D column carries the unit discharge of its 2D cell: the 3D momentum under the carried
// pressure has the 3D wall laws, which the depth-averaged bed friction does not match, so its
// column means of U and V are brought to the velocities of the 2D cell.
void CarryColumnDischarges()
{
    int k = FirstColumnBlockCell();
    ForEachColumnTop([&k](int top) {
        if (IsCell(k)) {
            MatchColumnMean(Cu, top, Cu[k]);
            MatchColumnMean(Cv, top, Cv[k]);
        }
        ++k;
    });
}

// Second stage of the hydrostatic driver: U, V, k and epsilon of the 3D blocks under the carried
// pressure with each column's discharge that of its 2D cell, then the vertical velocity from
// continuity and the water-quality components.
bool SolveColumns()
{
    std::snprintf(StatusLine2, sizeof StatusLine2, " MB-Flow 3D-Hystat    ");
    for (int j = 1; j <= InnerIterations; ++j) {
        if (!SolveMomentum(3)) return false;
        SolveTurbulence();
    }
    CarryColumnDischarges();
    ComputeFluxes();
    const auto flux = [](int s) { return s > 0 ? Fflux[s] : 0.0; };
    for (int c = FirstCell; c <= LastCell; ++c)
        Csource[c] = -(flux(Csurfe[c]) - flux(Csurfw[c]) + flux(Csurfn[c]) - flux(Csurfs[c]));
    // What a column takes in net (the discharge of an inflow or outflow group through its edge,
    // which the face fluxes do not carry, and any defect) enters it over its depth, so that the bed
    // carries no flux.
    ForEachColumnTop(RemoveColumnNetInflow);
    SetVerticalVelocityFromContinuity(VerticalVelocityMode);
    if (NoComponents > 0) {
        Need(Steps.solveComponentTransport, "SolveComponentTransport")();
        RestoreSolvedVariable();
        if (NumberedResultFiles != 0 && IsIterationMultiple(Iter, NumberedResultFiles))
            Need(Steps.writeCompresFile, "WriteCompresFile")();
    }
    return true;
}

void EndOuterIteration()
{
    if (ResultSeriesInterval != 0 && IsIterationMultiple(Iter, ResultSeriesInterval))
        Need(Steps.writeResults, "WriteResults")();
    WriteTimeoWhenDue();
}

// A bad U diagonal stops the run as a diverged flow does; the monitor's stops have said so already.
int Stopped()
{
    InFlowTask = 0;
    RestoreSolvedVariable();
    RecordFailedFlow("Error, Cap");
    return 0;
}

// Largest change of U and V over the 3D cells since `before` was taken, over the largest speed;
// `before` then holds the present values.
double ColumnFieldChange(std::vector<double>& before)
{
    const int last = BlockRecords[NoBlocks - 1].lastCell;
    if (before.size() < std::size_t(2 * (last + 1))) before.resize(2 * (last + 1), 0.0);   // a regenerated grid
    double change = 0.0, speed = 1e-30;
    for (int c = 1; c <= last; ++c) {
        double* const old = &before[2 * c];
        change = std::max({change, std::fabs(Cu[c] - old[0]), std::fabs(Cv[c] - old[1])});
        speed = std::max(speed, std::hypot(Cu[c], Cv[c]));
        old[0] = Cu[c], old[1] = Cv[c];
    }
    double ratio = change / speed;
    if (ProcessCount > 1) MPI_Allreduce(MPI_IN_PLACE, &ratio, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    return ratio;
}

// The driver's own convergence test on its 2D stage, with the 3D fields settled: steady runs (or
// F 221 1) of a single block.
bool DriverConverged(double residual2D, double change3D)
{
    return residual2D < 0.001 && change3D < SettledChange && (!Transient() || ConvergeInTransient == 1) &&
           FileBlockNumber == 0;
}

int RunDriver(bool hydrostatic)
{
    StartOfCall(hydrostatic ? "SolveFlowHydrostatic" : "SolveFlow2DSpread");
    std::vector<double> before(2 * (NoCells + 1), 0.0);
    if (FlagTSC <= 0) Iter = 1;
    for (; Iter <= iterGlobalMax; ++Iter) {
        StartOuterIteration();
        double residual = 0.0;
        if (!Solve2DBlock(residual)) return Stopped();
        TransferColumnBlockToColumns(!hydrostatic);
        const BlockRecord& r = BlockRecords[NoBlocks - 1];
        SetRange(1, r.lastCell, 1, r.lastSurface);
        if (hydrostatic && !SolveColumns()) return Stopped();
        EndOuterIteration();
        if (DriverConverged(residual, ColumnFieldChange(before))) {
            ReopenLogOrExit();
            AppendToLog("Solution converged\n");
            SetStatusLine("Solution converged  ");
            ReleaseLog();
            break;
        }
    }
    InFlowTask = 0;
    RestoreSolvedVariable();
    return 1;
}

// Fluxes through the faces of a column are positive upward; W of a cell is the mean of its two
// vertical face fluxes over 1000 times its top area.
void SetColumnW(int bottom)
{
    for (int c = bottom, n = 0; IsCell(c) && n < NoCells; c = Ccellt[c], ++n)
        Cw[c] = (Fflux[Csurft[c]] + Fflux[Csurfb[c]]) * 5e-4 / Farea[Csurft[c]];
}

// Modes 0 and 4: the bottom faces from the top down, t -= net inflow, the bed face left alone.
void FluxesDownward(int top)
{
    double t = 0.0;
    int c = top;
    for (int n = 0; IsCell(Ccellb[c]) && n < NoCells; c = Ccellb[c], ++n) {
        t -= Csource[c];
        Fflux[Csurfb[c]] = t;
    }
    SetColumnW(c);
}

// Mode 1: the top faces from the bottom up, t += net inflow (the mass balance of mode 0 carried
// upward), the water-surface face left alone.
void FluxesUpward(int bottom)
{
    double t = 0.0;
    for (int c = bottom, n = 0; IsCell(Ccellt[c]) && n < NoCells; c = Ccellt[c], ++n) {
        t += Csource[c];
        Fflux[Csurft[c]] = t;
    }
    SetColumnW(bottom);
}

// Modes 2 and 3: W of every cell from its own net inflow, then the inner faces from the W of
// the two cells; mode 3 keeps 0.8 of the old values.
void FluxesFromCellW(int bottom, bool relaxed)
{
    for (int c = bottom, n = 0; IsCell(c) && n < NoCells; c = Ccellt[c], ++n) {
        const double a = Farea[Csurft[c]];
        Cw[c] = relaxed ? -2e-4 * Csource[c] / a + 0.8 * Cw[c] : -0.001 * Csource[c] / a;
    }
    for (int c = bottom, n = 0; IsCell(Ccellt[c]) && n < NoCells; c = Ccellt[c], ++n) {
        const int s = Csurft[c];
        const double w = Cw[c] + Cw[Ccellt[c]];
        Fflux[s] = relaxed ? w * 100.0 * Farea[s] + 0.8 * Fflux[s] : w * 500.0 * Farea[s];
    }
}

}  // namespace

void CheckColumnBlockMap()
{
    const bool found = NoBlocks >= 2 && NoBlocks < MaxBlockRecords && BlockRecords[NoBlocks].kind == 1;
    int columns = 0;
    for (int r = 1; r <= (found ? NoBlocks - 1 : NoBlocks) && r < MaxBlockRecords; ++r) {
        const BlockRecord& k = BlockRecords[r];
        if (k.nestLevel != 0 || k.kind != 0) continue;
        for (int c = std::max(k.firstCell, 1); c <= std::min(k.lastCell, NoCells); ++c) columns += Ccellt[c] == 0;
    }
    const int cells = found ? BlockRecords[NoBlocks].lastCell - BlockRecords[NoBlocks].firstCell + 1 : 0;
    if (found && cells == columns && IsCell(BlockRecords[NoBlocks].firstCell) &&
        BlockRecords[NoBlocks].lastCell <= NoCells)
        return;
    FatalExit(1, " Error in the 2D block",
              "Error: F 68 %d needs a 2D block with one cell per water column: the 2D block (last block record) "
              "holds %d cells, the 3D blocks have %d water columns\n",
              Hydrostatic, cells, columns);
}

void TransferColumnBlockToColumns(bool all)
{
    int k = FirstColumnBlockCell();
    ForEachColumnTop([&k, all](int top) {
        for (int c = top, n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n) {
            Pres[c] = Pres[k];
            if (!all) continue;
            Cu[c] = Cu[k];
            Cv[c] = Cv[k];
            Ck[c] = Ck[k];
            Ceps[c] = Ceps[k];
            Cnut[c] = Cnut[k];
            Cw[c] = 0.0;
        }
        ++k;
    });
}

void SetVerticalVelocityFromContinuity(int mode)
{
    const int first = FirstCell, last = LastCell;
    for (int c = first; c <= last; ++c) {
        const bool top = Ccellt[c] == 0 && IsCell(Ccellb[c]);
        const bool bottom = Ccellb[c] == 0 && IsCell(Ccellt[c]);
        switch (mode) {
        case 0:
            if (top) FluxesDownward(c);
            break;
        case 1:
            if (bottom) FluxesUpward(c);
            break;
        case 2:
        case 3:
            if (bottom) FluxesFromCellW(c, mode == 3);
            break;
        case 4:
            if (top) {
                RemoveColumnNetInflow(c);
                FluxesDownward(c);
            }
            break;
        default: break;
        }
    }
}

int SolveFlowHydrostatic() { return RunDriver(true); }
int SolveFlow2DSpread() { return RunDriver(false); }
