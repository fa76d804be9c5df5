// Point-in-polygon tests, cell gradients, centroid distances and the cosine of two horizontal
// vectors; the cell-bottom test serves the bed-roughness task, the cosine the bed-slope terms.
#include "geometry/geometric_kernels.h"

#include <cmath>

#include "common/unstructured_store.h"
#include "geometry/geodata.h"

namespace {

// Side value of (x, y) against the directed edge a-b: positive left of it, negative right.
double SideOfEdge(double x, double y, double xa, double ya, double xb, double yb)
{
    return (y - ya) * (xb - xa) - (x - xa) * (yb - ya);
}

// Difference of f across c between neighbours a (ahead) and b (behind): central when both
// exist, one-sided with one, 0 with none; `full` gives the whole rather than the half difference.
double IndexDifference(const double* f, int c, int a, int b, bool hasA, bool hasB, bool full)
{
    const double scale = full ? 2.0 : 1.0;
    if (hasA && hasB) return 0.5 * scale * (f[a] - f[b]);
    if (hasA) return scale * (f[a] - f[c]);
    if (hasB) return scale * (f[c] - f[b]);
    return 0.0;
}

struct Differences {
    double di, dj, dk;
};

// Index differences in i, j and k; in k the cells of a column are taken as c + 1 and c - 1 unless
// `neighbourCells`, which takes Ccellt and Ccellb.
Differences CellDifferences(const double* f, int c, bool full, bool neighbourCells)
{
    const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
    const int t = Ccellt[c], b = Ccellb[c];
    Differences d;
    d.di = IndexDifference(f, c, e, w, e > 0, w > 0, full);
    d.dj = IndexDifference(f, c, n, s, n > 0, s > 0, full);
    d.dk = neighbourCells ? IndexDifference(f, c, t, b, t > 0, b > 0, full)
                          : IndexDifference(f, c, c + 1, c - 1, t > 0, b > 0, full);
    return d;
}

// 0.5 ((A_e + A_w) Di + (A_n + A_s) Dj) with A the area-vector component of direction d.
double HorizontalSum(const Differences& g, int d, int c)
{
    const double* a = d == 1 ? Fareax : Fareay;
    return 0.5 * ((a[Csurfe[c]] + a[Csurfw[c]]) * g.di + (a[Csurfn[c]] + a[Csurfs[c]]) * g.dj);
}

}  // namespace

int IsPointInTriangle(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (!(SideOfEdge(x, y, x1, y1, x2, y2) < 0.0)) return 0;
    if (!(SideOfEdge(x, y, x2, y2, x3, y3) < 0.0)) return 0;
    return SideOfEdge(x, y, x3, y3, x1, y1) < 0.0 ? 1 : 0;
}

int IsPointInQuadrilateral(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4)
{
    if (!(SideOfEdge(x, y, x1, y1, x2, y2) < 0.0)) return 0;
    if (!(SideOfEdge(x, y, x2, y2, x3, y3) < 0.0)) return 0;
    if (!(SideOfEdge(x, y, x3, y3, x4, y4) < 0.0)) return 0;
    return SideOfEdge(x, y, x4, y4, x1, y1) < 0.0 ? 1 : 0;
}

int IsPointInCellBottom(int p, int c)
{
    const double x = GeodataX[p], y = GeodataY[p];
    const int q[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
    for (int k = 0; k < 4; ++k) {
        const int a = q[k], b = q[(k + 1) % 4];
        if (!(SideOfEdge(x, y, Px[a], Py[a], Px[b], Py[b]) > 0.0)) return 0;
    }
    return 1;
}

double ComputeCellGradient(const double* f, int d, int c)
{
    const Differences g = CellDifferences(f, c, false, false);
    if (d == 1 || d == 2) return HorizontalSum(g, d, c);
    if (d == 3) return g.dk * Fareaz[Csurfb[c]];
    return 0.0;
}

double ComputeCellGradientVariant(const double* f, int d, int c)
{
    const Differences g = CellDifferences(f, c, false, false);
    if (d == 1 || d == 2) return HorizontalSum(g, d, c) / Volume[c];
    if (d == 3) return g.dk / (2.0 * Ckdist[c]);
    return 0.0;
}

double ComputeCellGradientByAreas(const double* f, int d, int c)
{
    const Differences g = CellDifferences(f, c, true, true);
    if (d == 1 || d == 2) return 0.5 * HorizontalSum(g, d, c) / Volume[c];
    if (d == 3) return 0.5 * Fareaz[Csurfb[c]] * g.dk / Volume[c];
    return 0.0;
}

double HorizontalCellDistance(int c1, int c2)
{
    const double dx = Cxcenter[c1] - Cxcenter[c2], dy = Cycenter[c1] - Cycenter[c2];
    return std::sqrt(dx * dx + dy * dy);
}

double CosineBetweenVectors2D(double a, double b, double c, double e)
{
    return (a * c + b * e) / (std::sqrt((a * a + b * b) * (c * c + e * e)) + 1e-20);
}
