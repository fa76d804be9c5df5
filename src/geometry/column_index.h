// Index of the water columns (bed cells) and the cell lists of the discharge groups; rebuilt
// right after metric at every grid change.
#pragma once

// Numbers the bed cells on the first call (NoBedCells 0), then records the bottom cell, cell
// count and depth of every column and the bed cell of every cell of the current grid.
void RebuildColumnIndex();

// Clears Cgroup, lists the surfaces of every discharge group that carries a discharge again
// and clears GridRegenerated.
void UpdateGroupCellLists();
