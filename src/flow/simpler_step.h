// The pressure-velocity couplings that only the water-flow driver offers (F 171): the SIMPLER
// pressure from pseudo-velocities at the start of an inner iteration (2, 4, 5), and the second
// pressure correction after the SIMPLE corrections (3).
#pragma once

// F 171 2, 4, 5: the U, V, W equations assembled without the pressure force give the
// pseudo-velocities (Cu_pseudo..) and CinvAp. Pres is solved in place from the continuity defect
// of the driver's face fluxes (with its Rhie-Chow term) of the pseudo-velocities plus CinvAp times
// the force of the present pressure, on the p' coefficients, so that a pressure the driver's
// fluxes balance is kept; MaxResidual[4] holds the continuity residual of those fluxes. With
// F 171 4 (no pressure correction follows) Pres takes RelaxPressure of the change and the p'
// array holds the change applied. With F 171 5 the velocities then follow explicitly from the
// pressure force, and MaxResidual[4] holds the continuity residual of their fluxes, the group
// discharges counted as in the pressure correction. A U diagonal outside 1e-30..1e20
// ends the run through DumpCellCoefficientError. Cf, Cu, Cv, Cw and RhieChowRelaxation are as
// found at the end.
void SolveSimplerPressureStep(int inner);

// The fluxes of that pressure equation over FirstSurface..LastSurface: the driver's face fluxes
// (ComputeSurfaceFluxes, with its Rhie-Chow term where the variant has the far cells it needs)
// of the pseudo-velocities plus CinvAp times the force of the present pressure; with W from
// continuity (F 69) the surfaces inside the columns are balanced by the continuity defect. The
// pseudo-velocities and the pointers Cu, Cv, Cw are as found afterwards.
void ComputePseudoVelocityFluxes();

// F 171 3: Pres takes the relaxed p', a second p' equation from the defect of the corrected
// fluxes is solved (with the K 5 schedule of equation 4), and its corrections and relaxed p'
// are applied. Cf points at p'.
void ApplySecondCorrector(int inner);
