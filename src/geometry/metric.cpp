// Geometry of the unstructured grid after every grid change: cell vectors, half widths, areas and
// volumes with their checks, surface normals and side codes, flow flags, nest-link donors, the
// cells of enclosing blocks, the cellvol histogram and the interface cell lists of block 1,
// whose counts are compared with those of the neighbouring blocks.
#include "geometry/metric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mpi.h>
#include <omp.h>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"
#include "grid/grid_work_maps.h"

int* UpstreamBoundaryCells = nullptr;
int* DownstreamBoundaryCells = nullptr;
int InterfaceCellCapacity = 0;
int BlockNested[MaxBlockNested];
double TimingStamps[MaxTimingStamps];

namespace {

constexpr int HistogramBins = 101;
constexpr int TagUpstreamCount = 50;     // an upstream interface count, sent to rank - 1
constexpr int TagDownstreamCount = 51;   // a downstream interface count, sent to rank + 1

bool IsCell(int c) { return c >= 1 && c <= NoCells; }
bool IsSurface(int s) { return s >= 1 && s <= NoSurfaces; }

// Bottom cell of structured column (i, j), stored as a double in slot 0 of ColumnLevels;
// 0 for a dry column or one outside the structured grid.
int ColumnBottomCell(int i, int j)
{
    if (!ColumnLevels || i < 0 || j < 0 || i > NoGridLinesI + 1 || j > NoGridLinesJ + 1) return 0;
    const double v = ColumnLevels[i][j][0];
    return (v >= 1.0 && v < NoCells + 1.0) ? int(v) : 0;
}

// Next cell up a column, 0 at the top; a link outside the cell range also ends the walk.
int CellAbove(int c)
{
    const int t = Ccellt[c];
    return IsCell(t) ? t : 0;
}

int CellsInColumn(int i, int j)
{
    int n = 0;
    for (int c = ColumnBottomCell(i, j); c != 0 && n <= NoCells; c = CellAbove(c)) ++n;
    return n;
}

// The eight corner points of cell c, corner k at index k - 1.
void CornerPoints(int c, int p[8])
{
    p[0] = Cpoint1[c]; p[1] = Cpoint2[c]; p[2] = Cpoint3[c]; p[3] = Cpoint4[c];
    p[4] = Cpoint5[c]; p[5] = Cpoint6[c]; p[6] = Cpoint7[c]; p[7] = Cpoint8[c];
}

// Bed cell of the column of c, found at the bottom of the column.
int BedCellOfColumn(int c)
{
    int b = c;
    for (int n = 0; IsCell(Ccellb[b]) && n < NoCells; ++n) b = Ccellb[b];
    return Cbedcell[b];
}

// Corner order of the reports: each bottom corner beside the top corner above it.
constexpr int PairedCorners[8] = {1, 5, 2, 6, 3, 7, 4, 8};

[[noreturn]] void ReportZeroVolume(int c)
{
    int p[8];
    CornerPoints(c, p);
    AppendToLog("In metric, Error for cell %d, zero volume: %lf\n ", c, Volume[c]);
    const int b = Cbedcell[c];
    AppendToLog("Bed cell %d\n", b);
    if (Bkooi && Bkooj && b >= 0 && b <= NoBedCells) AppendToLog("Cell indexes: i=%d, j=%d\n", Bkooi[b], Bkooj[b]);
    AppendToLog("Iter = %d\n", Iter);
    AppendToLog("idist,jdist,kdist = %lf %lf %lf\n", Cidist[c], Cjdist[c], Ckdist[c]);
    AppendToLog("Careax = %lf, Careay = %lf, Careaz = %lf\n", Careax[c], Careay[c], Careaz[c]);
    AppendToLog("Coordinates: x: %lf %lf %lf %lf\n", Px[p[0]], Px[p[1]], Px[p[2]], Px[p[3]]);
    AppendToLog("Coordinates: x: %lf %lf %lf %lf\n", Px[p[4]], Px[p[5]], Px[p[6]], Px[p[7]]);
    AppendToLog("Coordinates: y: %lf %lf %lf %lf\n", Py[p[0]], Py[p[1]], Py[p[2]], Py[p[3]]);
    AppendToLog("Coordinates: y: %lf %lf %lf %lf\n", Py[p[4]], Py[p[5]], Py[p[6]], Py[p[7]]);
    AppendToLog("Coordinates: z: %lf %lf %lf %lf\n", Pz[p[0]], Pz[p[1]], Pz[p[2]], Pz[p[3]]);
    FatalExit(-1, nullptr, "Coordinates: z: %lf %lf %lf %lf\n", Pz[p[4]], Pz[p[5]], Pz[p[6]], Pz[p[7]]);
}

[[noreturn]] void ReportSkewedCell(int c)
{
    int p[8];
    CornerPoints(c, p);
    AppendToLog("In metric, Error for cell %d, skewed in horizontal direction\n", c);
    AppendToLog("Iter = %d\n", Iter);
    AppendToLog("Cdxdk,Cdydk = %lf %lf\n", Cdxdk[c], Cdydk[c]);
    AppendToLog("Both these numbers should have very small values\n");
    AppendToLog("This error may be due to too large numbers in the geometry data\n");
    AppendToLog("A correction is to use a local coordinate system,\n");
    AppendToLog("with origo close to the work area\n");
    AppendToLog("Another cause of the error may be incorrect data in the input files\n");
    AppendToLog("Then check that pairs of coordinates below are identical:\n");
    AppendToLog("Coordinates: x and y values for the eight corners of the cell: \n");
    for (int k : PairedCorners) AppendToLog("Point %d: %lf %lf\n", k, Px[p[k - 1]], Py[p[k - 1]]);
    AppendToLog("Indexes for pointers to cells: \n");
    for (int k = 1; k <= 8; ++k) AppendToLog("Point %d: %d\n", k, p[k - 1]);
    if (Cbedcell && Bkooi && Bkooj) {
        const int b = BedCellOfColumn(c);
        if (b >= 0 && b <= NoBedCells) AppendToLog("Grid indexes: (%d,%d)\n", Bkooi[b], Bkooj[b]);
    }
    AppendToLog("Neighbour cells: \n");
    FatalExit(-1, nullptr, "North: %d, South: %d, East: %d, West: %d, Top: %d, Bottom: %d\n", Ccelln[c], Ccells[c],
              Ccelle[c], Ccellw[c], Ccellt[c], Ccellb[c]);
}

[[noreturn]] void ReportInvertedCell(int c)
{
    int p[8];
    CornerPoints(c, p);
    AppendToLog("In metric, Error for cell %d, negative vertical direction\n", c);
    AppendToLog("Iter = %d\n", Iter);
    AppendToLog("Cdzdk = %le\n", Cdzdk[c]);
    AppendToLog("Ccellb = %d\n", Ccellb[c]);
    AppendToLog("Ckdist[Ccellt[ll]] = %le\n", Ckdist[Ccellt[c]]);
    for (int l = 0; l < 7; ++l) {
        const int k = PairedCorners[l];
        AppendToLog("Point %d: %lf %lf %le\n", k, Px[p[k - 1]], Py[p[k - 1]], Pz[p[k - 1]]);
    }
    FatalExit(-1, nullptr, "Point 8: %lf %lf %le\n", Px[p[7]], Py[p[7]], Pz[p[7]]);
}

// Face-to-face vectors, half widths, centroid, areas and volume of every cell; the first
// degenerate cell ends the process.
void ComputeCellGeometry()
{
    for (int c = 1; c <= NoCells; ++c) {
        int p[8];
        CornerPoints(c, p);
        double x[8], y[8], z[8];
        for (int k = 0; k < 8; ++k) { x[k] = Px[p[k]]; y[k] = Py[p[k]]; z[k] = Pz[p[k]]; }

        // I: east minus west corners, J: north minus south, K: top minus bottom
        const double ix = (x[1] + x[2] + x[5] + x[6]) - (x[0] + x[3] + x[4] + x[7]);
        const double iy = (y[1] + y[2] + y[5] + y[6]) - (y[0] + y[3] + y[4] + y[7]);
        const double iz = (z[1] + z[2] + z[5] + z[6]) - (z[0] + z[3] + z[4] + z[7]);
        const double jx = (x[2] + x[3] + x[6] + x[7]) - (x[0] + x[1] + x[4] + x[5]);
        const double jy = (y[2] + y[3] + y[6] + y[7]) - (y[0] + y[1] + y[4] + y[5]);
        const double jz = (z[2] + z[3] + z[6] + z[7]) - (z[0] + z[1] + z[4] + z[5]);
        const double kx = (x[4] + x[5] + x[6] + x[7]) - (x[0] + x[1] + x[2] + x[3]);
        const double ky = (y[4] + y[5] + y[6] + y[7]) - (y[0] + y[1] + y[2] + y[3]);
        const double kz = (z[4] + z[5] + z[6] + z[7]) - (z[0] + z[1] + z[2] + z[3]);

        Cdxdi[c] = 0.25 * ix; Cdydi[c] = 0.25 * iy; Cdzdi[c] = 0.25 * iz;
        Cdxdj[c] = 0.25 * jx; Cdydj[c] = 0.25 * jy; Cdzdj[c] = 0.25 * jz;
        Cdxdk[c] = 0.25 * kx; Cdydk[c] = 0.25 * ky; Cdzdk[c] = 0.25 * kz;
        Cidist[c] = 0.125 * std::sqrt(ix * ix + iy * iy + iz * iz);
        Cjdist[c] = 0.125 * std::sqrt(jx * jx + jy * jy + jz * jz);
        Ckdist[c] = 0.125 * std::sqrt(kx * kx + ky * ky + kz * kz);
        Cxcenter[c] = 0.125 * (x[0] + x[1] + x[2] + x[3] + x[4] + x[5] + x[6] + x[7]);
        Cycenter[c] = 0.125 * (y[0] + y[1] + y[2] + y[3] + y[4] + y[5] + y[6] + y[7]);
        Czcenter[c] = 0.125 * (z[0] + z[1] + z[2] + z[3] + z[4] + z[5] + z[6] + z[7]);

        // signed bottom area from the diagonals 1-3 and 2-4, positive counter-clockwise from above
        Careaz[c] = 0.5 * ((x[0] - x[2]) * (y[1] - y[3]) - (y[0] - y[2]) * (x[1] - x[3]));
        Volume[c] = 2.0 * Careaz[c] * Ckdist[c];
        Careay[c] = 2.0 * std::sqrt(Cdxdi[c] * Cdxdi[c] + Cdydi[c] * Cdydi[c]) * Ckdist[c];
        Careax[c] = 2.0 * std::sqrt(Cdxdj[c] * Cdxdj[c] + Cdydj[c] * Cdydj[c]) * Ckdist[c];

        if (!(Volume[c] >= 1e-30)) ReportZeroVolume(c);   // NaN counts as zero volume
        if (std::fabs(Cdxdk[c]) > 1e-7 || std::fabs(Cdydk[c]) > 1e-7) ReportSkewedCell(c);
        if (Cdzdk[c] < 0.0) ReportInvertedCell(c);
    }
}

// Side code, far cell and half width of surface s as seen from cell c; a later side overrides
// an earlier one, and fields of a side that does not match stay as they were.
void SideSeenFrom(int c, int s, int& type, int& far, double& dist)
{
    if (Csurfs[c] == s) { type = 1; far = Ccelln[c]; dist = Cjdist[c]; }
    if (Csurfe[c] == s) { type = 2; far = Ccellw[c]; dist = Cidist[c]; }
    if (Csurfn[c] == s) { type = 3; far = Ccells[c]; dist = Cjdist[c]; }
    if (Csurfw[c] == s) { type = 4; far = Ccelle[c]; dist = Cidist[c]; }
    if (Csurfb[c] == s) { type = 5; far = Ccellt[c]; dist = Ckdist[c]; }
    if (Csurft[c] == s) { type = 6; far = Ccellb[c]; dist = Ckdist[c]; }
}

// Area, unit normal and area vector from the diagonals 1-3 and 2-4; side codes from both cells.
void ComputeSurfaceGeometry()
{
    for (int s = 1; s <= NoSurfaces; ++s) {
        const int q1 = Fpoint1[s], q2 = Fpoint2[s], q3 = Fpoint3[s], q4 = Fpoint4[s];
        const double d1x = Px[q1] - Px[q3], d1y = Py[q1] - Py[q3], d1z = Pz[q1] - Pz[q3];
        const double d2x = Px[q2] - Px[q4], d2y = Py[q2] - Py[q4], d2z = Pz[q2] - Pz[q4];
        const double nx = d1y * d2z - d1z * d2y;
        const double ny = d1z * d2x - d1x * d2z;
        const double nz = d1x * d2y - d1y * d2x;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        Farea[s] = 0.5 * len;
        Fnormalx[s] = nx / (len + 1e-20);
        Fnormaly[s] = ny / (len + 1e-20);
        Fnormalz[s] = nz / (len + 1e-20);
        Fareax[s] = 0.5 * nx;
        Fareay[s] = 0.5 * ny;
        Fareaz[s] = 0.5 * nz;
        Ftype1[s] = Ftype2[s] = 0;
        if (IsCell(Fcell1[s])) SideSeenFrom(Fcell1[s], s, Ftype1[s], Ffarcell1[s], Fdist1[s]);
        if (IsCell(Fcell2[s])) SideSeenFrom(Fcell2[s], s, Ftype2[s], Ffarcell2[s], Fdist2[s]);
    }
}

// Shoreline corner cells (F 235): doubled or halved side areas, doubled volume, or face areas
// from the larger of the opposite side surfaces.
void AdjustCornerCells()
{
    if (CornerCellMode != 2 && CornerCellMode != 3 && CornerCellMode != 4 && CornerCellMode != 22) return;
    const double factor = CornerCellMode == 2 ? 2.0 : 0.5;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ctrekant[c] == 0) continue;
        if (CornerCellMode == 3) {
            Volume[c] *= 2.0;
        } else if (CornerCellMode == 22) {
            Careax[c] = std::max(Farea[Csurfe[c]], Farea[Csurfw[c]]);
            Careay[c] = std::max(Farea[Csurfs[c]], Farea[Csurfn[c]]);
        } else {
            const int neighbour[4] = {Ccelle[c], Ccelln[c], Ccells[c], Ccellw[c]};
            const int surface[4] = {Csurfe[c], Csurfn[c], Csurfs[c], Csurfw[c]};
            for (int k = 0; k < 4; ++k)
                if (neighbour[k] > 0 && IsSurface(surface[k])) Farea[surface[k]] *= factor;
        }
    }
}

