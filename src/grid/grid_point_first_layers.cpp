// Grid algorithms 14 (F 64 14) and 15 (F 64 15): a stack of points at every node, evenly from the
// bed to the surface with a power-law count, and cells written directly from the stacks; steep
// columns lose cells. 15 records the reduction in SteepColumn, keeps the cells of unreduced
// columns above the second point of each corner and joins the lowest cells of unreduced neighbours.
#include <algorithm>
#include <cmath>

#include "common/reader_state.h"
#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"

namespace {

// Points of a node stack: 1 below MinimumDepth, 2 below ShallowDepthLimit, else
// 1 + trunc((NoLevels - 1) (d / reference)^F 87), at most NoLevels; 1 when the reference is 0.
int StackPointCount(double depth, double reference)
{
    if (depth < MinimumDepth) return 1;
    if (depth < ShallowDepthLimit) return 2;
    if (!(reference > 0.0)) return 1;
    const double top = double(NoLevels - 1);
    const double term = std::min(top * std::pow(depth / reference, VerticalDistributionExponent), top);
    return std::clamp(1 + int(term), 1, NoLevels);
}

// The point stacks of the block's nodes, j outer: points at levels NoLevels - m + 1..NoLevels
// from bed to surface, the bed point repeated in the levels below.
void BuildPointStacks(const BlockRecord& r, double reference)
{
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) {
            int* const points = PointIndexMap[i][j];
            std::fill(CellIndexMap[i][j] + 1, CellIndexMap[i][j] + NoLevels + 1, 0);
            std::fill(points + 1, points + NoLevels + 1, 0);
            const double b = ColumnLevels[i][j][1], s = ColumnLevels[i][j][NoLevels];
            const int m = StackPointCount(s - b, reference);
            NodeLevelCount[i][j] = m;
            if (NoPoints + m > MaxPoints - 1) ReportGridCapacityOverflow();
            const int first = NoLevels - m + 1;
            for (int c = 0; c < m; ++c) {
                points[first + c] = ++NoPoints;
                Px[NoPoints] = GridX[i][j];
                Py[NoPoints] = GridY[i][j];
                Pz[NoPoints] = m == 1 ? b : b + (double(c) / (m - 1)) * (s - b);
            }
            for (int k = 1; k < first; ++k) points[k] = points[first];
        }
}

double SquaredNodeDistance(int ai, int aj, int bi, int bj)
{
    const double dx = GridX[ai][aj] - GridX[bi][bj], dy = GridY[ai][aj] - GridY[bi][bj];
    return dx * dx + dy * dy;
}

// Cell counts and numbers of the block's columns: the largest corner count minus 1, less
// mdeep (dmax - dmin - L) / dmax cells (at most mmax - mmin) where the corner depths differ by more
// than the shorter side L at corner 3. `marks` records the cells removed in SteepColumn.
void NumberPointFirstColumns(const BlockRecord& r, bool marks)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            if (marks) SteepColumn[i][j] = 0;
            int mmax = 0, mmin = NoLevels + 1, mdeep = 0;
            double dmax = 0.0, dmin = 0.0;
            bool first = true;
            for (const int q : {3, 4, 2, 1}) {
                const int ni = i + CornerDi[q], nj = j + CornerDj[q];
                const int m = NodeLevelCount[ni][nj];
                const double d = NodeDepth(ni, nj);
                mmax = std::max(mmax, m);
                mmin = std::min(mmin, m);
                if (first || d > dmax) dmax = d, mdeep = m;
                dmin = first ? d : std::min(dmin, d);
                first = false;
            }
            int n = mmax - 1;
            const double side = std::sqrt(std::min(SquaredNodeDistance(i, j, i, j - 1), SquaredNodeDistance(i, j, i - 1, j)));
            const double e = (dmax - dmin) - side;
            if (e > 0.0 && dmax > 0.0 && mdeep > 0) {
                const int cut = std::min(int(mdeep * e / (dmax + 1e-20)), mmax - mmin);
                n -= cut;
                if (marks) SteepColumn[i][j] = cut;
            }
            ColumnCellCount[i][j] = n;
            if (n <= 0) continue;
            if (NoCells + n > MaxCeller - 1) ReportGridCapacityOverflow();
            ColumnLevels[i][j][0] = NoCells + 1;
            for (int k = NoLevels + 1 - n; k <= NoLevels; ++k) CellIndexMap[i][j][k] = ++NoCells;
        }
}

