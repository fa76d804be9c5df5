// Point values of the three-dimensional graphics writers. Column (i, j) has its north-east corner
// at node (i, j): corners 1 and 5 of its cells lie at node (i-1, j-1), 2 and 6 at (i, j-1),
// 3 and 7 at (i, j), 4 and 8 at (i-1, j).
#include "output/point_values.h"

#include <algorithm>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "grid/grid_work_maps.h"

namespace {

bool IsCell(int c) { return c >= 1 && c <= NoCells; }
bool IsPoint(int p) { return p >= 1 && p <= NoPoints; }

int BottomCellOf(int i, int j) { return int(ColumnLevels[i][j][0]); }

void SetNode(int p, int i, int j)
{
    if (!IsPoint(p)) return;
    Pkooi[p] = i;
    Pkooj[p] = j;
}

// The neighbour across the node of the diagonal column's bottom cell d: first a then b of it,
// or b then a when that gives none.
int AcrossNode(const int* a, const int* b, int d)
{
    if (!IsCell(d)) return 0;
    const int first = IsCell(b[d]) ? a[b[d]] : 0;
    if (first != 0) return first;
    return IsCell(a[d]) ? b[a[d]] : 0;
}

}  // namespace

void FillPointNodeIndices()
{
    for (int i = 2; i <= NoGridLinesI; ++i)
        for (int j = 2; j <= NoGridLinesJ; ++j) {
            int c = BottomCellOf(i, j);
            for (int n = 0; IsCell(c) && n < NoCells; ++n, c = Ccellt[c]) {
                SetNode(Cpoint1[c], i - 1, j - 1), SetNode(Cpoint5[c], i - 1, j - 1);
                SetNode(Cpoint2[c], i, j - 1), SetNode(Cpoint6[c], i, j - 1);
                SetNode(Cpoint3[c], i, j), SetNode(Cpoint7[c], i, j);
                SetNode(Cpoint4[c], i - 1, j), SetNode(Cpoint8[c], i - 1, j);
            }
        }
}

void LinkConnectedPoints(int first, int last)
{
    for (int p = std::max(first, 1); p <= last && p <= NoPoints; ++p) Plinked[p] = p;
    for (int h = 1; h <= NoConnectingSurfaces && h < MaxConnectingSurfaces; ++h) {
        const int s1 = ConnectingSurfaces[h][0], s2 = ConnectingSurfaces[h][1];
        if (s1 < 1 || s1 > NoSurfaces || s2 < 1 || s2 > NoSurfaces) continue;
        const int* corners[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
        for (const int* corner : corners)
            if (IsPoint(corner[s1])) Plinked[corner[s1]] = corner[s2];
    }
}

int AverageCellsAtPoint(int p, bool neighbourFallback, std::vector<int>& cells)
{
    cells.clear();
    if (!IsPoint(p)) return 0;
    const int q = Plinked[p];
    const int I = Pkooi[p], J = Pkooj[p];
    if (I < 0 || J < 0 || I + 1 > NoGridLinesI + 1 || J + 1 > NoGridLinesJ + 1) return 0;

    struct Column {
        int i, j;
        const int* lower;                // the corner at the node on the cell's bottom face
        const int* upper;                // and on its top face
    };
    const Column columns[4] = {{I + 1, J + 1, Cpoint1, Cpoint5},
                               {I, J, Cpoint3, Cpoint7},
                               {I, J + 1, Cpoint2, Cpoint6},
                               {I + 1, J, Cpoint4, Cpoint8}};
    const bool fallback = neighbourFallback && NoBlocks > 1;
    for (int k = 0; k < 4; ++k) {
        const Column& col = columns[k];
        int b = BottomCellOf(col.i, col.j);
        if (fallback && b == 0) {
            switch (k) {
            case 0: {
                const int d = BottomCellOf(I, J);
                b = IsCell(d) && IsCell(Ccelln[d]) ? Ccelle[Ccelln[d]] : 0;
                break;
            }
            case 1: b = AcrossNode(Ccellw, Ccells, BottomCellOf(I + 1, J + 1)); break;
            case 2: b = AcrossNode(Ccellw, Ccelln, BottomCellOf(I + 1, J)); break;
            case 3: b = AcrossNode(Ccelle, Ccells, BottomCellOf(I, J + 1)); break;
            }
        }
        if (neighbourFallback && b <= 0) continue;
        const int last = std::min(b + NoLevels, NoCells);
        for (int c = std::max(b, 1); c <= last; ++c)
            if (col.lower[c] == q || col.upper[c] == q) cells.push_back(c);
    }
    return int(cells.size());
}
