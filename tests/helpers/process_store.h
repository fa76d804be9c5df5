// The store of a new process for the tests that run under mpiexec: everything reset except the
// rank and the process count, with the block number of F 308 and the rank's own log.
#pragma once

#include "common/run_state.h"
#include "common/store.h"
#include "frame/log.h"

inline void ResetStoreKeepingRank()
{
    const int rank = ProcessRank, count = ProcessCount;
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
    FileBlockNumber = rank + 1;
    BuildLogFileName();
}
