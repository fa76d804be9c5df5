// The frame that the layered grid algorithms of F 64 1 to 7 share: the block loop, the node level
// counts, the cell numbering of the columns and the building of one block's cells from a corner-level
// rule and a side-neighbour rule.
#pragma once

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "grid/grid_generator.h"
#include "grid/hex_cell_builder.h"

// Corner m = 1..4 of column (i, j) lies on node (i + CornerDi[m], j + CornerDj[m]): south-west,
// south-east, north-east, north-west.
constexpr int CornerDi[5] = {0, -1, 0, 0, -1};
constexpr int CornerDj[5] = {0, -1, -1, 0, 0};

// Depth of node (i, j): surface level minus bed level.
inline double NodeDepth(int i, int j) { return ColumnLevels[i][j][NoLevels] - ColumnLevels[i][j][1]; }

// Largest level count of the four corner nodes of column (i, j).
int LargestCornerCount(int i, int j);

// Runs `build` for every block whose kind is not 1, between the first and last counts it records.
template <class Build>
void ForEachGridBlock(Build build)
{
    for (int b = 1; b <= NoBlocks; ++b) {
        BlockRecord& r = BlockRecords[b];
        if (r.kind == 1) continue;
        r.firstCell = NoCells + 1;
        r.firstSurface = NoSurfaces + 1;
        r.firstPoint = NoPoints + 1;
        build(r);
        r.lastCell = NoCells;
        r.lastSurface = NoSurfaces;
        r.lastPoint = NoPoints;
    }
}

// The power-law level count of a wet node of depth d: 2 + the integer part of
// (NoLevels - 2) (d / reference)^exponent, never above NoLevels; 2 when the reference depth is 0 or less.
int PowerLawLevelCount(double depth, double reference, double exponent);

// The count of the surface-counted algorithms: 1 below MinimumDepth, 2 below ShallowDepthLimit,
// else the power-law count.
int ThresholdLevelCount(double depth, double reference, double exponent);

// Clears CellIndexMap levels 1..NoLevels and sets NodeLevelCount by `count`(depth) for the nodes
// i1 - 1..i2 by j1 - 1..j2 of the block, j outer.
template <class Count>
void SetNodeLevelCounts(const BlockRecord& r, Count count)
{
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) {
            std::fill(CellIndexMap[i][j] + 1, CellIndexMap[i][j] + NoLevels + 1, 0);
            NodeLevelCount[i][j] = count(NodeDepth(i, j));
        }
}

// ColumnCellCount of every column of the block: its largest corner count minus 1.
void SetColumnCountsFromCorners(const BlockRecord& r);

// The count n - 1 of column (i, j) reduced where its corner depths differ by more than the length
// s: by ndeep (dmax - dmin - s) / dmax cells of its deepest corner's count ndeep, at most down to the
// shallowest corner's count minus one.
int ReduceSteepColumn(int i, int j, int n, double s);

// Node levels of a flat block: `levels` + 1 levels from fileReal2 - fileReal1 up to fileReal2 in
// equal steps, in the slots NoLevels - levels..NoLevels of every node of the block.
void SetFlatNodeLevels(const BlockRecord& r);

// Numbers the cells of the block's columns, j outer and i inner, each from its lowest cell up:
// levels NoLevels - c + 1..NoLevels (top-aligned) or 1..c (from the bed). A column with cells gets
// the number of its lowest cell in slot 0 of ColumnLevels. A flat block's columns get `levels`
// cells when `flatLevels` is set; `clear` empties their CellIndexMap first. A column that a refined
// block covers or rings (BlockedColumn 1) gets no cells.
void NumberColumnCells(const BlockRecord& r, bool fromBed, bool flatLevels, bool clear);

// Lowest grid level of a column of c cells.
inline int LowestLevel(int c, bool fromBed) { return fromBed ? 1 : NoLevels + 1 - c; }

// One cell of a column: its column, grid level, position from the lowest cell (1..count) and the
// column's count.
struct ColumnCell {
    int i, j, k, m, count;
};

// Corner level of a flat block and of algorithm 1: the node's own slots k - 1 and k.
inline double SlotLevel(int ni, int nj, const ColumnCell& c, bool top)
{
    return ColumnLevels[ni][nj][top ? c.k : c.k - 1];
}

