// Storage and defaults of the settings of the data sets F 1 to F 99.
#include "common/settings_f1_99.h"

#include <cstring>

// Holds the one definition of each global of this group and a single function that assigns them
// all. Because the function overwrites every value, it can be called again between runs and leaves
// nothing from an earlier control file.
char RunChoice[RunChoiceLength];
char RunOptions[RunChoiceLength];
int RunOptionN, RunOptionV, RunOptionI, RunOptionA;
int RunOptionZ, RunOptionX, RunOptionC;
int ExtraFrictionMode;
int FlowDirectionRepair;
int ConcRijnVariant;
double ArtificialViscosity;
double TimeStep;
int RunChoicePasses;
double AcceleratedDeposition;
int TurbulenceModel;
int FlagTSC;
int GridAlgorithm;
int Hydrostatic;

void SetDefaultsF1to99()
{
    std::memset(RunChoice, 0, sizeof RunChoice);
    std::memset(RunOptions, 0, sizeof RunOptions);
    RunOptionN = 0;
    RunOptionV = 0;
    RunOptionI = 0;
    // A and C are the only run options that start at 1.
    RunOptionA = 1;
    RunOptionZ = 0;
    RunOptionX = 0;
    RunOptionC = 1;
    ExtraFrictionMode = 0;
    FlowDirectionRepair = 0;
    ConcRijnVariant = 0;
    ArtificialViscosity = 0.0;
    // Positive but far below the 1e-8 limit for transient runs, so a run without a time step
    // counts as steady.
    TimeStep = 1e-20;
    RunChoicePasses = 1;
    AcceleratedDeposition = 0.0;
    TurbulenceModel = 0;
    FlagTSC = 0;
    GridAlgorithm = 0;
    Hydrostatic = 0;
}
