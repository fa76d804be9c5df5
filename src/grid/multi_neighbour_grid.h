// The multi-neighbour grid generator of F 137: each water column gets its own power-law cell
// count, and columns of different counts meet at non-conforming faces whose lists it fills.
#pragma once

// Builds the cells of every layered block (kind not 1), then fills CnoS..CnoW, CnbListS..CnbListW
// and Fmulti of the top cells of shorter columns beside taller ones. Full arrays end the run
// through the generator's overflow report.
void GenerateMultiNeighbourGrid();

// Level fraction (0 bed, 1 surface) of a corner on node (ni, nj) at level L = m (bottom) or
// m + 1 (top) of layer m of a column of n cells.
double MultiNeighbourLevelFraction(int ni, int nj, int n, int m, bool top);
