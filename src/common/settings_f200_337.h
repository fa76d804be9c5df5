// Settings of the control data sets F 200 to F 337, with their defaults.
#pragma once

extern int    BedCornerWeighting;            // F 205: bed change to grid corners (0)
extern int    NumThreads;                    // F 206: OpenMP threads (0)
extern int    PorousBlockMode;               // F 236 first value (0)
extern int    NestingMode;                   // F 238 first value (0)
extern int    BedStabilityMode;              // F 248: task N, 1 bed stresses, 2 sand slide (0)
extern int    GridUpdateMethod;              // F 255: grid update after the bed change (0)
extern int    NestingOption;                 // F 261 first value (0)
extern int    GroundwaterMode;               // F 262 first integer: task G runs when 1 (0)
extern int    BankStabilityMode;             // F 266 first value (0)
extern int    MaxInspaceTimes;               // F 294: time steps of the inspace file (0)
extern int    ModularSolver;                 // F 328: modular inner iteration of task W (0)

// Gives every setting above its default.
void SetDefaultsF200to337();
