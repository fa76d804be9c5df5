// Grid algorithms 10 (F 64 10) and 12 (F 64 12): power-law node level counts on the generation's
// reference depth, columns of their deepest corner's count, cells collapsed towards the bed at the
// shallower corners; 10 moves the dry corners of a shoreline column's lowest cell to where the
// depth reaches zero, 12 does not link one-cell columns across nearly dry sides.
#include <algorithm>
#include <cmath>

#include "common/reader_state.h"
#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"

double PowerLawCornerLevel(int ni, int nj, const ColumnCell& c, bool top)
{
    return PowerLawLevelBetween(ColumnLevels[ni][nj][1], ColumnLevels[ni][nj][NoLevels], ni, nj, c, top);
}

double PowerLawLevelBetween(double b, double s, int ni, int nj, const ColumnCell& c, bool top)
{
    const double d = (NodeLevelCount[ni][nj] - 1) + 1e-10;
    const double t = (top ? NoLevels - c.k : NoLevels + 1 - c.k) / d;
    double f = !top && c.m == 1 ? t : std::min(t, 1.0 - 1.0 / d);
    f = ClampFraction(f);
    if (s < b) f = 0.0;
    return b * f + s * (1.0 - f);
}

void PowerLawNeighbours(const BlockRecord& r, const ColumnCell& c, int nb[7])
{
    const int i = c.i, j = c.j;
    nb[1] = c.j == r.j1 ? 0 : JoinedNeighbour(i, j - 1, c, false);
    nb[2] = c.i == r.i2 ? 0 : JoinedNeighbour(i + 1, j, c, false);
    nb[3] = c.j == r.j2 ? 0 : JoinedNeighbour(i, j + 1, c, false);
    nb[4] = c.i == r.i1 ? 0 : JoinedNeighbour(i - 1, j, c, false);
}

namespace {

// Column across side s = 1..4 (south, east, north, west) and the two corners the side shares.
constexpr int SideDi[5] = {0, 0, 1, 0, -1};
constexpr int SideDj[5] = {0, -1, 0, 1, 0};
constexpr int SideCorner[5][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};

double CornerDepth(const ColumnCell& c, int q) { return NodeDepth(c.i + CornerDi[q], c.j + CornerDj[q]); }

// The neighbours of family 12: those of family 10, without a link between two one-cell columns
// whose shared nodes hold less than DryDepthLimit of water together (negative depths count 0).
void ShallowCutNeighbours(const BlockRecord& r, const ColumnCell& c, int nb[7])
{
    PowerLawNeighbours(r, c, nb);
    if (c.count != 1) return;
    for (int s = 1; s <= 4; ++s) {
        if (nb[s] == 0 || ColumnCellCount[c.i + SideDi[s]][c.j + SideDj[s]] != 1) continue;
        const double sum = std::max(CornerDepth(c, SideCorner[s][0]), 0.0) +
                           std::max(CornerDepth(c, SideCorner[s][1]), 0.0);
        if (sum < DryDepthLimit) nb[s] = 0;
    }
}

// A column without cells at the diagonal of corner q = 1..4 (south-west, south-east, north-east,
// north-west) of column (i, j).
bool DiagonalEmpty(int i, int j, int q)
{
    const int di = q == 2 || q == 3 ? 1 : -1, dj = q >= 3 ? 1 : -1;
    const int n = ColumnCellCount[i + di][j + dj];
    return n <= 0 || CellIndexMap[i + di][j + dj][NoLevels + 1 - n] == 0;
}

// Moves corner p of the new cell from its node towards the node of corner q by min(w0, F 89).
void MoveCorner(const ColumnCell& c, int p, int q, double w0)
{
    const double w = std::min(w0, CornerInterpolationWeight);
    const int pi = c.i + CornerDi[p], pj = c.j + CornerDj[p], qi = c.i + CornerDi[q], qj = c.j + CornerDj[q];
    NewCellTemplate& t = NewCellRecord;
    t.x[p] = t.x[p + 4] = (1.0 - w) * GridX[pi][pj] + w * GridX[qi][qj];
    t.y[p] = t.y[p + 4] = (1.0 - w) * GridY[pi][pj] + w * GridY[qi][qj];
}

// Moves dry corner p towards wet corner q by the share of the edge where the depth reaches zero.
void MoveToWaterline(const ColumnCell& c, const double* depth, int p, int q)
{
    MoveCorner(c, p, q, -depth[p] / (depth[q] - depth[p]));
}

// One stage-1 case: dry corner p moves towards wet corner q when side `open` has no neighbour,
// side `linked` has one and the diagonal column at p is empty.
struct EdgeCase {
    int p, q, open, linked;
};
constexpr EdgeCase StageOneCases[8] = {{1, 4, 1, 4}, {2, 3, 1, 2}, {4, 1, 3, 4}, {3, 2, 3, 2},
                                       {1, 2, 4, 1}, {4, 3, 4, 3}, {2, 1, 2, 1}, {3, 4, 2, 3}};

// One stage-2 open corner p with its two sides and adjacent corners u and v; a snap between equal
// distances goes to v.
struct OpenCorner {
    int p, side1, side2, u, v;
};
constexpr OpenCorner OpenCorners[4] = {{1, 1, 4, 2, 4}, {2, 1, 2, 1, 3}, {3, 3, 2, 2, 4}, {4, 3, 4, 3, 1}};

double SquaredDistance(int a, int b)
{
    const NewCellTemplate& t = NewCellRecord;
    return (t.x[a] - t.x[b]) * (t.x[a] - t.x[b]) + (t.y[a] - t.y[b]) * (t.y[a] - t.y[b]);
}

}  // namespace

