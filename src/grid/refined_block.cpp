// The refined block of F 130: block record, node interpolation, blocked columns, ring ties and
// the twelve grid connections at the corners.
#include "grid/refined_block.h"

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_reader.h"

// Lays a grid three times finer over a rectangle of coarse columns plus one coarse column around
// it, in the same arrays as the other blocks but in j rows beyond the preceding one.
// PrepareRefinedBlock checks the limits before it changes a record, then fills the fine nodes from
// the coarse ones. The ring ties must follow the interpolation, because they overwrite some of its
// nodes. The two globals keep the block's place, so that a later call reuses its records.
int RefinedBlockNumber = 0;
// Zero-based index of the first of the twelve records in Connections, whereas block numbers start
// at 1.
int RefinedConnectionsFirst = 0;

namespace {

// Copies x, y, bed and water level of node (si, sj) to node (ti, tj).
void CopyNode(int ti, int tj, int si, int sj)
{
    GridX[ti][tj] = GridX[si][sj];
    GridY[ti][tj] = GridY[si][sj];
    ColumnLevels[ti][tj][1] = ColumnLevels[si][sj][1];
    ColumnLevels[ti][tj][NoLevels] = ColumnLevels[si][sj][NoLevels];
}

// Bilinear interpolation at the thirds of the coarse cell (i, j)..(i+1, j+1) into the fine nodes
// (fi..fi+2, fj..fj+2), one value per call through the accessor `v`.
template <class Value>
void InterpolateCell(int i, int j, int fi, int fj, Value v)
{
    const double p00 = v(i, j), p10 = v(i + 1, j), p01 = v(i, j + 1), p11 = v(i + 1, j + 1);
    v(fi, fj) = p00;
    v(fi + 1, fj) = 0.66667 * p00 + 0.33333 * p10;
    v(fi + 2, fj) = 0.33333 * p00 + 0.66667 * p10;
    v(fi, fj + 1) = 0.66667 * p00 + 0.33333 * p01;
    v(fi, fj + 2) = 0.33333 * p00 + 0.66667 * p01;
    // The first term already holds 1/9 of p00 and 2/9 of p01, so the weights add up to the
    // bilinear ones at (2/3, 2/3). The three midpoints below read fine nodes set above them, so
    // the order matters.
    v(fi + 2, fj + 2) = 0.33333 * v(fi, fj + 2) + 0.22222 * p10 + 0.44444 * p11;
    v(fi + 2, fj + 1) = 0.5 * v(fi + 2, fj) + 0.5 * v(fi + 2, fj + 2);
    v(fi + 1, fj + 2) = 0.5 * v(fi, fj + 2) + 0.5 * v(fi + 2, fj + 2);
    v(fi + 1, fj + 1) = 0.5 * v(fi, fj + 1) + 0.5 * v(fi + 2, fj + 1);
}

void SetBlocked(int i1, int i2, int j1, int j2, int value)
{
    for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) BlockedColumn[i][j] = value;
}

[[noreturn]] void RefuseRefinement(const char* what, int value, int limit)
{
    FatalExit(1, " Error for F 130", "Error for F 130: the refined block needs %s %d, the limit is %d\n", what,
              value, limit);
}

}  // namespace

void RefuseRefinedBlockForAlgorithm()
{
    if (RefineI1 < 1 || MultiNeighbourCells >= 1 || (GridAlgorithm != 14 && GridAlgorithm != 15)) return;
    FatalExit(1, " Error for F 130",
              "Error for F 130: a refined block cannot be built by the grid algorithm of F 64 = %d, which "
              "builds the columns under and around the fine block; use another F 64 value or leave out F 130\n",
              GridAlgorithm);
}

