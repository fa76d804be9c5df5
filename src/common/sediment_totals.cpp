// Storage of the sediment run totals.
#include "common/sediment_totals.h"

// Stores the running sums of the sediment mass balance, which are shared by name;
// ClearSedimentTotals sets them back to zero for a new account, except for BedOutflowDefect.
double InflowMass = 0.0;
double InflowMassSize[MaxSizeSlots] = {};
double OutflowMass = 0.0;
double OutflowMassSize[MaxSizeSlots] = {};
double BedChangeMass = 0.0;
double BedChangeSize[MaxSizeSlots] = {};
double BedLayerMassStart[MaxSizeSlots] = {};
double BedLayerMassChange[MaxSizeSlots] = {};
double SuspendedVolume[MaxSizeSlots] = {};
double SuspendedMass1[MaxSizeSlots] = {};
double SuspendedMass2[MaxSizeSlots] = {};
double NonErodibleDefect = 0.0;
double BedMoveDefAbs = 0.0;
double BedMoveDef = 0.0;
double SuspVolumeDefect = 0.0;
double BedOutflowDefect = 0.0;
double BedVolumeChange = 0.0;

void ClearSedimentTotals()
{
    InflowMass = OutflowMass = BedChangeMass = 0.0;
    NonErodibleDefect = BedMoveDefAbs = BedMoveDef = SuspVolumeDefect = BedVolumeChange = 0.0;
    // Covers all slots, not just 1..NoSizes, so an earlier run with more sizes leaves nothing
    // behind in the higher ones.
    for (int s = 0; s < MaxSizeSlots; ++s) {
        InflowMassSize[s] = OutflowMassSize[s] = BedChangeSize[s] = 0.0;
        BedLayerMassStart[s] = BedLayerMassChange[s] = SuspendedMass1[s] = SuspendedMass2[s] = 0.0;
        SuspendedVolume[s] = 0.0;
    }
}

