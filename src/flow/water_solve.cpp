// The water-flow driver WaterSolve, called by task W, task D, the coarse-level driver and the
// transient sediment loop: outer iterations of inner iterations, each a pass of the flow steps
// (see flow_steps.h), the monitor's verdict, and the free-surface updates and result writes.
#include "flow/water_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mpi.h>
#include <omp.h>
#include <utility>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/iteration_monitor.h"
#include "flow/pressure_correction.h"
#include "flow/solver_setup.h"
#include "flow/thread_switches.h"
#include "frame/log.h"
#include "frame/task_driver.h"
#include "geometry/metric.h"
#include "output/file_names.h"
#include "output/timeo_monitor.h"
#include "physics/boundary.h"
#include "sediment/water_quality_transport.h"
#include "solver/equation_system.h"
#include "surface/free_surface_update.h"
#include "surface/conveyance_levels.h"

int QuietIteration = 0;
int OuterIteration = 0;
int FirstInnerIteration = 0;
int CurrentInnerIteration = 0;
double IterationResidual = 10000.0;
int ThreadCellChunk = 0, ThreadSurfaceChunk = 0;
int AverageCount = 0, InnerIterationSum = 0;
double ResMaxSum = 0.0;
int InnerIterationsUsed = 0;
double Cont = 0.0, DefMax = 0.0;
int DefMaxCell = 0;
int StructuredReallocFlag = 0;
int PresTrendSample = 0;

namespace {

bool SimplecExchanged = false;           // CinvAp and CinvApSimplec swapped for the pressure step
double* EntryCf = nullptr;               // Cf and Cf_old as the call found them
double* EntryCfOld = nullptr;

enum class InnerOutcome { Completed, Stopped, SurfaceReturn };

bool Transient() { return TimeStep > 1e-8; }
bool IsCellNumber(int c) { return c >= 0 && c <= NoCells; }


// The parts of the free-surface update (UpdateFreeSurface) this build does not hold.
void RefuseSurfaceServicesNotInThisBuild()
{
    const int m = FreeSurfaceMethod;
    const bool updates = (m >= 2 && m <= 10) || (m == 0 && ReferenceCell > 0 && SurfaceUpdateFlag == 1);
    if (!updates) return;
    char what[160];
    auto refuse = [&what](const char* format, int value) {
        std::snprintf(what, sizeof what, format, value);
        NotAvailableInThisBuild(what);
    };
    if (SurfaceRegenerateVariant >= 1 && !SurfaceSteps.regenerating)
        refuse("F 323 %d (regenerating free-surface update, UpdateFreeSurfaceRegenerating)", SurfaceRegenerateVariant);
    if (NestingMode == 4 && !SurfaceSteps.averageNestedPressures)
        refuse("F 238 %d (nested-block pressures, AverageNestedPressures)", NestingMode);
    if (Surface2DMethod >= 1 && Surface2DMethod <= 9 && !SurfaceSteps.surface2DLL)
        refuse("F 116 %d (depth-averaged surface levels, surface2DLL)", Surface2DMethod);
    if (SurfaceRegenerateVariant >= 1) CheckWaterLevelTimeTerm();
}

// Face fluxes of the active surfaces; the flux routine threads its own surface loop.
void ComputeActiveFluxes()
{
    Need(Steps.computeSurfaceFluxes, "ComputeSurfaceFluxes")(FirstSurface, LastSurface);
}

}  // namespace

