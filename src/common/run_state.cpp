// Storage of the process identity, status line and driver state.
#include "common/run_state.h"

int  ProcessRank = 0;
int  ProcessCount = 1;
int  FileBlockNumber = 0;
char LogFileName[64] = "boogie.mpi1";
char StatusLine[StatusLineLength] = "";
char StatusLine2[StatusLineLength] = "";

int ControlFileRead = 0, ReadingInput = 0, WritingOutput = 0, InFlowTask = 0;
int InMorphologyTask = 0, InComponentsTask = 0, FlowTaskKind = 0, GridChangedFlag = 0;
int UnstrucWithoutBlockSuffix = 0;
char OutputTitle[200] = "";
char FailedFlowStop[64] = "";

double UpstreamInterfaceCoef[InterfaceBufferLength];
double UpstreamInterfaceFluxes[InterfaceBufferLength];
double DownstreamInterfaceFluxes[InterfaceBufferLength];
double UpstreamInterfaceValues[7][InterfaceBufferLength];

int NoCells = 0, NoSurfaces = 0, NoPoints = 0, NoBedCells = 0, NoBlocks = 0;
int FirstCell = 0, LastCell = 0, FirstSurface = 0, LastSurface = 0, FirstBedCell = 0, LastBedCell = 0;

int Iter = 0;
int NoTimeiSteps = 0;
int TimeiDischargesInUse = 0;
