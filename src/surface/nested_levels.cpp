// Donor columns of nested blocks and their water levels: nested blocks take the surface of the
// enclosing block's columns, found by the nearest grid node within a block's search radius.
#include "surface/nested_levels.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "surface/column_quantities.h"

namespace {

// Nodes i1 - 1..i2, j1 - 1..j2 of the block lie on the structured maps.
bool OnStructuredGrid(const BlockRecord& r)
{
    return r.i1 >= 1 && r.j1 >= 1 && r.i2 >= r.i1 && r.j2 >= r.j1 && r.i2 <= NoGridLinesI + 1 &&
           r.j2 <= NoGridLinesJ + 1;
}

struct Middle {
    int cell;                            // bottom cell of the middle column, 0 when dry
    double radius;                       // m
};

// Search radius of a block: the larger of the half widths of its middle column's bottom cell and
// the square root of that column's area.
Middle SearchRadius(const BlockRecord& r)
{
    const int i = (r.i1 + r.i2) / 2, j = (r.j1 + r.j2) / 2;
    const int m = BottomCellOfColumn(i, j);
    const double halfWidths = m > 0 ? Cidist[m] + Cjdist[m] : 0.0;
    return {m, std::max(halfWidths, std::sqrt(std::max(m_armap[i][j], 0.0)))};
}

double Distance2(int i, int j, double x, double y)
{
    const double dx = GridX[i][j] - x, dy = GridY[i][j] - y;
    return dx * dx + dy * dy;
}

// Bparent of the columns of nested block p from the blocks one level lower; a later block with
// a hit overwrites an earlier one, ties keep the first column in the order i then j.
void FindParentColumns(int p)
{
    const BlockRecord& rp = BlockRecords[p];
    for (int q = 1; q <= NoBlocks; ++q) {
        const BlockRecord& rq = BlockRecords[q];
        if (rq.nestLevel != rp.nestLevel - 1 || !OnStructuredGrid(rq)) continue;
        const double r2 = std::pow(SearchRadius(rq).radius, 2);
        for (int i = rp.i1; i <= rp.i2; ++i)
            for (int j = rp.j1; j <= rp.j2; ++j) {
                const int b = pointbed[i][j];
                if (b < 1) continue;
                const double x = GridX[i][j], y = GridY[i][j];
                double nearest = r2;
                int parent = 0;
                for (int m = rq.i1; m <= rq.i2; ++m)
                    for (int v = rq.j1; v <= rq.j2; ++v) {
                        if (BottomCellOfColumn(m, v) < 1 || pointbed[m][v] < 1) continue;
                        const double d2 = Distance2(m, v, x, y);
                        if (d2 < nearest) nearest = d2, parent = pointbed[m][v];
                    }
                if (parent > 0) Bparent[b] = parent;
            }
    }
}

// NestChildNode of the nodes of block r: the nearest node of the blocks one level deeper.
void FindChildNodes(int r)
{
    const BlockRecord& rr = BlockRecords[r];
    const Middle middle = SearchRadius(rr);
    if (middle.cell < 1) return;
    const double r2 = middle.radius * middle.radius;
    for (int l = rr.i1 - 1; l <= rr.i2; ++l)
        for (int a = rr.j1 - 1; a <= rr.j2; ++a) {
            const double x = GridX[l][a], y = GridY[l][a];
            double nearest = r2;
            int ci = 0, cj = 0;
            bool found = false;
            for (int s = 1; s <= NoBlocks; ++s) {
                const BlockRecord& rs = BlockRecords[s];
                if (rs.nestLevel != rr.nestLevel + 1 || !OnStructuredGrid(rs)) continue;
                for (int A = rs.i1 - 1; A <= rs.i2; ++A)
                    for (int B = rs.j1 - 1; B <= rs.j2; ++B) {
                        const double d2 = Distance2(A, B, x, y);
                        if (d2 < nearest) nearest = d2, ci = A, cj = B, found = true;
                    }
            }
            if (found) NestChildNode[l][a][0] = ci, NestChildNode[l][a][1] = cj;
        }
}

// Bed cell of column (i, j), 0 outside the structured maps or without one.
int BedCellOf(int i, int j)
{
    if (i < 0 || j < 0 || i > NoGridLinesI + 1 || j > NoGridLinesJ + 1) return 0;
    return pointbed[i][j];
}

// Parent column of the column (ci, cj) of a nested block, else the first of its four
// neighbours (east, west, north, south in i and j) that has one.
int ParentOf(int ci, int cj)
{
    const int own = Bparent[BedCellOf(ci, cj)];
    if (own != 0) return own;
    const int around[4][2] = {{ci + 1, cj}, {ci - 1, cj}, {ci, cj + 1}, {ci, cj - 1}};
    for (const auto& n : around)
        if (const int e = Bparent[BedCellOf(n[0], n[1])]; e != 0) return e;
    return 0;
}

// Two passes over the inner nodes, forward then backward, each node taking half its level and
// an eighth of each of its four neighbours as they stand.
void SmoothInnerNodes(const BlockRecord& r)
{
    const int k = NoLevels;
    auto smooth = [k](int i, int j) {
        double*** z = ColumnLevels;
        z[i][j][k] = 0.5 * z[i][j][k] + 0.125 * (z[i + 1][j][k] + z[i - 1][j][k] + z[i][j + 1][k] + z[i][j - 1][k]);
    };
    for (int j = r.j1; j <= r.j2 - 1; ++j)
        for (int i = r.i1; i <= r.i2 - 1; ++i) smooth(i, j);
    for (int j = r.j2 - 1; j >= r.j1; --j)
        for (int i = r.i2 - 1; i >= r.i1; --i) smooth(i, j);
}

}  // namespace

void FindNestedDonorCells()
{
    if (!Bparent || !NestChildNode) return;
    std::fill(Bparent + 1, Bparent + NoBedCells + 1, 0);
    for (int p = 1; p <= NoBlocks; ++p)
        if (BlockRecords[p].nestLevel > 0 && OnStructuredGrid(BlockRecords[p])) FindParentColumns(p);

    for (int nb = 1; nb <= NoBlocks; ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (!OnStructuredGrid(r)) continue;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) NestChildNode[i][j][0] = NestChildNode[i][j][1] = 0;
    }
    for (int r = 1; r <= NoBlocks; ++r)
        if (BlockRecords[r].nestLevel < 2 && OnStructuredGrid(BlockRecords[r])) FindChildNodes(r);
}

void TransferNestedWaterLevels()
{
    if (!Bparent) return;
    Bparent[0] = 0;
    if (NestingMode == 5) FindNestedDonorCells();
    if (NoBlocks < 2) return;
    for (int p = 2; p <= NoBlocks; ++p) {
        const BlockRecord& r = BlockRecords[p];
        if (r.nestLevel <= 0 || !OnStructuredGrid(r)) continue;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                const int e = ParentOf(std::max(i, r.i1), std::max(j, r.j1));
                if (e < 1 || e > NoBedCells || Bcellt[e] < 1) continue;
                const int top = TopCellAbove(Bcellt[e]);
                ColumnLevels[i][j][NoLevels] = Czcenter[top] + Ckdist[top];
            }
        SmoothInnerNodes(r);
    }
}
