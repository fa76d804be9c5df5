// Multi-process tests: the store of a new process on this rank, with its block number (F 308)
// and its own log; the rank and the process count are kept.
#pragma once

#include <omp.h>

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

// The store of a process of rank `rank` among `count` (a one-process reference run takes 0 and 1),
// with its own log name; no block number.
inline void NewRankStore(int rank, int count)
{
    ResetStore();
    ProcessRank = rank;
    ProcessCount = count;
    BuildLogFileName();
}

// One OpenMP thread per rank while it lives: the ranks of a test share the machine.
class OneThreadPerRank {
public:
    OneThreadPerRank() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~OneThreadPerRank() { omp_set_num_threads(threads_); }
    OneThreadPerRank(const OneThreadPerRank&) = delete;
    OneThreadPerRank& operator=(const OneThreadPerRank&) = delete;

private:
    int threads_;
};
