// Grid algorithm family 9 (F 64 9): power-law level counts of exponent 0.6 as in family 8, with
// lines where the cell count of neighbouring columns jumps against the bed slope (F 232). Along
// those lines the lower cells of the deeper column go on below the bed by a limited number of
// layers, and across them cells meet only at equal levels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"

namespace {

constexpr int CleaningPasses = 10;

// Level count of a node: 1 dry, 2 shallow or below one power-law layer, else 2 plus the layers,
// never above NoLevels.
int JumpLineLevelCount(double d)
{
    if (d < MinimumDepth) return 1;
    if (d < ShallowDepthLimit) return 2;
    const double t = (NoLevels - 2) * std::pow(d / GenerationMaxDepth, 0.6);
    if (!(std::isfinite(t) && t >= 1.0)) return 2;
    return std::min(2 + int(std::min(t, double(NoLevels))), NoLevels);
}

int Cells(int i, int j) { return ColumnCellCount[i][j]; }

// Cell count of column (ib, jb) less that of (ia, ja); 0 beside a column a refined block blocks,
// which is no column of the grid, so that no jump line runs along a refined block's ring.
int CountStep(int ia, int ja, int ib, int jb)
{
    if (BlockedColumn[ia][ja] == 1 || BlockedColumn[ib][jb] == 1) return 0;
    return Cells(ib, jb) - Cells(ia, ja);
}
double Bed(int i, int j) { return ColumnLevels[i][j][1]; }

// Bed slope across the edge, from the west pair (w1, w2) of nodes to the east pair (e1, e2).
double SlopeAcross(int e1i, int e1j, int e2i, int e2j, int w1i, int w1j, int w2i, int w2j)
{
    const double dx = GridX[e1i][e1j] + GridX[e2i][e2j] - GridX[w1i][w1j] - GridX[w2i][w2j];
    const double dy = GridY[e1i][e1j] + GridY[e2i][e2j] - GridY[w1i][w1j] - GridY[w2i][w2j];
    const double rise = Bed(e1i, e1j) + Bed(e2i, e2j) - Bed(w1i, w1j) - Bed(w2i, w2j);
    return 0.25 * rise / (0.5 * std::sqrt(dx * dx + dy * dy) + 1e-20);
}

// A count difference dc is a jump when it exceeds F232Integer1 against the slope.
int RecordedJump(int dc, double slope)
{
    const int n = F232Integer1;
    return (dc < -n && slope > F232Value) || (dc > n && slope < F232Value) ? dc : 0;
}

void RecordJumpEdges(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i < r.i2; ++i)
            CellJumpI[i][j] = RecordedJump(CountStep(i, j, i + 1, j),
                                           SlopeAcross(i + 1, j, i + 1, j - 1, i - 1, j, i - 1, j - 1));
    if (r.j1 >= r.j2) return;
    for (int j = r.j1; j < r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i)
            CellJumpJ[i][j] = RecordedJump(CountStep(i, j, i, j + 1),
                                           SlopeAcross(i, j + 1, i - 1, j + 1, i, j - 1, i - 1, j - 1));
}

// The jumps of the four edges at node (i, j): south, north, west, east.
void EdgeJumps(int i, int j, int e[4])
{
    e[0] = CellJumpI[i][j];
    e[1] = CellJumpI[i][j + 1];
    e[2] = CellJumpJ[i][j];
    e[3] = CellJumpJ[i + 1][j];
}

void SetNodeJumpMinima(const BlockRecord& r)
{
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) {
            int e[4], m = 0;
            EdgeJumps(i, j, e);
            for (const int v : e)
                if (v != 0 && (m == 0 || std::abs(v) < m)) m = std::abs(v);
            NodeJumpMin[i][j] = m;
        }
}

// SteepColumn: jump edges at each node; a line end on the block boundary counts as passing.
void CountNodeJumpEdges(const BlockRecord& r)
{
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) {
            int e[4];
            EdgeJumps(i, j, e);
            SteepColumn[i][j] = int(e[0] != 0) + (e[1] != 0) + (e[2] != 0) + (e[3] != 0);
        }
    auto pass = [](int i, int j) {
        if (SteepColumn[i][j] == 1) SteepColumn[i][j] = 2;
    };
    for (int j = r.j1 - 1; j <= r.j2; ++j) pass(r.i1 - 1, j), pass(r.i2, j);
    for (int i = r.i1; i < r.i2; ++i) pass(i, r.j1 - 1), pass(i, r.j2);
}

