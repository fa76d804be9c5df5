// The layered grid algorithms of F 64 1 to 7 (and 31 to 33, 35 to 37): each builds the cells of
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
