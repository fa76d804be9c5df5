// Options of F 159 for the uneven-column grid: base levels below the surface (2, 3), the bed-plane
// fit of steep columns with its corner shifts and links (4), and the dry-side cuts (9, 10).
#include "grid/steep_bank_options.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SteepBankSlope = 0.37;  // bed slope of about 20.3 degrees
constexpr double FlatColumnCosine = 0.93969;   // cosine of 20 degrees
constexpr double LargestShift = 1e6;     // bound of a shift before it becomes an integer, layers

int CornerShift[5];                      // option 4: shifts of the corners of the column being built

// Corner number 1..4 of node (ni, nj) in the column of cell c.
int CornerOf(int ni, int nj, const ColumnCell& c)
{
    const int di = ni - c.i, dj = nj - c.j;
    if (dj < 0) return di < 0 ? 1 : 2;
    return di < 0 ? 4 : 3;
}

// Options 2 and 3 replace the bed of the nodes they select by a base at least ShallowDepthLimit
// below the surface.
bool TakesBaseBelowSurface(int ni, int nj)
{
    if (WetMapFinalPass == 2) return NodeLevelCount[ni][nj] >= 2;
    return SteepColumn[ni][nj] >= 1;
}

double Bed(int q, int i, int j) { return ColumnLevels[i + CornerDi[q]][j + CornerDj[q]][1]; }

// Side s (1 south .. 4 west) of column (i, j) between two nodes shallower than the limit.
bool SideBetweenDryNodes(int i, int j, int side, double limit)
{
    static constexpr int first[5] = {0, 1, 2, 3, 4}, second[5] = {0, 2, 3, 4, 1};
    const int a = first[side], b = second[side];
    return NodeDepth(i + CornerDi[a], j + CornerDj[a]) < limit && NodeDepth(i + CornerDi[b], j + CornerDj[b]) < limit;
}

}  // namespace

void MarkSteepBankNodes(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) MarkSteepEdge(i - 1, j, i, j, SteepBankSlope);
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) MarkSteepEdge(i, j - 1, i, j, SteepBankSlope);
}

void FitColumnBedPlane(int i, int j)
{
    double x[5], y[5], b[5];
    for (int q = 1; q <= 4; ++q) {
        x[q] = GridX[i + CornerDi[q]][j + CornerDj[q]];
        y[q] = GridY[i + CornerDi[q]][j + CornerDj[q]];
        b[q] = Bed(q, i, j);
    }
    const double ax = x[3] - x[1], ay = y[3] - y[1], az = b[3] - b[1];
    const double cx = x[2] - x[4], cy = y[2] - y[4], cz = b[2] - b[4];
    const double nx = ay * cz - az * cy, ny = az * cx - ax * cz, nz = ax * cy - ay * cx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz) + 1e-20;
    const double ux = nx / length, uy = ny / length, uz = nz / length;
    std::fill(CornerShift, CornerShift + 5, 0);
    if (uz >= FlatColumnCosine) return;
    if (uz == 0.0) {                     // a column of no area: no plane to measure from
        SteepColumn[i][j] = 0;
        return;
    }
    int low = b[3] < b[4] ? 3 : 4;
    if (b[1] < b[low]) low = 1;
    const double d = ux * x[low] + uy * y[low] + uz * b[low];
    int largest = 0;
    for (int q = 1; q <= 4; ++q) {
        const int ni = i + CornerDi[q], nj = j + CornerDj[q], n = NodeLevelCount[ni][nj];
        const double h = std::max(0.0, b[q] - (d - ux * x[q] - uy * y[q]) / uz);
        const double layer = n >= 2 ? NodeDepth(ni, nj) / (n - 1) : 0.0;
        if (!(layer > 0.0)) continue;
        CornerShift[q] = int(std::min(h / layer, LargestShift));
        largest = std::max(largest, CornerShift[q]);
    }
    SteepColumn[i][j] = largest;
}

double SteepBankCornerLevel(int ni, int nj, const ColumnCell& c, bool top, double f)
{
    const double b = ColumnLevels[ni][nj][1], s = ColumnLevels[ni][nj][NoLevels];
    if (WetMapFinalPass == 2 || WetMapFinalPass == 3) {
        const double base = TakesBaseBelowSurface(ni, nj) ? std::min(b, s - ShallowDepthLimit) : b;
        if (base > s) f = 0.0;
        return f * base + (1.0 - f) * s;
    }
    if (s < b) f = 0.0;
    double z = f * b + (1.0 - f) * s;
    if (WetMapFinalPass == 4) {
        const int shift = CornerShift[CornerOf(ni, nj, c)], n = NodeLevelCount[ni][nj];
        const double layer = n > 1 ? std::max(0.0, s - b) / n : 0.0;
        if (shift >= 1 && c.m <= shift) z -= (top ? shift - c.m : shift - c.m + 1) * layer;
    }
    return z;
}

void ApplySteepBankLinks(const BlockRecord& r, const ColumnCell& c, int nb[7])
{
    const int i = c.i, j = c.j;
    const int ni[5] = {0, i, i + 1, i, i - 1}, nj[5] = {0, j - 1, j, j + 1, j};
    const bool edge[5] = {false, j == r.j1, i == r.i2, j == r.j2, i == r.i1};
    if (WetMapFinalPass == 4) {
        const int sM = SteepColumn[i][j];
        for (int side = 1; side <= 4; ++side) {
            const int count = edge[side] ? 0 : ColumnCellCount[ni[side]][nj[side]];
            if (count <= 0 || c.m > sM + 1) continue;
            const int sN = SteepColumn[ni[side]][nj[side]];
            const int bottom = CellIndexMap[ni[side]][nj[side]][NoLevels] - count + 1;
            // cell sN + 1 (or k) of the neighbour counted from its bottom; none beyond its cells
            const int target = c.m == sM + 1 ? sN + 1 : (sN >= c.m ? c.m : 0);
            nb[side] = target >= 1 && target <= count ? bottom + target - 1 : 0;
        }
    }
    if (ChannelDeepeningMode == 9 || ChannelDeepeningMode == 10) {
        const double limit = ChannelDeepeningMode == 9 ? MinimumDepth : 0.0;
        for (int side = 1; side <= 4; ++side)
            if (SideBetweenDryNodes(i, j, side, limit)) nb[side] = 0;
    }
}