// The jump `target` takes the count difference dc when it is at least 2 in magnitude.
void ContinueLine(int& target, int dc)
{
    if (std::abs(dc) >= 2) target = dc;
}

// One cleaning pass over the interior line ends: two neighbouring ends drop their edge, any other
// end is continued across the node where the counts differ by 2 or more.
void CleanLineEnds(const BlockRecord& r)
{
    for (int j = r.j1; j < r.j2; ++j)
        for (int i = r.i1; i < r.i2; ++i) {
            if (SteepColumn[i][j] != 1) continue;
            if (SteepColumn[i - 1][j] == 1) {
                SteepColumn[i][j] = SteepColumn[i - 1][j] = 0;
                CellJumpJ[i][j] = 0;
                continue;
            }
            if (SteepColumn[i][j - 1] == 1) {
                SteepColumn[i][j] = SteepColumn[i][j - 1] = 0;
                CellJumpI[i][j] = 0;
                continue;
            }
            if (CellJumpI[i][j] != 0) ContinueLine(CellJumpI[i][j + 1], CountStep(i, j + 1, i + 1, j + 1));
            if (CellJumpI[i][j + 1] != 0) ContinueLine(CellJumpI[i][j], CountStep(i, j, i + 1, j));
            if (CellJumpJ[i][j] != 0) ContinueLine(CellJumpJ[i + 1][j], CountStep(i + 1, j, i + 1, j + 1));
            if (CellJumpJ[i + 1][j] != 0) ContinueLine(CellJumpJ[i][j], CountStep(i, j, i, j + 1));
        }
}

// Edges between two jump edges of the same sense across the line get the count difference.
void FillLineGaps(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i < r.i2; ++i) {
            const int dc = CountStep(i, j, i + 1, j);
            if (dc == 0 || CellJumpI[i][j] != 0) continue;
            if ((CellJumpJ[i][j] > 1 && CellJumpJ[i + 1][j] > 1) || (CellJumpJ[i][j - 1] < -1 && CellJumpJ[i + 1][j - 1] < -1))
                CellJumpI[i][j] = dc;
        }
    if (r.j1 >= r.j2) return;
    for (int j = r.j1; j < r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            const int dc = CountStep(i, j, i, j + 1);
            if (dc == 0 || CellJumpJ[i][j] != 0) continue;
            if ((CellJumpI[i][j] > 1 && CellJumpI[i][j + 1] > 1) || (CellJumpI[i - 1][j] < -1 && CellJumpI[i - 1][j + 1] < -1))
                CellJumpJ[i][j] = dc;
        }
}

// Whether corner q of column (i, j) lies where one of its two sides is a jump edge down to the
// neighbour by two cells or more and the other carries none.
bool JumpCorner(int q, int i, int j)
{
    auto either = [](int a, bool aJump, int b, bool bJump) { return (aJump && b == 0) || (a == 0 && bJump); };
    const int west = CellJumpI[i - 1][j], east = CellJumpI[i][j], south = CellJumpJ[i][j - 1], north = CellJumpJ[i][j];
    switch (q) {
    case 1: return either(west, west > 1, south, south > 1);
    case 2: return either(south, south > 1, east, east < -1);
    case 3: return either(north, north < -1, east, east < -1);
    default: return either(north, north < -1, west, west > 1);
    }
}

