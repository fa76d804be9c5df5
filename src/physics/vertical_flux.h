// The vertical velocity from continuity (fourth F 69 value 1 to 5): instead of a W equation, the
// fluxes through the horizontal surfaces inside the water columns are corrected by the continuity
// defect that the present fluxes leave in Csource, and W follows from those fluxes.
#pragma once

// By VerticalVelocityMode: 1 top-down relaxed, 2 W from each cell's own defect, 3 top-down direct,
// 4 column balance then relaxed, 5 bottom-up; columns of one cell and other values change nothing.
// Csource must hold the defect of the fluxes as they stand: the walks add the running sums of the
// defects to the fluxes (variant 2 sets W and its faces from the defects). Writes Fflux of the
// horizontal surfaces (kg/s, upward), Cw, and with variant 4 Csource.
void ComputeVerticalFluxFromContinuity();

// The surfaces between the cells of every column of several cells change so that, with the defects
// in Csource, every cell but the bottom one balances; the bottom cell keeps the column's net
// defect and the bed surface its flux. Csource is not updated.
void BalanceInnerVerticalFluxes();

// Without a W equation nothing holds the pressure's vertical distribution: p' of every column of
// several cells is set to its column mean, so the pressure changes evenly over the depth and the
// horizontal pressure gradient of a developed flow stays the same at every level.
void EvenColumnPressureCorrections(double* p);
