// The shoreline passes of the grid post-processing: the minimum depth with the waterline fitting
// of F 102, and the shoreline corner fitting with the corner codes of F 235 and F 245.
#pragma once

// The reference depth of the shoreline passes: 0 for F 102 0, MinimumDepth for 1 and 4,
// ShallowDepthLimit for 3, half MinimumDepth otherwise.
double ShorelineReferenceDepth();

// F 102 2 raises node surfaces to bed + MinimumDepth; then the bottom corners of every column at
// the edge of the wet area move along the column edges to where the depth reaches the reference
// depth (eight edge moves and four corner configurations), capped by F 89.
void AdjustMinimumDepth();

// Moves the dry corner of shoreline corner columns into the water, lowers corner points for the
// F 235 modes, gives one-cell corner columns the codes 1 to 4 in Ctrekant and combines the codes
// of adjoining corner cells up to 24.
void FitShorelineCorners();

// Combines the codes of adjoining corner cells in ascending cell order: south-west (1) with
// south-east (2) and north-west (4) neighbours, north-east (3) with south-east and north-west
// neighbours, into the codes 5 to 24.
void CombineCornerCodes();
