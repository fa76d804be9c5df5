// The transient free surface of F 36 1 and 11 to 17: every water column moves its four corner
// nodes by the level change of its top cell, the nodes are corrected at the discharge groups, set
// from the timei levels, smoothed and kept above a minimum depth, and the grid is regenerated.
// Also the top of a porous block (F 236 above 1) and its coupling to the river block above it.
// Main thread only, in the process that owns the block.
#pragma once

constexpr double SurfaceTfsMinDepth = 0.02;   // m, least water depth at a node

// Level change H (m) of the column whose top cell is t by the method of F 36; 0 for a method
// that defines none (18, 19 and the others).
double TfsLevelChange(int t);

// Corner weights NE, SE, NW, SW of the column with bottom cell `bottom` and top cell t for the
// level change h: F 179 and the boundary doubling; h may be raised (Froude-weighted variant),
// and Bfroude of the column is written then.
void TfsCornerWeights(int bottom, int t, double& h, double w[4]);

// Moves the four nodes of column (i, j) by w[n] h with the 10 % cap and the minimum depth, the
// four depths read before any node changes.
void MoveTfsCornerNodes(int i, int j, const double w[4], double h);

// Boundary nodes of the discharge groups from their inner nodes (outflow falls, inflow rises).
void CorrectTfsGroupBoundaries();

// The timei water levels at stime on the first outflow group and every inflow group.
void SetTfsTimeSeriesLevels();

// Node smoothing of F 178 (1 to 4) over the nodes of block record `block`.
void SmoothTfsLevels(int block);

// The transient surface update of block record `block` (the first argument is not used).
void surface_tfs(int first, int block);

// Grid regeneration under the moved nodes: the old-value copies of cells from..to, Unstructure
// (or, for the porous block of task D, GenerateGroundwaterBlock), metric, column index, CinvAp 0,
// fluxes; the multigrid levels and the P 15 write in the order given by `writeBeforeMultigrid`.
void RegenerateUnderMovedLevels(int from, int to, bool groundwaterBlock, bool writeBeforeMultigrid,
                                bool multigridAllowed);
