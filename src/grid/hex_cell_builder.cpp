// The hexahedral cell builder: topology, side surfaces and corner points of one new cell from the
// template NewCellRecord. Points are shared only through the surfaces a generator hands over.
#include "grid/hex_cell_builder.h"

#include <cmath>
#include <cstring>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"

NewCellTemplate NewCellRecord;

namespace {

constexpr int South = 1, West = 4, Bottom = 5, Top = 6;
constexpr double FlatEdge = 1e-8;        // a vertical edge lower than this has collapsed, m

// Corners of each side surface in the order Fpoint1..Fpoint4.
constexpr int SideCorners[7][4] = {{0, 0, 0, 0}, {1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3},
                                   {1, 4, 8, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}};
// The same corners in ascending order, the order in which AddHexCell creates missing points.
constexpr int AscendingCorners[7][4] = {{0, 0, 0, 0}, {1, 2, 5, 6}, {2, 3, 6, 7}, {3, 4, 7, 8},
                                        {1, 4, 5, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}};

// South, west and bottom surfaces have the new cell on their upper side (Fcell2).
bool CellIsSecondOnSide(int side) { return side == South || side == West || side == Bottom; }

// Corners c[1..8] from the point numbers of the given surfaces; a later side overwrites an earlier.
void TakeCornersOfGivenSurfaces(int c[9])
{
    const int* const fpoint[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
    for (int side = 1; side <= 6; ++side) {
        const int s = NewCellRecord.surf[side];
        if (s < 1) continue;
        for (int m = 0; m < 4; ++m) c[SideCorners[side][m]] = fpoint[m][s];
    }
}

int NewPoint(int corner)
{
    ++NoPoints;
    Px[NoPoints] = NewCellRecord.x[corner];
    Py[NoPoints] = NewCellRecord.y[corner];
    Pz[NoPoints] = NewCellRecord.z[corner];
    return NoPoints;
}

// A new surface on `side` of `cell`; undetermined corners get new points in the order `order`.
int NewSurface(int side, int cell, int c[9], const int order[4])
{
    const int s = ++NoSurfaces;
    Fcell1[s] = CellIsSecondOnSide(side) ? 0 : cell;
    Fcell2[s] = CellIsSecondOnSide(side) ? cell : 0;
    for (int m = 0; m < 4; ++m)
        if (c[order[m]] == 0) c[order[m]] = NewPoint(order[m]);
    Fpoint1[s] = c[SideCorners[side][0]];
    Fpoint2[s] = c[SideCorners[side][1]];
    Fpoint3[s] = c[SideCorners[side][2]];
    Fpoint4[s] = c[SideCorners[side][3]];
    return s;
}

// An existing surface takes the cell in its free slot: Fcell2 when Fcell1 is held, else Fcell1.
void LinkGivenSurface(int s, int cell)
{
    if (Fcell1[s] != 0) Fcell2[s] = cell;
    else Fcell1[s] = cell;
}

// Corners, neighbours and side surfaces into the cell arrays.
void StoreCell(int cell, const int c[9], const int surfaces[7])
{
    int* const cpoint[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    int* const csurf[7] = {nullptr, Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft};
    int* const ccell[7] = {nullptr, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt};
    for (int m = 1; m <= 8; ++m) cpoint[m][cell] = c[m];
    for (int side = 1; side <= 6; ++side) {
        csurf[side][cell] = surfaces[side];
        ccell[side][cell] = NewCellRecord.nb[side];
    }
}

bool EdgeCollapsed(int m) { return NewCellRecord.z[m + 4] - NewCellRecord.z[m] < FlatEdge; }

// F 64 = 2: the lower corners of a side without a given surface may lie on points of the first
// cell at or above layer k of the neighbouring column (south, then west).
void BorrowPointsAtSameHeight(int c[9], int i, int j, int k)
{
    const NewCellTemplate& t = NewCellRecord;
    auto firstCellFrom = [&](int ci, int cj) {
        for (int m = k; m <= NoLevels; ++m)
            if (CellIndexMap[ci][cj][m] != 0) return CellIndexMap[ci][cj][m];
        return 0;
    };
    auto take = [&](int lower, int point) {
        if (c[lower] == 0 && Pz[point] - t.z[lower] < FlatEdge) c[lower] = c[lower + 4] = point;
    };
    if (t.surf[1] < 1 && k <= NoLevels) {
        const int o = firstCellFrom(i, j - 1);
        if (o != 0) { take(1, Cpoint4[o]); take(2, Cpoint3[o]); }
    }
    if (t.surf[4] < 1 && k <= NoLevels) {
        const int o = firstCellFrom(i - 1, j);
        if (o != 0) { take(1, Cpoint2[o]); take(4, Cpoint3[o]); }
    }
}

}  // namespace

void ClearNewCellRecord() { std::memset(&NewCellRecord, 0, sizeof NewCellRecord); }

int AddHexCell(int cell)
{
    int c[9] = {0};
    TakeCornersOfGivenSurfaces(c);
    if (PointCollapseFlag >= 1)
        for (int m = 1; m <= 4; ++m)
            if (EdgeCollapsed(m)) c[m + 4] = c[m];

    int surfaces[7] = {0};
    for (int side = 1; side <= 6; ++side) {
        const int s = NewCellRecord.surf[side];
        if (s >= 1) {
            LinkGivenSurface(s, cell);
            surfaces[side] = s;
        } else {
            surfaces[side] = NewSurface(side, cell, c, AscendingCorners[side]);
        }
    }
    StoreCell(cell, c, surfaces);
    return 0;
}

void AddHexCellStructured(int cell, int i, int j, int k)
{
    NewCellTemplate& t = NewCellRecord;
    int c[9] = {0};
    TakeCornersOfGivenSurfaces(c);
    if (PointCollapseFlag >= 1)
        for (int m = 1; m <= 4; ++m)
            if (c[m] >= 1 && EdgeCollapsed(m)) c[m + 4] = c[m];

    // Top corners on the bottom corners of the lowest cell of a shallower west or south column,
    // where those points lie at the corners' own levels (a layering that holds the cell's top
    // above the neighbour's bottom would otherwise turn the cell over).
    auto borrow = [&](int a, int b, int pa, int pb) {
        if (c[a] == 0 && c[b] == 0 && std::fabs(Pz[pa] - t.z[a]) < FlatEdge && std::fabs(Pz[pb] - t.z[b]) < FlatEdge)
            c[a] = pa, c[b] = pb;
    };
    if (t.surf[4] < 1) {
        const int h = CellIndexMap[i - 1][j][k + 1];
        if (h != 0) borrow(5, 8, Cpoint2[h], Cpoint3[h]);
    }
    if (t.surf[1] < 1) {
        const int h = CellIndexMap[i][j - 1][k + 1];
        if (h != 0) borrow(5, 6, Cpoint4[h], Cpoint3[h]);
    }

    if (GridAlgorithm == 2) {
        BorrowPointsAtSameHeight(c, i, j, k);
        if (CellIndexMap[i][j][k - 1] == 0) {
            // The bottom surface first, so that collapsed edges reuse its points.
            t.surf[Bottom] = NewSurface(Bottom, cell, c, SideCorners[Bottom]);
            for (int m = 1; m <= 4; ++m)
                if (EdgeCollapsed(m)) c[m + 4] = c[m];
        }
    }

    int surfaces[7] = {0};
    for (int side = 1; side <= 6; ++side) {
        const int s = t.surf[side];
        if (s < 1) {
            surfaces[side] = NewSurface(side, cell, c, SideCorners[side]);
            continue;
        }
        if (side == Bottom) Fcell2[s] = cell;          // the cell always stands above its bottom
        else if (side == Top) Fcell1[s] = cell;
        else LinkGivenSurface(s, cell);
        surfaces[side] = s;
    }
    StoreCell(cell, c, surfaces);
}

int CompareSegments2D(double xa, double xb, double xc, double xd, double ya, double yb, double yc, double yd)
{
    auto meet = [](double x1, double y1, double x2, double y2) {
        return std::fabs(x1 - x2) < SegmentTolerance && std::fabs(y1 - y2) < SegmentTolerance;
    };
    if (meet(xa, ya, xc, yc) && meet(xb, yb, xd, yd)) return 1;
    if (meet(xa, ya, xd, yd) && meet(xb, yb, xc, yc)) return 2;
    return 0;
}
