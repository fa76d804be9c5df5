// Post-processing of a generated grid, in the order of execution: what the generators leave to
// be done for the whole grid before the geometry and the column index are computed.
#include "grid/grid_postprocess.h"

#include <algorithm>
#include <cstddef>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/column_blocks.h"
#include "grid/column_joins.h"
#include "grid/groundwater_block.h"
#include "grid/grid_generator.h"
#include "grid/shoreline_fitting.h"
#include "grid/grid_work_maps.h"
#include "grid/refined_block.h"

namespace {

constexpr int DeadEndSweeps = 21;

int BottomCellOf(int i, int j) { return int(ColumnLevels[i][j][0]); }

int BottomOfColumn(int c)
{
    while (Ccellb[c] >= 1) c = Ccellb[c];
    return c;
}

// F 114 = 20: a cell without a neighbour on a side takes the neighbour of its column's bottom cell.
void FillBottomNeighbourMaps()
{
    if (PressureGradientScheme != 20 || !CbottomS || !CbottomE || !CbottomN || !CbottomW) return;
    const std::size_t nc = std::size_t(MaxCeller);
    for (int* a : {CbottomE, CbottomW, CbottomS, CbottomN}) ClearSetEntries(a, nc);
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] < 1) continue;
        const int b = BottomOfColumn(c);
        if (Ccelln[c] == 0) CbottomN[c] = Ccelln[b];
        if (Ccells[c] == 0) CbottomS[c] = Ccells[b];
        if (Ccellw[c] == 0) CbottomW[c] = Ccellw[b];
        if (Ccelle[c] == 0) CbottomE[c] = Ccelle[b];
    }
}

void AddNestLink(int cell, int surface, int block)
{
    const int n = NoNestLinks + 1;
    if (!NestLinkCell || !NestLinkSurface || !NestLinkBlock || n > MaxNestLinks - 1)
        FatalExit(1, " Too many nest links",
                  "Error: too many nest links, NoNestLinks=%d, MaxNestLinks=%d. Increase the 4th integer on the "
                  "F 65 data set.\n",
                  n, MaxNestLinks);
    NestLinkCell[n] = cell;
    NestLinkSurface[n] = surface;
    NestLinkBlock[n] = block;
    NoNestLinks = n;
}

// Cells of nested blocks become Ckind 2; their open sides on the block edge (and, with F 241,
// their open tops) become nest links, columns i outer and j inner, each from the bottom up.
void CollectNestLinks()
{
    NoNestLinks = 0;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.nestLevel < 1) continue;
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j)
                for (int c = BottomCellOf(i, j); c >= 1; c = Ccellt[c]) {
                    Ckind[c] = 2;
                    if (i == r.i2 && Ccelle[c] == 0) AddNestLink(c, Csurfe[c], b);
                    if (j == r.j1 && Ccells[c] == 0) AddNestLink(c, Csurfs[c], b);
                    if (i == r.i1 && Ccellw[c] == 0) AddNestLink(c, Csurfw[c], b);
                    if (j == r.j2 && Ccelln[c] == 0) AddNestLink(c, Csurfn[c], b);
                    if (Ccellt[c] == 0 && TopConnections == 1) AddNestLink(c, Csurft[c], b);
                }
    }
}

// A nest link whose surface a block join has given a cell on both sides is an inner face: the
// flow crosses it as a surface flux, so it is no link (a link would close that flux and feed the
// cell from the donor cells as well, losing the difference). The refined block meets the coarse
// grid only through its joined ring openings; its sides left open face the outer wall and stay
// walls. The other links keep their order.
void DropJoinedNestLinks()
{
    int kept = 0;
    for (int n = 1; n <= NoNestLinks; ++n) {
        const int s = NestLinkSurface[n];
        if (s >= 1 && s <= NoSurfaces && Fcell1[s] > 0 && Fcell2[s] > 0) continue;
        if (RefineI1 >= 1 && NestLinkBlock[n] == RefinedBlockNumber) continue;
        ++kept;
        NestLinkCell[kept] = NestLinkCell[n];
        NestLinkSurface[kept] = s;
        NestLinkBlock[kept] = NestLinkBlock[n];
    }
    NoNestLinks = kept;
}

// Top cells with an open side look for a column of another block on the same edge.
void JoinBlocks()
{
    if (NoConnections < 1 || NoCells < 1) return;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] != 0) continue;
        if (Ccells[c] == 0) ConnectColumnCell(Cpoint1[c], Cpoint2[c], c, 1);
        if (Ccelle[c] == 0) ConnectColumnCell(Cpoint2[c], Cpoint3[c], c, 2);
        if (Ccelln[c] == 0) ConnectColumnCell(Cpoint3[c], Cpoint4[c], c, 3);
        if (Ccellw[c] == 0) ConnectColumnCell(Cpoint4[c], Cpoint1[c], c, 4);
    }
}

