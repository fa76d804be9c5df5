// The layered grid algorithms of F 64 1 to 9 (and 11, 13, 31 to 33, 35 to 38, 100 to 500): each builds the cells of
// every block that is not a column block, with its own node levels, cell counts and joins.
#pragma once

// F 64 1, 31: fixed horizontal planes of zdistrib cut at the bed.
void GenerateHorizontalPlaneGrid();
// F 64 2, 32: power-law layers counted down from the surface (structured cell builder).
void GenerateSurfaceLayerGrid();
// F 64 3, 4, 33: power-law layers counted up from the bed; 4 keeps a top layer and joins top cells.
void GenerateBedLayerGrid();
// F 64 5, 35: surface-counted layers of exponent 0.6 on the generation's own maximum depth.
void GenerateSurfaceLayerGrid06();
// F 64 6, 36: surface-counted layers above a bed-following bottom layer.
void GenerateBedFollowingGrid();
// F 64 7, 37: as 6 with F 87, the node map cleaned, and layers continued below the bed at steep nodes.
void GenerateSteepSlopeGrid();
// F 64 8, 11, 13, 38, 100 to 500: power-law node counts, columns of uneven cell counts, the
// options of F 159 and the interface exchange of F 319.
void GenerateUnevenColumnGrid();
// F 64 9: as 8 with exponent 0.6, jump lines of the cell count (F 232) and cells below the bed there.
void GenerateJumpLineGrid();
// F 64 10: power-law layers on the generation's reference depth, the dry corners of shoreline
// columns' lowest cells moved to the waterline (capped by F 89).
void GenerateShorelineFittedGrid();
// F 64 12: as 10 with the F 94 thresholds, no corner shift, and nearly dry one-cell columns not linked.
void GenerateShallowCutGrid();
// F 64 14: point stacks at the nodes and cells written from them; steep columns lose cells.
void GeneratePointFirstGrid();
// F 64 15: as 14, the reduction kept in SteepColumn, unreduced columns kept above each corner's
// second point and their lowest cells joined across unequal counts.
void GenerateSteepMarkedPointFirstGrid();