void RefuseServicesNotInThisBuild()
{
    char what[160];
    auto refuse = [&what](const char* format, int value) {
        std::snprintf(what, sizeof what, format, value);
        NotAvailableInThisBuild(what);
    };
    const int m = FreeSurfaceMethod;
    if (m == 1 || (m >= 11 && m <= 19)) {
        if (!Steps.surfaceTfs) refuse("F 36 %d (transient free surface, surface_tfs)", m);
    } else if (m == 50) {
        if (!Steps.updateSurfaceLevels || !Steps.assembleWaterLevelEquation || !Steps.computeContinuityDefect)
            refuse("F 36 %d (water-level equation, UpdateSurfaceLevels)", m);
    } else if (m != 0 && !Steps.updateFreeSurface) {
        refuse("F 36 %d (free-surface update, UpdateFreeSurface)", m);
    }
    if (ReferenceCell > 0 && m == 0 && SurfaceUpdateFlag == 1 && !Steps.updateFreeSurface)
        refuse("G 6 %d (fixed-lid level update, UpdateFreeSurface)", ReferenceCell);
    RefuseSurfaceServicesNotInThisBuild();
    if (FillRatioSurfaceMethod == 4 && !Steps.computeSandSlide) refuse("F 289 %d (sand slide, ComputeSandSlide)", 4);
    if (PorousBlockMode > 1 && (FillRatioSurfaceMethod == 0 || FillRatioSurfaceMethod == 3) && TimeStep <= 1e-8)
        FatalExit(1, " Error in control file",
                  "Error: F 289 %d divides by the time step: it needs a transient run (F 33 time step above 0) with "
                  "F 236 %d\n",
                  FillRatioSurfaceMethod, PorousBlockMode);
    if (NoComponents > 0 &&
        (!Steps.addWaterQualitySources || !Steps.computeEddyViscosity || !Steps.assembleConvectionDiffusionCoefficients))
        refuse("F 50 %d (water-quality components)", NoComponents);
}

void StartFlowCall(FlowDriverKind kind)
{
    EntryCf = Cf;
    EntryCfOld = Cf_old;
    DefMaxCell = 0;
    Cont = 0.0;
    FlushCount = 0;
    IterationResidual = 10000.0;
    if (DebugLetter == 'Q')
        FatalExit(-5, nullptr,
                  "Error: The F 1 Q data set in the control file is only used when generating\n"
                  "the grid. It is not used when running the program\n\n");
    RefuseServicesNotInThisBuild();
    Need(Steps.metric, "metric")();
    const bool modular = kind == FlowDriverKind::Modular;
    const bool columnsNeeded =
        RoughnessMode > 0 || FreeSurfaceMethod == 1 || FreeSurfaceMethod > 10 || VegetationMode > 0;
    if (modular || (NoBedCells == 0 && columnsNeeded && (FlagTSC == 0 || Iter == 0)))
        Need(Steps.rebuildColumnIndex, "RebuildColumnIndex")();
    InitializeSolverParameters();
    Need(Steps.setActiveRangeFromG25, "SetActiveRangeFromG25")();
    if (FlowInitialised == 0) {
        ComputeActiveFluxes();
        InnerIterationSum = AverageCount = 0;
        ResMaxSum = 0.0;
    }
    FlowInitialised = 1;
    StructuredReallocFlag = 0;
    if (!modular && FlagTSC == 0 && FreeSurfaceMethod > 1 && FreeSurfaceMethod <= 10 && NoBedCells == 0)
        Need(Steps.rebuildColumnIndex, "RebuildColumnIndex")();
    if (CwetStatus) std::fill(CwetStatus + FirstCell, CwetStatus + std::max(LastCell + 1, FirstCell), 0);
    if (CfillRatio) std::fill(CfillRatio + FirstCell, CfillRatio + std::max(LastCell + 1, FirstCell), 0.0);
    if (NoOutputEvents > 0 && FlagTSC == 0) CreateEmptyTimeo();
    if (FlagTSC == 0 && Transient()) stime = 0.0;
    // the water-flow driver builds the levels on a grid without coarse-level blocks, the modular
    // driver on a 3D grid
    const bool lastRecord = NoBlocks >= 0 && NoBlocks < MaxBlockRecords;
    const bool gridForLevels =
        lastRecord && (modular ? BlockRecords[NoBlocks].kind == 0 : BlockRecords[NoBlocks].mgLevel == 0);
    if (MultigridMode > 0 && gridForLevels) Need(Steps.buildMultigridLevels, "BuildMultigridLevels")();
    if (FlagTSC == 0) TimingStamps[0] = omp_get_wtime();
}

