// Column blocks: hydrostatic, shallow-water and multigrid column cells over the water columns of
// the 3D grid, each block closed with its counts and joined along the grid connections.
#include "grid/column_blocks.h"

#include <algorithm>
#include <cstdio>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/column_joins.h"
#include "grid/grid_generator.h"
#include "grid/grid_work_maps.h"
#include "grid/hex_cell_builder.h"

namespace {

// The message in boogie, then the end of the run: a column block is never left incomplete.
// `type2` gives the counts line of the second column-block type.
[[noreturn]] void ColumnBlockFull(const char* advice, bool type2 = false)
{
    if (std::FILE* f = OpenSharedLog()) {
        if (type2)
            std::fprintf(f, "Error: Unstructured arrays are too small. %s\n \t\t\t\t\tNoPointsNew, NoSurfacesNew, NoCells = %d %d\n",
                         advice, NoPoints, NoSurfaces);
        else
            std::fprintf(f, "Error: Unstructured arrays are too small. %s\n \t\t\t\tNoPoints, NoSurfaces, NoCells = %d %d %d\n",
                         advice, NoPoints, NoSurfaces, NoCells);
        std::fclose(f);
    } else {
        SetStatusLine("cannot open file 'boogie' ");
    }
    FatalExit(1, " Unstructured arrays too small",
              "Error: Unstructured arrays are too small for the column block (NoPoints=%d, NoSurfaces=%d, "
              "NoCells=%d). %s\n",
              NoPoints, NoSurfaces, NoCells, advice);
}

// Cells are numbered before they are built, so NoCells holds the block's last cell already.
void CheckColumnCapacity(int extraPoints, int extraSurfaces, bool type2 = false)
{
    if (NoPoints + extraPoints >= MaxPoints - 1 || NoSurfaces + extraSurfaces >= MaxFlater - 1 ||
        NoCells >= MaxCeller - 1)
        ColumnBlockFull("Increase with the F 65 data set.", type2);
}

BlockRecord& OpenBlock(int kind, int mgLevel)
{
    if (NoBlocks + 1 > MaxBlockRecords - 1)
        FatalExit(1, " Error in block records", "Error: no block record left for the column block (%d)\n",
                  NoBlocks + 1);
    BlockRecord& r = BlockRecords[NoBlocks + 1];
    r = BlockRecord{};
    r.kind = kind;
    r.mgLevel = mgLevel;
    r.firstCell = NoCells + 1;
    r.firstSurface = NoSurfaces + 1;
    r.firstPoint = NoPoints;
    return r;
}

// Last counts, NoBlocks, the active cell range, and (with `join`) the joins of the open sides
// along the grid connections.
void CloseBlock(BlockRecord& r, bool join = true)
{
    r.lastCell = NoCells;
    r.lastSurface = NoSurfaces;
    r.lastPoint = NoPoints;
    ++NoBlocks;
    FirstCell = r.firstCell;
    LastCell = NoCells;
    if (!join || NoConnections < 1) return;
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
        if (Ccellt[c] != 0) continue;
        if (Ccells[c] == 0) ConnectColumnCell(Cpoint1[c], Cpoint2[c], c, 1);
        if (Ccelle[c] == 0) ConnectColumnCell(Cpoint2[c], Cpoint3[c], c, 2);
        if (Ccelln[c] == 0) ConnectColumnCell(Cpoint3[c], Cpoint4[c], c, 3);
        if (Ccellw[c] == 0) ConnectColumnCell(Cpoint4[c], Cpoint1[c], c, 4);
    }
}

void DropOldColumnBlock()
{
    if (NoBlocks >= 1 && BlockRecords[NoBlocks].kind == 1) --NoBlocks;
}

void ClearColumnSlot(int k)
{
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j) CellIndexMap[i][j][k] = 0;
}

int TopOfColumn(int c)
{
    while (Ccellt[c] >= 1) c = Ccellt[c];
    return c;
}

int Slot1(int i, int j) { return CellIndexMap[i][j][1]; }

// Neighbours of the column cell (i, j) in slot 1, the west and south surfaces built already, then
// the cell through the builder between the capacity tests.
void AddColumnCell(const BlockRecord& r, int i, int j, bool type2 = false)
{
    NewCellTemplate& t = NewCellRecord;
    t.nb[1] = Slot1(i, j - 1);
    t.nb[2] = Slot1(i + 1, j);
    t.nb[3] = Slot1(i, j + 1);
    t.nb[4] = Slot1(i - 1, j);
    if (i > r.i1 && t.nb[4] != 0) t.surf[4] = Csurfe[t.nb[4]];
    if (j > r.j1 && t.nb[1] != 0) t.surf[1] = Csurfn[t.nb[1]];
    CheckColumnCapacity(8, 6, type2);
    AddHexCell(Slot1(i, j));
    CheckColumnCapacity(0, 0, type2);
}

