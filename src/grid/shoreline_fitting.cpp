// The shoreline passes of the grid post-processing: minimum depth and waterline fitting, and the
// shoreline corner fitting with its corner codes.
#include "grid/shoreline_fitting.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "grid/grid_layer_frame.h"

namespace {

// Neighbours of a column's working cell: sides, then diagonals.
enum { S, E, N, W, SW, SE, NE, NW };

const int* CornerPoint(int q)
{
    const int* const cp[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    return cp[q];
}

// One treated column: its bottom cell, cell count, corner node depths (corners 1..4 south-west,
// south-east, north-east, north-west) and the neighbours of its working cell.
struct ShoreColumn {
    int i, j, bottom, count;
    double depth[5];
    int nb[8];
    bool Missing(int n) const { return nb[n] == 0; }
    int NodeI(int q) const { return i + CornerDi[q]; }
    int NodeJ(int q) const { return j + CornerDj[q]; }
};

// The diagonal cell through side cell `a` (its side `sa`), else through side cell `b` (its `sb`).
int Diagonal(int a, const int* sa, int b, const int* sb)
{
    const int d = a != 0 ? sa[a] : 0;
    return d != 0 ? d : (b != 0 ? sb[b] : 0);
}

ShoreColumn ColumnAt(int i, int j)
{
    ShoreColumn c{i, j, int(ColumnLevels[i][j][0]), ColumnCellCount[i][j], {}, {}};
    for (int q = 1; q <= 4; ++q) c.depth[q] = NodeDepth(c.NodeI(q), c.NodeJ(q));
    int w = c.bottom;
    if (TopCellFlag == 1)
        for (int m = 1; m < c.count && Ccellt[w] != 0; ++m) w = Ccellt[w];
    c.nb[S] = Ccells[w], c.nb[E] = Ccelle[w], c.nb[N] = Ccelln[w], c.nb[W] = Ccellw[w];
    c.nb[SW] = Diagonal(c.nb[W], Ccells, c.nb[S], Ccellw);
    c.nb[SE] = Diagonal(c.nb[E], Ccells, c.nb[S], Ccelle);
    c.nb[NE] = Diagonal(c.nb[E], Ccelln, c.nb[N], Ccelle);
    c.nb[NW] = Diagonal(c.nb[W], Ccelln, c.nb[N], Ccellw);
    return c;
}

// Runs `treat`(column) for every column with cells of every block that is not a column block,
// j outer, i inner, i from i1 + skip to i2 - skip.
template <class Treat>
void ForEachShoreColumn(int skip, Treat treat)
{
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind == 1) continue;
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1 + skip; i <= r.i2 - skip; ++i)
                if (ColumnCellCount[i][j] >= 1 && ColumnLevels[i][j][0] >= 1.0) treat(r, ColumnAt(i, j));
    }
}

// Gives every cell of the column, at corner q and the top corner above it, the x and y of point p.
void CarryUp(const ShoreColumn& col, int q, int p)
{
    int c = col.bottom;
    for (int m = 1; m <= col.count && c != 0; ++m, c = Ccellt[c])
        for (const int corner : {q, q + 4}) {
            const int t = CornerPoint(corner)[c];
            Px[t] = Px[p];
            Py[t] = Py[p];
        }
}

// Moves bottom corner q of the column from its node towards the node of corner `to` by
// min(F 89, (d - dK) / (dB - dK)) of the edge, from the node positions, and carries it up.
void MoveFromNode(const ShoreColumn& col, int q, int to, double d)
{
    const double m = std::min(CornerInterpolationWeight, (d - col.depth[q]) / (col.depth[to] - col.depth[q]));
    const int p = CornerPoint(q)[col.bottom];
    const int ai = col.NodeI(q), aj = col.NodeJ(q), bi = col.NodeI(to), bj = col.NodeJ(to);
    Px[p] = (1.0 - m) * GridX[ai][aj] + m * GridX[bi][bj];
    Py[p] = (1.0 - m) * GridY[ai][aj] + m * GridY[bi][bj];
    CarryUp(col, q, p);
}

