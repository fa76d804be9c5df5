// The defaults of every group of settings, in the order of the data sets.
#include "common/settings.h"

void SetDefaultSettings()
{
    SetDefaultsF1to99();
    SetDefaultsF100to199();
    SetDefaultsF200to337();
    SetDefaultsG();
    SetDefaultsLetters();
    SetDefaultsQ();
}
