// Settings of the control data sets F 1 to F 99, with their defaults.
#pragma once

constexpr int RunChoiceLength = 20;
extern char   RunChoice[RunChoiceLength];    // F 2: task letters; positions 0..9 are run
extern char   RunOptions[RunChoiceLength];   // F 7: option letters in positions 1..8
extern int    RunOptionN, RunOptionV, RunOptionI, RunOptionA;   // F 7 'N' 'V' 'I' 'A' (0 0 0 1)
extern int    RunOptionZ, RunOptionX, RunOptionC;               // F 7 'Z' 'X' 'C' (0 0 1)
extern int    ExtraFrictionMode;             // F 7 'P' 1, 'G' 2: friction in nearly dry cells (0)
extern int    FlowDirectionRepair;           // F 7 'E': reverse one face flux of a cell without outflow (0)
extern int    ConcRijnVariant;               // F 7 'B', F 182: van Rijn bed-concentration variant (0)
extern double ArtificialViscosity;           // F 14: added eddy viscosity, m2/s (0)
extern double TimeStep;                      // F 17, F 33: time step, s; above 1e-8 transient (1e-20)
extern int    RunChoicePasses;               // F 20: passes over the task letters (1)
extern double AcceleratedDeposition;         // F 23 first value (0)
extern int    TurbulenceModel;               // F 24: 0 standard k-epsilon (0)
extern int    FlagTSC;                       // F 37: sediment computation mode (0)
extern int    GridAlgorithm;                 // F 64: grid-generation algorithm (0)
extern int    Hydrostatic;                   // F 68: hydrostatic variant of task W (0)

// Gives every setting above its default.
void SetDefaultsF1to99();
