// The array store of a new process on this MPI rank: reset, with the rank, the process count and
// the log name of the run kept.
#pragma once

#include "common/run_state.h"
#include "common/store.h"
#include "frame/log.h"

inline void NewStoreOnThisRank()
{
    const int rank = ProcessRank, count = ProcessCount;
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
    BuildLogFileName();
}
