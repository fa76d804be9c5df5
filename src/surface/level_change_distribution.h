// F 36 50: the level change that the water staying in every water column of block 1 causes over
// one time step, accumulated in BLevelCorrection inside the flow loop, and its
// distribution to the structured grid nodes (plain mean or Froude-dependent upwind weights)
// with the grid regenerated under them. Main thread only.
#pragma once

// Level change (m) of bed cell beta by the mass flux q (kg/s) over one time step.
double WaterLevelChangeFromFlux(int beta, double q);

// Adds to BLevelCorrection of every column of block 1 the change by the water that stays in it:
// the continuity defect of its cells (their side fluxes and the group discharges, just computed
// by the flux step) without the flux out through its top face. The faces between columns cancel,
// so the grid gains the inflow less the outflow of the step.
void AssembleWaterLevelEquation();

// Weight 0..1 of the column of cell c at node (i, j): 1 straight upstream of a slow cell (Fr
// below 0.5), 0 straight downstream, the roles exchanged above Fr 1.5 and blended between.
double FroudeUpwindWeight(int c, int i, int j);

// Moves the nodes of the grid blocks by the BLevelCorrection of their columns (F 58 / F 227),
// smooths them with F 154 1 and regenerates the grid unless F 37 holds it; GridChangedFlag 1.
void UpdateSurfaceLevels();