// The side neighbours of the same grid level, read as they stand (south, east, north, west).
inline void SameLevelNeighbours(const BlockRecord&, const ColumnCell& c, int nb[7])
{
    nb[1] = CellIndexMap[c.i][c.j - 1][c.k];
    nb[2] = CellIndexMap[c.i + 1][c.j][c.k];
    nb[3] = CellIndexMap[c.i][c.j + 1][c.k];
    nb[4] = CellIndexMap[c.i - 1][c.j][c.k];
}

// Fills NewCellRecord for cell c except its side neighbours: x and y of the corners, no surfaces,
// the cells below and above; after the neighbours are set, TakeExistingSurfaces adds the west,
// south and bottom surfaces of the cells of this block already built.
void StartCellRecord(const ColumnCell& c);
void TakeExistingSurfaces(const BlockRecord& r, const ColumnCell& c);

// Adds the cell of NewCellRecord with the algorithm's builder, between the capacity tests.
void AddRecordedCell(const ColumnCell& c, bool structured);

// Side neighbour in column (ni, nj) of a cell of a column with more, fewer or equal cells: the
// same level for equal counts or across a jump edge; else the lowest cells joined, the cells above
// the shorter column's lowest level joined by level, and walls between.
int JoinedNeighbour(int ni, int nj, const ColumnCell& c, bool jumpEdge);

// A column hook that does nothing.
struct NoColumnStart {
    void operator()(int, int) const {}
};

// Builds the block's cells, j outer, i inner, each column from its lowest cell up. `start`(i, j)
// runs before the first cell of a column with cells. The z of bottom corner m (top corner m + 4)
// is `level`(node i, node j, cell, top); `sides`(r, cell, nb) sets the four side neighbours nb[1..4].
template <class Level, class Sides, class Start = NoColumnStart>
void BuildBlockCells(const BlockRecord& r, bool fromBed, bool structured, Level level, Sides sides,
                     Start start = {})
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) {
            const int count = ColumnCellCount[i][j];
            const int lowest = LowestLevel(count, fromBed);
            if (count > 0) start(i, j);
            for (int m = 1; m <= count; ++m) {
                const ColumnCell c{i, j, lowest + m - 1, m, count};
                StartCellRecord(c);
                for (int q = 1; q <= 4; ++q) {
                    const int ni = i + CornerDi[q], nj = j + CornerDj[q];
                    NewCellRecord.z[q] = level(ni, nj, c, false);
                    NewCellRecord.z[q + 4] = level(ni, nj, c, true);
                }
                sides(r, c, NewCellRecord.nb);
                TakeExistingSurfaces(r, c);
                AddRecordedCell(c, structured);
            }
        }
}

// Marks with 1 in SteepColumn the upper node of the grid edge from node a to node b when its bed
// slope is steeper than `limit`.
void MarkSteepEdge(int ia, int ja, int ib, int jb, double limit);

// Clamps a fraction of the depth: 0 below 1e-10, 1 above 0.99999.
inline double ClampFraction(double f) { return f < 1e-10 ? 0.0 : (f > 0.99999 ? 1.0 : f); }

// The corner-level rule of the power-law families (F 64 10, 12 and the groundwater block): the
// share f of the depth below the surface is the level count from the top over (m - 1) + 1e-10
// corner levels, cut at the first level above the bed except for the lowest cell's bottom; 0 where
// the bed lies above the surface.
double PowerLawCornerLevel(int ni, int nj, const ColumnCell& c, bool top);
// The same rule between the level b (in place of the bed) and s (in place of the surface).
double PowerLawLevelBetween(double b, double s, int ni, int nj, const ColumnCell& c, bool top);

// The neighbour rule of the power-law families: 0 at the block's edges and beside empty columns,
// else the joined neighbour of uneven columns.
void PowerLawNeighbours(const BlockRecord& r, const ColumnCell& c, int nb[7]);

// Moves the dry corners of a column's lowest cell in NewCellRecord along its edges to where the
// node depth reaches zero, towards wet corners of neighbouring cells (eight edge cases), then the
// open corners with no cell on either side (moves, or snaps onto the nearer adjacent corner).
void ShiftShorelineCorners(const ColumnCell& c, const int nb[7]);
