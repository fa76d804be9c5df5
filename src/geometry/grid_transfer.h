// Transfer of the flow fields and suspended-sediment concentrations onto a regenerated grid,
// water column by water column, with the filling of columns that were dry before.
#pragma once

// Carries the old-grid values (the *_old arrays and the old column data) onto the cells of the
// new grid, fills new columns, restores SuspendedVolume per size and stores the new state as the
// old one. Called by RebuildColumnIndex after a regeneration; nothing without Bnocells or Cu_old.
void InterpolateGrid();

// Fills the columns that were dry in the old grid from the old values of their structured
// neighbours (F 147 third value 1: also from columns filled in an earlier sweep).
void ExtrapolateFlowFromOldGrid();
// Fills them from the current values of the neighbour cells of their bottom cells (F 147 2).
void ExtrapolateFlowFromNeighbours();
// With F 1 'D': log lines for new columns left without pressure or with steep pressure gradients.
void CheckPressureExtrapolation();
