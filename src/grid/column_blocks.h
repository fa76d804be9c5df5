// The column blocks appended after the 3D grid: one cell per water column for the hydrostatic
// and shallow-water solvers, and the multigrid column block with its coarser levels (F 152).
#pragma once

// F 68 1 or 3 and more: one cell per wet column of every block, from the bed of the column's
// bottom cell to the top of its top cell, numbered after the 3D cells (Ckind 1).
void AddHydrostaticColumnBlock();

// F 311: one cell per column of block 1, wet or dry, between the bed and surface levels of its
// nodes; slot 0 of ColumnLevels then names these cells.
void AddShallowWaterBlock();

// F 152: from the base counts of the 3D grid, the column cells of level 2 (mgLevel 2) on the
// points of each column's bottom and top cells, then the levels 3..CoarseGridLevels by 2 x 2
// agglomeration, with the Cmultigrid links, CgridI and CgridJ.
void RebuildColumnBlock();

// The second column-block type (no caller): one cell per wet column of the grid blocks as for the
// hydrostatic block, recorded with kind 2 (mgLevel 1), then with MultigridMode 2 or more the levels
// 2..MultigridMode (kind 2, mgLevel the level) by 2 x 2 groups with any child, with the Cmultigrid
// links and the links to the west and south cells of the level.
void AddColumnBlockType2();
