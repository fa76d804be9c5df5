// BuildMultigridLevels: the column level (one coarse cell per wet water column, linked to the
// bottom and top cell of its column) and the 2 x 2 levels above it, with their neighbour links,
// cross-block links at the column level and the links of the column joins.
#include "solver/multigrid_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/grid_work_maps.h"

namespace {

bool TakesPart(const BlockRecord& r) { return r.kind == 0 && r.active != 0; }

// The columns of a block inside the structured grid, so that every map index stays in its table.
struct ColumnRange {
    int i1, i2, j1, j2;
};
ColumnRange ColumnsOf(const BlockRecord& r)
{
    return {std::max(r.i1, 1), std::min(r.i2, NoGridLinesI), std::max(r.j1, 1), std::min(r.j2, NoGridLinesJ)};
}

// Ends the process when the next coarse cell would not fit the cell arrays: the four lines of
// the report go to the shared log boogie.
void CheckCellCapacity(int c)
{
    if (c < MaxCeller) return;
    std::FILE* f = std::fopen("boogie", "a");
    if (!f) FatalExit(-3, "cannot open file 'boogie' ", "Error: cannot open file 'boogie' for the multigrid report\n");
    std::fprintf(f, "Error: Number of cells in the unstructured arrays are too small\n");
    std::fprintf(f, "when using the multi-grid solver, as it needs extra arrays. \n");
    std::fprintf(f, "Increase the array sizes on the F 65 data set.\n");
    std::fprintf(f, "Current value that needs increase: %d\n", MaxCeller);
    std::fclose(f);
    FatalExit(-1, nullptr, "Error: Number of cells in the unstructured arrays are too small for the multigrid levels "
                           "(F 65 %d)\n", MaxCeller);
}

// NoMultigridLevels from the widest active block: trunc(ln D) + 3, D the larger of its column
// and line counts plus one.
int CountLevels()
{
    int d = 1;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (TakesPart(r)) d = std::max({d, r.i2 - r.i1 + 2, r.j2 - r.j1 + 2});
    }
    return int(std::log(double(d))) + 3;
}

// CellIndexMap with room for every level; a table too shallow for them is replaced by a
// deeper one (the routine clears it anyway).
void MakeRoomInCellIndexMap(int depth)
{
    if (CellIndexMap && CellIndexMapDepth >= depth) return;
    ReleaseTable3(CellIndexMap);
    double bytes = 0.0;
    CellIndexMap = AllocateTable3<int>(size_t(NoGridLinesI) + 2, size_t(NoGridLinesJ) + 2, size_t(depth), bytes);
    if (!CellIndexMap) FatalExit(-3, nullptr, "Could not allocate enough memory for the multigrid levels\n");
    CellIndexMapDepth = depth;
}

void ClearCellIndexMap(int depth)
{
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j) std::fill(CellIndexMap[i][j], CellIndexMap[i][j] + depth, 0);
}

// A new coarse cell: no neighbours, no links yet.
int OpenCoarseCell(int& next)
{
    const int c = ++next;
    CheckCellCapacity(c);
    Ckind[c] = 1;
    Ccelle[c] = Ccellw[c] = Ccelln[c] = Ccells[c] = Ccellt[c] = Ccellb[c] = 0;
    for (int m = 0; m < 5; ++m) Cmultigrid[c][m] = 0;
    return c;
}

// The lowest cell of the column from `bottom` up whose CwetStatus is above 1 (F 236 above 5), 0 when none.
int LowestWetCell(int bottom)
{
    for (int c = bottom, n = 0; c > 0 && n <= NoLevels; c = Ccellt[c], ++n)
        if (CwetStatus[c] > 1) return c;
    return 0;
}

void BuildColumnLevel(int& next)
{
    const bool wetStart = PorousBlockMode > 5 && CwetStatus;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!TakesPart(BlockRecords[b])) continue;
        const ColumnRange r = ColumnsOf(BlockRecords[b]);
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1; i <= r.i2; ++i) {
                int first = int(ColumnLevels[i][j][0]);
                if (first < 1 || first > NoCells) continue;
                if (wetStart && (first = LowestWetCell(first)) == 0) continue;
                const int c = OpenCoarseCell(next);
                CellIndexMap[i][j][1] = c;
                Cmultigrid[c][1] = first;
                int top = first;
                for (int n = 0; Ccellt[top] > 0 && n < NoCells; ++n) {
                    Cmultigrid[top][0] = c;
                    top = Ccellt[top];
                }
                Cmultigrid[c][2] = top;
            }
    }
}

