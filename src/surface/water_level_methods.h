// The water-level methods of the free-surface update (F 36): the uniform shift of method 3 and
// the node rule that turns the pressure under each grid node into a new node level. Main thread
// only; both run after the reference step of the update.
#pragma once

// The method of F 36: 3 the uniform shift, 5 and 6 the continuity levels, 4, 7, 8 and 9 the
// column corrections, 10 the levels from pressure, every other value the node rule.
void MoveWaterLevels();

// Every node of every 3D block (kind 0, multigrid level 0) raised by dh, both slots.
void ShiftAllNodes(double dh);

// Method 3: every node of every 3D block moves by ZRef minus the reference node's level; with
// F 1 'E' one line of `boogie-t` (rank 0 only; a file that cannot be opened costs one warning).
void ShiftSurfaceToReference();

// The reference values that the level change of a node compares with.
struct PointLevelReference {
    double presRef, zRef;                // the one reference, or the first of two
    bool two;                            // a second reference: the level change is weighted by distance
    double x1, y1, x2, y2;               // centres of the two reference cells
    double presRef2, zRef2;              // the second reference
    bool statistics;                     // F 143 1, 2: column trend values in place of cell pressures
    bool meanPressure;                   // F 233 6, 7: BmeanPressure of the corners' bed cells
    bool froudeWithTwo;                  // the Froude limit also with two references
};

// Every node of the free-surface blocks moved toward the level of the mean pressure of its
// corner cells (i outer, j inner, each new level written at once), with the Froude limit of
// F 132 and the slope limit of F 148.
void MovePointLevelsByPressure(const PointLevelReference& ref);

// Methods 4, 7, 8, 9 of the update driver: the column equation assembled against ZRef, the
// reference column and groups fixed at level corrections, the sweeps, the relaxed node update.
void SolveColumnCorrections(int method);

// One line of `boogie-t` (stime, dh, Czcenter and Ckdist of `cell`, cell, iPres, jPres, the
// reference node's level, zRef): the file created with its header while `headerWritten` is 0,
// appended after (rank 0 only; a file that cannot be opened costs one warning).
void AppendSurfaceSeriesLine(int& headerWritten, double dh, int cell, double zRef);

// The node rule in its one-reference, two-reference or (F 143 1, 2) statistics form, with the
// Froude limit of F 132 and the slope limit of F 148; nodes visited i outer, j inner, each new
// level written at once so that later nodes see it.
void ApplyNodeRule();

