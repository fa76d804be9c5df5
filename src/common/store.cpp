// Brings the shared store back to the state of a new process (used by the tests).
#include "common/store.h"

#include <cstdio>
#include <cstring>

#include "common/bed_stability_state.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/sediment_totals.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/geodata.h"
#include "physics/transient_terms.h"
#include "grid/grid_work_maps.h"

// Resets settings first, then releases the arrays, and last clears reader state, run flags, counts
// and index ranges, so that no count describes an array that is gone. ClearReaderState is needed
// besides the defaults because these leave the inflow concentration records alone. The process
// state becomes rank 0 of 1, a run without partners. Text buffers are emptied through their first
// character only, so older bytes may remain behind the terminator. Pointers that callers took from
// the released arrays must not be used afterwards.
void ResetStore()
{
    SetDefaultSettings();
    ReleaseStructuredArrays();
    ReleaseUnstructuredArrays();
    Cf_old2 = nullptr;                   // points into the old-value arrays just released
    ReleaseGeodataArrays();
    ResetGridWorkState();
    ClearReaderState();
    ResetBedStabilityState();
    ClearInterfaceBuffers();
    ProcessRank = 0;
    ProcessCount = 1;
    FileBlockNumber = 0;
    std::snprintf(LogFileName, sizeof LogFileName, "boogie.mpi1");
    StatusLine[0] = StatusLine2[0] = '\0';
    ControlFileRead = ReadingInput = WritingOutput = InFlowTask = 0;
    InMorphologyTask = InComponentsTask = FlowTaskKind = GridChangedFlag = 0;
    UnstrucWithoutBlockSuffix = 0;
    OutputTitle[0] = '\0';
    FailedFlowStop[0] = '\0';
    NoCells = NoSurfaces = NoPoints = NoBedCells = NoBlocks = CurrentBlock = 0;
    FirstCell = LastCell = FirstSurface = LastSurface = FirstBedCell = LastBedCell = 0;
    Iter = NoTimeiSteps = TimeiDischargesInUse = 0;
    ClearSedimentTotals();
    BedOutflowDefect = 0.0;
}
