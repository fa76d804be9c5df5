// The koosurf files: one text line per structured node (i, j, x, y, bed level, water level) of a
// block, for the grid editor. Written after a grid-array overflow and by task A.
#include "grid/koosurf_export.h"

#include <cstdio>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/log.h"
#include "output/file_names.h"

// True when the nodes i1-1..i2, j1-1..j2 of the block lie inside the allocated structured maps.
static bool BlockInsideGrid(const BlockRecord& r)
{
    return GridX && GridY && ColumnLevels && NoLevels >= 1 && r.i1 >= 1 && r.j1 >= 1 && r.i1 <= r.i2 + 1 &&
           r.j1 <= r.j2 + 1 && r.i2 <= NoGridLinesI + 1 && r.j2 <= NoGridLinesJ + 1;
}

// The node lines of grid lines iFirst..iLast and j1-1..j2; the i field counts from iFirst - iOffset.
static void WriteNodeLines(std::FILE* f, int iFirst, int iLast, int j1, int j2, int iOffset)
{
    for (int i = iFirst; i <= iLast; ++i)
        for (int j = j1 - 1; j <= j2; ++j)
            std::fprintf(f, "%d %d %lf %lf %lf %lf\n", i - iOffset, j, GridX[i][j], GridY[i][j],
                         ColumnLevels[i][j][1], ColumnLevels[i][j][NoLevels]);
}

void WriteKoosurf()
{
    if (NoBlocks < 1 || NoBlocks >= MaxBlockRecords) return;
    const BlockRecord& r = BlockRecords[NoBlocks];
    if (!BlockInsideGrid(r)) {
        AppendToLog("Error: block %d (i %d to %d, j %d to %d) lies outside the grid, no koosurf file written\n",
                    NoBlocks, r.i1, r.i2, r.j1, r.j2);
        return;
    }
    // Rank 0 writes the shared name; a process of higher rank keeps its own copy under its block number.
    char name[32] = "koosurf";
    if (ProcessCount > 1 && ProcessRank > 0) std::snprintf(name, sizeof name, "koosurf.mpi%d", ProcessRank + 1);
    ReplacingOutputFile f;
    if (!f.Open(name, false)) {   // part of the report before the run ends: the rest is still written
        AppendToLog("Warning: cannot open file '%s' for writing; it is not written\n", name);
        return;
    }
    WriteNodeLines(f.Handle(), r.i1 - 1, r.i2, r.j1, r.j2, 0);
    if (!f.Commit()) AppendToLog("Warning: writing file '%s' failed; the earlier file is kept\n", name);
    else if (ProcessCount > 1 && ProcessRank > 0)
        AppendToLog("The coordinates of block %d are written to the %s file\n", NoBlocks, name);
}

// Cut lines of block 1 into n pieces in divisionMPI[0..n]: without G 27 the block is split in equal
// steps; entry 0 is 2 and entry n the last grid line of the block. G 27 lines outside the block are refused.
static void SetDivisionLines(const BlockRecord& r, int n)
{
    if (divisionMPI[1] == -1 && n > 1) {
        const int step = (r.i2 - r.i1) / n;
        for (int k = 1; k < n; ++k) divisionMPI[k] = k * step + 1;
    }
    divisionMPI[0] = 2;
    divisionMPI[n] = r.i2;
    const int lowest = r.i1 - 1 > 1 ? r.i1 - 1 : 1;
    for (int k = 1; k < n; ++k)
        if (divisionMPI[k] < lowest || divisionMPI[k] > r.i2)
            FatalExit(1, nullptr,
                      "Error for G 27 data set in control file: division line no. %d is %d, "
                      "accepted %d to %d (grid lines of block 1)\n\n",
                      k, divisionMPI[k], lowest, r.i2);
}

void WriteKoosurfPerProcess()
{
    const int n = ProcessCount;
    if (n < 1) return;
    if (n > DivisionMPILength - 1)
        FatalExit(-1, nullptr, "Error for MPI parameters: recompile with increased divisionMPI array\n\n");
    const BlockRecord& r = BlockRecords[1];
    if (NoBlocks < 1 || !BlockInsideGrid(r))
        FatalExit(1, nullptr, "Error for task A: block 1 (i %d to %d, j %d to %d) lies outside the grid\n",
                  r.i1, r.i2, r.j1, r.j2);
    SetDivisionLines(r, n);

    // Each process writes its own piece; neighbouring pieces share two grid lines.
    const int k = ProcessRank + 1;
    char name[32];
    std::snprintf(name, sizeof name, "koosurf.mpi%d", k);
    ReplacingOutputFile f;
    OpenOutputOrExit(f, name, false, name);
    const int iFirst = divisionMPI[k - 1] - 1;
    WriteNodeLines(f.Handle(), iFirst, divisionMPI[k], r.j1, r.j2, iFirst - 1);
    CommitOutputOrExit(f);
}
