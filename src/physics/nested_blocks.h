// Two-way coupling of nested blocks with the blocks that enclose them: every cell of a nested
// block knows its parent (Cparent), the nearest cell of the enclosing nesting level.
#pragma once

// The solved variable Cf of every parent cell becomes r times the volume-weighted mean of its
// children and of its own uncovered part plus (1 - r) times its own value (r = F 261 second
// value); a cell without children keeps its value. Cap and Csource serve as work space.
void RestrictNestedSolution();

// The nested cells' part of the equation being assembled, added to their parents' Cap and
// Csource by the F 261 form (16 to 19, the other forms dividing Cap by 1 - r).
void TransferContinuityDefectToParent();

// Pres of each nested block shifted by the mean difference between its cells' parents and those
// cells; a block none of whose cells has a parent is unchanged.
void AverageNestedPressures();

// The largest nesting level of the blocks 1..NoBlocks.
int MaxNestingLevel();

// Start of a flow run: the F 261 forms that divide by 1 - r (11 to 15) refuse r of 1 or more.
void CheckNestingParentRelaxation();
