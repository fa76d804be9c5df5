// Run totals of the sediment mass accounts, shared by the inflow conditions, the bed updates and
// the morphology loop; cleared with the store and again at the start of task S.
#pragma once

#include "common/settings_letters.h"   // MaxSizeSlots

// Run totals in kg (volumes in m3); per-size tables hold sizes 1..NoSizes, slot 0 unused.
extern double InflowMass;                            // entered through the inflow groups
extern double InflowMassSize[MaxSizeSlots];
extern double OutflowMass;                           // left through the outflow groups
extern double OutflowMassSize[MaxSizeSlots];
extern double BedChangeMass;                         // bed change, Bedmove x area x 1000 x s x SolidFraction
extern double BedChangeSize[MaxSizeSlots];           // bed change per size over SedimentDensity
extern double BedLayerMassStart[MaxSizeSlots];       // bed mass of each size in all layers at the start
extern double BedLayerMassChange[MaxSizeSlots];      // bed mass now minus at the start
extern double SuspendedVolume[MaxSizeSlots];         // sum of conc x Volume, m3
extern double SuspendedMass1[MaxSizeSlots];          // suspended mass after the bed change
extern double SuspendedMass2[MaxSizeSlots];          // the same after the grid update
extern double NonErodibleDefect;                     // erosion the two-layer updates found no material for
extern double BedMoveDefAbs;                         // absolute mass the grid-corner distribution left unplaced
extern double BedMoveDef;                            // the same, signed
extern double SuspVolumeDefect;                      // change of the suspended mass by the grid updates
extern double BedOutflowDefect;                      // mass removed at outflow edge columns (never reset here)
extern double BedVolumeChange;                       // V_bed: bed volume change since the start, m3

// Every total that the start of task S resets set to 0, SuspendedVolume included (BedOutflowDefect
// keeps its value).
void ClearSedimentTotals();
