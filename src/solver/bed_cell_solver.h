// Solvers of the two-dimensional equations with one unknown per water column, held at the
// column's bottom cell: the water-level equations of the free surface and the bed-roughness
// interpolation, with a multigrid start from the coarse levels of BuildMultigridLevels.
#pragma once

// Iterates the bottom-cell equation in place: mode 8 nine-point sweeps in four directions, 4
// five-point sweeps over the cells (with a multigrid start when F 168 > 0 and F 239's second value
// is at most 9), 41 the same on BLevelCorrection, 42 three structured sweeps; other modes nothing.
// Only blocks of multigrid level 0 whose G 26 entry is 1 take part; only bottom cells are written.
void SweepBedCells(int mode);

// Multigrid start of mode 4: the correction of the bottom cells' start values on the column level
// and the 2 x 2 levels (sources: the residuals of the start), solved from the coarsest level
// down; each bottom cell adds its column's correction. From a start of 0 the levels solve the
// equation itself.
void SolveBedCellMultigrid();

// Older column-multigrid forms that no task calls: the restricted source sum with the column
// value taken by every cell of its column, and the residual form that adds the smoothed column
// mean of the residual field to the variable (levels: the smaller of F 168 and `limit`).
void SolveColumnMultigridSum();
void SolveColumnMultigridResidual(int limit);
