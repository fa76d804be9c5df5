// Storage and defaults of the settings of the data sets B, H, I, K, L, M, N, P, S, T and W.
#include "common/settings_letters.h"

#include <cstring>

int NoMDataSets;
double GrainFraction[MaxGrainDistributions][MaxSizeSlots];
int NoNDataSets;
char Title[TitleLength];
double InitialWaterLevel;
int W1Read;

void SetDefaultsLetters()
{
    NoMDataSets = 0;
    std::memset(GrainFraction, 0, sizeof GrainFraction);
    GrainFraction[0][1] = 1.0;
    NoNDataSets = 0;
    std::memset(Title, 0, sizeof Title);
    InitialWaterLevel = 1.0;
    W1Read = 0;
}
