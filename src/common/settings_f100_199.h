// Settings of the control data sets F 100 to F 199, with their defaults.
#pragma once

extern int    PressureStatisticsMode;        // F 143: per-column pressure statistics (0)
extern int    BedSlopeCorrectionMode;        // F 144 first value (0)
extern int    CoarseGridLevels;              // F 152: coarse column-grid levels of task W (0)
extern int    CoupledSolverMode;             // F 170: coupled velocity-turbulence solver (0)
extern int    CyclicInterval;                // F 174: cyclic inflow profiles, file cyclic (0)

// Gives every setting above its default.
void SetDefaultsF100to199();
