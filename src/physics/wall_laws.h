// Wall functions of the flow equations: the wall-law routine that the momentum and turbulence
// steps call for every equation, with the friction terms of the momentum equations and the k and
// epsilon wall terms per F 15 family.
#pragma once

// Von Karman constant, stored as 0.4 by every call of ApplyWallLaws.
extern double Kappa;

// Puts the wall laws of equation `Equation` into Cap and Csource of the cells first..last
// (inclusive; empty when first > last). Every cell with a wall face (Fflagflow -1) is cleared first
// and then carries only wall terms: per wall face a friction coefficient for U, V and W; for k a
// sink and a production (k imposed with 1e20 for F 15 11), for epsilon its wall value imposed with
// 1e30, one contribution per face group (east-or-west, north-or-south, top-or-bottom) with a wall;
// with TurbulenceModel 3 the algebraic length instead. F 185 1 (TurbulenceModel 16) also fixes
// epsilon of every top cell, and is refused on grids with more than one cell per column; with
// F 305 1 the simplified routine takes over (and nothing is stored). Other equations only have their
// wall cells cleared. Stores Kappa and floors Roughness (F 16) at 1e-6; u* and y+ take k floored
// by MinimumK (and never 0), so no law divides by zero.
// Threaded callers give each thread its own slice; the shallow-column pass (F 92 1) writes whole
// columns, so those slices must end at column borders.
void ApplyWallLaws(int first, int last);
