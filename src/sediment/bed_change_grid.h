// Services of the bed change on the structured grid, called by the morphology loop and the
// bed-level grid updates: sediment pushed down a transverse slope, the smoothing bed-slope
// corrections of F 144, a column's bed change placed on its four corner nodes, the moves of bed
// material between nodes with their size fractions, and the repair of the bed at block edges.
#pragma once

#include "common/settings_letters.h"   // MaxSizeSlots

// Moves source of size n sideways between bottom cells toward the falling bed: Csource (one
// size) or CsourceSize[n] (several sizes) of the active bed cells' bottom cells and neighbours.
void ApplyTransverseSlopeTransport(int n);

// Bed-slope correction of F 144 over the active blocks: modes 1, 3 and 6 change node bed levels
// (6 also NodePlanes[1]), mode 5 smooths Bedmove; other modes do nothing.
void ApplyBedSlopeCorrection();

// Level factors of F 205 1 to 4 on a column's four corner areas `factor`: each corner's area is
// multiplied by its level weight, floored at 0.01 (so base 0 of mode 4 stays finite), then the
// four are rescaled to their former sum; equal corner levels leave the areas unchanged.
void WeightCornersByLevel(int weighting, double dz, const double level[4], double factor[4]);

// Places the bed change Bedmove[b] of column (i, j) on its corner nodes NE (i, j), SE (i, j-1),
// SW (i-1, j-1) and NW (i-1, j) of the block i1..i2, j1..j2, within each node's available depth;
// what cannot be placed is booked in BedMoveDef and BedMoveDefAbs.
void ApplyBedChangeToGridCorners(int i, int j, int b, int i1, int i2, int j1, int j2);

// Per size the volume (m3) taken from the giving cells of a move, [0] their sum; after
// MoveBedMaterial's removal, the composition (fraction of each size) given to the receiving cells.
extern double BedMoveVolume[MaxSizeSlots];

// Takes thickness x from the top of the two-layer bed of bed cell b (at most the active layer)
// into BedMoveVolume; the active layer is refilled from layer 0 while it lasts.
void RemoveBedMaterial(int b, double x);
// Adds thickness x of the composition BedMoveVolume[1..NoSizes] to bed cell b: the active layer
// fills up to the active-layer thickness in use (F 106), the rest and the displaced old active
// material go to layer 0.
void AddBedMaterial(int b, double x);
// Moves bed material of thickness x from node (i, j) to the neighbouring node (i2, j2): b1, b2 the
// bed cells the two nodes share (b1 must exist), b3, b4 the giving node's other two, r3, r4 the
// receiving node's other two; 0 means none.
void MoveBedMaterial(int b1, int b2, int b3, int b4, int r3, int r4, double x, int i, int j, int i2, int j2);

// LowerEdgeBed (F 222): 1 lowers the edge nodes of outflowing edge columns to the column's bottom
// and books BedOutflowDefect; 2 and 3 return edge or outflow nodes to their levels of grid
// generation; other values do nothing.
void LowerBedAtBlockEdges();
