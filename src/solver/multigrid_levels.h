// Coarse levels of the multigrid correction (F 168): one cell per water column, then levels that
// merge 2 x 2 cells of the level below, each a block record after the last block, its cells
// numbered after the cells of the grid.
#pragma once

// Builds the levels: NoMultigridLevels, the level records NoBlocks + 1 (column level) to
// NoBlocks + NoMultigridLevels - 1, the Cmultigrid links, CellIndexMap and the coarse neighbour
// links within each level. Ends the process when the cell arrays (F 65) cannot hold the levels.
void BuildMultigridLevels();

// Record of the column level (level number 2); the 2 x 2 level of number g is record
// ColumnLevelRecord() + g - 2.
int ColumnLevelRecord();
// Record of the coarsest level built (the column level when there is no 2 x 2 level).
int CoarsestLevelRecord();
// True when BuildMultigridLevels has built levels for the present block records.
bool MultigridLevelsBuilt();