// Faces with several neighbours (F 137): each neighbour's facing surface takes c as its cell on
// the side of c; the neighbours on a side are n consecutive cells from the first list entry.
void LinkMultiNeighbourSurfaces()
{
    if (MultiNeighbourCells <= 0 || !CnoE || !CnbListE) return;
    for (int c = 1; c <= NoCells; ++c) {
        for (int k = 0; k < CnoE[c]; ++k) {
            const int e = CnbListE[c][0] + k;
            if (!IsCell(e) || !IsSurface(Csurfw[e])) continue;
            const int s = Csurfw[e];
            Fcell1[s] = c; Ftype1[s] = 2; Ffarcell1[s] = Ccellw[c]; Fdist1[s] = Cidist[c];
        }
        if (CnoE[c] > 0 && IsCell(Ccelle[c])) Fdist2[Csurfw[Ccelle[c]]] = Cidist[Ccelle[c]];

        for (int k = 0; k < CnoW[c]; ++k) {
            const int w = CnbListW[c][0] + k;
            if (!IsCell(w) || !IsSurface(Csurfe[w])) continue;
            const int s = Csurfe[w];
            Fcell2[s] = c; Ftype2[s] = 4; Ffarcell2[s] = Ccelle[c]; Fdist2[s] = Cidist[c];
        }
        if (CnoW[c] > 0 && IsCell(Ccellw[c])) Fdist1[Csurfe[Ccellw[c]]] = Cidist[Ccellw[c]];

        for (int k = 0; k < CnoN[c]; ++k) {
            const int m = CnbListN[c][0] + k;
            if (!IsCell(m) || !IsSurface(Csurfs[m])) continue;
            const int s = Csurfs[m];
            Fcell1[s] = c; Ftype1[s] = 3; Ffarcell1[s] = Ccells[c]; Fdist1[s] = Cjdist[c];
        }
        if (CnoN[c] > 0 && IsCell(Ccelln[c])) Fdist2[Csurfs[Ccelln[c]]] = Cjdist[Ccelln[c]];

        for (int k = 0; k < CnoS[c]; ++k) {
            const int m = CnbListS[c][0] + k;
            if (!IsCell(m) || !IsSurface(Csurfn[m])) continue;
            const int s = Csurfn[m];
            Fcell2[s] = c; Ftype2[s] = 1; Ffarcell2[s] = Ccelln[c]; Fdist2[s] = Cjdist[c];
        }
        if (CnoS[c] > 0 && IsCell(Ccells[c])) Fdist1[Csurfn[Ccells[c]]] = Cjdist[Ccells[c]];
    }
}

