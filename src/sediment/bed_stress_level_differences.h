// Differences of a cell field at equal levels for the elastic bed stresses: a value of a neighbour
// column interpolated to a cell's centre level, and the gradient, difference and derivative forms
// in the i (1), j (2) and vertical (3) directions built from such values.
#pragma once

// The field in the column of cell x at the centre level of cell c: linear between the two cells
// of that column around the level (extrapolated from the end pair beyond its ends); values[x] at
// equal levels and in a single-cell column.
double InterpolateInColumnAtLevel(const double* values, int c, int x);

// dir 3: the vertical difference (central / 2, one-sided at the top and bottom, 0 for a single
// cell) times Fareaz of the top face. dir 1, 2: ((A_e + A_w) f + (A_n + A_s) g) / 2 with the
// east-west difference f and the north-south difference g at c's level (g between the neighbour
// cells themselves for top and bottom cells) and the Fareax (1) or Fareay (2) of c's side faces.
double ComputeLevelGradientTimesArea(const double* values, int dir, int c);

// The differences of ComputeLevelGradientTimesArea, g always at c's level, weighted with the unit
// normals Fnormalx (1) or Fnormaly (2) of the side faces; dir 3 the plain vertical difference.
double ComputeLevelDifference(const double* values, int dir, int c);

// Derivative of the field: dir 3 the vertical difference over the distance of the cell centres
// (0 for a single cell), dir 1, 2 ComputeLevelGradientTimesArea / Volume.
double ComputeLevelDerivative(const double* values, int dir, int c);

// Half the difference, east column (dir 1) or north column (dir 2) minus the opposite one, of
// the vertical differences between the cells above and below c's neighbours; a missing cell above
// or below a neighbour is taken as the neighbour of the cell above or below c. 0 without either
// neighbour or without a cell above and below.
double ComputeBoundaryDerivative(const double* values, int dir, int c);
