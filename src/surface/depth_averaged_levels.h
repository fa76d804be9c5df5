// Depth-averaged surface levels (F 116 1 to 9): the reference column and the reference group are
// held at the reference level, a level change per water column is solved on the bottom cells and
// spread to the grid nodes, edge nodes are copied and smoothed, and the grid is regenerated.
// Main thread only; no exchange with other processes.
#pragma once

// Reference level of the update at stime: the timei level when the table has rows (one row: its
// level), else the top face of cell r, the top cell of the reference column.
double DepthAveragedReferenceLevel(int r);

// The level-change equation of F 36 4 on the bottom cells, every coupling zero, the reference
// column (top cell r, skipped when 0) and the columns of ReferenceGroup held at their level
// difference to b, solved into Cf.
void SolveLevelChangeEquation(double b, int r);

// Every node of the blocks moves by PointLevelRelaxation times the mean Cf of its corner columns
// (missing corners completed from their neighbours); the copy slot takes the new level.
void MoveNodesByColumnChanges();

// F 154 1 smoothing of the copy slot of the free-surface blocks, in place, i outer and j inner:
// inner nodes from their four neighbours, the two edge rows j1 - 1 and j2 from three.
void SmoothDepthAveragedLevels(double factor);

// One depth-averaged surface update (UpdateFreeSurface hands over to it with F 116 1 to 9).
void surface2DLL();
