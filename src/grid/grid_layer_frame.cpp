// The shared frame of the layered grid algorithms: level counts, column counts, numbering and the
// new-cell record of one cell.
#include "grid/grid_layer_frame.h"

#include <cmath>

int LargestCornerCount(int i, int j)
{
    return std::max({NodeLevelCount[i - 1][j - 1], NodeLevelCount[i][j - 1], NodeLevelCount[i][j],
                     NodeLevelCount[i - 1][j]});
}

int PowerLawLevelCount(double depth, double reference, double exponent)
{
    // Written as a negated test so that a reference that is not a number also ends here, before
    // the division.
    if (!(reference > 0.0)) return 2;
    // limited before the integer part is taken, so that a node deeper than the reference keeps NoLevels
    const double term = std::min(double(NoLevels - 2) * std::pow(depth / reference, exponent), double(NoLevels - 2));
    // With NoLevels 11, exponent 1 and half the reference depth, the term is 9 x 0.5 = 4.5 and the
    // count 2 + 4 = 6.
    return std::min(2 + int(term), NoLevels);
}

int ThresholdLevelCount(double depth, double reference, double exponent)
{
    if (depth < MinimumDepth) return 1;
    if (depth < ShallowDepthLimit) return 2;
    return PowerLawLevelCount(depth, reference, exponent);
}

void SetColumnCountsFromCorners(const BlockRecord& r)
{
    // A column whose four corners all count 1 gets no cells, while a single corner with count 2 is
    // enough for one.
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) ColumnCellCount[i][j] = LargestCornerCount(i, j) - 1;
}

int ReduceSteepColumn(int i, int j, int n, double s)
{
    // corners north-west, north-east, south-east, south-west; the deepest keeps the first of equals,
    // except that the north-east corner also takes an equal depth
    const int ni[4] = {i - 1, i, i, i - 1}, nj[4] = {j, j, j - 1, j - 1};
    int deep = 0, nmin = NodeLevelCount[ni[0]][nj[0]];
    double dmax = NodeDepth(ni[0], nj[0]), dmin = dmax;
    for (int q = 1; q < 4; ++q) {
        const double d = NodeDepth(ni[q], nj[q]);
        if (d > dmax || (q == 1 && d == dmax)) deep = q;
        dmax = std::max(dmax, d);
        dmin = std::min(dmin, d);
        nmin = std::min(nmin, NodeLevelCount[ni[q]][nj[q]]);
    }
    const int ndeep = NodeLevelCount[ni[deep]][nj[deep]];
    const double e = dmax - dmin - s;
    if (!(e > 0.0 && dmax > 0.0 && ndeep > 0)) return n - 1;
    // With n = ndeep = 10, nmin = 4, dmax = 10, dmin = 2 and s = 3, e is 5 and 5 cells go, leaving
    // 4; with s = 1 the 7 are limited to 6, leaving 3. The inner max keeps the upper bound from
    // falling below 0, which std::clamp requires.
    const double cut = std::clamp(ndeep * e / (dmax + 1e-20), 0.0, double(std::max(n - nmin, 0)));
    return n - 1 - int(cut);
}

void SetFlatNodeLevels(const BlockRecord& r)
{
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) {
            NodeLevelCount[i][j] = r.levels + 1;
            for (int k = NoLevels - r.levels; k <= NoLevels; ++k)
                ColumnLevels[i][j][k] = r.fileReal2 - (NoLevels - k) * r.fileReal1 / r.levels;
        }
}

void NumberColumnCells(const BlockRecord& r, bool fromBed, bool flatLevels, bool clear)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            int* const slots = CellIndexMap[i][j];
            // Slots outside the column must read 0, because the neighbour rules take their content
            // as a cell number; without `clear` they must have been emptied before, as
            // SetNodeLevelCounts does.
            if (clear) std::fill(slots + 1, slots + NoLevels + 1, 0);
            if (flatLevels && r.layered != 1) ColumnCellCount[i][j] = r.levels;
            // Comes after the flat count so that a blocked column ends with 0 cells in either kind
            // of block.
            if (BlockedColumn[i][j] == 1) ColumnCellCount[i][j] = 0;
            const int c = ColumnCellCount[i][j];
            if (c <= 0) continue;
            ColumnLevels[i][j][0] = NoCells + 1;
            const int lowest = LowestLevel(c, fromBed);
            for (int k = lowest; k < lowest + c; ++k) slots[k] = ++NoCells;
        }
}

void StartCellRecord(const ColumnCell& c)
{
    ClearNewCellRecord();
    NewCellTemplate& t = NewCellRecord;
    for (int q = 1; q <= 4; ++q) {
        const int ni = c.i + CornerDi[q], nj = c.j + CornerDj[q];
        t.x[q] = t.x[q + 4] = GridX[ni][nj];
        t.y[q] = t.y[q + 4] = GridY[ni][nj];
    }
    // Level 0 is no cell level and is not emptied with the others, so the lowest level must not
    // look below itself.
    t.nb[5] = c.k > 1 ? CellIndexMap[c.i][c.j][c.k - 1] : 0;
    t.nb[6] = CellIndexMap[c.i][c.j][c.k + 1];
}

void TakeExistingSurfaces(const BlockRecord& r, const ColumnCell& c)
{
    NewCellTemplate& t = NewCellRecord;
    const int south = t.nb[1], west = t.nb[4], below = t.nb[5];
    // The west, south and lower cells are built earlier in BuildBlockCells' loop order, so their
    // surfaces exist by now; at the block's first column or row the neighbour lies outside the
    // block and nothing is taken.
    if (c.i > r.i1 && west != 0) t.surf[4] = Csurfe[west];
    if (c.j > r.j1 && south != 0) t.surf[1] = Csurfn[south];
    if (c.k > 1 && below != 0) t.surf[5] = Csurft[below];
}

void AddRecordedCell(const ColumnCell& c, bool structured)
{
    const int cell = CellIndexMap[c.i][c.j][c.k];
    CheckRoomForCell(cell);
    if (structured) AddHexCellStructured(cell, c.i, c.j, c.k);
    else AddHexCell(cell);
    CheckCapacityAfterCell();
}

int JoinedNeighbour(int ni, int nj, const ColumnCell& c, bool jumpEdge)
{
    const int other = ColumnCellCount[ni][nj];
    if (other <= 0) return 0;
    const int e = c.count - other;
    if (e == 0) return CellIndexMap[ni][nj][c.k];
    // Relies on top-aligned columns numbered consecutively upwards, so the top cell's number minus
    // (other - 1) is the lowest cell.
    if (c.m == 1 && !jumpEdge) return CellIndexMap[ni][nj][NoLevels] - (other - 1);
    // For 5 cells beside 3 with NoLevels 10, cell 1 joins the neighbour's lowest cell at level 8,
    // cells 2 and 3 get walls, and cells 4 and 5 join levels 9 and 10.
    if (e < 0 || c.m > e + 1 || jumpEdge) return CellIndexMap[ni][nj][c.k];
    return 0;
}

void MarkSteepEdge(int ia, int ja, int ib, int jb, double limit)
{
    const double dx = GridX[ib][jb] - GridX[ia][ja], dy = GridY[ib][jb] - GridY[ia][ja];
    // Positive when b's bed is the higher one; the tiny term avoids dividing by zero for
    // coincident nodes.
    const double s = (ColumnLevels[ib][jb][1] - ColumnLevels[ia][ja][1]) / std::sqrt(dx * dx + dy * dy + 1e-20);
    if (s > limit) SteepColumn[ib][jb] = 1;
    if (s < -limit) SteepColumn[ia][ja] = 1;
}
