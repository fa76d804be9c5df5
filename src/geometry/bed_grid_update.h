// Bed-level grid update after the bed change of a time step, and bed-slope limiting on the
// structured node levels. The morphology loop calls one variant per step (F 255).
#pragma once

// Variant 0 (F 255 0): each column's bed change to its four corner nodes with the weightings
// of F 205, the limits of F 163 and the redistribution passes of F 242; every F 99 steps the
// grid is rebuilt on the new bed after the interface bed levels were exchanged (tags 60, 61).
void UpdateBedGridPoints();
// Variant 1 (F 255 1): the corner distribution column by column in three ordered passes.
void UpdateBedGridPointsByLines();
// Variant 3 (F 255 3): each node moves by the mean bed change of the columns around it.
void UpdateBedGridPointsAveraged();

// Flattens bed slopes steeper than the critical slope (F 56, F 270): plane tilting (200, 201)
// or edge sweeps with one or several sediment sizes.
void LimitBedSlopes();

// Tags of the interface bed-level exchange of variant 0.
constexpr int TagBedLevelsUpstream = 60;     // line i1 of block 1, sent to rank - 1
constexpr int TagBedLevelsDownstream = 61;   // line i2 - 1 of block 1, sent to rank + 1
