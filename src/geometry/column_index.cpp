// Column index: the bed cells (one per water column of the three-dimensional blocks), the cells
// of each column and the discharge-group cell lists. Runs after metric at every grid change.
#include "geometry/column_index.h"

#include <algorithm>
#include <cmath>
#include <omp.h>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_transfer.h"
#include "geometry/metric.h"
#include "grid/grid_work_maps.h"
#include "physics/discharge_groups.h"
#include "surface/nested_levels.h"

namespace {

// Blocks of the three-dimensional grid at multigrid level 0 carry bed cells; column blocks,
// two-dimensional blocks and coarse levels do not.
bool IsNumbered(const BlockRecord& r) { return r.kind == 0 && r.mgLevel == 0; }

long long ColumnsOf(const BlockRecord& r)
{
    return (long long)std::max(0, r.i2 - r.i1 + 1) * (long long)std::max(0, r.j2 - r.j1 + 1);
}

// Columns i1..i2, j1..j2 lie on the structured maps, whose columns run 1..NoGridLines + 1.
bool FitsStructuredGrid(const BlockRecord& r)
{
    return ColumnsOf(r) == 0 ||
           (r.i1 >= 1 && r.i2 <= NoGridLinesI + 1 && r.j1 >= 1 && r.j2 <= NoGridLinesJ + 1);
}

void CheckColumnRange(int block)
{
    const BlockRecord& r = BlockRecords[block];
    if (!FitsStructuredGrid(r))
        FatalExit(1, nullptr,
                  "Error: block %d covers columns i %d to %d, j %d to %d; the structured grid has "
                  "columns i 1 to %d, j 1 to %d\n",
                  block, r.i1, r.i2, r.j1, r.j2, NoGridLinesI + 1, NoGridLinesJ + 1);
}

// The bottom cell in slot 0 of ColumnLevels[i][j], truncated; -1 when it names no cell of the grid.
int BottomCell(int i, int j)
{
    const double slot = ColumnLevels[i][j][0];
    return (slot >= 0.0 && slot < NoCells + 1.0) ? int(slot) : -1;
}

// First call: bed cells block by block in record order, i outer and j inner, with their
// structured indices and areas; every block record gets its range, empty when not numbered.
void NumberBedCells()
{
    long long columns = 0;
    for (int nb = 1; nb <= NoBlocks; ++nb)
        if (IsNumbered(BlockRecords[nb])) {
            CheckColumnRange(nb);
            columns += ColumnsOf(BlockRecords[nb]);
        }
    const long long capacity = (long long)(NoGridLinesI + 3) * (NoGridLinesJ + 3) - 1;   // entry 0 unused
    if (columns > capacity)
        FatalExit(1, nullptr,
                  "Error: the grid blocks hold %lld water columns, the bed-cell arrays at most %lld "
                  "((NoGridLinesI + 3)(NoGridLinesJ + 3) - 1 with G 1 %d %d)\n",
                  columns, capacity, NoGridLinesI, NoGridLinesJ);
    NoBedCells = int(columns);

    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        std::fill(pointbed[i], pointbed[i] + NoGridLinesJ + 2, 0);

    int n = 0;
    for (int nb = 1; nb <= NoBlocks; ++nb) {
        BlockRecord& r = BlockRecords[nb];
        r.firstBedCell = n + 1;
        if (IsNumbered(r))
            for (int i = r.i1; i <= r.i2; ++i)
                for (int j = r.j1; j <= r.j2; ++j) {
                    ++n;
                    pointbed[i][j] = n;
                    Bkooi[n] = i;
                    Bkooj[n] = j;
                    Barea[n] = m_armap[i][j];
                    Bcellt[n] = 0;
                    Bnocells[n] = 0;
                    Bdepth[n] = 0.0;
                }
        r.lastBedCell = n;
    }
    for (int b = 1; b <= NoBedCells; ++b) {
        BslideLabel[b] = 0;
        BboundaryFlux[b] = 0.0;
    }
}

// Column data of the grid before a regeneration, for the transfer onto the new cells.
void SaveOldColumns()
{
    for (int b = 1; b <= NoBedCells; ++b) {
        Bcellt_old[b] = Bcellt[b];
        Bnocells_old[b] = Bnocells[b];
        Bdepth_old[b] = Bdepth[b];
    }
}

// Bottom cell, cell count and depth (twice the summed half heights, m) of column (i, j), and
// its bed cell b on each of its cells, walked upward through Ccellt.
void IndexColumn(int block, int i, int j, int b)
{
    const int bottom = BottomCell(i, j);
    if (bottom < 0)
        FatalExit(1, nullptr, "Error: column (%d, %d) of block %d has bottom cell %.0f, the grid has cells 1 to %d\n",
                  i, j, block, ColumnLevels[i][j][0], NoCells);
    int n = 0;
    double halfHeights = 0.0;
    for (int k = bottom; k != 0; k = Ccellt[k]) {
        if (k < 0 || k > NoCells || n == NoCells)
            FatalExit(1, nullptr, "Error: column (%d, %d) of block %d reaches cell %d after %d cells, the grid has cells 1 to %d\n",
                      i, j, block, k, n, NoCells);
        Cbedcell[k] = b;
        ++n;
        halfHeights += Ckdist[k];
    }
    Bcellt[b] = bottom;
    Bnocells[b] = n;
    Bdepth[b] = 2.0 * halfHeights;
}

// Every call: the columns of the current grid and the bed cell of each cell, 0 outside them.
void IndexColumnCells()
{
    ClearSetEntries(Cbedcell, std::size_t(MaxCeller));
    for (int nb = 1; nb <= NoBlocks; ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (!IsNumbered(r)) continue;
        CheckColumnRange(nb);
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                const int b = pointbed[i][j];
                if (b > 0) IndexColumn(nb, i, j, b);   // 0: the column had no bed cell at the first call
            }
    }
    Cbedcell[0] = 0;
}

