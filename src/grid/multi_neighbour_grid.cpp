// The multi-neighbour generator: power-law counts per node, column counts, the shared-node level
// fractions, conforming and non-conforming side faces and the neighbour lists of the latter.
#include "grid/multi_neighbour_grid.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"
#include "grid/hex_cell_builder.h"

namespace {

// Smallest and largest count above 0 of the columns (i, j), (i+1, j), (i+1, j+1), (i, j+1).
void SetNodeCellRange(int i, int j)
{
    int lo = 0, hi = 0;
    for (const int n : {ColumnCellCount[i][j], ColumnCellCount[i + 1][j], ColumnCellCount[i + 1][j + 1],
                        ColumnCellCount[i][j + 1]}) {
        if (n <= 0) continue;
        lo = lo == 0 ? n : std::min(lo, n);
        hi = std::max(hi, n);
    }
    NodeMinCellCount[i][j] = lo;
    NodeMaxCellCount[i][j] = hi;
}

void CountAndNumber(const BlockRecord& r)
{
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            std::fill(CellIndexMap[i][j] + 1, CellIndexMap[i][j] + NoLevels + 1, 0);
            // GenerationMaxDepth 0 gives every wet node one cell layer (count 2)
            NodeLevelCount[i][j] =
                ThresholdLevelCount(NodeDepth(i, j), GenerationMaxDepth, VerticalDistributionExponent);
        }
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j)
            ColumnCellCount[i][j] =
                BlockedColumn[i][j] == 1 ? 0 : std::min(LargestCornerCount(i, j) - 1, NoLevels - 1);
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) SetNodeCellRange(i, j);
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            const int n = ColumnCellCount[i][j];
            if (n <= 0) continue;
            ColumnLevels[i][j][0] = NoCells + 1;
            for (int k = 2; k <= n + 1; ++k) CellIndexMap[i][j][k] = ++NoCells;
        }
}

// Side neighbour of layer m in column (ni, nj): its top cell beside the layers above it, else the
// cell of the same layer; 0 outside the block or beside an empty column.
int SideNeighbour(bool inside, int ni, int nj, int m)
{
    if (!inside) return 0;
    const int ns = ColumnCellCount[ni][nj];
    if (ns <= 0) return 0;
    return m + 1 > ns ? CellIndexMap[ni][nj][ns + 1] : CellIndexMap[ni][nj][m + 2];
}

// A layer m of a column of n cells is conforming with a neighbour column of ns cells when both
// columns have the layer and it is not the top layer of the shorter one.
bool Conforming(int n, int ns, int m)
{
    const int d = n - ns;
    return d == 0 || (d < 0 && m + 2 <= n) || (d > 0 && m + 2 <= n - d);
}

void BuildCell(const BlockRecord& r, int i, int j, int n, int m)
{
    ClearNewCellRecord();
    NewCellTemplate& t = NewCellRecord;
    for (int q = 1; q <= 4; ++q) {
        const int ni = i + CornerDi[q], nj = j + CornerDj[q];
        t.x[q] = t.x[q + 4] = GridX[ni][nj];
        t.y[q] = t.y[q + 4] = GridY[ni][nj];
        const double bed = ColumnLevels[ni][nj][1], top = ColumnLevels[ni][nj][NoLevels];
        const double fb = MultiNeighbourLevelFraction(ni, nj, n, m, false);
        const double ft = MultiNeighbourLevelFraction(ni, nj, n, m, true);
        t.z[q] = (1.0 - fb) * bed + fb * top;
        t.z[q + 4] = (1.0 - ft) * bed + ft * top;
    }
    t.nb[1] = SideNeighbour(j > r.j1, i, j - 1, m);
    t.nb[2] = SideNeighbour(i < r.i2, i + 1, j, m);
    t.nb[3] = SideNeighbour(j < r.j2, i, j + 1, m);
    t.nb[4] = SideNeighbour(i > r.i1, i - 1, j, m);
    t.nb[5] = CellIndexMap[i][j][m + 1];
    t.nb[6] = m + 3 <= n + 1 ? CellIndexMap[i][j][m + 3] : 0;
    if (t.nb[1] != 0 && Conforming(n, ColumnCellCount[i][j - 1], m)) t.surf[1] = Csurfn[t.nb[1]];
    if (t.nb[4] != 0 && Conforming(n, ColumnCellCount[i - 1][j], m)) t.surf[4] = Csurfe[t.nb[4]];
    if (t.nb[5] != 0) t.surf[5] = Csurft[t.nb[5]];
    const int cell = CellIndexMap[i][j][m + 2];
    CheckRoomForCell(cell);
    AddHexCell(cell);
    CheckCapacityAfterCell();
}

// The list of top cell t towards the taller column (ni, nj): its cells of layers n..ns face t.
// `far` is the side surface of each listed cell that faces t, `near` t's own surface on the side;
// `listedFirst` tells whether the listed cells are Fcell1 of their surfaces.
void FillList(int t, int n, int ni, int nj, int* count, int** list, int* far, int* near, bool listedFirst)
{
    const int ns = ColumnCellCount[ni][nj];
    if (ns <= n) return;
    const int c = ns - n + 1, f0 = CellIndexMap[ni][nj][n + 1];
    count[t] = c;
    for (int q = 0; q < c; ++q) {
        list[t][q] = f0 + q;
        (listedFirst ? Fcell2 : Fcell1)[far[f0 + q]] = t;
    }
    (listedFirst ? Fcell1 : Fcell2)[near[t]] = f0 + c / 2;
    Fmulti[near[t]] = 1;
}

void FillNonConformingLists(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            const int n = ColumnCellCount[i][j];
            if (n <= 0) continue;
            const int t = CellIndexMap[i][j][n + 1];
            if (j > r.j1) FillList(t, n, i, j - 1, CnoS, CnbListS, Csurfn, Csurfs, true);
            if (i < r.i2) FillList(t, n, i + 1, j, CnoE, CnbListE, Csurfw, Csurfe, false);
            if (j < r.j2) FillList(t, n, i, j + 1, CnoN, CnbListN, Csurfs, Csurfn, false);
            if (i > r.i1) FillList(t, n, i - 1, j, CnoW, CnbListW, Csurfe, Csurfw, true);
        }
}

}  // namespace

double MultiNeighbourLevelFraction(int ni, int nj, int n, int m, bool top)
{
    if (NodeLevelCount[ni][nj] == 1 || (top && m + 1 == n)) return 1.0;
    const int a = NodeMinCellCount[ni][nj], b = NodeMaxCellCount[ni][nj];
    const int L = top ? m + 1 : m;
    double f;
    if (a < m + 2 && a < n)
        f = 1.0 - double(b - L) / (double(b + 1 - a) * a);
    else
        f = L / (a + 1e-10);
    return ClampFraction(f);
}

void GenerateMultiNeighbourGrid()
{
    if (!CnoS || !CnoE || !CnoN || !CnoW || !CnbListS || !CnbListE || !CnbListN || !CnbListW || !Fmulti)
        FatalExit(1, " Error in grid generation", "Error: F 137 grid generation without its neighbour lists\n");
    ForEachGridBlock([](BlockRecord& r) {
        if (r.layered != 1) return;
        CountAndNumber(r);
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1; i <= r.i2; ++i)
                for (int m = 0; m < ColumnCellCount[i][j]; ++m) BuildCell(r, i, j, ColumnCellCount[i][j], m);
    });
    for (int b = 1; b <= NoBlocks; ++b)
        if (BlockRecords[b].kind != 1 && BlockRecords[b].layered == 1) FillNonConformingLists(BlockRecords[b]);
}
