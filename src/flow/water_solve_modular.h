// The modular water-flow driver (F 328 1): the outer and inner iterations of the water-flow
// driver, each inner iteration a call of the momentum, pressure-correction and turbulence steps
// as separate routines, with the frame (start, old time levels, monitor, surface updates, end of
// the run) shared with WaterSolve.
#pragma once

// The three equation steps of an inner iteration, as the modular driver calls them; tests put
// doubles in their place.
struct ModularFlowSteps {
    void (*solveVelocityComponents)(int inner);   // U, V, W with the modular caller's sources
    void (*solvePressureCorrection)(int inner);   // fluxes, p' equation, corrections, continuity sums
    void (*solveTurbulenceEquation)(int equation);   // 5 k, 6 epsilon, with the K 3 factors
};

extern ModularFlowSteps ModularSteps;
// The steps of this build.
ModularFlowSteps BuiltInModularSteps();

// Computes the water flow of the active range for task W and the morphology loop with F 328 1;
// 0 when the monitor stopped the run, else 1.
int WaterSolveModular();
