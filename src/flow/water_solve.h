// The water-flow driver: outer iterations (time steps of a transient run) of inner iterations that
// solve momentum, pressure correction, k and epsilon and the water-quality components, with the
// free-surface updates and result writes between them. Its state is shared with the flow steps.
#pragma once

extern int QuietIteration;               // 0: the monitor reports this outer iteration, 1 quiet
extern int OuterIteration;               // outer counter of the running call, 1 ..
extern int FirstInnerIteration;          // 1 during the first inner iteration (solver schedules)
extern int CurrentInnerIteration;        // number of the running inner iteration, from 1
extern double IterationResidual;         // largest of MaxResidual[1..6], agreed over the processes
extern int ThreadCellChunk;              // (LastCell - FirstCell + 1) / NumThreads
extern int ThreadSurfaceChunk;           // (LastSurface - FirstSurface + 1) / NumThreads
extern int AverageCount;                 // outer iterations counted for the averages line
extern int InnerIterationSum;            // inner iterations summed
extern double ResMaxSum;                 // iteration residuals summed
extern int InnerIterationsUsed;          // inner iterations of the last outer iteration
extern double Cont;                      // mass defect of the pressure correction, summed, kg/s
extern double DefMax;                    // its largest magnitude in one cell
extern int DefMaxCell;                   // that cell (the first of them; 1 when none exceeds 0)
extern int StructuredReallocFlag;        // 1: the structured arrays are allocated again
extern int PresTrendSample;              // F 143: samples of the top-cell pressure statistics

// |fmod(Iter, n)| < 0.001 on the iteration number as a double; Iter 0 counts as a multiple.
bool IsIterationMultiple(int iter, int n);

// Iterations the log reports: the first ten, the last, every tenth below 100 and then every F 53
// first value; with F 1 'D' or 'E' every one.
bool IsReportedIteration(int iter);

// Outer iterations of a call: 300 on a coarse level of F 152, F 326 for the porous pass of task D,
// K 1 without and 1 with the sediment loop.
int OuterIterationCount();

// Computes the water flow of the active range; 0 when the monitor stopped the run, else 1. The
// SIMPLER forms (F 171 2, 4, 5) with W from continuity end the run (status 1) before any iteration.
int WaterSolve();

// The frame that the water-flow driver and the modular driver share, in the order of a call.
// The modular driver rebuilds the column index at every start and builds the multigrid levels
// when the last block record is a 3D grid; the water-flow driver rebuilds the index where its
// settings need it and builds the levels when the last record is no coarse level.
enum class FlowDriverKind { WaterSolve, Modular };

// Settings that select a service this build does not hold end the run before the first
// iteration, with the data set and value named.
void RefuseServicesNotInThisBuild();

// Start of a call: keeps Cf and Cf_old, clears the run counters, refuses F 1 Q (-5) and the
// services not built, geometry, column index, solver set-up, active range, the fluxes of an
// uninitialised flow, the fill-ratio arrays, timeo, stime, the multigrid levels and slot 0.
void StartFlowCall(FlowDriverKind kind);

// Outer iteration i: Iter, the relaxation factors, the thread chunks, QuietIteration, the old
// time levels of a transient run (with Pres_old and the F 62 components) and the timeo line.
void StartFlowOuterIteration(int i);

// Inner iteration j up to its equations: status text, slot 1, a changed grid taken over, the
// structured arrays, the fill-ratio surface of the porous blocks (F 236 above 1), the sand slide.
void PrepareFlowInnerIteration(int j);

// Cf and Cf_old as the call found them.
void RestoreFlowVariable();

// Inner iteration j after its equations: IterationResidual from MaxResidual[1..6] (entries below
// 1e-90 stored as 0), Cf restored, the corner-cell watch, the monitor and the fixed-lid level
// update. False when the monitor ended the run.
bool FinishFlowInnerIteration(int j);

// A transient time step whose residual is below F 54 on a run without block files.
bool TransientStepConverged();

// After the inner iterations (`used` of them ran): the run statistics and the averages line,
// the result writes, the pressure statistics (F 143) and the free-surface updates.
void FinishFlowOuterIteration(int used);

// End of a call whose outer iterations all ran: F 316 8 pressure cap, then the relaxation and
// run state reset, or the results of a block process; 1.
int EndFlowRun();

// End of a call that the method-6 surface update ended inside its last inner iteration: in a
// flow task of its own the iteration's residual lines and the no-convergence warning; 1.
int EndAfterSurfaceUpdate();

// With F 171 1 the driver hands the pressure-correction step the SIMPLEC coefficient in CinvAp;
// the step calls this right after its continuity defect to take CinvAp back (no-op otherwise).
void UndoSimplecExchange();

// Parts of the driver that the other flow drivers share.
// Reported are the first ten iterations, the last, every tenth below 100 and then every F 53th;
// with F 1 'D' or 'E' every one.
bool IsReportedIteration(int iter);
// A new time step starts from the fields of the last one (two levels back with F 208, the
// components with F 62 1); stime advances by the time step.
void SaveTimeLevel();
// With O events, once stime reaches the first event: one timeo line every F 53 fourth value
// iterations and at Iter 2 (steady runs of task W only).
void WriteTimeoWhenDue();
// A grid regenerated by a surface update of the last iteration: geometry, set-up, boundary
// conditions and fluxes of the new grid.
void TakeOverChangedGrid();
// The refresh exchanges interface messages (metric, boundary), so every block takes it when any
// block's grid changed.
bool GridChangedOnAnyBlock();
// At the start of an inner iteration: a grid changed on any block taken over, then the
// structured arrays when they are to be allocated again.
void RefreshChangedGrid();
// The water-quality components over the whole grid (nested cells first take their parent's
// flow), each solved twice on the coefficients of equation 8; the caller's active range is given
// back afterwards; P 9 compres write at the last inner iteration j of its steady iterations.
void SolveWaterQualityComponents(int j);
// F 143: one more sample of the top-cell pressure of every grid column.
void SamplePressureStatistics();

// Clears the state kept between calls (tests; a new process starts so).
void ResetFlowDriverState();
