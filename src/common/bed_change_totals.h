// Bed-change totals of the morphology loop that the bed-layer updates add to; the loop resets
// them at its start. Masses in kg; BedChangeSize in kg divided by SedimentDensity.
#pragma once

#include "common/settings_letters.h"

extern double BedChangeMass;                    // bed change of all sizes since the start, kg
extern double BedChangeSize[MaxSizeSlots];      // per size 1..NoSizes, kg / SedimentDensity
extern double NonErodibleDefect;                // erosion the two-layer bed had no material for, kg

// Sets the three totals to 0.
void ResetBedChangeTotals();
