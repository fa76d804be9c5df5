// Set-up of a flow computation: discharge-group areas and inflow turbulence, residual norms, the
// working relaxation factors, the initial fields of a first start, initial profiles and roughness.
#pragma once

#include "common/settings_f1_99.h"   // EquationSlots

// K 3 factors as the flow steps use them: 1..4 within (0.001, 2), else 0.001; 5 and 6 within
// (0.01, 2), else 0.01. Set by InitializeSolverParameters; never the raw K 3 values.
extern double WorkingRelaxation[EquationSlots];

// Relaxation in force: set from WorkingRelaxation at every outer iteration, halved by the
// monitor's flushes.
extern double RelaxVelocity;             // U, V, W
extern double RelaxVelocityInverse;      // 1 / RelaxVelocity
extern double RelaxPressure;             // pressure correction
extern double RelaxK;                    // k
extern double RelaxEpsilon;              // epsilon

// Puts RelaxVelocity .. RelaxEpsilon back to the working factors.
void ResetRelaxation();

// Prepares the flow computation; on a first start (FlowInitialised 0) also the initial fields.
void InitializeSolverParameters();
