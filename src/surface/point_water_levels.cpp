// Column corrections to node levels (plain and upstream-weighted) and the smoothing of the node
// levels of the free-surface blocks.
#include "surface/point_water_levels.h"

#include <array>
#include <initializer_list>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "surface/column_quantities.h"

namespace {

// Neighbour entry 0 reads as "no cell", and Cf[0] as no correction.
void ClearEntryZero()
{
    Ccells[0] = Ccellw[0] = Ccelln[0] = Ccelle[0] = 0;
    Cf[0] = 0.0;
}

// Bottom cells of the columns (i, j), (i, j+1), (i+1, j+1), (i+1, j) around node (i, j), a
// missing one completed once from a known neighbour; all 0 when the node touches no column.
std::array<int, 4> CornerCells(int i, int j)
{
    std::array<int, 4> c = {BottomCellOfColumn(i, j), BottomCellOfColumn(i, j + 1), BottomCellOfColumn(i + 1, j + 1),
                            BottomCellOfColumn(i + 1, j)};
    if (c[0] + c[1] + c[2] + c[3] <= 0) return {0, 0, 0, 0};
    CompleteCornerCells(c.data(), 1);
    return c;
}

// Calls visit(i, j, corners) for every node of the free-surface blocks that touches a column.
template <class Visit>
void ForEachWetNode(Visit visit)
{
    ForEachFreeSurfaceNode([&](int i, int j, const BlockRecord&) {
        const std::array<int, 4> c = CornerCells(i, j);
        if (c[0] + c[1] + c[2] + c[3] > 0) visit(i, j, c);
    });
}

bool HasCell(int i, int j) { return BottomCellOfColumn(i, j) != 0; }

// One smoothing step at node (i, j) from the mean of the n neighbour nodes, on the copy slot.
void SmoothNode(int i, int j, std::initializer_list<std::array<int, 2>> neighbours, double s)
{
    const int top = NoLevels + 1;
    double mean = 0.0;
    for (const auto& n : neighbours) mean += ColumnLevels[n[0]][n[1]][top];
    mean /= double(neighbours.size());
    double* levels = ColumnLevels[i][j];
    levels[top] = (1.0 - s) * levels[top] + s * mean;
    levels[NoLevels] = levels[top];
}

void SmoothBlock(const BlockRecord& r, int mode, double s)
{
    if (!NodeInGrid(r.i1 - 1, r.j1 - 1) || !NodeInGrid(r.i2, r.j2)) return;   // not a block of this grid
    for (int i = r.i1; i <= r.i2 - 1; ++i) {
        for (int j = r.j1; j <= r.j2 - 1; ++j)
            if (mode <= 2 || (HasCell(i, j) && HasCell(i + 1, j) && HasCell(i, j + 1) && HasCell(i + 1, j + 1)))
                SmoothNode(i, j, {{i - 1, j}, {i, j - 1}, {i + 1, j}, {i, j + 1}}, s);
        if (mode == 3) continue;
        for (const auto [j, column] : {std::array<int, 2>{r.j1 - 1, r.j1}, std::array<int, 2>{r.j2, r.j2}})
            if (mode <= 2 || (HasCell(i, column) && HasCell(i + 1, column)))
                SmoothNode(i, j, {{i - 1, j}, {i + 1, j}}, s);
    }
    if (mode == 1 || mode == 3) return;
    for (const auto [i, column] : {std::array<int, 2>{r.i1 - 1, r.i1}, std::array<int, 2>{r.i2, r.i2}})
        for (int j = r.j1; j <= r.j2 - 1; ++j)
            if (mode == 2 || (HasCell(column, j) && HasCell(column, j + 1)))
                SmoothNode(i, j, {{i, j - 1}, {i, j + 1}}, s);
}

}  // namespace

void UpdatePointWaterLevels(bool method9Replaces)
{
    ClearEntryZero();
    const bool replaces = method9Replaces && FreeSurfaceMethod == 9;
    ForEachWetNode([&](int i, int j, const std::array<int, 4>& c) {
        int n = 0;
        double sum = 0.0;
        for (int k : c)
            if (k != 0) sum += Cf[k], ++n;
        const double m = sum / n;
        double* levels = ColumnLevels[i][j];
        const double level = replaces ? m : levels[NoLevels] + PointLevelRelaxation * m;
        levels[NoLevels] = level;
        NodePlanes[4][i][j] = level - levels[NoLevels + 1];
        levels[NoLevels + 1] = level;
    });
}

void UpdatePointWaterLevelsUpwind()
{
    ClearEntryZero();
    ForEachWetNode([](int i, int j, const std::array<int, 4>& c) {
        double weighted = 0.0, weights = 0.0;
        for (int k : c) {
            if (k == 0) continue;
            // positive when the column centre lies upstream of the node; every column keeps 1e-10
            const double w = (GridX[i][j] - Cxcenter[k]) * Cu[k] + (GridY[i][j] - Cycenter[k]) * Cv[k];
            const double weight = w > 0.0 ? w + 1e-10 : 1e-10;
            weighted += Cf[k] * weight;
            weights += weight;
        }
        double* levels = ColumnLevels[i][j];
        levels[NoLevels] += PointLevelRelaxation * weighted / (1e-20 + weights);
        levels[NoLevels + 1] = levels[NoLevels];
    });
}

void SmoothPointWaterLevels()
{
    const int mode = PointLevelSmoothing;
    if (mode < 1 || mode > 4) return;
    for (int b = 1; b <= NoBlocks; ++b)
        if (IsFreeSurfaceBlock(b)) SmoothBlock(BlockRecords[b], mode, PointLevelSmoothingFactor);
}
