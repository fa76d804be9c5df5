// Sediment inflow of the concentration equations: the inflow discharge groups (timei, M data sets
// or the inspace polynomials; uniform or logarithmic over the depth) and the coupling with the
// neighbouring blocks of the process chain. Both routines update GroupDischarge, BboundaryFlux and
// the inflow masses; with several processes every process calls them in the same step.
#pragma once

// The single-size equation (NoSizes 1, F 37 <= 2): adds to Cap and Csource; couples across the
// block borders along the columns of the first and last column line (tags 10 and 11).
void SetSedimentInflowSingleSize();

// Size n of the per-size equations: adds to CapSize[n] and CsourceSize[n]; couples downstream
// along the interface cell lists (tags 10 and 10 + n). More than 20 sizes end the run with -2.
void SetSedimentInflowForSize(int n);

// Border coupling alone (called by the two routines above after their group inflow).
void CoupleSingleSizeAcrossBorders();
void CoupleSizeAcrossBorders(int n);