// Near-vertical inner surfaces (F 230): the normal takes the tilt of the top surfaces of its cells.
void TiltNearVerticalSurfaces()
{
    if (VerticalSurfaceFix != 1) return;
    for (int s = 1; s <= NoSurfaces; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if (!(Fnormalz[s] < 0.01) || !IsCell(c1) || !IsCell(c2)) continue;
        const double e = 0.5 * (Fnormalz[Csurft[c1]] + Fnormalz[Csurft[c2]]);
        const double f = std::sqrt(std::max(0.0, 1.0 - e * e));
        const double h = std::sqrt(Fnormalx[s] * Fnormalx[s] + Fnormaly[s] * Fnormaly[s] + f * f);
        Fnormalx[s] /= h;
        Fnormaly[s] /= h;
        Fnormalz[s] = f / h;
        Fareax[s] = Farea[s] * Fnormalx[s];
        Fareay[s] = Farea[s] * Fnormaly[s];
        Fareaz[s] = Farea[s] * Fnormalz[s];
    }
}

struct SideTriple {
    int far;
    double dist;
    int type;
};

// Far cell, half width and side code of the occupied side of s (side 1 when it has a code).
SideTriple OccupiedSide(int s)
{
    if (Ftype1[s] != 0) return {Ffarcell1[s], Fdist1[s], Ftype1[s]};
    return {Ffarcell2[s], Fdist2[s], Ftype2[s]};
}