// NewCellRecord of a column cell spanning the 3D column from `bottom`: the bottom corners of its
// bottom cell, the top corners of its top cell.
void FillSpanningCell(int bottom)
{
    const int top = TopOfColumn(bottom);
    ClearNewCellRecord();
    NewCellTemplate& t = NewCellRecord;
    const int* const low[4] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4};
    const int* const high[4] = {Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    for (int q = 0; q < 4; ++q) {
        const int p = low[q][bottom], u = high[q][top];
        t.x[q + 1] = t.x[q + 5] = Px[p];
        t.y[q + 1] = t.y[q + 5] = Py[p];
        t.z[q + 1] = Pz[p];
        t.z[q + 5] = Pz[u];
    }
}

// One slot-1 column cell per wet column of the blocks that `takes`, numbered j outer, i inner
// with Ckind 1, then built in the same order.
template <class Takes>
void AddSpanningCells(Takes takes, bool type2)
{
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (!takes(r)) continue;
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1; i <= r.i2; ++i)
                if (int(ColumnLevels[i][j][0]) >= 1) {
                    if (NoCells + 1 >= MaxCeller - 1) ColumnBlockFull("Increase with the F 65 data set.", type2);
                    CellIndexMap[i][j][1] = ++NoCells;
                    Ckind[NoCells] = 1;
                }
    }
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (!takes(r)) continue;
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1; i <= r.i2; ++i) {
                const int bottom = int(ColumnLevels[i][j][0]);
                if (bottom < 1) continue;
                FillSpanningCell(bottom);
                AddColumnCell(r, i, j, type2);
            }
    }
}

// A new surface of cell pair (c1, c2) on the corners p[0..3] of cell c.
int NewSurface(int c1, int c2, int a, int b, int d, int e, bool type2)
{
    if (NoSurfaces + 1 >= MaxFlater - 1)
        ColumnBlockFull(type2 ? "Increase with the F 65 data set." : "Increase NoSurfaces with the F 65 data set.", type2);
    const int s = ++NoSurfaces;
    Fcell1[s] = c1;
    Fcell2[s] = c2;
    Fpoint1[s] = a, Fpoint2[s] = b, Fpoint3[s] = d, Fpoint4[s] = e;
    return s;
}

void ClearCellLinks(int c)
{
    for (int* a : {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt})
        a[c] = 0;
}

// Surfaces of a column cell built on existing points: the sides that its neighbours have not made
// yet (also entered as theirs), then a new bottom and top. Each surface starts at the corner the
// cell builder starts it at (south 1 5 6 2, north 4 8 7 3), so the topology check can compare them.
void MakeColumnSurfaces(int c, bool type2 = false)
{
    const int p1 = Cpoint1[c], p2 = Cpoint2[c], p3 = Cpoint3[c], p4 = Cpoint4[c];
    const int p5 = Cpoint5[c], p6 = Cpoint6[c], p7 = Cpoint7[c], p8 = Cpoint8[c];
    if (Csurfe[c] == 0) {
        Csurfe[c] = NewSurface(c, Ccelle[c], p2, p3, p7, p6, type2);
        if (Ccelle[c] != 0) Csurfw[Ccelle[c]] = Csurfe[c];
    }
    if (Csurfw[c] == 0) {
        Csurfw[c] = NewSurface(Ccellw[c], c, p1, p4, p8, p5, type2);
        if (Ccellw[c] != 0) Csurfe[Ccellw[c]] = Csurfw[c];
    }
    if (Csurfs[c] == 0) {
        Csurfs[c] = NewSurface(Ccells[c], c, p1, p5, p6, p2, type2);
        if (Ccells[c] != 0) Csurfn[Ccells[c]] = Csurfs[c];
    }
    if (Csurfn[c] == 0) {
        Csurfn[c] = NewSurface(c, Ccelln[c], p4, p8, p7, p3, type2);
        if (Ccelln[c] != 0) Csurfs[Ccelln[c]] = Csurfn[c];
    }
    Csurfb[c] = NewSurface(0, c, p1, p2, p3, p4, type2);
    Csurft[c] = NewSurface(c, 0, p5, p6, p7, p8, type2);
}

