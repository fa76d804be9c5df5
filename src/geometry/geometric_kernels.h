// Small geometric functions on the grid: point-in-polygon tests in the horizontal plane, cell
// gradients of a cell field and the horizontal distance between cell centres.
#pragma once

// 1 when (x, y) lies strictly to the right of each directed edge 1-2, 2-3, 3-1, else 0.
int IsPointInTriangle(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3);
// 1 when (x, y) lies strictly to the right of each directed edge 1-2, 2-3, 3-4, 4-1 (the interior
// of a clockwise quadrilateral), else 0.
int IsPointInQuadrilateral(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4);
// 1 when geodata point p lies strictly inside the counter-clockwise bottom face of cell c, else 0.
int IsPointInCellBottom(int p, int c);

// Gradient-type sums of field f at cell c in direction d (1 x, 2 y, 3 z; any other d gives 0).
double ComputeCellGradient(const double* f, int d, int c);
double ComputeCellGradientVariant(const double* f, int d, int c);
double ComputeCellGradientByAreas(const double* f, int d, int c);

// Horizontal distance between the centroids of two cells, m.
double HorizontalCellDistance(int c1, int c2);

// Cosine of the angle between the horizontal vectors (a, b) and (c, e); 0 when either is zero.
double CosineBetweenVectors2D(double a, double b, double c, double e);