void SetFreeSide(int s, const SideTriple& t)
{
    if (Ftype1[s] != 0) { Ffarcell2[s] = t.far; Fdist2[s] = t.dist; Ftype2[s] = t.type; }
    else { Ffarcell1[s] = t.far; Fdist1[s] = t.dist; Ftype1[s] = t.type; }
}

// Coincident surface pairs: each surface sees the other's cell as the one beyond its free side.
void LinkConnectingSurfaces()
{
    if (!ConnectingSurfaces) return;
    const int rows = std::min(NoConnectingSurfaces, MaxConnectingSurfaces - 1);
    for (int r = 1; r <= rows; ++r) {
        const int a = ConnectingSurfaces[r][0], b = ConnectingSurfaces[r][1];
        if (!IsSurface(a) || !IsSurface(b)) continue;
        const SideTriple ta = OccupiedSide(a), tb = OccupiedSide(b);
        SetFreeSide(a, tb);
        SetFreeSide(b, ta);
    }
}

// Inner surfaces flow; boundary surfaces are walls or open by F 70, the bed is always a wall.
int FlowFlag(int s)
{
    const int w = WallMode;
    if (Fcell1[s] > 0 && Fcell2[s] > 0) return 1;
    if (w == 5) return (Ftype1[s] == 6 && Fcell2[s] == 0) ? -1 : 0;
    if (Ftype1[s] == 6 && Fcell2[s] == 0 && w != 4) return 0;   // the water surface is open
    if (Ftype2[s] == 5 && Fcell1[s] == 0) return -1;            // the bed, whatever its area
    if (Farea[s] < MinimumSurfaceArea) return 0;
    if (w == 0 || w == 3 || w == 4) return -1;
    if (w == 1) return (Ftype1[s] == 0 && Ftype2[s] == 5) ? -1 : 0;
    return 0;
}

void SetFlowFlags()
{
    for (int s = 1; s <= NoSurfaces; ++s) {
        Fflagflow[s] = FlowFlag(s);
        Fsign[s] = (Ftype2[s] == 1 || Ftype2[s] == 4 || Ftype2[s] == 5) ? 1 : -1;
    }
}

// In a run of several blocks (F 308) the end faces of block 1 join the neighbouring blocks.
void OpenBlockEnds()
{
    if (FileBlockNumber <= 0 || NoBlocks < 1) return;
    const BlockRecord& b = BlockRecords[1];
    for (int j = b.j1; j <= b.j2; ++j) {
        for (int c = ColumnBottomCell(b.i1, j), n = 0; c != 0 && n < NoCells; c = CellAbove(c), ++n)
            if (IsSurface(Csurfw[c]) && Fflagflow[Csurfw[c]] == -1) Fflagflow[Csurfw[c]] = 0;
        for (int c = ColumnBottomCell(b.i2, j), n = 0; c != 0 && n < NoCells; c = CellAbove(c), ++n)
            if (IsSurface(Csurfe[c]) && Fflagflow[Csurfe[c]] == -1) Fflagflow[Csurfe[c]] = 0;
    }
}

// Clears the neighbour of cell c on side code t (1 south, 2 east, 3 north, 4 west).
void ClearNeighbour(int c, int t)
{
    if (t == 1) Ccells[c] = 0;
    else if (t == 2) Ccelle[c] = 0;
    else if (t == 3) Ccelln[c] = 0;
    else if (t == 4) Ccellw[c] = 0;
}