// The cell of slot k at column (i, j), 0 outside the extents the maps hold.
int LevelCell(int i, int j, int k)
{
    if (i < 0 || j < 0 || i > NoGridLinesI + 1 || j > NoGridLinesJ + 1) return 0;
    return CellIndexMap[i][j][k];
}

// Coarse level L from the level below in slot L - 2, stride s = 2^(L-2).
void BuildCoarseLevel(int L)
{
    const int s = 1 << (L - 2), h = s / 2, below = L - 2, slot = L - 1;
    BlockRecord& nr = OpenBlock(0, L);
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.mgLevel != 0) continue;
        for (int j = r.j1; j <= r.j2; j += s)
            for (int i = r.i1; i <= r.i2; i += s) {
                const int kids[4] = {LevelCell(i, j, below), LevelCell(i, j + h, below),
                                     LevelCell(i + h, j + h, below), LevelCell(i + h, j, below)};
                if (!kids[0] || !kids[1] || !kids[2] || !kids[3]) continue;
                if (NoCells >= MaxCeller - 2) ColumnBlockFull("Increase cell numbers in the F 65 data set.");
                const int c = ++NoCells;
                ClearCellLinks(c);
                CellIndexMap[i][j][slot] = c;
                Cmultigrid[c][0] = 0;
                for (int q = 0; q < 4; ++q) {
                    Cmultigrid[c][q + 1] = kids[q];
                    Cmultigrid[kids[q]][0] = c;
                }
                Ckind[c] = 0;
                CgridI[c] = i;
                CgridJ[c] = j;
            }
    }
    for (int c = nr.firstCell; c <= NoCells; ++c) {
        const int sw = Cmultigrid[c][1], nw = Cmultigrid[c][2], ne = Cmultigrid[c][3], se = Cmultigrid[c][4];
        Cpoint1[c] = Cpoint1[sw], Cpoint5[c] = Cpoint5[sw];
        Cpoint2[c] = Cpoint2[se], Cpoint6[c] = Cpoint6[se];
        Cpoint3[c] = Cpoint3[ne], Cpoint7[c] = Cpoint7[ne];
        Cpoint4[c] = Cpoint4[nw], Cpoint8[c] = Cpoint8[nw];
        const int i = CgridI[c], j = CgridJ[c];
        Ccells[c] = LevelCell(i, j - s, slot);
        Ccelle[c] = LevelCell(i + s, j, slot);
        Ccelln[c] = LevelCell(i, j + s, slot);
        Ccellw[c] = LevelCell(i - s, j, slot);
        MakeColumnSurfaces(c);
    }
    CloseBlock(nr);
}

// Corner q of a coarse cell of children SW, NW, NE, SE (entries 1..4, 0 where missing): corner q
// of the child at that corner, else of a child beside it, else of the child opposite, so that the
// corners of a group with missing children still lie in their order around the cell.
int CoarseCorner(const int* const corner, const int kids[5], int q)
{
    // child entry at corner q = 1..4 (SW, SE, NE, NW), its two neighbours and the opposite one
    static constexpr int order[5][4] = {{0, 0, 0, 0}, {1, 2, 4, 3}, {4, 1, 3, 2}, {3, 2, 4, 1}, {2, 1, 3, 4}};
    for (const int e : order[q])
        if (kids[e] != 0) return corner[kids[e]];
    return 0;
}

