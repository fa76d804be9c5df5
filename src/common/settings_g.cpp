// Storage and defaults of the settings of the data sets G.
#include "common/settings_g.h"

#include <cstring>

int NoGridLinesI;
int NoGridLinesJ;
int NoLevels;
int NoSizes;
int NoBlockPassEntries;
int BlockPass[MaxBlockPassEntries];
double zdistrib[ZdistribLength];

void SetDefaultsG()
{
    NoGridLinesI = 300;
    NoGridLinesJ = 300;
    NoLevels = 11;
    NoSizes = 1;
    NoBlockPassEntries = 0;
    std::memset(BlockPass, 0, sizeof BlockPass);
    std::memset(zdistrib, 0, sizeof zdistrib);
    for (int k = 1; k <= 11; ++k) zdistrib[k] = 0.1 * (k - 1);
}
