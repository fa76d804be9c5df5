// Grid algorithm family 0/30 (the default of F 64): columns of cells between fixed levels.
#pragma once

// Builds the cells of every block that is not a column block, between the levels of zdistrib
// (layered blocks, the bed snapped down to a level) or the even levels of the block record.
void GenerateFixedLevelGrid();
