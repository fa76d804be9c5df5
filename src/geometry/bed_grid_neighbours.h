// Neighbour cells of a water column and the structured-map look-ups shared by the bed-level grid
// update and the bed-slope limiting.
#pragma once

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"

// The side neighbours of cell c and the diagonal ones: SE = east of S (else south of E),
// SW = west of S (else south of W), NW = west of N (else north of W), NE = east of N (else
// north of E); 0 where there is none.
struct ColumnNeighbours {
    int e = 0, s = 0, w = 0, n = 0, se = 0, sw = 0, nw = 0, ne = 0;
};

inline ColumnNeighbours NeighboursOf(int c)
{
    ColumnNeighbours r;
    r.e = Ccelle[c], r.s = Ccells[c], r.w = Ccellw[c], r.n = Ccelln[c];
    r.se = r.s ? Ccelle[r.s] : 0;
    if (!r.se && r.e) r.se = Ccells[r.e];
    r.sw = r.s ? Ccellw[r.s] : 0;
    if (!r.sw && r.w) r.sw = Ccells[r.w];
    r.nw = r.n ? Ccellw[r.n] : 0;
    if (!r.nw && r.w) r.nw = Ccelln[r.w];
    r.ne = r.n ? Ccelle[r.n] : 0;
    if (!r.ne && r.e) r.ne = Ccelln[r.e];
    return r;
}

// Blocks whose columns the bed updates move: three-dimensional, multigrid level 0, computed.
inline bool IsTreatedBlock(const BlockRecord& r) { return r.kind == 0 && r.mgLevel == 0 && r.active == 1; }

inline bool OnStructuredMap(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1; }

// Bottom cell of column (i, j) from slot 0 of ColumnLevels; 0 off the map or outside the grid.
inline int BottomCellAt(int i, int j)
{
    if (!OnStructuredMap(i, j)) return 0;
    const double slot = ColumnLevels[i][j][0];
    return (slot >= 1.0 && slot < NoCells + 1.0) ? int(slot) : 0;
}

// Corner nodes of column (i, j) by slot: 0 NE (i, j), 1 SE (i, j - 1), 2 SW (i - 1, j - 1), 3 NW (i - 1, j).
constexpr int CornerDi[4] = {0, 0, -1, -1};
constexpr int CornerDj[4] = {0, -1, -1, 0};

// Every column with a bottom cell of the treated blocks, in block order, i outer and j inner:
// f(block record, i, j, bottom cell).
template <class F>
void ForEachTreatedColumn(F&& f)
{
    for (int nb = 1; nb <= NoBlocks; ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (!IsTreatedBlock(r)) continue;
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                const int c = OnStructuredMap(i - 1, j - 1) ? BottomCellAt(i, j) : 0;
                if (c > 0) f(r, i, j, c);
            }
    }
}
