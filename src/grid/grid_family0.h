// Grid algorithm family 0/30 (the default of F 64): columns of cells between fixed levels.
#pragma once

// Builds the cells of every block that is not a column block, between the levels of zdistrib
// (layered blocks, the bed snapped down to a level) or the even levels of the block record.
void GenerateFixedLevelGrid();

struct BlockRecord;

// The bed level of node (i, j) of block `r` as the generation took it: in a layered block of
// family 0/30 a node bed that the flat cell bottoms of a deeper column lowered onto a lower fixed
// level is given back as the node's own fixed level, so that generating again from the returned
// beds builds the same grid; any other bed as it stands.
double GeneratedBedLevel(const BlockRecord& r, int i, int j);
