// Process identity, status line and the working state of the task driver, shared by name.
#pragma once

constexpr int StatusLineLength = 200;

extern int  ProcessRank;                 // 0-based MPI rank
extern int  ProcessCount;                // MPI processes in the run
extern int  FileBlockNumber;             // 0, or the rank plus one when F 308 is given
extern char LogFileName[64];             // "boogie.mpi%d" with the rank plus one
extern char StatusLine[StatusLineLength];    // last milestone or error text; written only
extern char StatusLine2[StatusLineLength];   // second status text set by the control reader

// Activity flags of the task driver; they only record what is running.
extern int ControlFileRead;              // 1 from the end of the control-file read on
extern int ReadingInput;                 // 1 while tasks O, R and U run
extern int WritingOutput;                // 1 while tasks E, F, H and M run
extern int InFlowTask;                   // 1 while task W runs
extern int InMorphologyTask;             // 1 while task S runs
extern int InComponentsTask;             // 1 while task C runs
extern int FlowTaskKind;                 // 1 during task W, 2 during task S, 0 otherwise
extern int GridChangedFlag;              // set by the grid-change data sets
extern int UnstrucWithoutBlockSuffix;    // 1 when F 2 holds 'A': unstruc is read without ".mpi%d"
extern char OutputTitle[200];            // title of the next result write
extern char FailedFlowStop[64];          // stop of a failed flow ("Solution diverged"), empty when none

// Interface buffers towards the neighbouring blocks: InterfaceBufferCapacity doubles per row,
// sized like the interface cell lists of metric ((NoGridLinesJ + 2) x NoLevels), zeroed when
// created and kept between calls. Rows 1..6 of the value rows are indexed by Equation.
extern int InterfaceBufferCapacity;
extern double* UpstreamInterfaceCoef;        // Caw of the upstream block (equation 1)
extern double* DownstreamInterfaceCoef;      // Cae of the downstream block (equation 1)
extern double* UpstreamInterfaceFluxes;      // scaled fluxes into the first cross-section, kg/s
extern double* DownstreamInterfaceFluxes;    // scaled fluxes out of the last cross-section, kg/s
extern double* UpstreamInterfaceValues[7];   // neighbour values from the upstream block
extern double* DownstreamInterfaceValues[7]; // neighbour values from the downstream block
// Creates the rows (zeroed) unless they already hold `capacity` values each.
void EnsureInterfaceBuffers(int capacity);
// Zeroes every row (a new process store).
void ClearInterfaceBuffers();

// Counts and active ranges of the unstructured grid.
extern int NoCells, NoSurfaces, NoPoints, NoBedCells, NoBlocks;
extern int FirstCell, LastCell, FirstSurface, LastSurface, FirstBedCell, LastBedCell;
extern int CurrentBlock;                 // block record worked on by the structured grid tools (0 counts as 1)

// Working state that the control reader resets for the tasks.
extern int Iter;                         // step or iteration counter of the running task
extern int NoTimeiSteps;                 // rows of the timei tables
extern int TimeiDischargesInUse;         // timei gave discharges or inflow concentrations