// Corner level of node (ni, nj) for cell c: the fraction of the depth below the surface, beyond
// the bed by up to the node's jump minimum in layers at a corner on a jump line.
double JumpLineLevel(int ni, int nj, const ColumnCell& c, bool top)
{
    const int n = NodeLevelCount[ni][nj], e = SteepColumn[ni][nj], m = NodeJumpMin[ni][nj];
    const double g = 1.0 / ((n - 1) + 1e-20);
    const int q = nj < c.j ? (ni < c.i ? 1 : 2) : (ni < c.i ? 4 : 3);
    const bool deepened = e == 2 && m > 1 && JumpCorner(q, c.i, c.j);
    double u;
    if (!top) {
        const double f = (c.count - c.m + 1) * g;
        if (f <= 1.0) u = f;
        else if (e < 1) u = c.m == 1 ? 1.0 : 1.0 - g;
        else if (e == 1) u = 1.0;
        else if (deepened) u = std::min(f, 1.0 + (c.m == 1 ? m : m - 1) * g);
        else u = f;
    } else {
        const double f = (c.count - c.m) * g;
        if (e < 1) u = std::min(f, 1.0 - g);
        else if (e == 1) u = std::min(f, 1.0);
        else if (deepened) u = std::min(f, 1.0 + (m - 1) * g);
        else u = f;
    }
    const double b = ColumnLevels[ni][nj][1], s = ColumnLevels[ni][nj][NoLevels];
    if (u < 1e-10 || s < b) u = 0.0;
    return u * b + (1.0 - u) * s;
}

void JumpLineNeighbours(const BlockRecord& r, const ColumnCell& c, int nb[7])
{
    const int i = c.i, j = c.j;
    nb[1] = j == r.j1 ? 0 : JoinedNeighbour(i, j - 1, c, CellJumpJ[i][j - 1] != 0);
    nb[2] = i == r.i2 ? 0 : JoinedNeighbour(i + 1, j, c, CellJumpI[i][j] != 0);
    nb[3] = j == r.j2 ? 0 : JoinedNeighbour(i, j + 1, c, CellJumpJ[i][j] != 0);
    nb[4] = i == r.i1 ? 0 : JoinedNeighbour(i - 1, j, c, CellJumpI[i - 1][j] != 0);
}

// The built lowest cell of column (i, j) has no height at any of its four corners.
bool LowestCellFlat(int i, int j)
{
    const int c = int(ColumnLevels[i][j][0]);
    const int* const bottom[4] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4};
    const int* const top[4] = {Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    for (int q = 0; q < 4; ++q)
        if (Pz[top[q][c]] - Pz[bottom[q][c]] > 0.0) return false;
    return true;
}

// A column keeps its count of step 3 while the line ends lose their levels, so its lowest cell can
// lie flat at every corner (capped at the bed, or dry, also through the points it shares). Such
// cells are left out: the counts drop, the block's cells, surfaces and points are taken back and
// numbered again. True when a count dropped.
bool DropFlatLowestCells(const BlockRecord& r)
{
    bool dropped = false;
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i)
            if (ColumnCellCount[i][j] > 0 && LowestCellFlat(i, j)) {
                --ColumnCellCount[i][j];
                dropped = true;
            }
    if (!dropped) return false;
    for (int c = r.firstCell; c <= NoCells; ++c)
        for (int* a : {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt})
            a[c] = 0;
    for (int f = r.firstSurface; f <= NoSurfaces; ++f) Fcell1[f] = Fcell2[f] = 0;
    NoCells = r.firstCell - 1;
    NoSurfaces = r.firstSurface - 1;
    NoPoints = r.firstPoint - 1;
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) ColumnLevels[i][j][0] = 0.0;
    NumberColumnCells(r, false, false, true);
    return true;
}

void BuildJumpLineBlock(BlockRecord& r)
{
    SetNodeLevelCounts(r, JumpLineLevelCount);
    SetColumnCountsFromCorners(r);
    NumberColumnCells(r, false, false, false);
    RecordJumpEdges(r);
    SetNodeJumpMinima(r);
    CountNodeJumpEdges(r);
    if (F232Integer2 == 1) {
        for (int pass = 0; pass < CleaningPasses; ++pass) {
            CleanLineEnds(r);
            CountNodeJumpEdges(r);
        }
        SetNodeJumpMinima(r);
    }
    FillLineGaps(r);
    if (r.j1 < r.j2)
        for (int j = r.j1; j < r.j2; ++j)
            for (int i = r.i1; i < r.i2; ++i)
                if (SteepColumn[i][j] == 1) --NodeLevelCount[i][j];
    do BuildBlockCells(r, false, true, JumpLineLevel, JumpLineNeighbours);
    while (DropFlatLowestCells(r));
}

}  // namespace

void GenerateJumpLineGrid()
{
    ForEachGridBlock([](BlockRecord& r) {
        // a block that is not layered or is porous gets no cells
        if (r.layered == 1 && r.porousFlag == 0) BuildJumpLineBlock(r);
    });
}