// Tiny inner side surfaces (F 159 = 5) cut their two cells apart; the flow flag stays.
void CutTinySurfaces()
{
    if (WetMapFinalPass != 5) return;
    for (int s = 1; s <= NoSurfaces; ++s) {
        if (!(Farea[s] < MinimumSurfaceArea) || !IsCell(Fcell1[s]) || !IsCell(Fcell2[s])) continue;
        ClearNeighbour(Fcell1[s], Ftype1[s]);
        ClearNeighbour(Fcell2[s], Ftype2[s]);
    }
}

// Nest-link surfaces are open, except a bottom link of a layered block.
void OpenNestLinkSurfaces()
{
    if (!NestLinkSurface || !NestLinkBlock) return;
    const int links = std::min(NoNestLinks, MaxNestLinks - 1);
    for (int n = 1; n <= links; ++n) {
        const int s = NestLinkSurface[n], b = NestLinkBlock[n];
        if (!IsSurface(s)) continue;
        const bool bottom = Ftype1[s] == 5 || Ftype2[s] == 5;
        const bool layered = b >= 0 && b < MaxBlockRecords && BlockRecords[b].layered == 1;
        if (!(bottom && layered)) Fflagflow[s] = 0;
    }
}

// Number of cells from c down to the bed, c included; 0 without a cell.
int LevelFromBed(int c)
{
    int n = 0;
    for (; IsCell(c) && n <= NoCells; c = Ccellb[c]) ++n;
    return n;
}

// Inflow and outflow faces are open; inflow groups record the level of the cell behind each face.
void PrepareDischargeGroups()
{
    const bool levels = CyclicInterval > 0 || NoInflowPoints > 0;
    for (int g = 1; g <= 9; ++g) {
        DischargeGroup& d = DischargeGroups[g];
        const int n = std::clamp(d.noSurfaces, 0, GroupSurfaceLevelOffset);
        for (int k = 0; k < n; ++k)
            if (IsSurface(d.surfaces[k])) Fflagflow[d.surfaces[k]] = 0;
        if (!levels || d.type != 1) continue;
        for (int k = 0; k < n; ++k) {
            const int s = d.surfaces[k];
            const int c = !IsSurface(s) ? 0 : (Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]);
            d.surfaces[GroupSurfaceLevelOffset + k] = LevelFromBed(c);
        }
    }
}

struct Point3 {
    double x, y, z;
};