// A new surface between cells a (Fcell1) and b (Fcell2) with corners p[0..3].
int NewPointFirstSurface(int a, int b, int p0, int p1, int p2, int p3)
{
    const int s = ++NoSurfaces;
    Fcell1[s] = a;
    Fcell2[s] = b;
    Fpoint1[s] = p0, Fpoint2[s] = p1, Fpoint3[s] = p2, Fpoint4[s] = p3;
    return s;
}

// Corner points, neighbours and surfaces of cell `cell` at level k of column (i, j). `raised`
// keeps the corners at or above each node's second point (family 15's unreduced columns).
void WritePointFirstCell(int i, int j, int k, int cell, bool raised)
{
    int p[9];
    for (int q = 1; q <= 4; ++q) {
        const int* const stack = PointIndexMap[i + CornerDi[q]][j + CornerDj[q]];
        p[q] = stack[k - 1];
        p[q + 4] = stack[k];
        if (!raised) continue;
        const int second = stack[NoLevels - NodeLevelCount[i + CornerDi[q]][j + CornerDj[q]] + 2];
        if (CellIndexMap[i][j][k - 1] > 0) p[q] = std::max(p[q], second);
        p[q + 4] = std::max(p[q + 4], second);
    }
    int* const cpoint[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    for (int q = 1; q <= 8; ++q) cpoint[q][cell] = p[q];
    const int w = CellIndexMap[i - 1][j][k], e = CellIndexMap[i + 1][j][k];
    const int s = CellIndexMap[i][j - 1][k], n = CellIndexMap[i][j + 1][k];
    const int b = CellIndexMap[i][j][k - 1], t = CellIndexMap[i][j][k + 1];
    Ccellw[cell] = w, Ccelle[cell] = e, Ccells[cell] = s, Ccelln[cell] = n, Ccellb[cell] = b, Ccellt[cell] = t;

    Csurfb[cell] = NewPointFirstSurface(b, cell, p[1], p[2], p[3], p[4]);
    if (b > 0) Csurft[b] = Csurfb[cell];
    // Every side gets its face, also through a collapsed vertical edge (a triangle) or two (no
    // area): a neighbour is never left without the face between them, and no water is lost there.
    Csurfw[cell] = NewPointFirstSurface(w, cell, p[1], p[4], p[8], p[5]);
    if (w > 0) Csurfe[w] = Csurfw[cell];
    Csurfs[cell] = NewPointFirstSurface(s, cell, p[1], p[5], p[6], p[2]);
    if (s > 0) Csurfn[s] = Csurfs[cell];
    if (k == NoLevels) Csurft[cell] = NewPointFirstSurface(cell, 0, p[5], p[6], p[7], p[8]);
    if (e == 0) Csurfe[cell] = NewPointFirstSurface(cell, 0, p[2], p[3], p[7], p[6]);
    if (n == 0) Csurfn[cell] = NewPointFirstSurface(cell, 0, p[4], p[8], p[7], p[3]);
}

void WritePointFirstCells(const BlockRecord& r, bool marks)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i)
            for (int k = 1; k <= NoLevels; ++k) {
                const int cell = CellIndexMap[i][j][k];
                if (cell <= 0) continue;
                if (cell > MaxCeller - 1 || NoSurfaces + 6 > MaxFlater - 1) ReportGridCapacityOverflow();
                WritePointFirstCell(i, j, k, cell, marks && SteepColumn[i][j] == 0);
            }
}

// The corner points of a cell's side, in the order of that side's Fpoint1..4.
struct SideCorners {
    const int* corner[4];
};

