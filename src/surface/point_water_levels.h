// The hand-over from the column corrections of the free-surface equations (Cf at each column's
// bottom cell) to the levels at the structured grid nodes, and the smoothing of those levels.
// Only the nodes of the free-surface blocks are touched. Main thread only.
#pragma once

// Adds PointLevelRelaxation times the mean correction of a node's wet corner columns to its level
// (slot NoLevels), records the change in NodePlanes plane 4 and updates the copy slot. With
// F 36 9 and `method9Replaces` the node takes the mean itself (absolute levels of method 9).
void UpdatePointWaterLevels(bool method9Replaces = true);

// The same with the corrections weighted towards the columns upstream of the node; both slots
// take the new level, NodePlanes is not written.
void UpdatePointWaterLevelsUpwind();

// Smooths the node levels by the mode of F 154 (1 to 4) with its factor: new = (1 - s) old + s
// times the mean of the neighbour nodes, visited i outer, j inner, so earlier nodes feed later.
void SmoothPointWaterLevels();
