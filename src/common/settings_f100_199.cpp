// Storage and defaults of the settings of the data sets F 100 to F 199.
#include "common/settings_f100_199.h"

#include <cstring>

int PressureStatisticsMode;
int BedSlopeCorrectionMode;
int CoarseGridLevels;
int CoupledSolverMode;
int CyclicInterval;

void SetDefaultsF100to199()
{
    PressureStatisticsMode = 0;
    BedSlopeCorrectionMode = 0;
    CoarseGridLevels = 0;
    CoupledSolverMode = 0;
    CyclicInterval = 0;
}