Point3 SurfaceCentre(int s)
{
    const int q[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
    Point3 m{0.0, 0.0, 0.0};
    for (int p : q) { m.x += 0.25 * Px[p]; m.y += 0.25 * Py[p]; m.z += 0.25 * Pz[p]; }
    return m;
}

// The cell of [first, last] above the level of m whose centroid is nearest to m.
int NearestCellAbove(const Point3& m, int first, int last)
{
    int best = 0;
    double bestDist = 1e30;
    for (int k = first; k <= last; ++k) {
        if (!(Czcenter[k] > m.z)) continue;
        const double dx = Cxcenter[k] - m.x, dy = Cycenter[k] - m.y, dz = Czcenter[k] - m.z;
        const double d = dx * dx + dy * dy + dz * dz;
        if (d < bestDist) { best = k; bestDist = d; }
    }
    return best;
}

// The top cell of [first, last] horizontally nearest to m on the outer side of surface s,
// other than the cells already taken.
int NearestTopCellOutside(int s, const Point3& m, int first, int last, const int taken[4], int ntaken)
{
    const double sign = Fcell1[s] != 0 ? 1.0 : -1.0;
    int best = 0;
    double bestDist = 1e30;
    for (int k = first; k <= last; ++k) {
        if (Ccellt[k] != 0) continue;
        const double dx = Cxcenter[k] - m.x, dy = Cycenter[k] - m.y;
        if (!(sign * (dx * Fnormalx[s] + dy * Fnormaly[s]) > 0.0)) continue;
        bool used = false;
        for (int l = 0; l < ntaken; ++l) used = used || taken[l] == k;
        const double d = dx * dx + dy * dy;
        if (!used && d < bestDist) { best = k; bestDist = d; }
    }
    return best;
}

// The cell of the column below top cell t whose centroid level is nearest to z; the upper of
// two equally near cells.
int NearestInColumnBelow(int t, double z)
{
    int best = t;
    double bestDist = std::fabs(Czcenter[t] - z);
    for (int c = Ccellb[t], n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n) {
        const double d = std::fabs(Czcenter[c] - z);
        if (d < bestDist) { best = c; bestDist = d; }
    }
    return best;
}

// Four donor cells of block 1 per nest link and the unit vectors from the link surface to them;
// a single link gets none. With F 126 only the nesting marks of the blocks are set.
void FindNestLinkDonors()
{
    if (NoNestLinks <= 1) return;
    if (NoConnectionSources > 0) {
        for (int b = 1; b <= NoBlocks && b < MaxBlockNested; ++b)
            BlockNested[b] = BlockRecords[b].nestLevel == 1 ? 1 : 0;
        return;
    }
    if (!NestLinkDonors || !NestLinkDirections || !NestLinkSurface) return;
    const int first = NoBlocks >= 1 ? std::max(1, BlockRecords[1].firstCell) : 1;
    const int last = NoBlocks >= 1 ? std::min(NoCells, BlockRecords[1].lastCell) : 0;
    const int links = std::min(NoNestLinks, MaxNestLinks - 1);
    for (int n = 1; n <= links; ++n) {
        const int s = NestLinkSurface[n];
        int donor[4] = {0, 0, 0, 0};
        if (!IsSurface(s)) continue;
        const Point3 m = SurfaceCentre(s);
        if (TopConnections > 0 && Ftype1[s] == 6) {
            donor[0] = NearestCellAbove(m, first, last);
        } else {
            for (int l = 0; l < 4; ++l) donor[l] = NearestTopCellOutside(s, m, first, last, donor, l);
            for (int l = 0; l < 4; ++l)
                if (donor[l] != 0) donor[l] = NearestInColumnBelow(donor[l], m.z);
        }
        for (int l = 0; l < 4; ++l) {
            NestLinkDonors[n][l] = donor[l];
            double* dir = NestLinkDirections[n][l];
            if (donor[l] == 0) { dir[0] = dir[1] = dir[2] = 0.0; continue; }
            const double dx = Cxcenter[donor[l]] - m.x, dy = Cycenter[donor[l]] - m.y, dz = Czcenter[donor[l]] - m.z;
            const double len = std::sqrt(dx * dx + dy * dy + dz * dz + 1e-20);
            dir[0] = dx / len; dir[1] = dy / len; dir[2] = dz / len;
        }
    }
}

// Nearest cell of the blocks of nesting level `level` (the last block record excepted) within a
// bound set by the size of c; the vertical term of the bound is weighted by `vertical`.
int NearestEnclosingCell(int c, int level, double vertical)
{
    const double di = 2.0 * Cidist[c], dj = 2.0 * Cjdist[c], dk = 2.0 * Ckdist[c];
    double bound = di * di + dj * dj + vertical * dk * dk;
    int best = 0;
    for (int p = 1; p <= NoBlocks - 1; ++p) {
        if (BlockRecords[p].nestLevel != level) continue;
        const int last = std::min(NoCells, BlockRecords[p].lastCell);
        for (int k = std::max(1, BlockRecords[p].firstCell); k <= last; ++k) {
            const double dx = Cxcenter[k] - Cxcenter[c], dy = Cycenter[k] - Cycenter[c], dz = Czcenter[k] - Czcenter[c];
            const double d = dx * dx + dy * dy + dz * dz;
            if (d < bound) { best = k; bound = d; }
        }
    }
    return best;
}

// Before the column index exists: centroid search per cell of every nested block. The threaded
// path (F 206, F 269) bounds the search by the cell diagonal, the sequential one weights the
// vertical term tenfold.
void NearestCellsByCentroids()
{
    if (NoBlocks <= 1) return;
    const bool threaded = NumThreads != 0 && ThreadSwitches[11] != 1;
    const int threads = std::max(1, NumThreads);
    for (int b = 1; b <= NoBlocks; ++b) {
        const int level = BlockRecords[b].nestLevel - 1;
        if (level < 0) continue;
        const int first = std::max(1, BlockRecords[b].firstCell), last = std::min(NoCells, BlockRecords[b].lastCell);
        if (threaded) {
            #pragma omp parallel for schedule(static) num_threads(threads)
            for (int c = first; c <= last; ++c) Cparent[c] = NearestEnclosingCell(c, level, 1.0);
        } else {
            for (int c = first; c <= last; ++c) Cparent[c] = NearestEnclosingCell(c, level, 10.0);
        }
    }
}

double HorizontalDistance2(int a, int b)
{
    const double dx = Cxcenter[a] - Cxcenter[b], dy = Cycenter[a] - Cycenter[b];
    return dx * dx + dy * dy;
}

// The cell of the column from bottom cell pc upward whose centroid level is nearest to z.
int NearestInColumnAbove(int pc, double z)
{
    int best = 0;
    double bestDist = 1e30;
    for (int k = pc, n = 0; k != 0 && n < NoCells; k = CellAbove(k), ++n) {
        const double d = std::fabs(Czcenter[k] - z);
        if (d < bestDist) { best = k; bestDist = d; }
    }
    return best;
}

// Once the column index exists: every nested column takes, of the parent column and its north,
// east and north-east neighbours, the one nearest to it, and each of its cells the cell of that
// column nearest in level.
void NearestCellsByColumns()
{
    int start = NoBedCells, end = 0;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (BlockRecords[b].nestLevel <= 0) continue;
        start = std::min(start, BlockRecords[b].firstBedCell);
        end = std::max(end, BlockRecords[b].lastBedCell);
    }
    start = std::max(start, 1);
    end = std::min(end, NoBedCells);
    for (int q = start; q <= end; ++q) {
        const int oc = ColumnBottomCell(Bkooi[q], Bkooj[q]);
        if (oc == 0) continue;
        const int pq = Bparent ? Bparent[q] : 0;
        const int pc = (pq >= 1 && pq <= NoBedCells) ? ColumnBottomCell(Bkooi[pq], Bkooj[pq]) : 0;
        int candidate[4] = {pc, 0, 0, 0};
        if (pc != 0) {
            candidate[1] = Ccelln[pc];
            candidate[2] = Ccelle[pc];
            candidate[3] = Ccelle[candidate[1]] != 0 ? Ccelle[candidate[1]] : Ccelln[candidate[2]];
        }
        int chosen = candidate[0];
        double nearest = IsCell(chosen) ? HorizontalDistance2(chosen, oc) : 1e30;
        for (int l = 1; l < 4; ++l) {
            const double d = IsCell(candidate[l]) ? HorizontalDistance2(candidate[l], oc) : 1e30;
            if (d < nearest) { chosen = candidate[l]; nearest = d; }
        }
        if (!IsCell(chosen)) chosen = 0;
        for (int c = oc, n = 0; c != 0 && n < NoCells; c = CellAbove(c), ++n)
            Cparent[c] = chosen != 0 ? NearestInColumnAbove(chosen, Czcenter[c]) : 0;
    }
}

