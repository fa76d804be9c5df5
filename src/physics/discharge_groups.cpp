// Surfaces of the discharge groups on the outer edge of the structured block grid. The grid-file
// reader and the column index call it after every grid read or change; the boundary conditions
// and the continuity defect then work on the group's surface list.
#include "physics/discharge_groups.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

namespace {

// The outer column face nearest to a defining point: its column's bottom cell and its side code
// (1 south, 2 east, 3 north, 4 west).
struct NearestFace {
    double distance = 1e10;
    int bottomCell = 0;
    int side = 0;
};

// Columns i1..i2, j1..j2 and their nodes i1-1..i2, j1-1..j2 lie on the structured maps.
void CheckBlockOnGrid(int nb)
{
    const BlockRecord& r = BlockRecords[nb];
    if (r.i2 < r.i1 && r.j2 < r.j1) return;
    if (r.i1 < 1 || r.i2 > NoGridLinesI + 1 || r.j1 < 1 || r.j2 > NoGridLinesJ + 1)
        FatalExit(1, nullptr,
                  "Error: block %d covers columns i %d to %d, j %d to %d; the structured grid has "
                  "columns i 1 to %d, j 1 to %d\n",
                  nb, r.i1, r.i2, r.j1, r.j2, NoGridLinesI + 1, NoGridLinesJ + 1);
}

// Bottom cell of column (i, j) from slot 0 of ColumnLevels, 0 for a dry column.
int ColumnBottomCell(int i, int j)
{
    const double slot = ColumnLevels[i][j][0];
    if (!(slot >= 0.0 && slot < NoCells + 1.0))
        FatalExit(1, nullptr, "Error: column (%d, %d) has bottom cell %.0f, the grid has cells 1 to %d\n", i, j,
                  slot, NoCells);
    return int(slot);
}

// Replaces the best face when the face between nodes (ia, ja) and (ib, jb) of column (i, j) is
// strictly nearer to (x, y), by |dx| + |dy| from its midpoint: the first of equal faces wins.
void TryFace(NearestFace& best, double x, double y, int ia, int ja, int ib, int jb, int i, int j, int side)
{
    const double xm = 0.5 * (GridX[ia][ja] + GridX[ib][jb]);
    const double ym = 0.5 * (GridY[ia][ja] + GridY[ib][jb]);
    const double v = std::fabs(xm - x) + std::fabs(ym - y);
    if (v < best.distance) {
        best.distance = v;
        best.bottomCell = ColumnBottomCell(i, j);
        best.side = side;
    }
}

// Outer faces of every block with cells: west side, east side, then south and north sides.
NearestFace FindNearestFace(double x, double y)
{
    NearestFace best;
    for (int nb = 1; nb <= std::min(NoBlocks, MaxBlockRecords - 1); ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (r.lastCell <= 0 || r.kind == 1) continue;   // a 2D block lies on the columns of the others
        CheckBlockOnGrid(nb);
        if (r.j2 >= r.j1) {
            for (int j = r.j1; j <= r.j2; ++j) TryFace(best, x, y, r.i1 - 1, j - 1, r.i1 - 1, j, r.i1, j, 4);
            for (int j = r.j1; j <= r.j2; ++j) TryFace(best, x, y, r.i2, j - 1, r.i2, j, r.i2, j, 2);
        }
        if (r.i2 >= r.i1) {
            for (int i = r.i1; i <= r.i2; ++i) TryFace(best, x, y, i - 1, r.j1 - 1, i, r.j1 - 1, i, r.j1, 1);
            for (int i = r.i1; i <= r.i2; ++i) TryFace(best, x, y, i - 1, r.j2, i, r.j2, i, r.j2, 3);
        }
    }
    return best;
}

// 1e-5 of the |dx| + |dy| diagonal of the last block with cells, from node (i1-1, j1-1) to (i2, j2), m.
double SearchTolerance()
{
    double w = 0.0;
    for (int nb = 1; nb <= std::min(NoBlocks, MaxBlockRecords - 1); ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (r.lastCell <= 0 || r.kind == 1) continue;
        CheckBlockOnGrid(nb);
        w = 1e-5 * (std::fabs(GridX[r.i2][r.j2] - GridX[r.i1 - 1][r.j1 - 1]) +
                    std::fabs(GridY[r.i2][r.j2] - GridY[r.i1 - 1][r.j1 - 1]));
    }
    return w;
}

int SideSurface(int c, int side)
{
    switch (side) {
    case 1: return Csurfs[c];
    case 2: return Csurfe[c];
    case 3: return Csurfn[c];
    default: return Csurfw[c];
    }
}

void AppendSurface(DischargeGroup& d, int g, int s)
{
    if (d.noSurfaces >= GroupSurfaceLevelOffset)
        FatalExit(1, nullptr, "Error: discharge group %d lists more than %d surfaces\n", g, GroupSurfaceLevelOffset);
    d.surfaces[d.noSurfaces++] = s;
}

// The column of the face from its top cell down: the top cell has level NoLevels, each cell
// below one less; the walk ends at the bed or at level 1, so level 1 is never listed.
void ListColumn(DischargeGroup& d, int g, const NearestFace& face)
{
    int top = face.bottomCell;
    for (int n = 0; Ccellt[top] != 0 && n < NoCells; ++n) top = Ccellt[top];
    const int mark = (d.type == 1) ? g : -g;
    for (int c = top, level = NoLevels; c != 0 && level > 1; c = Ccellb[c], --level) {
        if (level < d.lowLevel || level > d.topLevel) continue;
        AppendSurface(d, g, SideSurface(c, face.side));
        Cgroup[c] = mark;
    }
}

void ReportEmptyGroup(const DischargeGroup& d, int g)
{
    AppendToLog("\nWarning: Zero inflow/outflow area for discharge group no. %d\n", g);
    AppendToLog("Possible problem: levels in discharge struct below bed\n");
    AppendToLog("Top level group %d: %d, top node: %d\n", g, d.topLevel, NoLevels);
    AppendToLog("Low level group %d: %d\n", g, d.lowLevel);
    AppendToLog("Bkooi[3] = %d, Bkooj[3] = %d\n\n", Bkooi[3], Bkooj[3]);
}

// F 1 'D' in a block run: the count, and every listed surface that belongs to no cell.
void ReportListedSurfaces(const DischargeGroup& d, int g)
{
    AppendToLog("Have interpolated %d surfaces for discharge group %d\n", d.noSurfaces, g);
    for (int n = 0; n < d.noSurfaces; ++n) {
        const int s = d.surfaces[n];
        if (Fcell1[s] != 0 || Fcell2[s] != 0) continue;
        AppendToLog("Error setting boundary conditions for surface %d %d\n", n, s);
        AppendToLog("Farea = %lf, Ftype1 = %d, Ftype2 = %d, Px1 = %lf, Py1 = %lf\n", Farea[s], Ftype1[s], Ftype2[s],
                    Px[Fpoint1[s]], Py[Fpoint1[s]]);
    }
}

}  // namespace

