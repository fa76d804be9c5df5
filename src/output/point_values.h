// Point values of the three-dimensional graphics writers: the structured node of every grid point,
// the linking of coincident points of joined blocks, and the cells that meet at a point.
#pragma once

#include <vector>

// Pkooi, Pkooj of every corner of every cell of the structured columns (i, j) = 2..NoGridLinesI x
// 2..NoGridLinesJ; a point that no column reaches keeps the node it had.
void FillPointNodeIndices();

// Plinked[p] = p for p = first..last, then, for every connecting pair (s1, s2), each corner of s1
// takes the corresponding corner of s2; a later pair overrides an earlier one.
void LinkConnectedPoints(int first, int last);

// The cells that meet at point p, in the order of the four columns around its node (I+1, J+1),
// (I, J), (I, J+1), (I+1, J), each column scanned from its bottom cell over NoLevels + 1
// consecutive cell numbers (never past NoCells) for cells having Plinked[p] at the column's
// corner of that node. With `neighbourFallback` (the Tecplot writer, only with several blocks)
// a dry column takes the neighbour of the diagonal column's bottom cell, and a column without a
// bottom cell is passed over. Returns the count; `cells` holds them.
int AverageCellsAtPoint(int p, bool neighbourFallback, std::vector<int>& cells);
