// Coupling of nested blocks to the blocks that enclose them: the donor columns and nodes, and
// the water levels of the nested blocks' nodes taken from the enclosing columns.
#pragma once

// Bparent of every column of a nested block (the nearest wet column of a block one nesting level
// lower) and NestChildNode of every node of a block of nesting level 0 or 1 (the nearest node of
// a block one level deeper). Needs Bparent and NestChildNode; does nothing without them.
void FindNestedDonorCells();

// F 238 3 and 5: the surface level (slot NoLevels) of every node of a nested block from the top
// of its enclosing column, then two smoothing passes over the block's inner nodes.
void TransferNestedWaterLevels();
