// The vertical velocity from continuity (fourth F 69 value 1 to 5): instead of a W equation, the
// fluxes through the horizontal surfaces inside the water columns follow from the continuity defect
// that the pressure correction left in Csource, and W from those fluxes.
#pragma once

// By VerticalVelocityMode: 1 top-down relaxed, 2 W from each cell's own defect, 3 top-down direct,
// 4 column balance then relaxed, 5 bottom-up; columns of one cell and other values change nothing.
// Writes Fflux of the horizontal surfaces (kg/s, upward), Cw, and with variant 4 Csource.
void ComputeVerticalFluxFromContinuity();
