// Grid algorithm family 0/30: every block is cut into columns of cells between whole levels,
// the levels of zdistrib for layered blocks or even levels for flat ones; a column is cut at
// the bed, whose level drops to the first fixed level at or below it.
#include "grid/grid_family0.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "grid/grid_generator.h"
#include "grid/grid_layer_frame.h"
#include "grid/hex_cell_builder.h"

namespace {

constexpr double LevelTolerance = 1e-8;  // a bed this close above a fixed level keeps it, m

// Node levels of a layered block: the fixed levels above the bed; the bed drops to the highest
// fixed level below bed + 1e-8 (never below zdistrib[1]) and the levels under it collapse onto it.
void SetLayeredNodeLevels(const BlockRecord& r)
{
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            double* level = ColumnLevels[i][j];
            const double bed = level[1];
            int k = NoLevels;
            level[k] = zdistrib[k];
            while (k > 1 && bed + LevelTolerance <= zdistrib[k]) {
                --k;
                level[k] = zdistrib[k];
            }
            NodeLevelCount[i][j] = NoLevels - k + 1;
            for (int m = 1; m < k; ++m) level[m] = level[k];
        }
}

// Layered block: a column takes the level count of its deepest corner (none when blocked), and
// each of its levels is lowered to the lowest corner value so that cells have flat tops and bottoms.
void SetLayeredColumns(const BlockRecord& r)
{
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int deepest = std::max({NodeLevelCount[i - 1][j - 1], NodeLevelCount[i][j - 1],
                                          NodeLevelCount[i][j], NodeLevelCount[i - 1][j]});
            ColumnCellCount[i][j] = BlockedColumn[i][j] == 1 ? 0 : deepest - 1;
        }
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j)
            for (int k = NoLevels - ColumnCellCount[i][j]; k <= NoLevels; ++k) {
                double* const corner[4] = {&ColumnLevels[i - 1][j - 1][k], &ColumnLevels[i][j - 1][k],
                                           &ColumnLevels[i][j][k], &ColumnLevels[i - 1][j][k]};
                const double lowest = std::min({*corner[0], *corner[1], *corner[2], *corner[3]});
                for (double* v : corner) *v = lowest;
            }
}

// Cell numbers, columns j outer and i inner, each column bottom to top in the top-aligned slots
// NoLevels + 1 - n .. NoLevels of CellIndexMap; slot 0 of ColumnLevels takes the bottom cell.
void NumberCells(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            int* const slots = CellIndexMap[i][j];
            std::fill(slots + 1, slots + NoLevels + 1, 0);
            if (r.layered != 1) ColumnCellCount[i][j] = r.levels;
            const int n = ColumnCellCount[i][j];
            if (BlockedColumn[i][j] == 0 && n > 0) ColumnLevels[i][j][0] = NoCells + 1;
            for (int k = NoLevels + 1 - n; k <= NoLevels; ++k) slots[k] = ++NoCells;
        }
}

// The template of the cell in slot k of column (i, j): corners on the column's nodes between the
// levels k - 1 and k, neighbours in the same slot, and the surfaces that its west, south and lower
// neighbours of the same block have built already.
void FillCellTemplate(const BlockRecord& r, int i, int j, int k)
{
    ClearNewCellRecord();
    NewCellTemplate& t = NewCellRecord;
    const int ni[4] = {i - 1, i, i, i - 1}, nj[4] = {j - 1, j - 1, j, j};
    for (int m = 0; m < 4; ++m) {
        t.x[m + 1] = t.x[m + 5] = GridX[ni[m]][nj[m]];
        t.y[m + 1] = t.y[m + 5] = GridY[ni[m]][nj[m]];
        t.z[m + 1] = ColumnLevels[ni[m]][nj[m]][k - 1];
        t.z[m + 5] = ColumnLevels[ni[m]][nj[m]][k];
    }
    const int south = CellIndexMap[i][j - 1][k], west = CellIndexMap[i - 1][j][k];
    const int below = CellIndexMap[i][j][k - 1];
    t.nb[1] = south;
    t.nb[2] = CellIndexMap[i + 1][j][k];
    t.nb[3] = CellIndexMap[i][j + 1][k];
    t.nb[4] = west;
    t.nb[5] = below;
    t.nb[6] = CellIndexMap[i][j][k + 1];
    if (i > r.i1 && west != 0) t.surf[4] = Csurfe[west];
    if (j > r.j1 && south != 0) t.surf[1] = Csurfn[south];
    if (k > 1 && below != 0) t.surf[5] = Csurft[below];
}

void BuildCells(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i)
            for (int k = NoLevels + 1 - ColumnCellCount[i][j]; k <= NoLevels; ++k) {
                const int cell = CellIndexMap[i][j][k];
                FillCellTemplate(r, i, j, k);
                CheckRoomForCell(cell);
                AddHexCellStructured(cell, i, j, k);
                CheckCapacityAfterCell();
            }
}

}  // namespace

void GenerateFixedLevelGrid()
{
    ForEachGridBlock([](BlockRecord& r) {
        if (r.layered == 1) {
            SetLayeredNodeLevels(r);
            SetLayeredColumns(r);
        } else {
            SetFlatNodeLevels(r);
        }
        NumberCells(r);
        BuildCells(r);
    });
}

double GeneratedBedLevel(const BlockRecord& r, int i, int j)
{
    const double bed = ColumnLevels[i][j][1];
    if ((GridAlgorithm != 0 && GridAlgorithm != 30) || r.layered != 1 || !NodeLevelCount) return bed;
    const int n = NodeLevelCount[i][j];
    if (n < 1 || n > NoLevels) return bed;
    const int k = NoLevels + 1 - n;      // the node's own fixed level after the snap
    for (int m = 1; m < k; ++m)
        if (bed == zdistrib[m]) return zdistrib[k];
    return bed;
}
