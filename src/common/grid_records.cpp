// Storage of the block records.
#include "common/grid_records.h"

#include "common/run_state.h"

// Stores the block records and builds the active ranges from them.
BlockRecord BlockRecords[MaxBlockRecords];

void AddBlockToActiveRange(const BlockRecord& r, bool firstBlock)
{
    if (firstBlock) FirstCell = r.firstCell, FirstSurface = r.firstSurface, FirstBedCell = r.firstBedCell;
    // Blocks go in ascending order: cells 1..50, then 51..90, give 1..90.
    LastCell = r.lastCell, LastSurface = r.lastSurface, LastBedCell = r.lastBedCell;
}