// Surface s takes the corner points of side `side` of cell c.
void TakeSideCorners(int s, int c, const SideCorners& side)
{
    int* const fp[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
    for (int q = 0; q < 4; ++q) fp[q][s] = side.corner[q][c];
}

// Joins the lowest cell `bottom` of a column of n cells with the lowest cell `other` of the
// unreduced neighbour of `count` cells across its west (south) side; the shorter column takes
// the taller one's face. `side` / `across` are the cell's west (south) and the neighbour's east
// (north) arrays of cells and surfaces; `facingUp` / `facingDown` the corners of a cell's east
// (north) and west (south) side.
void JoinLowestCells(int bottom, int n, int other, int count, int* cellSide, int* cellAcross, int* surfSide,
                     int* surfAcross, const SideCorners& facingUp, const SideCorners& facingDown)
{
    // The face that joined the re-linked cell to its old neighbour stays that neighbour's wall:
    // it no longer names the re-linked cell, whose side is now the other face (so no flux leaves
    // through a face that only one of its cells counts), and takes the neighbour's own corners.
    if (n < count) {
        const int before = cellSide[bottom];
        if (before > 0) cellAcross[before] = 0;
        const int old = surfSide[bottom];
        surfSide[bottom] = surfAcross[other];
        if (old > 0 && old != surfSide[bottom] && Fcell2[old] == bottom) {
            Fcell2[old] = 0;
            if (Fcell1[old] > 0) TakeSideCorners(old, Fcell1[old], facingUp);
        }
        if (surfSide[bottom] > 0) Fcell2[surfSide[bottom]] = bottom;
    } else {
        const int before = cellAcross[other];
        if (before > 0) cellSide[before] = 0;
        const int old = surfAcross[other];
        surfAcross[other] = surfSide[bottom];
        if (old > 0 && old != surfAcross[other] && Fcell1[old] == other) {
            Fcell1[old] = 0;
            if (Fcell2[old] > 0) TakeSideCorners(old, Fcell2[old], facingDown);
        }
        if (surfAcross[other] > 0) Fcell1[surfAcross[other]] = other;
    }
    cellSide[bottom] = other;
    cellAcross[other] = bottom;
}

void ReconnectLowestCells(const BlockRecord& r)
{
    const SideCorners east{{Cpoint2, Cpoint3, Cpoint7, Cpoint6}}, west{{Cpoint1, Cpoint4, Cpoint8, Cpoint5}};
    const SideCorners north{{Cpoint4, Cpoint8, Cpoint7, Cpoint3}}, south{{Cpoint1, Cpoint5, Cpoint6, Cpoint2}};
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            const int n = ColumnCellCount[i][j];
            if (SteepColumn[i][j] != 0 || n <= 0) continue;
            const int bottom = int(ColumnLevels[i][j][0]);
            const int nw = ColumnCellCount[i - 1][j], ns = ColumnCellCount[i][j - 1];
            if (nw > 0 && nw != n && SteepColumn[i - 1][j] == 0)
                JoinLowestCells(bottom, n, int(ColumnLevels[i - 1][j][0]), nw, Ccellw, Ccelle, Csurfw, Csurfe, east, west);
            if (ns > 0 && ns != n && SteepColumn[i][j - 1] == 0)
                JoinLowestCells(bottom, n, int(ColumnLevels[i][j - 1][0]), ns, Ccells, Ccelln, Csurfs, Csurfn, north, south);
        }
}

void GeneratePointFirst(bool marks)
{
    const double reference = GenerationMaxDepth;
    ForEachGridBlock([reference, marks](BlockRecord& r) {
        BuildPointStacks(r, reference);
        NumberPointFirstColumns(r, marks);
        WritePointFirstCells(r, marks);
        if (marks) ReconnectLowestCells(r);
    });
}

}  // namespace

void GeneratePointFirstGrid() { GeneratePointFirst(false); }

void GenerateSteepMarkedPointFirstGrid() { GeneratePointFirst(true); }