// A new time step starts from the fields of the last one (two levels back with F 208).
void SaveTimeLevel()
{
    if (!Cu_old || !Cv_old || !Cw_old || !Pres_old || !Ck_old || !Ceps_old)
        FatalExit(1, nullptr, "Error in WaterSolve: transient run without the old-value arrays\n");
    const bool threeLevels = ThreeLevelTime >= 1 && Cu_old2 && Cv_old2 && Cw_old2;
    const bool components = CopyComponentsEachStep == 1 && NoComponents > 0 && Ccomp && Ccomp_old;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        if (threeLevels) {
            Cu_old2[c] = Cu_old[c];
            Cv_old2[c] = Cv_old[c];
            Cw_old2[c] = Cw_old[c];
        }
        Cu_old[c] = Cu[c];
        Cv_old[c] = Cv[c];
        Cw_old[c] = Cw[c];
        Pres_old[c] = Pres[c];
        Ck_old[c] = Ck[c];
        Ceps_old[c] = Ceps[c];
        if (components)
            for (int k = 0; k < NoComponents; ++k) Ccomp_old[k][c] = Ccomp[k][c];
    }
    stime += TimeStep;
}

void WriteTimeoWhenDue()
{
    if (NoOutputEvents > 0 && FlagTSC == 0 && stime >= TimeiOutputEvents[0].time &&
        (IsIterationMultiple(Iter, TimeoInterval) || Iter == 2))
        Need(Steps.writeTimeo, "WriteTimeo")();
}

// A grid regenerated by a surface update of the last iteration: geometry, set-up, boundary
// conditions and fluxes of the new grid.
void TakeOverChangedGrid()
{
    Equation = 1;
    GridChangedFlag = 0;
    Need(Steps.metric, "metric")();
    InitializeSolverParameters();
    Need(Steps.boundary, "boundary")();
    ComputeActiveFluxes();
}

// The refresh exchanges interface messages (metric, boundary), so every block takes it when any
// block's grid changed.
bool GridChangedOnAnyBlock()
{
    int changed = GridChangedFlag == 1 ? 1 : 0;
    if (ProcessCount > 1) MPI_Allreduce(MPI_IN_PLACE, &changed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return changed == 1;
}

void RefreshChangedGrid()
{
    if (GridChangedOnAnyBlock()) TakeOverChangedGrid();
    if (StructuredReallocFlag == 1) {
        StructuredReallocFlag = 0;
        Need(Steps.allocateStructuredArrays, "AllocateStructuredArrays")();
    }
}

namespace {

// F 171 3: the pseudo-velocities keep the velocities before the corrections.
void KeepPseudoVelocities()
{
    if (!Cu_pseudo || !Cv_pseudo || !Cw_pseudo) return;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        Cu_pseudo[c] = Cu[c];
        Cv_pseudo[c] = Cv[c];
        Cw_pseudo[c] = Cw[c];
    }
}

bool MethodSixSurfaceDue(int j)
{
    return FreeSurfaceMethod == 6 && IterationResidual < 1e6 && SurfaceUpdateFlag == 1 && j == InnerIterations &&
           (FlagTSC == 0 || (Iter != 0 && IsIterationMultiple(Iter, SurfaceUpdateInterval)));
}

// The pressure correction with its SIMPLE corrections (F 171 not 4 or 5), and the surface steps
// of the last inner iteration before it. False after the method-6 surface update.
bool CorrectPressure(int j)
{
    Equation = 4;
    RestoreFlowVariable();
    {
        const StepTeam team(SwitchPressureFluxes);
        ComputeActiveFluxes();
    }
    if (MethodSixSurfaceDue(j)) {
        Need(Steps.updateFreeSurface, "UpdateFreeSurface")(SurfaceUpdateResidual);
        return false;
    }
    if (PressureCouplingMethod == 1 && CinvApSimplec) {
        std::swap(CinvAp, CinvApSimplec);
        SimplecExchanged = true;
    }
    if (FreeSurfaceMethod == 50 && IterationResidual < 1e6 && SurfaceUpdateFlag == 1 && j == InnerIterations) {
        Need(Steps.computeContinuityDefect, "ComputeContinuityDefect")();
        Need(Steps.assembleWaterLevelEquation, "AssembleWaterLevelEquation")();
    }
    Need(Steps.solvePressureCorrection, "SolvePressureCorrection")(j);
    UndoSimplecExchange();
    ComputeContinuitySums();
    return true;
}

// Cells of a nested block take the flow of their parent cell. Sequential: a parent can itself
// be a nested cell that this loop rewrites.
void TakeParentFlow()
{
    for (int c = 1; c <= NoCells; ++c) {
        const int p = Cparent[c];
        if (p < 1 || p > NoCells) continue;
        Cu[c] = Cu[p];
        Cv[c] = Cv[p];
        Cw[c] = Cw[p];
        Ck[c] = Ck[p];
        Ceps[c] = Ceps[p];
        Pres[c] = Pres[p];
        Cnut[c] = Cnut[p];
    }
}

}  // namespace

