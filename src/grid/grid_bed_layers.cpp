// Grid algorithms 3 and 4 (F 64 3, 4 and 33): power-law layers counted up from the bed, after the
// wet map is cleaned. Where a corner has fewer layers than its column has cells, algorithm 3 lays
// the upper cells flat on the surface; algorithm 4 keeps a top layer and lays the surplus cells flat
// one layer below it, and joins the top cells of neighbouring columns.
#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"
#include "grid/wet_map_cleaning.h"

namespace {

// F 231: each column edge whose two nodes count no more than the smaller cell count c of the two
// columns beside it raises its deeper node (node (i, j) only when strictly deeper) to c.
void RaiseEdgeCounts(const BlockRecord& r)
{
    if (r.j1 == r.j2 || r.i1 == r.i2) return;
    auto raise = [](int ia, int ja, int ib, int jb, int c) {
        if (std::max(NodeLevelCount[ia][ja], NodeLevelCount[ib][jb]) > c) return;
        int& deeper = NodeDepth(ib, jb) > NodeDepth(ia, ja) ? NodeLevelCount[ib][jb] : NodeLevelCount[ia][ja];
        deeper = std::max(deeper, c);
    };
    for (int j = r.j1; j <= r.j2 - 1; ++j)
        for (int i = r.i1; i <= r.i2 - 1; ++i) {
            raise(i, j - 1, i, j, std::min(ColumnCellCount[i][j], ColumnCellCount[i + 1][j]));
            raise(i - 1, j, i, j, std::min(ColumnCellCount[i][j], ColumnCellCount[i][j + 1]));
        }
}

// Level of a corner at fraction g of its depth below the surface (1 the bed), never above the surface.
double FractionLevel(int ni, int nj, double f)
{
    const double b = ColumnLevels[ni][nj][1], h = ColumnLevels[ni][nj][NoLevels];
    const double g = ClampFraction(f);
    return std::min(h, g * b + (1.0 - g) * h);
}

// Algorithm 3: cell k spans layers k - 1 to k counted from the bed.
double Algorithm3Level(int ni, int nj, const ColumnCell& c, bool top)
{
    const double layers = (NodeLevelCount[ni][nj] - 1) + 1e-10;
    return FractionLevel(ni, nj, 1.0 - (top ? c.k : c.k - 1) / layers);
}

// Algorithm 4: at a corner of 3 or more levels no level but the column's top rises above one layer
// below the surface.
double Algorithm4Level(int ni, int nj, const ColumnCell& c, bool top)
{
    const int n = NodeLevelCount[ni][nj];
    const double layers = (n - 1) + 1e-10;
    double f = 1.0 - (top ? c.k : c.k - 1) / layers;
    const bool keepsTopLayer = n >= 3 && (!top || (c.k != c.count && c.k >= n - 1));
    if (keepsTopLayer) f = std::max(f, 1.0 / layers);
    return FractionLevel(ni, nj, f);
}

// Algorithm 4 above level 1, for sides inside the block: a top cell joins the top cell of the
// neighbouring column when that has two or more cells; another cell gets a wall beside a column of
// no more than k cells. A column of one cell is joined at level 1 only, so links stay mutual.
void Algorithm4Neighbours(const BlockRecord& r, const ColumnCell& c, int nb[7])
{
    SameLevelNeighbours(r, c, nb);
    if (c.k == 1) return;
    const int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, -1, 0, 1, 0};
    const bool inside[5] = {false, c.j > r.j1, c.i < r.i2, c.j < r.j2, c.i > r.i1};
    for (int side = 1; side <= 4; ++side) {
        if (!inside[side]) continue;
        const int ni = c.i + di[side], nj = c.j + dj[side];
        const int other = ColumnCellCount[ni][nj];
        if (c.k == c.count && other >= 2) nb[side] = CellIndexMap[ni][nj][other];
        else if (other <= c.k) nb[side] = 0;
    }
}

}  // namespace

void GenerateBedLayerGrid()
{
    const bool keepsTopLayer = GridAlgorithm == 4;
    ForEachGridBlock([keepsTopLayer](BlockRecord& r) {
        SetNodeLevelCounts(r, [](double d) {
            return ThresholdLevelCount(d, GenerationMaxDepth, VerticalDistributionExponent);
        });
        CleanWetMapColumns(r.i1, r.i2, r.j1, r.j2);
        SetColumnCountsFromCorners(r);
        if (F231Option == 1) {
            RaiseEdgeCounts(r);
            SetColumnCountsFromCorners(r);
        }
        CleanWetMapAndDeepenChannels(r.i1, r.i2, r.j1, r.j2);
        NumberColumnCells(r, true, false, false);
        if (keepsTopLayer) BuildBlockCells(r, true, false, Algorithm4Level, Algorithm4Neighbours);
        else BuildBlockCells(r, true, false, Algorithm3Level, SameLevelNeighbours);
    });
}
