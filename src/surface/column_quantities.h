// Quantities of the water columns that the free-surface methods read: depth, depth-averaged
// Froude number and mean pressure per bed cell, and the top cell of a structured column.
#pragma once

#include "common/grid_records.h"
#include "common/run_state.h"

// Bdepth, Bfroude and (with F 233 6 or 7 and the array allocated) BmeanPressure of the bed cells
// first..last; a column without cells gets 0 for all three.
void ComputeFroudeAndDepth(int first, int last);

// Sum over the cells c1..c4 that are above 0 of the mean pressure of the cells from c down to
// the bed of its column (a sum, not an average).
double AverageColumnPressures(int c1, int c2, int c3, int c4);

// True when (i, j) indexes the structured arrays (0..NoGridLinesI + 1, 0..NoGridLinesJ + 1).
bool NodeInGrid(int i, int j);

// Levels of node (i, j) (slot 1 bed, NoLevels surface, NoLevels + 1 its copy); nullptr outside
// the structured arrays, so that a rule reaching past them skips the node.
double* NodeLevelsAt(int i, int j);

// Surface level of node (i, j) and its copy set to z; nothing outside the arrays.
void SetNodeSurface(int i, int j, double z);

// Surface level of node (i, j) and its copy raised to z where lower; nothing outside the arrays.
void RaiseNodeSurface(int i, int j, double z);

// A block of the free-surface routines: G 26 entry 1 and multigrid level 0.
bool IsFreeSurfaceBlock(int b);

// Calls visit(i, j, block record) for every node (or column) i1 - 1..i2, j1 - 1..j2 of the
// free-surface blocks that lies in the structured arrays.
template <class Visit>
void ForEachFreeSurfaceNode(Visit visit)
{
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j)
                if (NodeInGrid(i, j)) visit(i, j, r);
    }
}

// Bottom cell of structured column (i, j) from slot 0 of ColumnLevels; 0 when the column is
// dry, lies outside the structured arrays or the slot names no cell of the grid.
int BottomCellOfColumn(int i, int j);

// Top cell of structured column (i, j): its bottom cell in slot 0 of ColumnLevels followed up
// through Ccellt; 0 for a dry column.
int TopCellOfColumn(int i, int j);

// The cell at the top of the column that holds cell c (c itself when nothing lies above it).
int TopCellAbove(int c);

// Mean pressure of cell c and the cells below it down to the bed.
double ColumnMeanPressureBelow(int c);

// Corner cells c[0..3] of a node, of the columns (i, j), (i, j+1), (i+1, j+1), (i+1, j): each
// missing one (0) is taken from the cell neighbours of the others, `passes` times over (entry 0
// of the neighbour arrays must read 0).
void CompleteCornerCells(int c[4], int passes);
