// The exchanges between the blocks of a run while the grid is read: every process has its grid
// file or none does, and the node levels of the lines that neighbouring blocks share.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_parts.h"
#include "geometry/grid_file_reader.h"
#include <mpi.h>

namespace grid_file {

constexpr int TagWaterLevels = 30;
constexpr int TagBedLevels = 31;

// Water levels (tag 30, F 313 above 0) and bed levels (tag 31, above 1) of the node lines that
// neighbouring blocks share: the last two lines of a block are the first two of the next one.
// Receives are posted before the sends, and every received count is checked.
void ExchangeSharedLevels()
{
    if (ProcessCount <= 1 || DebugLevel <= 0) return;
    const BlockRecord& r = BlockRecords[1];
    const int count = NoBlocks >= 1 ? 2 * (r.j2 - r.j1 + 2) : 0;
    const int capacity = 2 * (NoGridLinesJ + 2) + 2;   // more than any block of this grid can send
    const bool fromUp = ProcessRank > 0, toDown = ProcessRank < ProcessCount - 1;
    const int channels = DebugLevel > 1 ? 2 : 1;
    const int tags[2] = {TagWaterLevels, TagBedLevels}, slots[2] = {NoLevels, 1};
    std::vector<double> in(2 * std::size_t(capacity), 0.0), out(2 * std::size_t(count) + 1, 0.0);
    MPI_Request requests[2] = {MPI_REQUEST_NULL, MPI_REQUEST_NULL};

    for (int m = 0; fromUp && m < channels; ++m)
        MPI_Irecv(&in[m * std::size_t(capacity)], capacity, MPI_DOUBLE, ProcessRank - 1, tags[m], MPI_COMM_WORLD,
                  &requests[m]);
    for (int m = 0; toDown && m < channels; ++m) {
        double* buffer = &out[m * std::size_t(count)];
        for (int j = r.j1 - 1, k = 0; k < count; ++j, k += 2) {
            buffer[k] = ColumnLevels[r.i2 - 1][j][slots[m]];
            buffer[k + 1] = ColumnLevels[r.i2][j][slots[m]];
        }
        MPI_Send(buffer, count, MPI_DOUBLE, ProcessRank + 1, tags[m], MPI_COMM_WORLD);
        AppendToLog("Have sent %d surface values to block %d\n", count, ProcessRank + 2);
        if (m == 0 && DebugLevel >= 4 && count >= 4) {
            AppendToLog("Z-wl coordinates sending cell: %lf %lf %lf %lf\n", buffer[0], buffer[1], buffer[2], buffer[3]);
            AppendToLog("X coordinates sending cell: %lf %lf %lf %lf\n", GridX[r.i2 - 1][r.j1 - 1],
                        GridX[r.i2][r.j1 - 1], GridX[r.i2 - 1][r.j1], GridX[r.i2][r.j1]);
        }
    }
    for (int m = 0; fromUp && m < channels; ++m) {
        MPI_Status status;
        MPI_Wait(&requests[m], &status);
        int received = 0;
        MPI_Get_count(&status, MPI_DOUBLE, &received);
        if (received != count)
            FatalExit(1, " Error in level exchange",
                      "Error reading the grid: the message with tag %d from block %d holds %d values, expected %d\n",
                      tags[m], ProcessRank, received, count);
        const double* buffer = &in[m * std::size_t(capacity)];
        auto corners = [&](const char* what) {
            if (DebugLevel < 4 || count < 4) return;
            const int s = slots[m];
            AppendToLog(what, ColumnLevels[r.i1 - 1][r.j1 - 1][s], ColumnLevels[r.i1][r.j1 - 1][s],
                        ColumnLevels[r.i1 - 1][r.j1][s], ColumnLevels[r.i1][r.j1][s]);
        };
        corners(m == 0 ? "Z-wl coordinates before update: %lf %lf %lf %lf\n"
                       : "Z-bed coordinates before update: %lf %lf %lf %lf\n");
        if (m == 0 && DebugLevel >= 4 && count >= 4)
            AppendToLog("X coordinates receiving cell: %lf %lf %lf %lf\n", GridX[r.i1 - 1][r.j1 - 1],
                        GridX[r.i1][r.j1 - 1], GridX[r.i1 - 1][r.j1], GridX[r.i1][r.j1]);
        for (int j = r.j1 - 1, k = 0; k < count; ++j, k += 2) {
            ColumnLevels[r.i1 - 1][j][slots[m]] = buffer[k];
            ColumnLevels[r.i1][j][slots[m]] = buffer[k + 1];
        }
        AppendToLog("Have received %d surface values from block %d\n", count, ProcessRank);
        if (DebugLevel > 2)
            for (int k = 0; k < count; ++k) AppendToLog("%d level %lf\n", k, buffer[k]);
        corners(m == 0 ? "Z-wl coordinates after update: %lf %lf %lf %lf\n"
                       : "Z-bed coordinates after update: %lf %lf %lf %lf\n");
    }
}

void BarrierIfRunningUnderMPI()
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    if (initialised) MPI_Barrier(MPI_COMM_WORLD);
}

// With several processes every one must have its grid file, or none: a process that reads a grid
// meets its neighbours in the exchanges that follow.
bool AllProcessesHaveTheirGridFile(bool opened)
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    if (ProcessCount <= 1 || !initialised) return opened;
    const int mine = opened ? 1 : 0;
    int fewest = 0, most = 0;
    MPI_Allreduce(&mine, &fewest, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    MPI_Allreduce(&mine, &most, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (fewest != most)
        FatalExit(1, nullptr,
                  "Error: the unstruc file of %s block cannot be opened; the blocks cannot be read together\n",
                  opened ? "another" : "this");
    return opened;
}

}  // namespace grid_file
