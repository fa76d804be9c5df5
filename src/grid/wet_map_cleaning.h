// Cleaning of the map of wet and dry nodes and columns that a grid algorithm computed for one
// block, before its cells are numbered, and the deepening of shallow channels (options of F 159, F 183).
#pragma once

// Node map of the block's nodes i1 - 1..i2 by j1 - 1..j2: wets dry pairs inside the water (F 159
// second value 2, 3, 11, 12), dries opposite pairs (3) and lonely wet nodes (unless F 183 is 2),
// copies counts onto the border nodes (fourth value 2). Changes NodeLevelCount and bed levels.
void CleanWetMapColumns(int i1, int i2, int j1, int j2);

// Column map of the block: removes thin columns (first value 1) and isolated ones (fourth value 1),
// deepens shallow edges between columns (second value 1, 4 to 8) and, with the fifth value 1, every
// wet corner of a column with cells. Changes ColumnCellCount and bed levels.
void CleanWetMapAndDeepenChannels(int i1, int i2, int j1, int j2);
