// The pressure-velocity couplings that only the water-flow driver offers (F 171): the SIMPLER
// pressure from pseudo-velocities at the start of an inner iteration (2, 4, 5), and the second
// pressure correction after the SIMPLE corrections (3).
#pragma once

// F 171 2, 4, 5: the U, V, W equations assembled without the pressure force give the
// pseudo-velocities (Cu_pseudo..) and CinvAp; their face fluxes (one-sided surfaces by a
// three-point interpolation) give the continuity defect of an equation for Pres itself, solved in
// place. With F 171 5 the velocities then follow explicitly from the pressure force, and
// MaxResidual[4] holds their continuity residual. A U diagonal outside 1e-30..1e20 ends the run
// through DumpCellCoefficientError. Cf, Cu, Cv, Cw and RhieChowRelaxation are as found at the end.
void SolveSimplerPressureStep(int inner);

// The face fluxes of the pseudo-velocities (Cu, Cv, Cw pointing at them) on FirstSurface..
// LastSurface: recomputed without the Rhie-Chow term when FluxRefreshFlag is 1, then every surface
// with a far cell on one side only takes 1000 A . (0.75 u_N + 0.375 u_D - 0.125 u_F), N the cell
// on the far cell's side, D the other, F the far cell.
void ComputePseudoVelocityFluxes();

// F 171 3: Pres takes the relaxed p', a second p' equation from the defect of the corrected
// fluxes is solved (with the K 5 schedule of equation 4), and its corrections and relaxed p'
// are applied. Cf points at p'.
void ApplySecondCorrector(int inner);