void PrepareRefinedBlock()
{
    // If NoBlocks has dropped below the remembered number, the block is appended again instead of
    // rebuilt.
    const bool rebuild = RefinedBlockNumber >= 1 && RefinedBlockNumber <= NoBlocks;
    if (!rebuild && NoBlocks >= 9) {
        AppendToLog("Warning: F 130 refinement skipped, %d blocks exist (at most 8 allowed)\n", NoBlocks);
        return;
    }
    const int I1 = RefineI1, I2 = RefineI2, J1 = RefineJ1, J2 = RefineJ2;
    const int nb = rebuild ? RefinedBlockNumber : NoBlocks + 1;
    const int firstConnection = rebuild ? RefinedConnectionsFirst : NoConnections;
    const int J = nb >= 2 ? BlockRecords[nb - 1].j2 : 0;
    // Nine fine columns for one coarse column: I1 = I2 = 5 gives i 2..10, three each for coarse
    // columns 4, 5 and 6. Starting at J + 2 keeps the lowest node row, J + 1, clear of the
    // preceding block, whose nodes end at J.
    const int a = 2, A = 3 * (I2 - I1) + 10, b = J + 2, B = J + 3 * (J2 - J1) + 10;
    // The lower bound of 2 keeps the node index I1 - 2, read below, from going negative.
    if (I1 < 2 || J1 < 2 || I2 < I1 || J2 < J1 || I2 > NoGridLinesI || J2 > NoGridLinesJ)
        RefuseRefinement("coarse columns within the grid, first column", I1, NoGridLinesI);
    if (firstConnection + RefinedConnectionCount > MaxConnections)
        RefuseRefinement("connection records", firstConnection + RefinedConnectionCount, MaxConnections);
    if (A > NoGridLinesI) RefuseRefinement("grid lines in i of G 1:", A, NoGridLinesI);
    if (B > NoGridLinesJ) RefuseRefinement("grid lines in j of G 1:", B, NoGridLinesJ);

    BlockRecord& r = BlockRecords[nb];
    r = BlockRecord{};
    r.i1 = a, r.i2 = A, r.j1 = b, r.j2 = B;
    r.nestLevel = 2;
    r.kind = 0;
    r.layered = 1;
    r.levels = NoLevels;
    r.fileInt1 = 1, r.fileInt2 = 0, r.fileInt3 = 1;
    r.fileReal1 = r.fileReal2 = 0.0;
    if (!rebuild) {
        RefinedBlockNumber = nb;
        RefinedConnectionsFirst = NoConnections;
        NoBlocks = nb;
    }

    // Column i lies between nodes i - 1 and i, so the loop starts at I1 - 2, which lands on fine
    // node a - 1. It ends at fine node A - 1; the lines i = A and j = B get values only from the
    // ties below.
    for (int i = I1 - 2; i <= I2; ++i)
        for (int j = J1 - 2; j <= J2; ++j) {
            const int fi = a + 5 + 3 * (i - I1), fj = b + 5 + 3 * (j - J1);
            InterpolateCell(i, j, fi, fj, [](int p, int q) -> double& { return GridX[p][q]; });
            InterpolateCell(i, j, fi, fj, [](int p, int q) -> double& { return GridY[p][q]; });
            InterpolateCell(i, j, fi, fj, [](int p, int q) -> double& { return ColumnLevels[p][q][1]; });
            InterpolateCell(i, j, fi, fj, [](int p, int q) -> double& { return ColumnLevels[p][q][NoLevels]; });
        }

    SetBlocked(I1 - 1, I2 + 1, J1 - 1, J2 + 1, 1);
    SetBlocked(a, A, b, B, 1);
    // The order matters: close the whole block, open its inside, close the four inner corners,
    // then reopen one ring column per coarse column. With I1 = 5 and I2 = 6, A is 13 and the ring
    // opens at i = 6 and 9.
    SetBlocked(a + 1, A - 1, b + 1, B - 1, 0);
    BlockedColumn[a + 1][b + 1] = BlockedColumn[a + 1][B - 1] = 1;
    BlockedColumn[A - 1][b + 1] = BlockedColumn[A - 1][B - 1] = 1;
    for (int i = a + 4; i < A - 3; i += 3) BlockedColumn[i][b] = BlockedColumn[i][B] = 0;
    for (int j = b + 4; j < B - 3; j += 3) BlockedColumn[a][j] = BlockedColumn[A][j] = 0;

    // Both nodes beside each closed corner column collapse onto one coarse node, so the fine
    // columns next to it reach the coarse corner.
    CopyNode(a + 1, b, I1 - 2, J1 - 2);
    CopyNode(a, b + 1, I1 - 2, J1 - 2);
    CopyNode(A - 2, B - 1, I2 + 1, J2 + 1);
    CopyNode(A - 1, B - 2, I2 + 1, J2 + 1);
    CopyNode(a + 1, B - 1, I1 - 2, J2 + 1);
    CopyNode(a, B - 2, I1 - 2, J2 + 1);
    CopyNode(A - 1, b + 1, I2 + 1, J1 - 2);
    CopyNode(A - 2, b, I2 + 1, J1 - 2);

    // Nodes fi - 1 and fi on the outer line move to coarse nodes i - 1 and i, so the ring column's
    // outer face spans a full coarse face while its inner face stays one third wide. Nodes fi - 2
    // and fi + 1, one line further in, move to the same two coarse nodes, which closes the gaps on
    // either side.
    for (int i = I1, fi = a + 4; fi < A - 3 && i <= I2; ++i, fi += 3) {
        CopyNode(fi - 1, b - 1, i - 1, J1 - 2);
        CopyNode(fi - 2, b, i - 1, J1 - 2);
        CopyNode(fi, b - 1, i, J1 - 2);
        CopyNode(fi + 1, b, i, J1 - 2);
        CopyNode(fi - 1, B, i - 1, J2 + 1);
        CopyNode(fi - 2, B - 1, i - 1, J2 + 1);
        CopyNode(fi, B, i, J2 + 1);
        CopyNode(fi + 1, B - 1, i, J2 + 1);
    }
    for (int j = J1, fj = b + 4; fj < B - 3 && j <= J2; ++j, fj += 3) {
        CopyNode(a - 1, fj - 1, I1 - 2, j - 1);
        CopyNode(a, fj - 2, I1 - 2, j - 1);
        CopyNode(a - 1, fj, I1 - 2, j);
        CopyNode(a, fj + 1, I1 - 2, j);
        CopyNode(A, fj - 1, I2 + 1, j - 1);
        CopyNode(A - 1, fj - 2, I2 + 1, j - 1);
        CopyNode(A, fj, I2 + 1, j);
        CopyNode(A - 1, fj + 1, I2 + 1, j);
    }

    // Three nodes coincide at each corner, two fine and one coarse; their three pairs at four
    // corners make the twelve rows.
    const int table[RefinedConnectionCount][4] = {
        {a + 1, b, a, b + 1},          {a + 1, b, I1 - 2, J1 - 2},     {a, b + 1, I1 - 2, J1 - 2},
        {A - 1, B - 2, A - 2, B - 1},  {A - 1, B - 2, I2 + 1, J2 + 1}, {A - 2, B - 1, I2 + 1, J2 + 1},
        {A - 2, b, A - 1, b + 1},      {A - 2, b, I2 + 1, J1 - 2},     {A - 1, b + 1, I2 + 1, J1 - 2},
        {a, B - 2, a + 1, B - 1},      {a, B - 2, I1 - 2, J2 + 1},     {a + 1, B - 1, I1 - 2, J2 + 1},
    };
    for (int k = 0; k < RefinedConnectionCount; ++k) {
        GridConnection& c = Connections[firstConnection + k];
        c.iA = table[k][0], c.jA = table[k][1], c.iB = table[k][2], c.jB = table[k][3];
    }
    // A rebuild overwrites its own twelve records, so the count must not grow again.
    if (!rebuild) NoConnections = firstConnection + RefinedConnectionCount;
}