void ShiftShorelineCorners(const ColumnCell& c, const int nb[7])
{
    double depth[5];
    for (int q = 1; q <= 4; ++q) depth[q] = CornerDepth(c, q);
    for (const EdgeCase& e : StageOneCases)
        if (depth[e.p] < 0.0 && depth[e.q] > 0.0 && nb[e.open] == 0 && nb[e.linked] > 0 &&
            DiagonalEmpty(c.i, c.j, e.p))
            MoveToWaterline(c, depth, e.p, e.q);
    NewCellTemplate& t = NewCellRecord;
    for (const OpenCorner& o : OpenCorners) {
        const int p = o.p, u = o.u, v = o.v;
        if (nb[o.side1] != 0 || nb[o.side2] != 0 || !DiagonalEmpty(c.i, c.j, p) || !(depth[p] < 0.0)) continue;
        if (depth[u] > 0.0 && depth[v] < 0.0) {
            MoveToWaterline(c, depth, p, u);
        } else if (depth[u] < 0.0 && depth[v] > 0.0) {
            MoveToWaterline(c, depth, p, v);
        } else if (depth[u] < 0.0 && depth[v] < 0.0) {
            const int to = SquaredDistance(p, u) < SquaredDistance(p, v) ? u : v;
            t.x[p] = t.x[p + 4] = t.x[to];
            t.y[p] = t.y[p + 4] = t.y[to];
        }
    }
}

namespace {

// Flat blocks get `levels` cells of equal height as algorithm 1 lays them.
void BuildFlatBlock(const BlockRecord& r)
{
    SetFlatNodeLevels(r);
    NumberColumnCells(r, false, true, true);
    BuildBlockCells(r, false, false, SlotLevel, SameLevelNeighbours);
}

// Node and column counts, numbering and cells of a layered block with the node count `count` and
// the side rule `sides`.
template <class Count, class Sides>
void BuildPowerLawBlock(const BlockRecord& r, Count count, Sides sides)
{
    SetNodeLevelCounts(r, count);
    SetColumnCountsFromCorners(r);
    NumberColumnCells(r, false, false, false);
    BuildBlockCells(r, false, false, PowerLawCornerLevel, sides);
}

}  // namespace

void GenerateShorelineFittedGrid()
{
    const double reference = GenerationMaxDepth;
    ForEachGridBlock([reference](BlockRecord& r) {
        if (r.layered != 1) return BuildFlatBlock(r);
        const auto count = [reference](double d) {
            return d < DryDepthLimit ? 1 : PowerLawLevelCount(d, reference, VerticalDistributionExponent);
        };
        // the lowest cell's corners move once its side neighbours are known, before it is added;
        // the cells above take the same x and y, so that the column's vertical edges stay vertical
        double x[9] = {}, y[9] = {};
        const auto sides = [&x, &y](const BlockRecord& b, const ColumnCell& c, int nb[7]) {
            PowerLawNeighbours(b, c, nb);
            NewCellTemplate& t = NewCellRecord;
            if (c.m == 1) {
                ShiftShorelineCorners(c, nb);
                std::copy(t.x, t.x + 9, x);
                std::copy(t.y, t.y + 9, y);
            } else {
                std::copy(x, x + 9, t.x);
                std::copy(y, y + 9, t.y);
            }
        };
        BuildPowerLawBlock(r, count, sides);
    });
}

void GenerateShallowCutGrid()
{
    const double reference = GenerationMaxDepth;
    ForEachGridBlock([reference](BlockRecord& r) {
        if (r.layered != 1) return BuildFlatBlock(r);
        BuildPowerLawBlock(
            r, [reference](double d) { return ThresholdLevelCount(d, reference, VerticalDistributionExponent); },
            ShallowCutNeighbours);
    });
}
