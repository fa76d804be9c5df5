// Grid algorithm 1 (F 64 1 and 31): the levels of zdistrib are horizontal planes, merged into the
// bed where they lie below it; a column takes its deepest corner's planes, fewer on a steep bed.
#include <cmath>

#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"

namespace {

constexpr double PlaneTolerance = 1e-6;  // a plane less than this above the bed merges into it, m

// Levels of node (i, j): the planes more than 1e-6 above its bed from the top down, and the bed
// for the planes below; the count is set, not added, so a node shared by two blocks counts once.
void SetPlaneNodeLevels(const BlockRecord& r)
{
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) {
            double* const level = ColumnLevels[i][j];
            const double bed = level[1];
            int k = NoLevels, count = 1;
            level[k] = zdistrib[k];
            while (bed + PlaneTolerance <= zdistrib[k]) {
                if (--k == 1) break;
                level[k] = zdistrib[k];
                ++count;
            }
            for (int m = k; m >= 2; --m) level[m] = bed;   // nothing when every plane from 2 up lies above
            NodeLevelCount[i][j] = count;
        }
}

// Area of the column's quadrilateral, half the cross product of its diagonals; negative when the
// corners run clockwise.
double ColumnArea(int i, int j)
{
    return 0.5 * ((GridX[i][j] - GridX[i - 1][j - 1]) * (GridY[i - 1][j] - GridY[i][j - 1]) -
                  (GridY[i][j] - GridY[i - 1][j - 1]) * (GridX[i - 1][j] - GridX[i][j - 1]));
}

// Cell counts of a layered block: the largest corner count minus 1, reduced on a column whose
// depths differ by more than the square root of its area (not for a negative area).
void SetPlaneColumnCounts(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            const int n = LargestCornerCount(i, j);
            const double area = ColumnArea(i, j);
            ColumnCellCount[i][j] = area >= 0.0 ? ReduceSteepColumn(i, j, n, std::sqrt(area)) : n - 1;
        }
}

}  // namespace

void GenerateHorizontalPlaneGrid()
{
    ForEachGridBlock([](BlockRecord& r) {
        if (r.layered == 1) {
            SetPlaneNodeLevels(r);
            SetPlaneColumnCounts(r);
        } else {
            SetFlatNodeLevels(r);
        }
        NumberColumnCells(r, false, true, true);
        BuildBlockCells(r, false, false, SlotLevel, SameLevelNeighbours);
    });
}