double SquaredLength(int ai, int aj, int bi, int bj)
{
    const double dx = GridX[ai][aj] - GridX[bi][bj], dy = GridY[ai][aj] - GridY[bi][bj];
    return dx * dx + dy * dy;
}

// The eight edge moves: corner q from its node towards corner `to`, when its depth is below d and
// the other's above, the sides `open` and the diagonal `diag` have no cell and `linked` has one.
struct EdgeMove {
    int q, to, open, linked, diag;
};
constexpr EdgeMove EdgeMoves[8] = {{1, 4, S, W, SW}, {2, 3, S, E, SE}, {4, 1, N, W, NW}, {3, 2, N, E, NE},
                                   {1, 2, W, S, SW}, {4, 3, W, N, NW}, {2, 1, E, S, SE}, {3, 4, E, N, NE}};

// The corner configurations of the waterline fitting: corner q with its first and second edge
// node, the edge taken between equal lengths, and the block corner column left out of case (d).
struct WaterlineCorner {
    int q, first, second, equalEdge, side, across, diag;
    bool lastI, lastJ;
};
constexpr WaterlineCorner WaterlineCorners[4] = {{1, 4, 2, 4, S, W, SW, false, false},
                                                 {2, 3, 1, 3, S, E, SE, true, false},
                                                 {3, 2, 4, 4, N, E, NE, true, true},
                                                 {4, 1, 3, 1, N, W, NW, false, true}};

void FitWaterlineCorner(const BlockRecord& r, const ShoreColumn& col, const WaterlineCorner& k, double d)
{
    if (!col.Missing(k.side) || !col.Missing(k.across) || !col.Missing(k.diag)) return;
    const double dk = col.depth[k.q], d1 = col.depth[k.first], d2 = col.depth[k.second];
    const int p = CornerPoint(k.q)[col.bottom];
    if (dk < d && d1 > d && d2 < d) {
        MoveFromNode(col, k.q, k.first, d);
    } else if (dk < d && d1 < d && d2 > d) {
        MoveFromNode(col, k.q, k.second, d);
    } else if (dk < d && d1 > d && d2 > d) {
        const double l1 = SquaredLength(col.NodeI(k.q), col.NodeJ(k.q), col.NodeI(k.first), col.NodeJ(k.first));
        const double l2 = SquaredLength(col.NodeI(k.q), col.NodeJ(k.q), col.NodeI(k.second), col.NodeJ(k.second));
        MoveFromNode(col, k.q, l1 < l2 ? k.first : (l2 < l1 ? k.second : k.equalEdge), d);
    } else if (MinimumDepthMode == 4 && !(col.i == (k.lastI ? r.i2 : r.i1) && col.j == (k.lastJ ? r.j2 : r.j1))) {
        const int ai = col.NodeI(k.first), aj = col.NodeJ(k.first), bi = col.NodeI(k.second), bj = col.NodeJ(k.second);
        Px[p] = 0.5 * (GridX[ai][aj] + GridX[bi][bj]);
        Py[p] = 0.5 * (GridY[ai][aj] + GridY[bi][bj]);
        CarryUp(col, k.q, p);
    }
}

void FitWaterline(const BlockRecord& r, const ShoreColumn& col, double d)
{
    for (const EdgeMove& e : EdgeMoves) {
        if (!(col.depth[e.q] < d && d < col.depth[e.to])) continue;
        if (!col.Missing(e.open) || col.Missing(e.linked) || !col.Missing(e.diag)) continue;
        MoveFromNode(col, e.q, e.to, d);
        if (CornerCellMode != 15) continue;
        const double cap = Pz[CornerPoint(e.to + 4)[col.bottom]];
        int c = col.bottom;
        for (int m = 1; m <= col.count && c != 0; ++m, c = Ccellt[c])
            Pz[CornerPoint(e.q)[c]] = std::min(Pz[CornerPoint(e.q)[c]], cap);
    }
    // corner order: south-west, south-east when the south side is open, north-east, north-west
    // when the north side is
    for (const WaterlineCorner& k : WaterlineCorners) FitWaterlineCorner(r, col, k, d);
}

