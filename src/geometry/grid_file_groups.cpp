// Discharge groups and releases of the grid file, and the settings that depend on the grid read:
// control-file group values, blocked columns, reference columns and the automatic groups.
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
#include "physics/discharge_groups.h"

namespace grid_file {

// ---- Discharge groups and releases (sections 8 and 9) ----

// A top level below the surface is raised to it (F 276); one that stays low warns when the group
// carries a discharge.
static void CheckGroupTopLevel(int n, DischargeGroup& d, int version)
{
    if (d.topLevel < NoLevels && RaiseGroupTopLevel == 1) {
        d.topLevel = NoLevels;
        return;
    }
    if (d.topLevel > NoLevels || !(d.discharge > 1e-20)) return;
    AppendToLog("Warning, low value on TO integer in dialog box for discharge group %d\n", n);
    if (version == 0) {
        AppendToLog("Advice: if you are not sure what you are doing: increase number to at least %d,\n", NoLevels + 2);
        AppendToLog("Regenerate the discharge groups and make a new unstruc file\n\n");
    } else {
        AppendToLog("Advice: if you are not sure what you are doing: increase number to at least %d \n", NoLevels + 2);
    }
}

void ReadGroups(GridFile& g, int version)
{
    g.Section("discharge groups");
    for (int n = 1; n <= 9; ++n) {
        g.Record("group %d", n);
        DischargeGroup& d = DischargeGroups[n];
        d.type = ReadInt32(g, "type");
        d.bcKind = ReadInt32(g, "bcKind");
        d.component = ReadInt32(g, "component");
        d.lowLevel = ReadInt32(g, "lowLevel");
        d.topLevel = ReadInt32(g, "topLevel");
        d.noSurfaces = ReadIndex(g, "noSurfaces", 0, GroupSurfaceLevelOffset);
        d.xyno = version >= 1 ? ReadIndex(g, "xyno", 0, MaxGroupPoints) : 0;
        d.discharge = ReadReal(g, "discharge");
        d.value = ReadReal(g, "value");
        CheckGroupTopLevel(n, d, version);
        for (int k = 0; k < d.noSurfaces; ++k) d.surfaces[k] = ReadIndex(g, "a listed surface", 0, NoSurfaces);
        for (int k = 0; k < d.xyno; ++k) {
            d.x[k] = ReadReal(g, "x of a defining point");
            d.y[k] = ReadReal(g, "y of a defining point");
        }
    }
}

void ReadReleases(GridFile& g)
{
    g.Section("water-quality releases");
    for (int n = 0; n < NoWQReleaseRecords; ++n) {
        g.Record("release %d", n);
        WQRelease& r = WQReleases[n];
        r.component = ReadInt32(g, "component");
        r.count = ReadIndex(g, "the cell count", 0, MaxReleaseCells);
        r.amount = ReadReal(g, "amount");
        for (int k = 0; k < r.count; ++k) r.cells[k] = ReadIndex(g, "a release cell", 0, NoCells);
    }
}

// ---- Settings that depend on the grid (steps after the file) ----

// F 237 discharges (m3/s into l/s) and F 263 boundary kinds override the file's.
void ApplyGroupSettings()
{
    for (int n = 1; n <= 9; ++n) {
        if (GroupDischargeGiven[n] > 0) DischargeGroups[n].discharge = 1000.0 * GroupDischargeGiven[n];
        if (GroupBoundaryKind[n] >= 0) DischargeGroups[n].bcKind = GroupBoundaryKind[n];
    }
}

static bool BlockDischargesGiven()
{
    for (int b = 0; b < MaxBlockEntries; ++b)
        for (int n = 0; n < MaxDischargeGroupEntries; ++n)
            if (BlockGroupDischarge[b][n] != 0.0) return true;
    return false;
}

static void EmptyGroupLists(DischargeGroup& d)
{
    d.noSurfaces = 0;
    d.xyno = 0;
}

// F 337, which needs F 308: every group takes the discharge of this block's row (m3/s into l/s).
// Group 1, the inflow, lies in the first block of the chain and group 2, the outflow, in the last;
// the other blocks keep neither of them.
void ApplyBlockDischarges()
{
    if (FileBlockNumber <= 0 || !BlockDischargesGiven()) return;
    for (int n = 1; n <= 9; ++n)
        DischargeGroups[n].discharge =
            FileBlockNumber < MaxBlockEntries ? 1000.0 * BlockGroupDischarge[FileBlockNumber][n] : 0.0;
    if (FileBlockNumber != 1) EmptyGroupLists(DischargeGroups[1]);
    if (FileBlockNumber != ProcessCount) EmptyGroupLists(DischargeGroups[2]);
}

static bool InGrid(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1; }

// G 13 regions are blocked columns; old-format grids smooth the nodes among dry columns.
void MarkBlockedColumnsAndSmooth(int version)
{
    int marked = 0;
    for (int k = 1; k <= NoBlockingRegions && k < MaxBlockingRegions; ++k) {
        const BlockingRegion& r = BlockingRegions[k];
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j)
                if (InGrid(i, j)) {
                    BlockedColumn[i][j] = 1;
                    ++marked;
                }
    }
    if (NoBlocks > 1) marked = std::max(marked, 10);
    if (version > 2) return;
    auto dry = [](int i, int j) { return ColumnLevels[i][j][0] == 0.0; };
    for (int pass = 0; pass < marked; ++pass)
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockRecords[b];
            for (int i = r.i1 + 1; i <= r.i2 - 1; ++i)
                for (int j = r.j1 + 1; j <= r.j2 - 1; ++j) {
                    if (!(dry(i, j) && dry(i + 1, j) && dry(i, j + 1) && dry(i + 1, j + 1))) continue;
                    GridX[i][j] = 0.25 * (GridX[i - 1][j] + GridX[i + 1][j] + GridX[i][j - 1] + GridX[i][j + 1]);
                    GridY[i][j] = 0.25 * (GridY[i - 1][j] + GridY[i + 1][j] + GridY[i][j - 1] + GridY[i][j + 1]);
                }
        }
}

