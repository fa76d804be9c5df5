// Grid algorithms 2 (F 64 2, 32) and 5 (F 64 5, 35): every node divides its depth into power-law
// many equal layers counted down from the surface; a column takes its deepest corner's layers, and
// at shallower corners its lowest cells lie flat on the bed.
#include <cmath>

#include "common/reader_state.h"
#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"

namespace {

// Level of a corner node in the m-th layer counted from its surface: between the lower of bed and
// surface (fraction 1) and the surface (0); the layer thickness is depth / ((n - 1) + eps).
double SurfaceCountedLevel(int ni, int nj, int k, bool top, double eps)
{
    const double b = ColumnLevels[ni][nj][1], h = ColumnLevels[ni][nj][NoLevels];
    const double layers = (NodeLevelCount[ni][nj] - 1) + eps;
    const double g = ClampFraction((top ? NoLevels - k : NoLevels + 1 - k) / layers);
    return std::min(b, h) * g + h * (1.0 - g);
}

double Algorithm2Level(int ni, int nj, const ColumnCell& c, bool top)
{
    return SurfaceCountedLevel(ni, nj, c.k, top, 1e-20);
}

double Algorithm5Level(int ni, int nj, const ColumnCell& c, bool top)
{
    return SurfaceCountedLevel(ni, nj, c.k, top, 1e-10);
}

double Distance(int i1, int j1, int i2, int j2)
{
    return std::hypot(GridX[i1][j1] - GridX[i2][j2], GridY[i1][j1] - GridY[i2][j2]);
}

// Cell counts of algorithm 2: reduced where the corner depths differ by more than the shorter of
// the column's east and north sides.
void SetAlgorithm2ColumnCounts(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            const double s = std::min(Distance(i, j - 1, i, j), Distance(i - 1, j, i, j));
            ColumnCellCount[i][j] = ReduceSteepColumn(i, j, LargestCornerCount(i, j), s);
        }
}

}  // namespace

void GenerateSurfaceLayerGrid()
{
    // just below MaxDepth, so that a node as deep as the reference depth gets NoLevels levels
    const double reference = MaxDepth - 1e-10;
    ForEachGridBlock([reference](BlockRecord& r) {
        if (r.layered != 1) {           // flat blocks are layered as algorithm 1 lays them
            SetFlatNodeLevels(r);
            NumberColumnCells(r, false, true, true);
            BuildBlockCells(r, false, true, SlotLevel, SameLevelNeighbours);
            return;
        }
        SetNodeLevelCounts(r, [reference](double d) {
            return ThresholdLevelCount(d, reference, VerticalDistributionExponent);
        });
        SetAlgorithm2ColumnCounts(r);
        NumberColumnCells(r, false, false, false);
        BuildBlockCells(r, false, true, Algorithm2Level, SameLevelNeighbours);
    });
}

void GenerateSurfaceLayerGrid06()
{
    ForEachGridBlock([](BlockRecord& r) {
        if (r.layered != 1) return;     // flat blocks keep no cells
        SetNodeLevelCounts(r, [](double d) { return ThresholdLevelCount(d, GenerationMaxDepth, 0.6); });
        SetColumnCountsFromCorners(r);
        NumberColumnCells(r, false, false, false);
        BuildBlockCells(r, false, false, Algorithm5Level, SameLevelNeighbours);
    });
}
