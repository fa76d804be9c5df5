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

// Interface buffers towards the neighbouring blocks, 4000 doubles per row.
constexpr int InterfaceBufferLength = 4000;
extern double UpstreamInterfaceCoef[InterfaceBufferLength];
extern double UpstreamInterfaceFluxes[InterfaceBufferLength];
extern double DownstreamInterfaceFluxes[InterfaceBufferLength];
extern double UpstreamInterfaceValues[7][InterfaceBufferLength];

// Counts and active ranges of the unstructured grid.
extern int NoCells, NoSurfaces, NoPoints, NoBedCells, NoBlocks;
extern int FirstCell, LastCell, FirstSurface, LastSurface, FirstBedCell, LastBedCell;

// Working state that the control reader resets for the tasks.
extern int Iter;                         // step or iteration counter of the running task
extern int NoTimeiSteps;                 // rows of the timei tables
extern int TimeiDischargesInUse;         // timei gave discharges or inflow concentrations
