// Wall functions of the flow equations: the wall-law routine that the momentum and turbulence
// steps call for every equation, with the friction terms of the momentum equations per F 15 family.
#pragma once

// Von Karman constant, stored as 0.4 by every call of ApplyWallLaws.
extern double Kappa;

// Puts the wall laws of equation `Equation` into Cap and Csource of the cells first..last
// (inclusive; empty when first > last). Every cell with a wall face (Fflagflow -1) is cleared first
// and then carries only wall terms: per wall face a friction coefficient for U, V and W; for k and
// epsilon the algebraic length of TurbulenceModel 3 and the shallow-column terms; their wall terms
// of the F 15 families, and the simplified routine of F 305 1, end the run as not in this build.
// Other equations only have their wall cells cleared. Stores Kappa and floors Roughness (F 16) at
// 1e-6; u* and y+ take k floored by MinimumK (and never 0), so no law divides by zero.
// Threaded callers give each thread its own slice; the shallow-column pass (F 92 1) writes whole
// columns, so those slices must end at column borders.
void ApplyWallLaws(int first, int last);
