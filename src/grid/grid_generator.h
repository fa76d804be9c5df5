// The grid generator (task Y): builds the unstructured grid of hexahedral cells, surfaces and
// points from the structured block grid, and stops the run with a report when the arrays are full.
#pragma once

#include <cstdio>

// Builds the grid by the generator that F 64 selects and completes it; returns 1, or -1 when the
// array allocation failed. A full array ends the process after its report.
int Unstructure();

// True for the F 64 values that a generator family builds: 0 to 15, 30 to 33, 35 to 38, 100 to 500.
bool GridAlgorithmBuildsCells(int a);
// Task Y: a generated grid without a cell (no block, no wet column, F 64 15 without blocks) gives
// the later tasks nothing to compute, so the run ends.
void RefuseEmptyGrid();

// True for the F 64 values (0, 30, 1, 31) that set every node's surface level to the top level
// of its block (G 3 or the flat-block record) at each generation, so a moved surface is laid over.
bool LaysFixedSurfaceLevels();
// F 64 values whose grids the post-processing fits to a minimum depth when F 102 asks for it.
bool FitsMinimumDepth();

// Horizontal area m_armap of every column of the grid blocks (mgLevel 0), and the bed levels of
// its corner nodes into plane 0 of NodePlanes; a column of area below 1e-20 gets area 0 only.
void ComputeColumnAreasAndBedLevels();

// F 94 parameters from the largest column area b: ShallowDepthLimit = 0.1 sqrt(b), MinimumDepth
// = 0.05 ShallowDepthLimit.
void ComputeF94Parameters();

// Capacity tests of a generator around each cell it adds. Before the cell: room for one whole
// cell (8 points, 6 surfaces, the cell number); after it: the counts below their capacities less
// one (points, surfaces, cells in this order). A test that fails gives the overflow report and
// ends the process.
void CheckRoomForCell(int cell);
void CheckCapacityAfterCell();

// Overflow report: koosurf, control.new and the report lines in the shared log, then the end of
// the process with status 1.
[[noreturn]] void ReportGridCapacityOverflow();

// The shared plain log boogie opened for appending; in a run of several processes a process of
// rank above 0 gets its own log instead. nullptr when it cannot be opened.
std::FILE* OpenSharedLog();