// First generation: one bed cell per column of every block, wet or dry, blocks in order and
// columns i outer, j inner; later generations keep that numbering.
void NumberBedCells()
{
    if (!Cbedcell || !Bkooi || !Bkooj) return;
    if (Iter < 2) {
        const long capacity = long(NoGridLinesI + 3) * long(NoGridLinesJ + 3);
        int counter = 1;
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockRecords[b];
            for (int i = r.i1; i <= r.i2; ++i)
                for (int j = r.j1; j <= r.j2; ++j, ++counter) {
                    if (counter > capacity - 1)
                        FatalExit(1, " Error in block records",
                                  "Error: the blocks hold more than %ld water columns\n", capacity - 1);
                    Cbedcell[BottomCellOf(i, j)] = counter;
                    Bkooi[counter] = i;
                    Bkooj[counter] = j;
                }
        }
    }
    Cbedcell[0] = 0;
    Bkooi[0] = 1;
    Bkooj[0] = 1;
}

// 21 sweeps in ascending cell order: a cell with no unmarked neighbour, or with one and no
// discharge group, is a dead end; marks made earlier in a sweep count for the later cells.
void MarkDeadEnds()
{
    for (int sweep = 0; sweep < DeadEndSweeps; ++sweep)
        for (int c = 1; c <= NoCells; ++c) {
            if (Cdeadend[c] == 1) continue;
            const int sides[6] = {Ccells[c], Ccelln[c], Ccelle[c], Ccellw[c], Ccellt[c], Ccellb[c]};
            int open = 0;
            for (int n : sides)
                if (n != 0 && Cdeadend[n] == 0) ++open;
            if (open == 0 || (open == 1 && (!Cgroup || Cgroup[c] == 0))) Cdeadend[c] = 1;
        }
}

// The h and z items of the timei monitoring events name a column by i and j; their cell is the
// one `reserved` cells above the second cell of the column (the bottom cell when L < 0).
void LocateMonitoringCells()
{
    const int events = std::min(NoOutputEvents, MaxOutputEvents);
    for (int e = 0; e < events; ++e) {
        TimeiOutputEvent& ev = TimeiOutputEvents[e];
        const int items = std::min(ev.count, MaxEventItems);
        for (int q = 0; q < items; ++q) {
            const int i = ev.gridI[q], j = ev.gridJ[q];
            if (i < 1) continue;
            if (i > NoGridLinesI || j < 1 || j > NoGridLinesJ)
                FatalExit(1, " Error in timei file",
                          "Error in timei: O data set %d, item %d names column i = %d, j = %d, accepted 1 to %d "
                          "and 1 to %d\n",
                          e + 1, q + 1, i, j, NoGridLinesI, NoGridLinesJ);
            const int b = BottomCellOf(i, j);
            int c = b;
            if (ev.reserved[q] >= 0 && Ccellt[b] != 0) {
                c = Ccellt[b];
                for (int up = 0; up < ev.reserved[q] && Ccellt[c] != 0; ++up) c = Ccellt[c];
            }
            ev.number[q] = c;
        }
    }
}

}  // namespace

void PostProcessGrid()
{
    FillBottomNeighbourMaps();
    CollectNestLinks();
    NoConnectingSurfaces = 0;
    FirstCell = 1;
    FirstSurface = 1;
    LastCell = NoCells;
    LastSurface = NoSurfaces;
    JoinBlocks();
    DropJoinedNestLinks();
    NoConnectingSurfacesBase = NoConnectingSurfaces;
    NumberBedCells();
    ColumnLevels[0][0][1] = 0.0;
    ColumnLevels[0][0][NoLevels] = 0.0;
    if (FitsMinimumDepth() && Cbedcell && MinimumDepthMode >= 1) {
        AdjustMinimumDepth();
        if (CornerCellMode < 30) FitShorelineCorners();
    }

    if ((PorousBlockMode >= 2 || GroundwaterMode >= 1) && NoBlocks >= 1) {
        if (GroundwaterBlockVariant != 0)
            GenerateGroundwaterBlockVariant(1);
        else
            GenerateGroundwaterBlock(1);
    }
    NoCellsBase = NoCells;
    NoBlocksBase = NoBlocks;
    NoSurfacesBase = NoSurfaces;
    NoConnectionsBase = NoConnections;
    if (Hydrostatic == 1 || Hydrostatic >= 3)
        AddHydrostaticColumnBlock();
    else if (ShallowWaterFlag == 1)
        AddShallowWaterBlock();
    else if (NoBlocks >= 1 && BlockRecords[NoBlocks].kind == 1)
        --NoBlocks;   // column block of an earlier grid

    MarkDeadEnds();
    LocateMonitoringCells();
    if (PauseFlag == 2) AppendToLog("PauseFlag = 2: debugging pauses are not kept, grid generation goes on\n");
}