void SolveWaterQualityComponents(int j)
{
    const int range[4] = {FirstCell, LastCell, FirstSurface, LastSurface};
    FirstCell = FirstSurface = 1;
    LastCell = NoCells;
    LastSurface = NoSurfaces;
    if (NoNestLinks > 0 && Cparent) TakeParentFlow();
    SolveComponentTransport();
    FirstCell = range[0], LastCell = range[1], FirstSurface = range[2], LastSurface = range[3];
    if (FlagTSC == 0 && NumberedResultFiles != 0 && j == InnerIterations &&
        IsIterationMultiple(Iter, NumberedResultFiles))
        Need(Steps.writeCompresFile, "WriteCompresFile")();
}

namespace {

// Largest of the six flow residuals, tiny ones cleared first.
double LargestFlowResidual()
{
    double largest = 0.0;
    for (int e = 1; e <= 6; ++e) {
        if (MaxResidual[e] < 1e-90) MaxResidual[e] = 0.0;
        largest = std::max(largest, MaxResidual[e]);
    }
    return largest;
}

// Shoreline corner cells: the corner code of the cell with the largest defect is counted, and
// with F 235 and F 1 'D' a corner cell with a large pressure residual is dumped.
void WatchCornerCells(int j)
{
    if (!Ctrekant || j != InnerIterations || !IsCellNumber(DefMaxCell)) return;
    const int code = Ctrekant[DefMaxCell];
    if (code > 0 && code < TrekantErrorCodes) ++NoErrorsTrekant[code];
    if (CornerCellMode > 0 && DebugLetter == 'D' && MaxResidual[4] < 0.03 && code > 0 && Cpres_res &&
        std::fabs(Cpres_res[DefMaxCell]) > 0.003)
        Need(Steps.dumpBugtrapTrekant, "DumpBugtrapTrekant")(DefMaxCell, j);
}

}  // namespace

void SamplePressureStatistics()
{
    const int n = ++PresTrendSample;
    if (!PresTrendSumN || !PresTrendSumN2 || !PresTrendSumP || !PresTrendSumNP || !PresTrendCount || !ColumnLevels)
        return;
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.mgLevel != 0) continue;
        for (int i = std::max(r.i1, 0); i <= std::min(r.i2, NoGridLinesI + 1); ++i)
            for (int jj = std::max(r.j1, 0); jj <= std::min(r.j2, NoGridLinesJ + 1); ++jj) {
                int top = int(ColumnLevels[i][jj][0]);
                if (top <= 0 || top > NoCells) continue;
                for (int k = 0; Ccellt[top] >= 1 && Ccellt[top] <= NoCells && k < NoCells; ++k) top = Ccellt[top];
                const double p = Pres[top];
                PresTrendCount[i][jj] += 1;
                PresTrendSumN[i][jj] += n;
                PresTrendSumN2[i][jj] += n * n;
                PresTrendSumP[i][jj] += p;
                PresTrendSumNP[i][jj] += n * p;
            }
    }
}

