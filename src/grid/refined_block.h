// The locally refined block of F 130: a block three times finer in i and j over the coarse
// columns RefineI1..RefineI2 x RefineJ1..RefineJ2, prepared before the generator runs.
#pragma once

// Appends (first call) or rebuilds in place (later calls) the refined block record, fills its
// nodes by interpolation at the thirds of the coarse cells, blocks the coarse columns under it,
// ties its ring to the coarse nodes and records the twelve corner connections. With 9 or more
// blocks it only logs a warning. A block or connection table that would overflow ends the run.
void PrepareRefinedBlock();

// The block number of the refined block appended by the first call, 0 before it.
extern int RefinedBlockNumber;
// The corner connections of the refined block, and the connections before them.
constexpr int RefinedConnectionCount = 12;
extern int RefinedConnectionsFirst;

// Ends the run when the grid algorithm of F 64 writes its cells without the blocked-column map of
// the refined block (the point-first grids 14 and 15), before anything of the grid changes.
void RefuseRefinedBlockForAlgorithm();