bool HasNestedBlock()
{
    for (int nb = 1; nb <= NoBlocks; ++nb)
        if (BlockRecords[nb].nestLevel > 0) return true;
    return false;
}

// The hydrostatic column block is the last block record (kind 1), one cell per wet column in
// the order the generator appends them: blocks in record order, j outer, i inner. Each of its
// cells takes the bed cell of its column's bottom cell.
void IndexColumnBlockCells()
{
    if (NoBlocks < 2 || BlockRecords[NoBlocks].kind != 1) return;
    const BlockRecord& columnBlock = BlockRecords[NoBlocks];
    const int last = std::min(columnBlock.lastCell, NoCells);
    int c = columnBlock.firstCell;
    for (int nb = 1; nb < NoBlocks; ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (!FitsStructuredGrid(r)) continue;
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1; i <= r.i2; ++i) {
                const int bottom = BottomCell(i, j);
                if (bottom < 1) continue;
                if (c < 1 || c > last) return;
                Cbedcell[c++] = Cbedcell[bottom];
            }
    }
}

// The copy of one geometry array that the next grid transfer compares against (F 147).
void KeepGeometryCopy()
{
    if (GridChangeCopyMode == 2 && Ckdist_old)
        std::copy(Ckdist + 1, Ckdist + NoCells + 1, Ckdist_old + 1);
    else if (GridChangeCopyMode == 0 && Czcenter_old)
        std::copy(Czcenter + 1, Czcenter + NoCells + 1, Czcenter_old + 1);
}

bool CarriesDischarge(const DischargeGroup& d) { return std::fabs(d.discharge) > 1e-20 && d.xyno >= 1; }

}  // namespace

void RebuildColumnIndex()
{
    const bool firstCall = (NoBedCells == 0);
    if (firstCall) NumberBedCells();
    if (GridRegenerated == 1 && NoBedCells > 0) SaveOldColumns();
    IndexColumnCells();
    if (firstCall && Bparent && NoNestLinks > 1 && HasNestedBlock()) FindNestedDonorCells();
    if ((Hydrostatic == 1 || Hydrostatic > 2) && BlockRecords[1].kind == 0) IndexColumnBlockCells();
    if (BLevelCorrection) std::fill(BLevelCorrection + 1, BLevelCorrection + NoBedCells + 1, 0.0);
    if (Bnocells) {
        TimingStamps[49] = omp_get_wtime();
        if (GridRegenerated == 1 && Cu_old && Iter > 1)
            InterpolateGrid();
        TimingStamps[50] = omp_get_wtime();
        UpdateGroupCellLists();
    }
    KeepGeometryCopy();
}

// The group loop runs on the main thread whatever F 269 asks: listing a group's surfaces marks
// the shared Cgroup and writes the log, and two groups can mark the same cell, so the groups
// keep their order (a later group keeps the cell).
void UpdateGroupCellLists()
{
    ClearSetEntries(Cgroup + 1, std::size_t(std::max(NoCells, 0)));
    for (int g = 1; g < MaxDischargeGroups; ++g) {
        if (!CarriesDischarge(DischargeGroups[g])) continue;
        DischargeGroups[g].noSurfaces = 0;
        AssignDischargeGroupSurfaces(g);
    }
    GridRegenerated = 0;
}