// Bin of level z, or -1 outside the 101 bins; without a positive width everything is in bin 0.
int HistogramBin(double z, double zmin, double width)
{
    if (!(width > 0.0)) return 0;
    const double v = (z - zmin) / width + 1e-6;
    return (v >= 0.0 && v < double(HistogramBins)) ? int(v) : -1;
}

void WriteHistogram(FILE* f, const long bins[HistogramBins], double zmin, double width)
{
    for (int k = 0; k < HistogramBins; ++k) std::fprintf(f, "%lf %lf\n", k * width + zmin, double(bins[k]));
}

FILE* OpenCellvol(const char* mode)
{
    FILE* f = std::fopen("cellvol", mode);
    if (!f) FatalExit(-3, "cannot open file 'cellvol' ", "Error: cannot open file 'cellvol'\n");
    return f;
}

// Counts the points (E records) of geodata into the bins; the file is read to its end or to Z.
long CountGeodataPoints(FILE* g, long bins[HistogramBins], double zmin, double width, long& outside)
{
    long points = 0;
    for (int ch = std::fgetc(g); ch != EOF && ch != 'Z'; ch = std::fgetc(g)) {
        if (ch != 'E') continue;
        double x, y, z;
        if (ScanFileValues(g, "geodata", " %lf %lf %lf", &x, &y, &z) != 3) continue;
        ++points;
        const int k = HistogramBin(z, zmin, width);
        if (k < 0) ++outside;
        else ++bins[k];
    }
    return points;
}

// Histogram of the bottom levels of the bed cells in cellvol (F 212 = 12), followed by one of
// the geodata levels when that file exists.
void WriteCellVolumeHistogram()
{
    double zmin = 10000.0, zmax = -100000.0;
    for (int c = 1; c <= NoCells; ++c) {
        zmin = std::min(zmin, Czcenter[c] - Ckdist[c]);
        zmax = std::max(zmax, Czcenter[c]);
    }
    const double width = (zmax - zmin) / 100.0;
    long bins[HistogramBins] = {};
    long outside = 0;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] != 0) continue;
        const int k = HistogramBin(Czcenter[c] - Ckdist[c], zmin, width);
        if (k < 0) ++outside;
        else ++bins[k];
    }
    if (outside > 0) AppendToLog("cellvol: %ld bed cells outside the histogram levels left out\n", outside);
    FILE* f = OpenCellvol("w");
    WriteHistogram(f, bins, zmin, width);
    std::fclose(f);

    char name[32];
    if (FileBlockNumber > 0) std::snprintf(name, sizeof name, "geodata.mpi%d", FileBlockNumber);
    else std::snprintf(name, sizeof name, "geodata");
    FILE* g = std::fopen(name, "r");
    if (!g) return;
    std::fill_n(bins, HistogramBins, 0L);
    outside = 0;
    const long points = CountGeodataPoints(g, bins, zmin, width, outside);
    std::fclose(g);
    if (outside > 0) AppendToLog("cellvol: %ld points of %s outside the histogram levels left out\n", outside, name);
    f = OpenCellvol("a");
    std::fprintf(f, "No. points used in geodata file: %ld\n", points);
    WriteHistogram(f, bins, zmin, width);
    std::fclose(f);
}

// Lists sized from the grid, created when metric first needs them (again only if G 1 changed).
void EnsureInterfaceCellLists()
{
    const int capacity = (NoGridLinesJ + 2) * std::max(NoLevels, 1);
    if (UpstreamBoundaryCells && capacity == InterfaceCellCapacity) return;
    ReleaseBlock(UpstreamBoundaryCells);
    ReleaseBlock(DownstreamBoundaryCells);
    UpstreamBoundaryCells = static_cast<int*>(AllocateZeroed(std::size_t(capacity), sizeof(int)));
    DownstreamBoundaryCells = static_cast<int*>(AllocateZeroed(std::size_t(capacity), sizeof(int)));
    InterfaceCellCapacity = capacity;
    EnsureInterfaceBuffers(capacity);
    if (!UpstreamBoundaryCells || !DownstreamBoundaryCells)
        FatalExit(1, nullptr, "Error in metric: no memory for the interface cell lists of %d cells\n", capacity);
}

// Appends the cells of column (i, j), bottom to top, to an interface list.
void AppendColumn(int i, int j, int* list, int& count, const char* side)
{
    for (int c = ColumnBottomCell(i, j); c != 0; c = CellAbove(c)) {
        if (count >= InterfaceCellCapacity)
            FatalExit(1, nullptr, "Error in metric: more than %d cells on the %s interface of block 1\n",
                      InterfaceCellCapacity, side);
        list[count++] = c;
    }
}

void BuildInterfaceCellLists()
{
    UpstreamBoundaryCellCount = DownstreamBoundaryCellCount = 0;
    if (NoBlocks < 1) return;
    EnsureInterfaceCellLists();
    const BlockRecord& b = BlockRecords[1];
    for (int j = b.j1; j <= b.j2; ++j) {
        AppendColumn(b.i1, j, UpstreamBoundaryCells, UpstreamBoundaryCellCount, "upstream");
        AppendColumn(b.i2, j, DownstreamBoundaryCells, DownstreamBoundaryCellCount, "downstream");
    }
}

