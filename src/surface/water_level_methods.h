// The water-level methods of the free-surface update (F 36): the uniform shift of method 3 and
// the node rule that turns the pressure under each grid node into a new node level. Main thread
// only; both run after the reference step of the update.
#pragma once

// The method of F 36: 3 the uniform shift, the column-equation methods (4 to 10) end the run
// as not available, every other value the node rule.
void MoveWaterLevels();

// Method 3: every node of every 3D block moves by ZRef minus the reference node's level; with
// F 1 'E' one line of `boogie-t` (rank 0 only; a file that cannot be opened costs one warning).
void ShiftSurfaceToReference();

// The node rule in its one-reference, two-reference or (F 143 1, 2) statistics form, with the
// Froude limit of F 132 and the slope limit of F 148; nodes visited i outer, j inner, each new
// level written at once so that later nodes see it.
void ApplyNodeRule();

