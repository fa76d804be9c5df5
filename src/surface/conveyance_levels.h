// The conveyance water-level equation of method 9: the level of every water column (Cf at its
// bottom cell) from a Manning-Strickler exchange with its neighbours, linearised with the speed
// through their common side, an optional time term and flux sources. Main thread only.
#pragma once

// Coefficients, start levels (mean of the column's corner levels) and, with F 322 first integer
// 1, the time term; a row without diagonal keeps its start level.
void SetWaterLevelEquationCoefficients();

// Additive line correction of the levels before the point sweeps: one correction per grid line
// of constant j, then of constant i, of each free-surface block, from the summed residuals of its
// free rows (a tridiagonal system along the lines; fixed rows are not moved). Across a side without
// flux the coupling is some 1e4 times that along the flow, and the point sweeps alone cannot carry
// a level gradient along the flow.
void CorrectWaterLevelLines();

// Sources from the difference of the normal velocities on the two sides of every west and south
// face between columns (F 322 second integer 1).
void AddWaterLevelFluxSources();

// Refuses at start F 322 first integer 1 in a steady run, where the time term divides by TimeStep.
void CheckWaterLevelTimeTerm();
