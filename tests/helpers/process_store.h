// Multi-process tests: the store of a new process on this rank, with its block number (F 308)
// and its own log; the rank and the process count are kept.
#pragma once

#include "common/run_state.h"
#include "common/store.h"
#include "frame/log.h"

inline void NewProcessStore()
{
    const int rank = ProcessRank, count = ProcessCount;
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
    FileBlockNumber = rank + 1;
    BuildLogFileName();
}