namespace {

// The pressure-correction residual of the last inner iteration, the largest over the processes,
// so that every block makes the same surface update.
double AgreedContinuityResidual()
{
    double r = MaxResidual[4];
    if (ProcessCount > 1) MPI_Allreduce(MPI_IN_PLACE, &r, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    return r;
}

// The free-surface updates that follow the inner iterations of an outer iteration.
void UpdateSurfaceAfterIterations()
{
    const int m = FreeSurfaceMethod;
    const bool due = SurfaceUpdateFlag == 1 && Iter != 0 && IsIterationMultiple(Iter, SurfaceUpdateInterval);
    if (m >= 2 && m <= 10 && m != 6 && due) {
        auto update = Need(Steps.updateFreeSurface, "UpdateFreeSurface");
        if (SurfaceUpdateResidual > IterationResidual) update(SurfaceUpdateResidual);
        else if (SurfaceUpdateResidual < 0.0 && AgreedContinuityResidual() < 0.001) update(0.001);
        else if (FileBlockNumber < 1) ++SurfaceUpdateFailures;
        else update(SurfaceUpdateResidual < 0.0 ? 0.001 : SurfaceUpdateResidual);   // all blocks in step
    }
    if ((m == 1 || (m >= 11 && m <= 19)) && SurfaceUpdateFlag == 1 && Iter != 0)
        Need(Steps.surfaceTfs, "surface_tfs")(0, PorousBlockMode < 2 ? 1 : 2);
    else if (PorousBlockMode > 1 && Iter != 0)
        Need(Steps.surfaceTfs, "surface_tfs")(0, 2);
    if (m == 50 && IsIterationMultiple(Iter, SurfaceUpdateInterval))
        Need(Steps.updateSurfaceLevels, "UpdateSurfaceLevels")();
}

// A coarse column level of F 152 (level 2 and above) is solved for at most 300 outer iterations;
// the finest level takes the grid's own count.
bool SolvesCoarseLevel() { return CoarseGridLevels > 0 && CurrentGridLevel >= 2; }

// A steady flow that used up its K 1 iterations above the convergence limit says so.
void WarnIfNotConverged()
{
    if (FlagTSC != 0 || Transient() || SolvesCoarseLevel() || IterationResidual < 0.001) return;
    AppendToLog("Warning: no convergence after %d iterations, largest residual %e\n", Iter, IterationResidual);
}

// F 236 above 1: the water surface of the porous blocks by the F 289 fill-ratio method.
void UpdateFillRatioSurface()
{
    const int block = BlockRecords[2].porousFlag >= 1 ? 2 : 1;
    switch (FillRatioSurfaceMethod) {
    case 0: Need(Steps.updateWaterLevelFromPressureCounted, "UpdateWaterLevelFromPressureCounted")(block); break;
    case 1: Need(Steps.computeFillRatio, "ComputeFillRatio")(block); break;
    case 2: Need(Steps.updateWaterLevelFromPressure, "UpdateWaterLevelFromPressure")(block); break;
    case 3: Need(Steps.classifyWetCells, "ClassifyWetCells")(block); break;
    default: break;
    }
}

}  // namespace

void RestoreFlowVariable()
{
    Cf = EntryCf;
    Cf_old = EntryCfOld;
}

void StartFlowOuterIteration(int i)
{
    OuterIteration = i;
    if (FlagTSC == 0) Iter = i;
    ResetRelaxation();                   // undoes the halving of the last flushes
    if (NumThreads > 0) {
        ThreadCellChunk = (LastCell - FirstCell + 1) / NumThreads;
        ThreadSurfaceChunk = (LastSurface - FirstSurface + 1) / NumThreads;
    }
    if (FlagTSC == 0) QuietIteration = IsReportedIteration(Iter) ? 0 : 1;
    if (Transient()) SaveTimeLevel();
    WriteTimeoWhenDue();
}

void PrepareFlowInnerIteration(int j)
{
    FirstInnerIteration = j == 1 ? 1 : 0;
    CurrentInnerIteration = j;
    std::snprintf(StatusLine2, sizeof StatusLine2, " MB-Flow%13s", "");
    TimingStamps[1] = omp_get_wtime();
    RefreshChangedGrid();
    if (PorousBlockMode > 1 && (j > 1 || Iter == 1)) UpdateFillRatioSurface();
    if (FillRatioSurfaceMethod == 4 && j == 1) Need(Steps.computeSandSlide, "ComputeSandSlide")();
}

bool FinishFlowInnerIteration(int j)
{
    IterationResidual = LargestFlowResidual();
    RestoreFlowVariable();
    WatchCornerCells(j);
    if (ReportIterationResiduals(j) == 1) return false;
    IterationResidual = ResMax;          // agreed over the processes

    if (IsIterationMultiple(Iter, LevelUpdateInterval) && ReferenceCell > 0 && LevelUpdateResidual > IterationResidual &&
        FreeSurfaceMethod == 0 && SurfaceUpdateFlag == 1)
        Need(Steps.updateFreeSurface, "UpdateFreeSurface")(LevelUpdateResidual);
    return true;
}

bool TransientStepConverged() { return Transient() && TransientConvergence > IterationResidual && FileBlockNumber == 0; }

void FinishFlowOuterIteration(int used)
{
    ++AverageCount;
    InnerIterationSum += used;
    InnerIterationsUsed = used;
    ResMaxSum += IterationResidual;
    if ((ResultSeriesInterval != 0 && IsIterationMultiple(Iter + 1, ResultSeriesInterval)) ||
        (IntermediateResultsStart != 0 && IntermediateResultsStart < Iter))
        Need(Steps.writeResults, "WriteResults")();
    if (QuietIteration == 0 && DebugLetter == 'D')
        AppendToLog("Average max residual: %lf, Average number of inner iterations: %lf\n",
                    ResMaxSum / (AverageCount + 1e-20), InnerIterationSum / (AverageCount + 1e-20));
    if (PressureStatisticsMode > 0) SamplePressureStatistics();
    UpdateSurfaceAfterIterations();
}

int EndFlowRun()
{
    WarnIfNotConverged();
    if (FileBlockNumber >= 1 && InterfacePressureCoupling == 8) Need(Steps.capBlockPressure, "CapBlockPressure")();
    if (FileBlockNumber < 1 || FlagTSC != 0) {
        ResetRelaxation();
        InFlowTask = 0;
        RhieChowMode = RhieChowModeInput;
        return 1;
    }
    Need(Steps.writeResults, "WriteResults")();   // each process writes its own files
    return 1;
}

int EndAfterSurfaceUpdate()
{
    if (FlagTSC != 0) return 1;           // the morphology loop calls the flow for one update
    if (QuietIteration == 0) ReportResiduals(InnerIterations);
    AppendToLog("Warning: no convergence after %d iterations, largest residual %e (the flow computation ends "
                "after the F 36 %d surface update)\n",
                Iter, IterationResidual, FreeSurfaceMethod);
    return 1;
}

namespace {

InnerOutcome RunInnerIteration(int j)
{
    PrepareFlowInnerIteration(j);
    const int coupling = PressureCouplingMethod;
    if (coupling == 2 || coupling == 4 || coupling == 5)
        Need(Steps.solveSimplerPressureStep, "SolveSimplerPressureStep")(j);
    if (DebugLetter == 'A') Need(Steps.checkGridTopology, "CheckGridTopology")();
    if (coupling != 5) {
        Need(Steps.solveVelocityComponents, "SolveVelocityComponents")(j);
        RestoreFlowVariable();
    }
    if (coupling == 3) KeepPseudoVelocities();
    if (coupling != 4 && coupling != 5 && !CorrectPressure(j)) return InnerOutcome::SurfaceReturn;
    if (coupling == 3) Need(Steps.applySecondCorrector, "ApplySecondCorrector")(j);
    if (TurbulenceModel < 4 || TurbulenceModel > 7) {
        auto turbulence = Need(Steps.solveTurbulenceEquation, "SolveTurbulenceEquation");
        turbulence(5);
        turbulence(6);
    }
    if (NoComponents > 0) SolveWaterQualityComponents(j);
    return FinishFlowInnerIteration(j) ? InnerOutcome::Completed : InnerOutcome::Stopped;
}

}  // namespace

bool IsIterationMultiple(int iter, int n) { return std::fabs(std::fmod(double(iter), double(n))) < 0.001; }

bool IsReportedIteration(int iter)
{
    if (DebugLetter == 'D' || DebugLetter == 'E') return true;
    if (iter < 10 || iter == iterGlobalMax) return true;
    if (iter < 100 && IsIterationMultiple(iter, 10)) return true;
    return IsIterationMultiple(iter, ResultsInterval);
}

int OuterIterationCount()
{
    if (SolvesCoarseLevel()) return 300;
    const int b = NoBlockPassEntries;
    if (b >= 0 && b < MaxBlockRecords && BlockRecords[b].porousFlag == 1) return DTaskIterations;
    return FlagTSC < 1 ? iterGlobalMax : 1;
}

void UndoSimplecExchange()
{
    if (!SimplecExchanged) return;
    std::swap(CinvAp, CinvApSimplec);
    SimplecExchanged = false;
}

namespace {

// The SIMPLER forms solve Pres from pseudo-velocities that W from continuity leaves without a W
// equation: on the example channel F 171 2 and 5 do not converge with it and F 171 4 ends 6 % of
// the mean velocity away from the SIMPLE flow.
void RefuseSimplerWithWFromContinuity()
{
    const int m = PressureCouplingMethod, w = VerticalVelocityMode;
    if ((m == 2 || m == 4 || m == 5) && w >= 1 && w <= 5)
        FatalExit(1, " Error in control file",
                  "Error: F 171 %d (SIMPLER) does not converge to the flow with the vertical velocity from continuity "
                  "(F 69 fourth value %d); use F 171 0, 1 or 3 with it, or F 69 fourth value 0\n",
                  m, w);
}

// The 2 x 2 groups of F 168 2 sum their cells' coefficients by position in the group, which the
// links of a refined block's ring cross: on the example channel with F 130 5 7 3 4 the multigrid
// correction diverges within about 100 outer iterations, where the columns alone (F 168 1) converge.
void RefuseSquareMultigridWithRefinedBlock()
{
    if (MultigridMode != 2 || RefineI1 == 0) return;
    for (int e = 1; e < EquationSlots; ++e)
        if (SolverAcceleration[e] >= 10 && SolverAcceleration[e] <= 12)
            FatalExit(1, " Error in control file",
                      "Error: F 168 2 with K 5 %d (equation %d) diverges on a grid with a refined block (F 130 %d %d %d "
                      "%d); use F 168 1 there\n",
                      SolverAcceleration[e], e, RefineI1, RefineI2, RefineJ1, RefineJ2);
}

}  // namespace

int WaterSolve()
{
    RefuseSimplerWithWFromContinuity();
    RefuseSquareMultigridWithRefinedBlock();
    StartFlowCall(FlowDriverKind::WaterSolve);
    const int outer = OuterIterationCount();
    for (int i = 1; i <= outer; ++i) {
        StartFlowOuterIteration(i);
        int used = InnerIterations;
        for (int j = 1; j <= InnerIterations; ++j) {
            const InnerOutcome outcome = RunInnerIteration(j);
            if (outcome == InnerOutcome::Stopped) return 0;
            if (outcome == InnerOutcome::SurfaceReturn) return EndAfterSurfaceUpdate();
            if (TransientStepConverged()) {
                used = j;                // the time step has converged
                break;
            }
        }
        FinishFlowOuterIteration(used);
    }
    return EndFlowRun();
}

void ResetFlowDriverState()
{
    QuietIteration = OuterIteration = FirstInnerIteration = CurrentInnerIteration = 0;
    IterationResidual = 10000.0;
    ThreadCellChunk = ThreadSurfaceChunk = 0;
    AverageCount = InnerIterationSum = InnerIterationsUsed = 0;
    ResMaxSum = Cont = DefMax = 0.0;
    DefMaxCell = StructuredReallocFlag = PresTrendSample = 0;
    ResMax = ResMax_old = 0.0;
    FlushCount = 0;
    SimplecExchanged = false;
    const double defaults[7] = {0.0, 0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
    std::copy(defaults, defaults + 7, WorkingRelaxation);
    ResetRelaxation();
}