// Coarse level L = 2..MultigridMode of the second column-block type in slot L: a cell for every
// 2 x 2 group of the level below (slot L - 1, stride h = 2^(L-2)) with any child, linked to the
// earlier cells of the level beside its west and south children.
void BuildType2Level(int L)
{
    const int h = 1 << (L - 2), s = 2 * h;
    ClearColumnSlot(L);
    BlockRecord& nr = OpenBlock(2, L);
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind != 0 || r.mgLevel != 0) continue;
        for (int j = r.j1; j <= r.j2; j += s)
            for (int i = r.i1; i <= r.i2; i += s) {
                const int kids[4] = {LevelCell(i, j, L - 1), LevelCell(i, j + h, L - 1),
                                     LevelCell(i + h, j + h, L - 1), LevelCell(i + h, j, L - 1)};
                if (!kids[0] && !kids[1] && !kids[2] && !kids[3]) continue;
                if (NoCells + 1 >= MaxCeller - 1) ColumnBlockFull("Increase with the F 65 data set.", true);
                const int c = ++NoCells;
                ClearCellLinks(c);
                CellIndexMap[i][j][L] = c;
                Cmultigrid[c][0] = 0;
                for (int q = 0; q < 4; ++q) {
                    Cmultigrid[c][q + 1] = kids[q];
                    if (kids[q] != 0) Cmultigrid[kids[q]][0] = c;
                }
                Ckind[c] = 0;
            }
    }
    const auto parentBefore = [&](int child, int c) {
        const int p = child != 0 ? Cmultigrid[child][0] : 0;
        return p >= nr.firstCell && p < c ? p : 0;
    };
    for (int c = nr.firstCell; c <= NoCells; ++c) {
        const int* k = Cmultigrid[c];
        for (const int child : {k[1], k[2]})
            if (const int w = child != 0 ? parentBefore(Ccellw[child], c) : 0; w != 0) {
                Ccellw[c] = w, Ccelle[w] = c;
                break;
            }
        for (const int child : {k[1], k[4]})
            if (const int so = child != 0 ? parentBefore(Ccells[child], c) : 0; so != 0) {
                Ccells[c] = so, Ccelln[so] = c;
                break;
            }
    }
    const int* const corners[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    int* const own[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    for (int c = nr.firstCell; c <= NoCells; ++c) {
        const int kids[5] = {0, Cmultigrid[c][1], Cmultigrid[c][2], Cmultigrid[c][3], Cmultigrid[c][4]};
        for (int q = 1; q <= 4; ++q) {
            own[q][c] = CoarseCorner(corners[q], kids, q);
            own[q + 4][c] = CoarseCorner(corners[q + 4], kids, q);
        }
        MakeColumnSurfaces(c, true);
    }
    CloseBlock(nr, false);
}

}  // namespace

void AddHydrostaticColumnBlock()
{
    DropOldColumnBlock();
    BlockRecord& nr = OpenBlock(1, 0);
    ClearColumnSlot(1);
    AddSpanningCells([](const BlockRecord&) { return true; }, false);
    CloseBlock(nr);
}

namespace {

// Least depth of the shallow-water task's cells, m; the top corners of a column dry at all four
// corners lie this far above their bottom corners.
constexpr double ShallowWaterDepthFloor = 0.1;

// Bottom of a shallow-water corner: the lower of bed and surface, so a dry node has no depth.
double ShallowWaterBottom(int ni, int nj) { return std::min(ColumnLevels[ni][nj][1], ColumnLevels[ni][nj][NoLevels]); }

bool DryNode(int ni, int nj) { return !(ColumnLevels[ni][nj][NoLevels] - ShallowWaterBottom(ni, nj) > 0.0); }

// Column (i, j) of block 1 is dry at all four corners.
bool DryColumn(const BlockRecord& b1, int i, int j)
{
    if (i < b1.i1 || i > b1.i2 || j < b1.j1 || j > b1.j2) return false;
    return DryNode(i - 1, j - 1) && DryNode(i, j - 1) && DryNode(i, j) && DryNode(i - 1, j);
}

// Top of a shallow-water corner: the surface, raised to the depth floor at a node of a column dry
// at all four corners (the four columns around the node decide, so that shared points agree).
double ShallowWaterTop(const BlockRecord& b1, int ni, int nj)
{
    const double bottom = ShallowWaterBottom(ni, nj), surface = ColumnLevels[ni][nj][NoLevels];
    const bool raised = DryColumn(b1, ni, nj) || DryColumn(b1, ni + 1, nj) || DryColumn(b1, ni, nj + 1) ||
                        DryColumn(b1, ni + 1, nj + 1);
    return raised ? std::max(surface, bottom + ShallowWaterDepthFloor) : surface;
}

}  // namespace