void LinkColumnLevel()
{
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!TakesPart(BlockRecords[b])) continue;
        const ColumnRange r = ColumnsOf(BlockRecords[b]);
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1; i <= r.i2; ++i) {
                const int c = CellIndexMap[i][j][1];
                if (c == 0) continue;
                Ccelle[c] = CellIndexMap[i + 1][j][1];
                Ccellw[c] = CellIndexMap[i - 1][j][1];
                Ccelln[c] = CellIndexMap[i][j + 1][1];
                Ccells[c] = CellIndexMap[i][j - 1][1];
            }
    }
}

// The column-level cell of the water column that fine cell f belongs to, 0 when none.
int ColumnCellOf(int f)
{
    if (f <= 0 || f > NoCells) return 0;
    const int b = Cbedcell[f];
    if (b <= 0 || b > NoBedCells) return 0;
    const int i = Bkooi[b], j = Bkooj[b];
    if (i < 0 || i > NoGridLinesI + 1 || j < 0 || j > NoGridLinesJ + 1) return 0;
    return CellIndexMap[i][j][1];
}

// With several blocks a column cell still without a neighbour on a side takes the column cell of
// the neighbour of its bottom cell on that side.
void LinkColumnLevelAcrossBlocks(int first, int last)
{
    if (NoBlocks <= 1 || !Cbedcell || !Bkooi || !Bkooj || NoBedCells <= 0) return;
    for (int c = first; c <= last; ++c) {
        const int bottom = Cmultigrid[c][1];
        int* sides[4] = {Ccelle, Ccellw, Ccelln, Ccells};
        for (int* side : sides)
            if (side[c] == 0 && side[bottom] > 0) side[c] = ColumnCellOf(side[bottom]);
    }
}

// Cell of level g anchored at column (i, j) of block r, 0 beyond the block or when there is none.
int LevelCell(const ColumnRange& r, int i, int j, int g)
{
    if (i > r.i2 || j > r.j2) return 0;
    return CellIndexMap[i][j][g - 1];
}

// One 2 x 2 level of number g (step h = 2^(g - 2) columns) over the level g - 1 below.
void BuildSquareLevel(int g, int& next)
{
    const int h = 1 << (g - 2), half = h / 2;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!TakesPart(BlockRecords[b])) continue;
        const ColumnRange r = ColumnsOf(BlockRecords[b]);
        for (int j0 = r.j1; j0 <= r.j2; j0 += h)
            for (int i0 = r.i1; i0 <= r.i2; i0 += h) {
                const int kids[4] = {LevelCell(r, i0, j0, g - 1), LevelCell(r, i0, j0 + half, g - 1),
                                     LevelCell(r, i0 + half, j0 + half, g - 1), LevelCell(r, i0 + half, j0, g - 1)};
                if (!kids[0] && !kids[1] && !kids[2] && !kids[3]) continue;
                const int c = OpenCoarseCell(next);
                CellIndexMap[i0][j0][g - 1] = c;
                for (int m = 0; m < 4; ++m) {
                    Cmultigrid[c][m + 1] = kids[m];
                    if (kids[m]) Cmultigrid[kids[m]][0] = c;
                }
                if (i0 - h > 0) {
                    const int w = CellIndexMap[i0 - h][j0][g - 1];
                    if (w && ((kids[0] && Cmultigrid[w][4]) || (kids[1] && Cmultigrid[w][3]))) {
                        Ccellw[c] = w;
                        Ccelle[w] = c;
                    }
                }
                if (j0 - h > 0) {
                    const int s = CellIndexMap[i0][j0 - h][g - 1];
                    if (s && ((kids[0] && Cmultigrid[s][2]) || (kids[3] && Cmultigrid[s][3]))) {
                        Ccells[c] = s;
                        Ccelln[s] = c;
                    }
                }
            }
    }
}

