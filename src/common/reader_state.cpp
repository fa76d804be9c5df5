// The cleared state of the records and counters that the control reader hands to the tasks.
#include "common/reader_state.h"

#include <cstring>

#include "common/grid_records.h"
#include "common/run_state.h"

int CyclicRead;

void ClearReaderState()
{
    std::memset(BlockRecords, 0, sizeof BlockRecords);
    for (BlockRecord& b : BlockRecords) b.reservedFlag = 1;
    Iter = 0;
    NoTimeiSteps = 0;
    NoBedCells = 0;
    TimeiDischargesInUse = 0;
    FlowTaskKind = 0;
    CyclicRead = 0;
}
