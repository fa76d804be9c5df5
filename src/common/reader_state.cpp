// The cleared state of the records and counters that the control reader hands to the tasks.
#include "common/reader_state.h"

#include <cstring>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"

// Holds the records that the data sets fill and the counters and flags that the tasks share, and
// puts them back to their starting state. ClearReaderState runs the whole reset, including block
// records and counters stored in other files; it has to come before the data sets are read, since
// it would wipe what they filled in. Some large tables keep their old values, and only the count
// or flag that goes with them is cleared.
DischargeGroup DischargeGroups[MaxDischargeGroups];
double GroupDischarge[MaxGroupDischarges];
TimeiOutputEvent TimeiOutputEvents[MaxOutputEvents];
int NoOutputEvents;
int NoNestLinks;
int NoConnections;
int NoInspaceTimes;
int NumGeodataPoints;
int UnstrucVersion;
int CurrentGridLevel;
int FlowInitialised;
int StopFlag;
int TimeiStepFromFile;
int SurfaceUpdateFailures;
int SurfaceUpdates;
double SurfaceUpdateTime;
double SurfaceUpdateTimeOld;
int ResultsReadFlag;
int CyclicRead;
int VegdataRead;
int FracresRead;
int UpstreamBoundaryCellCount;
int DownstreamBoundaryCellCount;
int NoErrorsTrekant[TrekantErrorCodes];
double GlobZRef;
double ZRef = -1e20;
int SurfaceSeriesHeaderWritten;
int RegeneratingSeriesHeaderWritten;
int ReleaseWarningWritten;
int SurfaceRefGroup;
int FluxRefreshFlag;
double MaxDepth;
double NetGroupDischarge;
double WaterVolumeChange;
double CyclicU[CyclicProfileLength];
double CyclicK[CyclicProfileLength];
double CyclicEps[CyclicProfileLength];
double InflowU[InflowPointSlots][InflowLevelSlots];
double InflowV[InflowPointSlots][InflowLevelSlots];
double InflowThird[InflowPointSlots][InflowLevelSlots];
double InflowK[InflowPointSlots][InflowLevelSlots];
double InflowEps[InflowPointSlots][InflowLevelSlots];
int NoInflowPoints;
int NoInflowLevels;
double InspaceProfiles[InspaceRows][InspaceCoefficients];
int InspaceFlag;

// Only the header fields: the point and surface lists are filled behind their counts.
static void ClearDischargeGroups()
{
    // Each group carries 2,000,000 surface slots, about 8 MB of 4-byte integers, so zeroing all
    // ten would touch some 80 MB. With noSurfaces and xyno at 0 the old entries no longer count.
    // The component, value, k, epsilon and area fields also keep what they held.
    for (DischargeGroup& g : DischargeGroups) {
        g.type = 1;
        g.bcKind = 0;
        g.lowLevel = 1;
        g.topLevel = 151;
        g.noSurfaces = 0;
        g.xyno = 0;
        g.discharge = 0.0;
    }
    for (double& q : GroupDischarge) q = -1.0;
}

static void ClearInflowConcentration()
{
    for (InflowConcentrationRecord& r : InflowConcentration)
        for (int n = 0; n < InflowConcentrationSlots; ++n) {
            r.order[n] = -1;
            r.value[n] = 0.0;
        }
}

void ClearTimeiOutputEvents()
{
    std::memset(TimeiOutputEvents, 0, sizeof TimeiOutputEvents);
    // Must follow the memset, which would turn the blanks into zero bytes.
    for (TimeiOutputEvent& e : TimeiOutputEvents) std::memset(e.letter, ' ', sizeof e.letter);
    NoOutputEvents = 0;
}

static void ResetWorkingState()
{
    Iter = 0;
    NoTimeiSteps = 0;
    NoNestLinks = 0;
    NoBedCells = 0;
    NoConnections = 0;
    NoInspaceTimes = 0;
    NumGeodataPoints = 0;
    UnstrucVersion = 0;
    CurrentGridLevel = 0;
    FlowTaskKind = 0;
    FlowInitialised = 0;
    StopFlag = 0;
    TimeiStepFromFile = 0;
    TimeiDischargesInUse = 0;
    SurfaceUpdateFailures = 0;
    SurfaceUpdates = 0;
    SurfaceUpdateTime = SurfaceUpdateTimeOld = 0.0;
    ResultsReadFlag = 0;
    CyclicRead = 0;
    VegdataRead = 0;
    FracresRead = 0;
    UpstreamBoundaryCellCount = DownstreamBoundaryCellCount = 0;
    std::memset(NoErrorsTrekant, 0, sizeof NoErrorsTrekant);
    // Far below any real level, so an unset reference cannot be mistaken for a level of 0 m.
    GlobZRef = -1e20;
    ZRef = -1e20;
    SurfaceSeriesHeaderWritten = 0;
    RegeneratingSeriesHeaderWritten = 0;
    ReleaseWarningWritten = 0;
    SurfaceRefGroup = -1;
    // The cyclic and inflow profile tables are not zeroed here; code that reads them has to go by
    // these counts and CyclicRead.
    NoInflowPoints = NoInflowLevels = 0;
    InspaceFlag = 0;
    std::memset(InspaceProfiles, 0, sizeof InspaceProfiles);
    FluxRefreshFlag = 0;
    MaxDepth = 0.0;
    NetGroupDischarge = 0.0;
    WaterVolumeChange = 0.0;
}

void ClearReaderState()
{
    ClearDischargeGroups();
    // Zero bytes give 0 in every field because the record holds plain integers and doubles; a
    // member with a constructor would break this.
    std::memset(BlockRecords, 0, sizeof BlockRecords);
    for (BlockRecord& b : BlockRecords) b.reservedFlag = 1;
    std::memset(BlockPass, 0, sizeof BlockPass);
    ClearInflowConcentration();
    ClearTimeiOutputEvents();
    ResetWorkingState();
}