// Levels at the nodes beside column line i and the cell counts of its columns, after a count
// that differs from the neighbouring block's.
void ReportInterfaceMismatch(const char* side, int received, int own, int i)
{
    AppendToLog("Error in metric: %s boundary cells: %d %d\n", side, received, own);
    if (NoBlocks < 1 || !ColumnLevels) return;
    const BlockRecord& b = BlockRecords[1];
    const bool nodes = i >= 1 && i <= NoGridLinesI + 1;
    for (int j = std::max(b.j1 - 1, 0); nodes && j <= std::min(b.j2, NoGridLinesJ + 1); ++j)
        AppendToLog("zvals: %d %lf %lf %lf %lf\n", j, ColumnLevels[i - 1][j][NoLevels], ColumnLevels[i][j][NoLevels],
                    ColumnLevels[i - 1][j][1], ColumnLevels[i][j][1]);
    for (int j = b.j1; j <= b.j2; ++j) AppendToLog("Cells: j=%d, cellno=%d\n", j, CellsInColumn(i, j));
}

// Waits for one count from a neighbour; any other number of values ends the job.
int ReceivedCount(MPI_Request& request, const int* buffer, int tag, int neighbour)
{
    MPI_Status status;
    MPI_Wait(&request, &status);
    int values = 0;
    MPI_Get_count(&status, MPI_INT, &values);
    if (values != 1)
        FatalExit(1, nullptr, "Error in metric: message with tag %d from process %d holds %d values, expected %d\n",
                  tag, neighbour, values, 1);
    return buffer[0];
}

// The interface counts of block 1 against those of the neighbouring blocks: a difference is
// logged and the run goes on.
void ExchangeInterfaceCounts()
{
    int fromUpstream = 0, fromDownstream = 0;
    const bool hasUpstream = ProcessCount > 1 && ProcessRank > 0;
    const bool hasDownstream = ProcessCount > 1 && ProcessRank < ProcessCount - 1;
    if (ProcessCount > 1) {
        int upBuffer[2] = {0, 0}, downBuffer[2] = {0, 0};   // room for one value more than expected
        MPI_Request up = MPI_REQUEST_NULL, down = MPI_REQUEST_NULL;
        if (hasUpstream)
            MPI_Irecv(upBuffer, 2, MPI_INT, ProcessRank - 1, TagDownstreamCount, MPI_COMM_WORLD, &up);
        if (hasDownstream)
            MPI_Irecv(downBuffer, 2, MPI_INT, ProcessRank + 1, TagUpstreamCount, MPI_COMM_WORLD, &down);
        if (hasUpstream)
            MPI_Send(&UpstreamBoundaryCellCount, 1, MPI_INT, ProcessRank - 1, TagUpstreamCount, MPI_COMM_WORLD);
        if (hasDownstream)
            MPI_Send(&DownstreamBoundaryCellCount, 1, MPI_INT, ProcessRank + 1, TagDownstreamCount, MPI_COMM_WORLD);
        MPI_Barrier(MPI_COMM_WORLD);
        if (hasUpstream) fromUpstream = ReceivedCount(up, upBuffer, TagDownstreamCount, ProcessRank - 1);
        if (hasDownstream) fromDownstream = ReceivedCount(down, downBuffer, TagUpstreamCount, ProcessRank + 1);
    }
    const int i1 = NoBlocks >= 1 ? BlockRecords[1].i1 : 0, i2 = NoBlocks >= 1 ? BlockRecords[1].i2 : 0;
    if (hasUpstream && fromUpstream != UpstreamBoundaryCellCount)
        ReportInterfaceMismatch("upstream", fromUpstream, UpstreamBoundaryCellCount, i1);
    if (hasDownstream && fromDownstream != DownstreamBoundaryCellCount)
        ReportInterfaceMismatch("downstream", fromDownstream, DownstreamBoundaryCellCount, i2);
    if (DebugLetter == 'D')
        AppendToLog("In metric: MPI cell numbers: upstream: %d %d, downstream %d %d\n", fromUpstream,
                    UpstreamBoundaryCellCount, fromDownstream, DownstreamBoundaryCellCount);
}

bool SearchesEnclosingCells()
{
    return NestingRelaxation > 1e-8 || (NestingOption > 0 && NestingOption != 10) || NestingMode == 4;
}

}  // namespace

void FindNearestCellsInOtherBlocks()
{
    if (!Cparent) return;
    if (NoBedCells < 1) NearestCellsByCentroids();
    else if (Bkooi && Bkooj) NearestCellsByColumns();
}

void metric()
{
    ComputeCellGeometry();
    ComputeSurfaceGeometry();
    AdjustCornerCells();
    LinkMultiNeighbourSurfaces();
    TiltNearVerticalSurfaces();
    TimingStamps[44] = omp_get_wtime();
    LinkConnectingSurfaces();
    SetFlowFlags();
    OpenBlockEnds();
    CutTinySurfaces();
    OpenNestLinkSurfaces();
    PrepareDischargeGroups();
    TimingStamps[45] = omp_get_wtime();
    FindNestLinkDonors();
    TimingStamps[46] = omp_get_wtime();
    if (Cparent) ClearSetEntries(Cparent + 1, std::size_t(std::max(NoCells, 0)));
    if (SearchesEnclosingCells()) FindNearestCellsInOtherBlocks();
    TimingStamps[47] = omp_get_wtime();
    if (SpecialOutputCode == 12 && ProcessRank == 0) WriteCellVolumeHistogram();
    BuildInterfaceCellLists();
    ExchangeInterfaceCounts();
}