int AssignDischargeGroupSurfaces(int g)
{
    DischargeGroup& d = DischargeGroups[g];
    d.noSurfaces = std::max(d.noSurfaces, 0);
    const double tolerance = SearchTolerance();
    const int points = std::clamp(d.xyno, 0, MaxGroupPoints);
    for (int k = 0; k < points; ++k) {
        const NearestFace face = FindNearestFace(d.x[k], d.y[k]);
        if (face.distance < tolerance && face.bottomCell > 0) ListColumn(d, g, face);
    }

    d.area = 0.0;
    for (int n = 0; n < d.noSurfaces; ++n) d.area += Farea[d.surfaces[n]];   // m2

    if (d.noSurfaces == 0) ReportEmptyGroup(d, g);
    if (DebugLetter == 'D' && FileBlockNumber >= 1) ReportListedSurfaces(d, g);
    return d.noSurfaces > 0 ? g : 0;
}

int GroupSurfaceCount(const DischargeGroup& d) { return std::clamp(d.noSurfaces, 0, GroupSurfaceLevelOffset); }

int GroupSurfaceCell(int s)
{
    if (s < 1 || s > NoSurfaces) return 0;
    const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
    return (c >= 1 && c <= NoCells) ? c : 0;
}

double GroupBedLevel(const DischargeGroup& d)
{
    double zb = 100000.0;                            // m
    for (int k = 0; k < GroupSurfaceCount(d); ++k) {
        const int c = GroupSurfaceCell(d.surfaces[k]);
        if (c != 0 && Ccellb[c] == 0) zb = std::min(zb, Czcenter[c] - Ckdist[c]);
    }
    return zb;
}

double LogProfileUplus(double zc, double zb, double ks) { return std::fmax(1e-7, std::log(30.0 * (zc - zb) / ks)); }