// The bottom cell of the column of c, walked down through Ccellb (cycles are refused on reading).
static int BottomOfColumn(int c)
{
    if (c < 1 || c > NoCells) return c;
    while (Ccellb[c] != 0) c = Ccellb[c];
    return c;
}

static bool FindReferenceColumn(int cell, int& i, int& j)
{
    for (int a = 1; a <= NoGridLinesI; ++a)
        for (int b = 1; b <= NoGridLinesJ; ++b)
            if (ColumnLevels[a][b][0] == double(cell)) {
                i = a;
                j = b;
                return true;
            }
    return false;
}

// G 6 and G 62: the reference cells become the bottom cells of their columns, whose indexes are found.
void LocateReferenceColumns()
{
    if (FreeSurfaceMethod > 1 && iPres == 0 && ReferenceCell > 0 && FileBlockNumber == 0) {
        ReferenceCell = BottomOfColumn(ReferenceCell);
        if (!FindReferenceColumn(ReferenceCell, iPres, jPres))
            FatalExit(-1, nullptr,
                      "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n"
                      "for cell number %d, first integer on the data set.\n"
                      "Searched areas i=%d,%d; j=%d,%d\n\n",
                      ReferenceCell, 1, NoGridLinesI, 1, NoGridLinesJ);
    }
    if (FreeSurfaceMethod >= 2 && FreeSurfaceMethod <= 10 && ReferenceCell2 > 0 && iPres2 == 0 &&
        FileBlockNumber == 0) {
        ReferenceCell2 = BottomOfColumn(ReferenceCell2);
        if (!FindReferenceColumn(ReferenceCell2, iPres2, jPres2))
            FatalExit(-1, nullptr,
                      "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n"
                      "for cell number %d, second integer on data set.\n\n",
                      ReferenceCell2);
    }
    AppendToLog("G 6/62 2D reference indexes: %d %d %d %d\n", iPres, jPres, iPres2, jPres2);
}

static bool CellIsInGroup(int cell, int n)
{
    if (n < 1 || n > 9) return false;
    const DischargeGroup& d = DischargeGroups[n];
    for (int k = 0; k < d.noSurfaces; ++k) {
        const int s = d.surfaces[k];
        if (s < 1 || s > NoSurfaces) continue;
        if ((Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]) == cell) return true;
    }
    return false;
}

void CheckReferenceGroups(int version)
{
    if (FileBlockNumber != 0 || version == 4) return;
    static const char* const hint =
        "This error can be caused by a too low 'to' value the 'Vertical level' \n"
        "part in the input dialog box of the discharge editor, when the unstruc file was made.\n";
    if (ReferenceGroup > 0 && !CellIsInGroup(ReferenceCell, ReferenceGroup))
        FatalExit(-4, nullptr, "Error in G 6 or G 62 data set: Cell number %d is not in discharge group %d\n%s",
                  ReferenceCell, ReferenceGroup, hint);
    if (SecondReferenceGroup > 0 && !CellIsInGroup(ReferenceCell2, SecondReferenceGroup))
        FatalExit(-4, nullptr, "Error in G 62 data set: Cell number %d is not in discharge group %d\n%s",
                  ReferenceCell2, SecondReferenceGroup, hint);
}

// F 314: group 1 on the first node line of block record 1 (first process only), group 2 on its
// last node line (last process only), with one defining point per column edge of the line.
static void CreateAutomaticGroup(int n, int type, int nodeLine)
{
    const BlockRecord& r = BlockRecords[1];
    DischargeGroup& d = DischargeGroups[n];
    d.type = type;
    d.lowLevel = 1;
    d.topLevel = 170;
    if (GroupBoundaryKind[n] < 0) d.bcKind = 0;
    d.noSurfaces = 0;
    d.value = 0.0;
    d.xyno = std::clamp(r.j2 - r.j1 + 1, 0, MaxGroupPoints);
    for (int k = 0; k < d.xyno; ++k) {
        const int j = r.j1 + k;
        d.x[k] = 0.5 * (GridX[nodeLine][j - 1] + GridX[nodeLine][j]);
        d.y[k] = 0.5 * (GridY[nodeLine][j - 1] + GridY[nodeLine][j]);
    }
    AssignDischargeGroupSurfaces(n);
}

void CreateAutomaticGroups()
{
    if (ProcessRank != ProcessCount - 1) AutoOutflowGroup = 0;
    if (ProcessRank != 0) AutoInflowGroup = 0;
    if (NoBlocks < 1) return;
    if (AutoInflowGroup == 1) CreateAutomaticGroup(1, 1, BlockRecords[1].i1 - 1);
    if (AutoOutflowGroup == 1) CreateAutomaticGroup(2, 0, BlockRecords[1].i2);
}

void LogGroups()
{
    AppendToLog("In ReadUnstructure:\n");
    for (int n = 1; n <= 9; ++n) {
        const DischargeGroup& d = DischargeGroups[n];
        if (!(d.discharge > 1e-20)) continue;
        AppendToLog("Group %d, surfaces %d, xyno %d, discharge %lf l/s%s\n", n, d.noSurfaces, d.xyno, d.discharge,
                    d.bcKind == 0   ? " Dirichlet boundary condition"
                    : d.bcKind == 1 ? " zero gradient boundary condition"
                                    : "");
    }
}

}  // namespace grid_file
