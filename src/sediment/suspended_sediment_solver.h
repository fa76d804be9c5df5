// Fixed-sweep solvers of the suspended-sediment concentration of one grain size: the
// three-dimensional equation (with the optional implicit exchange with the bed) and the
// two-dimensional equation of the bottom cells. Five iterations of a forward and a backward
// sweep each, no convergence test.
#pragma once

// Solves the per-size equation of size s (CapSize, CsourceSize, CatSize, CabSize rows and the
// shared side coefficients) in place in Cf, which points at conc[s], over FirstCell..LastCell.
// F 253 1: sequential with the bed exchange at the bottom cells, its last value kept in
// Bpickup[s]; F 164 31/33: column chunks on threads; F 164 21..29: sequential; otherwise per-thread
// blocks swept in place.
void SolveSuspendedSedimentEquation(int s);

// Solves the bottom-cell equation of size s (CapSize, CsourceSize and the side coefficients) in
// place in Cf over the bottom cells of FirstCell..LastCell; other cells are not touched.
// F 164 31/33: column chunks (Jacobi pairs); F 206 20..30: per-thread blocks; otherwise sequential.
void SolveBedCellSizeEquation(int s);
