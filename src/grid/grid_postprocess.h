// Completion of a generated grid: bottom-neighbour maps, nest links, active ranges, block joins,
// bed cells, the column-block list, dead-end cells and the cells of the timei monitoring events.
#pragma once

// Runs the post-processing steps in order after a generator has built the 3D cells. Too many
// nest links, a full connecting-surface table or a timei column outside the grid end the process.
void PostProcessGrid();
