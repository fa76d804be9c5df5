// The multigrid correction of a flow equation on the coarse levels of BuildMultigridLevels, and
// the plane sweeps that solve the two-dimensional systems of those levels and of the bed cells.
#pragma once

// Equation 1..6, before its solve: the equation restricted to the water columns (and, with F 168
// above 1, to the 2 x 2 levels), solved from the coarsest level down, and the column corrections
// carried to every cell of each column (added for 1, 2, 3, 5, 6; taken as the start of p' for 4).
void ApplyMultigridCorrection();

// Solves the two-dimensional system of cells start..end (east, west, north and south terms only)
// with n iterations, in place, by the member that F 164 selects: Jacobi half-steps for 27 (and 29,
// 30, 33 above 300 cells), else Gauss-Seidel forward and backward sweeps.
void Sweep2DGaussSeidel(int start, int end, int n);

// One plane iteration over first..last: with threads (F 206, G 50 ninth value not 1, F 164 at
// most 26) on slices swept at once, in place, reading the other slices as relaxed atomics;
// otherwise one Sweep2DGaussSeidel call.
void SweepPlaneOnSlices(int first, int last);

// Horizontal coefficients of a 2 x 2 cell from its children c[0..3] at (i, j), (i, j + h/2),
// (i + h/2, j + h/2), (i + h/2, j) (0 = none); their sum, the cell's new Cap before any floor.
double RestrictSquareCoefficients(int cell, const int* children);
