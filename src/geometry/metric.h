// Cell and surface geometry of the unstructured grid (metric), recomputed after every grid change,
// with the wall flags, the nest-link donors, the enclosing-block cells and the interface cell lists.
#pragma once

#include "common/grid_records.h"

// Interface cell lists: the cells of the columns on the first (upstream) and the last (downstream)
// column line of block record 1, column by column with j rising, each column from bottom to top.
// Their counts, UpstreamBoundaryCellCount and DownstreamBoundaryCellCount, live in reader_state.h.
// The lists hold InterfaceCellCapacity entries each, (NoGridLinesJ + 2) x NoLevels, allocated by
// metric when it first needs them.
extern int* UpstreamBoundaryCells;
extern int* DownstreamBoundaryCells;
extern int InterfaceCellCapacity;

// BlockNested[b] = 1 for a block of nesting level 1 when F 126 skips the nest-link donor search;
// one entry per block record.
constexpr int MaxBlockNested = MaxBlockRecords;
extern int BlockNested[MaxBlockNested];

// Wall-clock stamps of the steps of the run, printed by the sediment loop with F 1 'P'.
constexpr int MaxTimingStamps = 80;
extern double TimingStamps[MaxTimingStamps];

// Recomputes the geometry of all cells 1..NoCells and surfaces 1..NoSurfaces, whatever the active
// ranges; a degenerate cell ends the process with -1. Ends with the interface count exchange
// between neighbouring blocks, so every process calls it at the same points.
void metric();

// Cparent of the cells of nested blocks: the nearest cell of the enclosing nesting level.
void FindNearestCellsInOtherBlocks();
