// Level differences of a cell field for the elastic bed stresses: neighbour columns are reached
// through c's side neighbours, or through those of the bottom cell of c's column where c has none.
#include "sediment/bed_stress_level_differences.h"

#include "common/unstructured_store.h"

namespace {

int ColumnBottom(int c)
{
    while (Ccellb[c] > 0) c = Ccellb[c];
    return c;
}

// Neighbour of c on a side (east, west, north, south array), else that of its column's bottom cell.
int SideNeighbour(const int* side, int c)
{
    return side[c] > 0 ? side[c] : side[ColumnBottom(c)];
}

// Central difference plus - minus over two, one-sided against c where one side is missing.
double Difference(double vc, bool hasPlus, double vp, bool hasMinus, double vm)
{
    if (hasPlus && hasMinus) return 0.5 * (vp - vm);
    if (hasPlus) return vp - vc;
    if (hasMinus) return vc - vm;
    return 0.0;
}

double VerticalDifference(const double* v, int c)
{
    const int a = Ccellt[c], b = Ccellb[c];
    return Difference(v[c], a > 0, v[a], b > 0, v[b]);
}

// Difference between the columns of the plus and minus neighbours, at c's level or between the
// neighbour cells themselves.
double ColumnDifference(const double* v, int c, const int* plus, const int* minus, bool atLevel)
{
    const int p = SideNeighbour(plus, c), m = SideNeighbour(minus, c);
    const double vp = p > 0 ? (atLevel ? InterpolateInColumnAtLevel(v, c, p) : v[p]) : 0.0;
    const double vm = m > 0 ? (atLevel ? InterpolateInColumnAtLevel(v, c, m) : v[m]) : 0.0;
    return Difference(v[c], p > 0, vp, m > 0, vm);
}

// ((w_e + w_w) f + (w_n + w_s) g) / 2 with the per-surface weights w of c's side faces.
double SideWeighted(const double* w, int c, double f, double g)
{
    return 0.5 * ((w[Csurfe[c]] + w[Csurfw[c]]) * f + (w[Csurfn[c]] + w[Csurfs[c]]) * g);
}

bool InnerCell(int c) { return Ccellt[c] > 0 && Ccellb[c] > 0; }

}  // namespace

double InterpolateInColumnAtLevel(const double* values, int c, int x)
{
    const double z = Czcenter[c];
    if (z < Czcenter[x]) {
        int y = x;
        while (Czcenter[y] >= z && Ccellb[y] > 0) y = Ccellb[y];
        const int up = Ccellt[y];
        if (up <= 0) return values[y];
        return values[y] + (z - Czcenter[y]) / (Ckdist[y] + Ckdist[up]) * (values[up] - values[y]);
    }
    if (z > Czcenter[x]) {
        int y = x;
        while (Czcenter[y] <= z && Ccellt[y] > 0) y = Ccellt[y];
        const int down = Ccellb[y];
        if (down <= 0) return values[y];
        return values[y] + (z - Czcenter[y]) / (Ckdist[y] + Ckdist[down]) * (values[y] - values[down]);
    }
    return values[x];
}

double ComputeLevelGradientTimesArea(const double* values, int dir, int c)
{
    if (dir == 3) return VerticalDifference(values, c) * Fareaz[Csurft[c]];
    const double f = ColumnDifference(values, c, Ccelle, Ccellw, true);
    const double g = ColumnDifference(values, c, Ccelln, Ccells, InnerCell(c));
    return SideWeighted(dir == 1 ? Fareax : Fareay, c, f, g);
}

double ComputeLevelDifference(const double* values, int dir, int c)
{
    if (dir == 3) return VerticalDifference(values, c);
    const double f = ColumnDifference(values, c, Ccelle, Ccellw, true);
    const double g = ColumnDifference(values, c, Ccelln, Ccells, true);
    return SideWeighted(dir == 1 ? Fnormalx : Fnormaly, c, f, g);
}

double ComputeLevelDerivative(const double* values, int dir, int c)
{
    if (dir != 3) return ComputeLevelGradientTimesArea(values, dir, c) / Volume[c];
    const int a = Ccellt[c], b = Ccellb[c];
    if (a > 0 && b > 0) return (values[a] - values[b]) / (Ckdist[a] + Ckdist[b] + 2.0 * Ckdist[c]);
    if (a > 0) return (values[a] - values[c]) / (Ckdist[a] + Ckdist[c]);
    if (b > 0) return (values[c] - values[b]) / (Ckdist[b] + Ckdist[c]);
    return 0.0;
}

double ComputeBoundaryDerivative(const double* values, int dir, int c)
{
    const int* plus = dir == 1 ? Ccelle : Ccelln;
    const int* minus = dir == 1 ? Ccellw : Ccells;
    const int a = Ccellt[c], b = Ccellb[c];
    // vertical difference in the column of c's neighbour n on `side`
    auto across = [&](const int* side, int n) {
        const int up = Ccellt[n] > 0 ? Ccellt[n] : (a > 0 ? side[a] : 0);
        const int down = Ccellb[n] > 0 ? Ccellb[n] : (b > 0 ? side[b] : 0);
        return values[up] - values[down];
    };
    const int p = SideNeighbour(plus, c), m = SideNeighbour(minus, c);
    if (p <= 0 || m <= 0 || a <= 0 || b <= 0) return 0.0;
    return 0.5 * (across(plus, p) - across(minus, m));
}
