// Node level counts of the interface lines between the blocks of neighbouring processes.
#include "grid/interface_level_exchange.h"

#include <mpi.h>

#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "physics/block_exchange.h"

namespace {

// Copies node level counts one way between neighbouring ranks: the first two node lines of block 1
// on rank + 1 replace the last two here, so the higher rank's counts win. The check on layered
// blocks is a separate collective step that every process must enter.
constexpr int TagFirstLine = 27, TagSecondLine = 28;

bool MpiRunning()
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    return initialised != 0;
}

// Log lines "j=%d: %d %d" of the node lines a and b over rows j1 - 1..j2.
void LogLines(const char* title, int a, int b, int j1, int j2)
{
    AppendToLog("%s", title);
    for (int j = j1 - 1; j <= j2; ++j) AppendToLog("j=%d: %d %d\n", j, NodeLevelCount[a][j], NodeLevelCount[b][j]);
}

}  // namespace

void AgreeOnLayeredBlockCount(int layeredBlocks)
{
    if (ProcessCount <= 1 || !MpiRunning()) return;
    // One maximum yields both extremes, since the largest negated count is minus the smallest.
    // Counts 2, 3 and 3 give all = {-2, 3}, and 2 != 3 ends the run.
    int mine[2] = {-layeredBlocks, layeredBlocks}, all[2] = {0, 0};
    MPI_Allreduce(mine, all, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (-all[0] != all[1])
        FatalExit(1, nullptr,
                  "Error: with F 319 every process must build the same number of layered blocks; they build %d "
                  "to %d (this process %d)\n",
                  -all[0], all[1], layeredBlocks);
}

void ExchangeInterfaceNodeLevels()
{
    const BlockRecord& b1 = BlockRecords[1];
    // Row j1 - 1 is included, so j1 = 2 and j2 = 5 give 5 rows, stored from index 0.
    const int rows = b1.j2 - b1.j1 + 2, first = b1.j1 - 1;
    double* const lineA = BlockSendRow(0, rows);
    double* const lineB = BlockSendRow(1, rows);
    for (int j = first; j <= b1.j2; ++j) {
        lineA[j - first] = NodeLevelCount[b1.i1 - 1][j];
        lineB[j - first] = NodeLevelCount[b1.i1][j];
    }
    std::vector<double> lineU(std::size_t(rows), 0.0), lineV(std::size_t(rows), 0.0);
    // Separate tags keep the two lines apart, as both travel between the same pair of ranks.
    ExchangeWithNeighbours({{ProcessRank - 1, TagFirstLine, lineA, rows}, {ProcessRank - 1, TagSecondLine, lineB, rows}},
                           {{ProcessRank + 1, TagFirstLine, lineU.data(), rows},
                            {ProcessRank + 1, TagSecondLine, lineV.data(), rows}});
    // The last rank has no upper neighbour and keeps its own counts; storing here would overwrite
    // them with the buffers' initial zeros.
    if (ProcessRank < ProcessCount - 1)
        for (int j = first; j <= b1.j2; ++j) {
            NodeLevelCount[b1.i2 - 1][j] = int(lineU[std::size_t(j - first)]);
            NodeLevelCount[b1.i2][j] = int(lineV[std::size_t(j - first)]);
        }
    if (MpiRunning()) MPI_Barrier(MPI_COMM_WORLD);
    // Logged after the store, so the downstream lines show the received counts.
    if (InterfaceNodeLevelExchange == 2) {
        LogLines("Upstream side: \n", b1.i1 - 1, b1.i1, b1.j1, b1.j2);
        LogLines("Downstream side: \n", b1.i2 - 1, b1.i2, b1.j1, b1.j2);
    }
}