void OpenLevelRecord(int l, int g, int firstCell)
{
    BlockRecord& r = BlockRecords[l];
    r.kind = 2;
    r.nestLevel = 0;
    r.mgLevel = g;
    r.firstCell = firstCell;
    r.lastCell = firstCell - 1;
}

// Across a column join the parents of the two cells of its first surface become neighbours on
// every level, by the surface's side codes.
void LinkConnectingSurfaces()
{
    if (!ConnectingSurfaces) return;
    const int rows = std::min(NoConnectingSurfaces, MaxConnectingSurfaces - 1);
    for (int p = 1; p <= rows; ++p) {
        const int s = ConnectingSurfaces[p][0];
        if (s <= 0 || s > NoSurfaces) continue;
        int c1 = Fcell1[s], c2 = Fcell2[s];
        if (c1 < 0 || c1 > NoCells || c2 < 0 || c2 > NoCells) continue;
        if (c1 > 0 && c2 > 0 && Ccellb[c1] > 0 && Ccellb[c2] > 0) continue;
        int* sides[5] = {nullptr, Ccells, Ccelle, Ccelln, Ccellw};
        for (int n = 0; n < NoMultigridLevels && (c1 != 0 || c2 != 0); ++n) {
            c1 = Cmultigrid[c1][0];
            c2 = Cmultigrid[c2][0];
            if (c1 == 0 || c2 == 0) continue;            // a side of "no cell" is never written
            if (Ftype1[s] >= 1 && Ftype1[s] <= 4) sides[Ftype1[s]][c1] = c2;
            if (Ftype2[s] >= 1 && Ftype2[s] <= 4) sides[Ftype2[s]][c2] = c1;
        }
    }
}

}  // namespace

int ColumnLevelRecord() { return NoBlocks + 1; }

int CoarsestLevelRecord() { return NoBlocks + std::max(NoMultigridLevels, 2) - 1; }

bool MultigridLevelsBuilt()
{
    const int b = ColumnLevelRecord();
    return NoMultigridLevels >= 2 && b < MaxBlockRecords && BlockRecords[b].kind == 2 && BlockRecords[b].mgLevel == 2;
}

void BuildMultigridLevels()
{
    if (!Cmultigrid || !Ckind)
        FatalExit(1, nullptr, "Error: F 168 %d needs the multigrid links, but the array store holds none\n",
                  MultigridMode);
    NoMultigridLevels = CountLevels();
    if (NoBlocks < 0 || NoBlocks + NoMultigridLevels - 1 >= MaxBlockRecords)
        FatalExit(1, nullptr, "Error: %d blocks and %d multigrid levels do not fit the %d block records\n", NoBlocks,
                  NoMultigridLevels, MaxBlockRecords - 1);
    const int depth = std::max(NoLevels, NoMultigridLevels) + 2;
    MakeRoomInCellIndexMap(depth);
    ClearCellIndexMap(depth);

    // column level, level number 2
    const int b = ColumnLevelRecord();
    int next = NoCells;
    OpenLevelRecord(b, 2, next + 1);
    BlockRecord& column = BlockRecords[b];
    column.active = 0;
    column.firstSurface = NoSurfaces + 1;
    column.lastSurface = NoSurfaces;
    column.firstPoint = column.lastPoint = NoPoints;
    BuildColumnLevel(next);
    LinkColumnLevel();
    column.lastCell = next;
    LinkColumnLevelAcrossBlocks(column.firstCell, column.lastCell);

    for (int l = b + 1; l <= NoBlocks + NoMultigridLevels - 1; ++l) {
        const int g = l - NoBlocks + 1;
        OpenLevelRecord(l, g, next + 1);
        BuildSquareLevel(g, next);
        BlockRecords[l].lastCell = next;
    }
    BlockRecord& last = BlockRecords[NoBlocks + NoMultigridLevels - 1];
    if (NoMultigridLevels > 2 && last.firstCell == last.lastCell) {
        --NoMultigridLevels;
        last.mgLevel = 0;
        last.kind = 0;
    }
    LinkConnectingSurfaces();
}
