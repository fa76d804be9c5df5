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

// Outer iterations of a call: 300 with coarse levels, F 326 for the porous pass of task D,
// K 1 without and 1 with the sediment loop.
int OuterIterationCount();

// Computes the water flow of the active range; 0 when the monitor stopped the run, else 1.
int WaterSolve();

// With F 171 1 the driver hands the pressure-correction step the SIMPLEC coefficient in CinvAp;
// the step calls this right after its continuity defect to take CinvAp back (no-op otherwise).
void UndoSimplecExchange();

// timeo starts empty; its name carries no block number, so rank 0 alone creates it (-3 when it
// cannot be created).
void CreateEmptyTimeo();

// Cap := the sum of the neighbour coefficients that SolveEquation uses (with the second neighbours
// of a second-order scheme and the lists of non-conforming sides), Csource := 0, on first..last.
void SetCentralFromNeighbours(int first, int last, bool secondOrder);

// Clears the state kept between calls (tests; a new process starts so).
void ResetFlowDriverState();