// The shoreline corner rows: corner q with its two shallow nodes, the candidates of a snap (the
// second wins a tie), the corner it is pulled towards (the opposite one) and its code.
struct ShoreCorner {
    int q, shallow1, shallow2, candidate1, candidate2, towards, code;
};
constexpr ShoreCorner SouthEastRow{2, 1, 3, 1, 3, 4, 2}, SouthWestRow{1, 4, 2, 2, 4, 3, 1},
                      NorthWestRow{4, 3, 1, 3, 1, 2, 4}, NorthEastRow{3, 2, 4, 2, 4, 1, 3};

// The row of a column: the south rows when the south side is open, else (or when neither south
// row fits) the north rows; nullptr for none.
const ShoreCorner* CornerRow(const ShoreColumn& c)
{
    const auto present = [&c](int a, int b) { return !c.Missing(a) || !c.Missing(b); };
    if (c.Missing(S)) {
        if (present(W, SW) && c.Missing(E) && c.Missing(SE)) return &SouthEastRow;
        if (c.Missing(W) && c.Missing(SW)) return &SouthWestRow;
    }
    if (c.Missing(N)) {
        if (present(E, NE) && c.Missing(W) && c.Missing(NW)) return &NorthWestRow;
        if (c.Missing(E) && c.Missing(NE)) return &NorthEastRow;
    }
    return nullptr;
}

// Lowers bottom corner q of cell c to at most its top z minus `drop`.
void KeepBelowTop(int c, int q, double drop)
{
    double& z = Pz[CornerPoint(q)[c]];
    z = std::min(z, Pz[CornerPoint(q + 4)[c]] - drop);
}

// Moves the corner of the row and applies the corner code and the z limits of F 235.
void FitCorner(const ShoreColumn& col, const ShoreCorner& k, double d)
{
    if (!(col.depth[k.shallow1] < d && col.depth[k.shallow2] < d)) return;
    const int b = col.bottom, p = CornerPoint(k.q)[b];
    if (col.depth[k.q] < 0.0 || ShorelineOption > 0) {
        const int a = CornerPoint(k.candidate1)[b], c = CornerPoint(k.candidate2)[b];
        const auto dist = [p](int o) { return (Px[o] - Px[p]) * (Px[o] - Px[p]) + (Py[o] - Py[p]) * (Py[o] - Py[p]); };
        const int to = dist(a) < dist(c) ? a : c;
        Px[p] = Px[to];
        Py[p] = Py[to];
    } else {
        const double r = d > 0.0 ? std::min(col.depth[k.shallow1], col.depth[k.shallow2]) / d : 0.0;
        const double f = r > 0.5 ? 0.9 * r : 0.45;
        const int q = CornerPoint(k.towards)[b];
        Px[p] = f * Px[p] + (1.0 - f) * Px[q];
        Py[p] = f * Py[p] + (1.0 - f) * Py[q];
    }
    if (CornerCellMode == 23 && col.count == 1) KeepBelowTop(b, k.towards, 3.0 * d);
    CarryUp(col, k.q, p);
    if (!(CornerCellMode >= 1 && CornerCellMode <= 28 && col.count == 1)) return;
    Ctrekant[b] = k.code;
    const int opposite = k.towards, adjacent1 = k.candidate1, adjacent2 = k.candidate2;
    if (CornerCellMode == 14) {
        KeepBelowTop(b, adjacent1, d);
        KeepBelowTop(b, adjacent2, d);
        KeepBelowTop(b, opposite, 2.0 * d);
    } else if (CornerCellMode == 15) {
        double lowest = Pz[Cpoint5[b]];
        for (int q = 6; q <= 8; ++q) lowest = std::min(lowest, Pz[CornerPoint(q)[b]]);
        Pz[CornerPoint(k.q + 4)[b]] = lowest;
        Pz[p] = std::min(Pz[p], lowest);
        if (Croughness) KeepBelowTop(b, opposite, Croughness[b]);
    }
}

