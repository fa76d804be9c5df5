// Column-aligned chunk tables of the threaded column-chunk sweeps (sediment solvers and the
// threaded solver family).
#include "solver/column_chunks.h"

#include <algorithm>

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

int ThreadCellBounds[MaxColumnChunks + 1];

int ColumnChunkCount()
{
    if (ThreadSwitches[8] == 1) return 1;
    const int m = std::max(1, NumThreads);
    if (m > MaxColumnChunks)
        FatalExit(1, " Column chunks",
                  "Error: F 206 %d threads for the column-chunk solvers (F 164 31, 33), accepted at most %d\n",
                  NumThreads, MaxColumnChunks);
    return m;
}

void CutColumnChunks(int first, int last, int chunks, int* bounds)
{
    // One below the first cell, so that chunk 1 also starts at its lower bound plus 1.
    bounds[0] = first - 1;
    const int h = (last - first + 1) / chunks;
    for (int k = 1; k < chunks; ++k) {
        // With cells 1..10, 3 chunks and column tops at 4, 8 and 10, h is 3: border 3 moves up to
        // 4, border 6 to 8, and the last chunk takes 9..10. With h 0 the border stays at first - 1
        // and the chunk is empty.
        int b = first - 1 + k * h;
        for (int l = 0; l < NoLevels && b >= first && b < last && Ccellt[b] > 0; ++l) ++b;
        bounds[k] = std::min(std::max(b, bounds[k - 1]), last);
    }
    bounds[chunks] = last;
}
