// Storage of the process identity, status line and driver state.
#include "common/run_state.h"

#include <algorithm>
#include <vector>

// Stores the process identity, status texts, task flags, grid ranges and interface buffers that
// the program shares by name. The buffers are rows of one block of memory, and their pointers are
// null until EnsureInterfaceBuffers has run.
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

int InterfaceBufferCapacity = 0;
double* UpstreamInterfaceCoef = nullptr;
double* DownstreamInterfaceCoef = nullptr;
double* UpstreamInterfaceFluxes = nullptr;
double* DownstreamInterfaceFluxes = nullptr;
double* UpstreamInterfaceValues[7] = {};
double* DownstreamInterfaceValues[7] = {};

namespace {
constexpr int InterfaceRows = 4 + 2 * 7;
std::vector<double> InterfaceStorage;    // all rows, one after the other
}

void EnsureInterfaceBuffers(int capacity)
{
    if (capacity == InterfaceBufferCapacity && !InterfaceStorage.empty()) return;
    capacity = std::max(capacity, 1);
    // May move the storage, so row pointers copied before a change of capacity go stale; the old
    // contents are lost too.
    InterfaceStorage.assign(std::size_t(InterfaceRows) * capacity, 0.0);
    double* row = InterfaceStorage.data();
    // Hands out consecutive rows and must be called exactly InterfaceRows times. With capacity 100
    // the storage holds 1800 values: the flux rows start at 200 and 300, the upstream values at
    // 400 and the downstream values at 1100.
    auto next = [&row, capacity] { double* r = row; row += capacity; return r; };
    UpstreamInterfaceCoef = next();
    DownstreamInterfaceCoef = next();
    UpstreamInterfaceFluxes = next();
    DownstreamInterfaceFluxes = next();
    for (int e = 0; e < 7; ++e) UpstreamInterfaceValues[e] = next();
    for (int e = 0; e < 7; ++e) DownstreamInterfaceValues[e] = next();
    InterfaceBufferCapacity = capacity;
}

void ClearInterfaceBuffers() { std::fill(InterfaceStorage.begin(), InterfaceStorage.end(), 0.0); }

int NoCells = 0, NoSurfaces = 0, NoPoints = 0, NoBedCells = 0, NoBlocks = 0;
int CurrentBlock = 0;
int FirstCell = 0, LastCell = 0, FirstSurface = 0, LastSurface = 0, FirstBedCell = 0, LastBedCell = 0;

int Iter = 0;
int NoTimeiSteps = 0;
int TimeiDischargesInUse = 0;
