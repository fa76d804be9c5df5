// The block of each rank for the runs of the uneven-column grid (F 64 8) with the interface
// exchange of F 319: columns i 2..4 and j 2..j2 of a 6 x 6 grid of 11 levels, F 87 1 and F 209 1,
// so that a node of depth (n - 1.5) / 9 gets n levels (4 to 10, deeper than F 94 0.2 m); the
// counts differ by rank and node.
#pragma once

#include <mpi.h>

#include <fstream>
#include <string>

#include "common/grid_records.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/control_reader.h"
#include "helpers/process_store.h"

// Level count that node (i, j) of `rank` is given.
inline int UnevenNodeCount(int rank, int i, int j) { return 4 + (rank + i + 2 * j) % 7; }

// Writes the control file in the current directory (by rank 0 only when the processes `share`
// it), reads it and places this rank's block, and as many more blocks of its columns as asked.
inline void PlaceUnevenBlock(bool share, int j2, int extraLayeredBlocks = 0)
{
    NewProcessStore();
    if (!share || ProcessRank == 0)
        std::ofstream("control") << "G 1 6 6 11 1\nF 308 1\nF 64 8\nF 87 1.0\nF 209 1.0\nF 94 0.05 0.2\nF 319 2\n";
    if (share) MPI_Barrier(MPI_COMM_WORLD);
    kread();
    for (int b = 1; b <= 1 + extraLayeredBlocks; ++b) {
        BlockRecord& r = BlockRecords[++NoBlocks];
        r.i1 = 2, r.i2 = 4, r.j1 = 2, r.j2 = j2;
        r.layered = 1;
    }
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= j2; ++j) {
            GridX[i][j] = 10.0 * (i - 1) + 30.0 * ProcessRank;
            GridY[i][j] = 5.0 * (j - 1);
            ColumnLevels[i][j][NoLevels] = 0.0;
            ColumnLevels[i][j][1] = -(UnevenNodeCount(ProcessRank, i, j) - 1.5) / 9.0;
        }
}
