// Storage of the bed-change totals.
#include "common/bed_change_totals.h"

// Keeps the morphology loop's bed-change totals, which start at 0 and return there on reset.
double BedChangeMass = 0.0;
double BedChangeSize[MaxSizeSlots];
double NonErodibleDefect = 0.0;

void ResetBedChangeTotals()
{
    BedChangeMass = NonErodibleDefect = 0.0;
    for (double& v : BedChangeSize) v = 0.0;
}
