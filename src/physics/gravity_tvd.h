// Weight of the water and the surface-slope force, the deferred TVD correction of the upwind
// convection, and the flux relaxation at shoreline corner cells.
#pragma once

// Limiter psi(r) of ConvectionScheme 10 to 18; 0 for every other scheme and, for 13 and 14,
// for r <= 0.
double TvdLimiter(int scheme, double r);

// Gravity sources of component 1, 2 or 3 (U, V, W) in the cells start..end: for U and V the
// slope force of the top surface over whole columns (F 135), for W the weight of the water by
// GravityTermMode (F 181; none with porous blocks, F 236). Columns below the range's top cells
// are written too, so threaded callers cut their slices at column borders.
void AddGravitySources(int component, int start, int end);

// Deferred correction of the surfaces start..end for equation `Equation` (U, V, W, k, epsilon):
// the limited face value q_U + 0.5 psi (q_U - q_UU) replaces the upwind one through Csource of
// both cells. Adds into two cells per surface, so it runs sequentially.
void AddTvdCorrection(int start, int end);

// Relaxes the mass fluxes of the faces that meet at the shoreline corner cells of start..end
// towards a common value (F 244); the three-face codes only with F 235 >= 9 and F 164 < 20.
// Neighbouring corner cells share faces, so it runs sequentially, cell by cell.
void SmoothCornerCellFluxes(int start, int end);