// F 235 16: a rough cell over shallow water keeps 0.2 ks of height at its deepest corner.
void KeepRoughCellHeight(const ShoreColumn& col)
{
    if (!Croughness) return;
    double sum = 0.0;
    for (int q = 1; q <= 4; ++q) sum += std::max(col.depth[q], 0.0);
    if (!(sum > 0.0)) return;
    const double r = Croughness[col.bottom];
    if (!(r / (0.25 * sum + 1e-20) > 20.0)) return;
    const int order[4] = {4, 3, 2, 1};   // north-west, north-east, south-east, south-west
    for (int n = 0; n < 4; ++n) {
        double later = 0.0;
        for (int m = n + 1; m < 4; ++m) later = std::max(later, col.depth[order[m]]);
        if (col.depth[order[n]] > later) {
            KeepBelowTop(col.bottom, order[n], 0.2 * r);
            return;
        }
    }
}

// Sets the codes of cells a, b and c (0 = none) to x, y and z.
void SetCodes(int a, int x, int b, int y, int c = 0, int z = 0)
{
    Ctrekant[a] = x;
    if (b > 0) Ctrekant[b] = y;
    if (c > 0) Ctrekant[c] = z;
}

int CodeOf(int c) { return c > 0 ? Ctrekant[c] : 0; }

}  // namespace

// Adjoining corner cells: south-west with south-east and north-west corners, north-east with
// south-east and north-west corners, in ascending cell order.
void CombineCornerCodes()
{
    for (int c = 1; c <= NoCells; ++c) {
        if (Ctrekant[c] == 1) {
            const int e = Ccelle[c], n = Ccelln[c];
            if (CodeOf(e) == 2) {
                if (CodeOf(n) == 4) SetCodes(c, 13, e, 14, n, 24);
                else SetCodes(c, 5, e, 6);
            }
            if (CodeOf(n) == 4) {
                const int ne = Ccelle[n];
                if (CodeOf(ne) == 3) SetCodes(c, 23, n, 22, ne, 21);
                else SetCodes(c, 12, n, 11);
            }
        }
        if (Ctrekant[c] == 3) {
            const int s = Ccells[c], w = Ccellw[c];
            if (CodeOf(s) == 2) {
                const int sw = s > 0 ? Ccellw[s] : 0;
                if (CodeOf(w) == 4) SetCodes(c, 19, s, 18, w, 20);
                else if (CodeOf(sw) == 1) SetCodes(c, 17, s, 16, sw, 15);
                else SetCodes(c, 8, s, 7);
            }
            if (CodeOf(w) == 4) SetCodes(c, 9, w, 10);
        }
    }
}


double ShorelineReferenceDepth()
{
    switch (MinimumDepthMode) {
    case 0: return 0.0;
    case 1: case 4: return MinimumDepth;
    case 3: return ShallowDepthLimit;
    default: return 0.5 * MinimumDepth;
    }
}

void AdjustMinimumDepth()
{
    if (MinimumDepthMode == 2)
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockRecords[b];
            if (r.kind == 1) continue;
            for (int j = r.j1; j <= r.j2; ++j)
                for (int i = r.i1 - 1; i <= r.i2 - 1; ++i)
                    ColumnLevels[i][j][NoLevels] = std::max(ColumnLevels[i][j][NoLevels], ColumnLevels[i][j][1] + MinimumDepth);
        }
    const double d = ShorelineReferenceDepth();
    ForEachShoreColumn(F315Option == 1 ? 1 : 0, [d](const BlockRecord& r, const ShoreColumn& col) {
        FitWaterline(r, col, d);
    });
}

void FitShorelineCorners()
{
    const double d = ShorelineReferenceDepth();
    ForEachShoreColumn(0, [d](const BlockRecord&, const ShoreColumn& col) {
        if (CornerCellMode < 29 || col.count > 1)
            if (const ShoreCorner* k = CornerRow(col)) FitCorner(col, *k, d);
        if (CornerCellMode == 16) KeepRoughCellHeight(col);
    });
    if (CornerCellMode >= 1 && CornerCellMode <= 30) CombineCornerCodes();
}
