// The hexahedral cell builder through which every grid generator adds its cells, one at a time,
// from the shared template NewCellRecord; and the tolerance test of two horizontal edges.
#pragma once

// One new cell: corners 1..8 (1 bottom south-west, 2 south-east, 3 north-east, 4 north-west,
// 5..8 the top corners above them; entry 0 unused), its six neighbours and the side surfaces that
// exist already, both indexed 1 south, 2 east, 3 north, 4 west, 5 bottom, 6 top.
struct NewCellTemplate {
    double x[9];                         // m
    double y[9];
    double z[9];
    int nb[7];                           // neighbour cell on the side, 0 = none
    int surf[7];                         // existing surface of the side; below 1 asks for a new one
};

extern NewCellTemplate NewCellRecord;

// Clears the template: no corners, neighbours or surfaces.
void ClearNewCellRecord();

// Writes the topology of `cell` from NewCellRecord: creates the missing side surfaces and the
// corner points that no given surface supplies, and links the given surfaces to the cell. Returns 0.
// It tests no capacity: one call adds at most 6 surfaces and 8 points.
int AddHexCell(int cell);

// The same for the cell of column (i, j) in layer k of CellIndexMap: it also takes top corners
// from the lowest cells of shallower west and south columns (and, for F 64 = 2, points at the
// same height from the neighbouring columns).
void AddHexCellStructured(int cell, int i, int j, int k);

// Compares the horizontal edge (xa, ya)-(xb, yb) with (xc, yc)-(xd, yd): 1 when they meet in the
// same order, 2 in reversed order, else 0; points meet within SegmentTolerance (F 191), strictly.
int CompareSegments2D(double xa, double xb, double xc, double xd, double ya, double yb, double yc, double yd);