void AddShallowWaterBlock()
{
    DropOldColumnBlock();
    if (NoBlocks < 1) return;
    const BlockRecord& b1 = BlockRecords[1];
    BlockRecord& nr = OpenBlock(1, 0);
    nr.i1 = b1.i1, nr.i2 = b1.i2, nr.j1 = b1.j1, nr.j2 = b1.j2;
    ClearColumnSlot(1);
    const long cells = long(b1.i2 - b1.i1 + 1) * long(b1.j2 - b1.j1 + 1);
    if (NoCells + cells >= MaxCeller - 1) ColumnBlockFull("Increase with the F 65 data set.");
    for (int j = b1.j1; j <= b1.j2; ++j)
        for (int i = b1.i1; i <= b1.i2; ++i) {
            CellIndexMap[i][j][1] = ++NoCells;
            Ckind[NoCells] = 1;
            ColumnLevels[i][j][0] = NoCells;
        }
    for (int j = nr.j1; j <= nr.j2; ++j)
        for (int i = nr.i1; i <= nr.i2; ++i) {
            ClearNewCellRecord();
            NewCellTemplate& t = NewCellRecord;
            for (int q = 1; q <= 4; ++q) {
                const int ni = i + (q == 2 || q == 3 ? 0 : -1), nj = j + (q >= 3 ? 0 : -1);
                t.x[q] = t.x[q + 4] = GridX[ni][nj];
                t.y[q] = t.y[q + 4] = GridY[ni][nj];
                t.z[q] = ShallowWaterBottom(ni, nj);
                t.z[q + 4] = ShallowWaterTop(b1, ni, nj);
            }
            AddColumnCell(nr, i, j);
        }
    CloseBlock(nr);
}

void RebuildColumnBlock()
{
    if (!Cmultigrid || !CgridI || !CgridJ)
        FatalExit(1, " Error in column block", "Error: the F 152 column block without its multigrid arrays\n");
    if (CoarseGridLevels - 1 >= CellIndexMapDepth)
        FatalExit(1, " Error for F 152", "Error for F 152: %d levels need %d column slots, the map holds %d\n",
                  CoarseGridLevels, CoarseGridLevels, CellIndexMapDepth);
    NoConnections = NoConnectionsBase;
    NoBlocks = NoBlocksBase;
    NoSurfaces = NoSurfacesBase;
    NoConnectingSurfaces = NoConnectingSurfacesBase;
    NoCells = NoCellsBase;        // cell numbers stay the same at every rebuild
    BlockRecord& nr = OpenBlock(0, 2);
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j)
            std::fill_n(CellIndexMap[i][j], CellIndexMapDepth, 0);
    const bool topEntry = CoarseGridLevels > 2;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.mgLevel != 0) continue;
        for (int j = r.j1; j <= r.j2; ++j)
            for (int i = r.i1; i <= r.i2; ++i) {
                const int bottom = int(ColumnLevels[i][j][0]);
                if (bottom < 1) continue;
                if (NoCells >= MaxCeller - 2) ColumnBlockFull("Increase cell numbers in the F 65 data set.");
                const int c = ++NoCells;
                ClearCellLinks(c);
                CellIndexMap[i][j][1] = c;
                int top = bottom;
                for (int k = bottom; k >= 1; k = Ccellt[k]) Cmultigrid[k][0] = c, top = k;
                Cmultigrid[c][0] = 0;
                Cmultigrid[c][1] = bottom;
                if (topEntry) Cmultigrid[c][4] = top;
                Ckind[c] = 0;
                CgridI[c] = i;
                CgridJ[c] = j;
            }
    }
    for (int c = nr.firstCell; c <= NoCells; ++c) {
        const int bottom = Cmultigrid[c][1], top = TopOfColumn(bottom), i = CgridI[c], j = CgridJ[c];
        Cpoint1[c] = Cpoint1[bottom], Cpoint2[c] = Cpoint2[bottom];
        Cpoint3[c] = Cpoint3[bottom], Cpoint4[c] = Cpoint4[bottom];
        Cpoint5[c] = Cpoint5[top], Cpoint6[c] = Cpoint6[top];
        Cpoint7[c] = Cpoint7[top], Cpoint8[c] = Cpoint8[top];
        Ccells[c] = LevelCell(i, j - 1, 1);
        Ccelle[c] = LevelCell(i + 1, j, 1);
        Ccelln[c] = LevelCell(i, j + 1, 1);
        Ccellw[c] = LevelCell(i - 1, j, 1);
        MakeColumnSurfaces(c);
    }
    CloseBlock(nr);
    for (int L = 3; L <= CoarseGridLevels; ++L) BuildCoarseLevel(L);
}

void AddColumnBlockType2()
{
    if (MultigridMode >= 2 && (!Cmultigrid || MultigridMode >= CellIndexMapDepth))
        FatalExit(1, " Error in column block",
                  "Error: the column block of %d multigrid levels without its multigrid arrays\n", MultigridMode);
    DropOldColumnBlock();
    BlockRecord& nr = OpenBlock(2, 1);
    ClearColumnSlot(1);
    AddSpanningCells([](const BlockRecord& r) { return r.kind == 0 && r.mgLevel == 0; }, true);
    CloseBlock(nr);
    for (int L = 2; L <= MultigridMode; ++L) BuildType2Level(L);
}
