// The steep-bank and dry-side options of the uneven-column grid (F 64 8 family): the fifth value
// of F 159 (2, 3: a base level below the surface; 4: a plane fitted to each steep column's bed)
// and its second value 9 and 10 (no links across sides between two dry nodes).
#pragma once

#include "grid/grid_layer_frame.h"

// Option 3: marks with 1 in SteepColumn the upper node of every grid edge of the block whose bed
// slope exceeds 0.37, first the i-direction edges, then the j-direction edges.
void MarkSteepBankNodes(const BlockRecord& r);

// Option 4: fits a plane to the bed of column (i, j) and keeps the corner shifts (in layers of
// each node) of the column; SteepColumn[i][j] takes the largest shift. A flat column, one whose
// normal is horizontal and a corner of zero layer thickness get shifts 0.
void FitColumnBedPlane(int i, int j);

// The level of corner node (ni, nj) of cell c from its depth fraction f (clamped): the standard
// rule, options 2 and 3 with their base below the surface, option 4 lowered by the corner shift.
double SteepBankCornerLevel(int ni, int nj, const ColumnCell& c, bool top, double f);

// Option 4 links and the dry sides of F 159 second value 9 and 10, applied to nb[1..4] of cell c.
void ApplySteepBankLinks(const BlockRecord& r, const ColumnCell& c, int nb[7]);
