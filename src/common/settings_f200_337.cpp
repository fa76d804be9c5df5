// Storage and defaults of the settings of the data sets F 200 to F 337.
#include "common/settings_f200_337.h"

#include <cstring>

int BedCornerWeighting;
int NumThreads;
int PorousBlockMode;
int NestingMode;
int BedStabilityMode;
int GridUpdateMethod;
int NestingOption;
int GroundwaterMode;
int BankStabilityMode;
int MaxInspaceTimes;
int ModularSolver;

void SetDefaultsF200to337()
{
    BedCornerWeighting = 0;
    NumThreads = 0;
    PorousBlockMode = 0;
    NestingMode = 0;
    BedStabilityMode = 0;
    GridUpdateMethod = 0;
    NestingOption = 0;
    GroundwaterMode = 0;
    BankStabilityMode = 0;
    MaxInspaceTimes = 0;
    ModularSolver = 0;
}
