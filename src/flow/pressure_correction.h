// The pressure-correction step of an inner iteration: the p' equation from the continuity defect,
// its solve, the SIMPLE corrections of fluxes, velocities and pressure, and the pressure limiters.
#pragma once

// The water-flow driver computes the face fluxes itself right before the step and forms the
// continuity sums (Cont, DefMax, DefMaxCell) itself right after it; the modular driver leaves
// both to the step.
enum class PressureStepCaller { Modular, WaterFlowDriver };

// p' neighbour coefficients of FirstSurface..LastSurface: 1000 A^2 times CinvAp interpolated to
// the face (kg/s per Pa), in the side slots of both cells; 0 where a cell is missing.
void SetPressureCorrectionCoefficients();

// The diagonal of the p' equation over the active cells: the neighbour sums, floored at 1e-20 on
// the sequential path; on the threaded path (F 206 > 0, eighth G 50 value not 1) a sum below
// 1e-30 becomes 1. Then the lists of sides with several neighbours, the storage of a moving
// surface (AddSurfaceStorage: F 284, F 36 50) and the additions of F 316 4..6, F 36 13..19, F 296
// and F 104 on both paths.
void AssemblePressureCorrectionDiagonal();

// Equation 4 with p' in the array Cf points at: coefficients, continuity defect, diagonal, the
// residual into MaxResidual[4], the solve from p' = 0, the reference shift, the corrections and
// the limiters. With W from continuity (fourth F 69 value) the surfaces inside the columns first
// take the fluxes that balance every cell but the bottom one, p' is made even over each column
// before the corrections, and after them the vertical fluxes and W follow from the defect of the
// corrected fluxes. `InnerIter` counts the
// inner iterations of the outer one from 1.
void SolvePressureCorrection(int InnerIter, PressureStepCaller caller = PressureStepCaller::Modular);

// Fluxes of the surfaces firstSurface..lastSurface, velocities, level corrections and pressure of
// the cells firstCell..lastCell from the solved p' (F 157, F 69, F 7 E, F 271, F 171 variants).
void ApplySimpleCorrections(int InnerIter, int firstSurface, int lastSurface, int firstCell, int lastCell);

// F 136: pressure of one-cell-deep columns within 9810 F136 (half widths) Pa of its nearest
// neighbour in pressure; F 203 1..3: vertical velocity and flux at top faces inside columns.
void LimitSingleLayerPressures();

// F 93: pressure and p' of supercritical water columns (mean speed^2 > 9.81 depth) made uniform.
void AverageSupercriticalColumns();

// Cont (sum of Csource), DefMax (largest |Csource|) and DefMaxCell (its first cell, 1 when none
// exceeds 0) over the active cells.
void ComputeContinuitySums();
