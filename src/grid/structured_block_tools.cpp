// Structured block grid tools: interpolation and smoothing of one block's nodes, nested bed
// levels, arc fitting and the koordina.new writer. They change the structured maps only.
#include "grid/structured_block_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_reader.h"
#include "output/file_names.h"

namespace {

// The sweep counts are fixed: neither smoother tests for convergence, so the work depends only on
// the size of the block.
constexpr int BlockSmoothingSweeps = 501;
constexpr int AttractionSweeps = 21;

// Node ranges of a block: i0..i2 by j0..j2 (j0 = j1 - 1).
struct BlockNodes {
    int i0, i2, j0, j2;
};

// Both limits are inclusive: the highest valid index is one beyond the number of grid lines.
bool NodeInMaps(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1; }

// True when the nodes i0..i2 by j0..j2 lie inside the allocated structured maps.
bool NodesInMaps(const BlockNodes& b)
{
    // The map pointers come first because the callers index these maps right after a true result.
    // NoLevels must be at least 1 because the bed is in slot 1, and the ordering of the ranges is
    // what makes a test of two opposite corners enough for the whole rectangle.
    return GridX && GridY && ColumnLevels && NoLevels >= 1 && b.i0 <= b.i2 && b.j0 <= b.j2 && NodeInMaps(b.i0, b.j0) &&
           NodeInMaps(b.i2, b.j2);
}

// The record CurrentBlock (0 becomes 1) with its nodes from i1 - 1, or from i1 in a block chain
// after the first block (F 308, FileBlockNumber above 1), whose line i1 - 1 belongs to the
// upstream block. False, with a log line naming `routine`, when the record or its nodes lie
// outside the grid.
bool CurrentBlockNodes(const char* routine, BlockNodes& nodes, const BlockRecord*& record)
{
    if (CurrentBlock == 0) CurrentBlock = 1;
    // The number must be within both the blocks in use and the table itself. Slot 0 is not used
    // for a block, so the last usable index is MaxBlockRecords - 1.
    if (CurrentBlock < 1 || CurrentBlock > NoBlocks || CurrentBlock >= MaxBlockRecords) {
        AppendToLog("Error: %s: block %d is not a block record (1 to %d), nothing changed\n", routine, CurrentBlock,
                    NoBlocks);
        return false;
    }
    const BlockRecord& r = BlockRecords[CurrentBlock];
    // With i1 = 5 the nodes begin at i = 4, but at i = 5 when FileBlockNumber is 2.
    nodes = {FileBlockNumber > 1 ? r.i1 : r.i1 - 1, r.i2, r.j1 - 1, r.j2};
    if (!NodesInMaps(nodes)) {
        AppendToLog("Error: %s: block %d (i %d to %d, j %d to %d) lies outside the grid, nothing changed\n", routine,
                    CurrentBlock, r.i1, r.i2, r.j1, r.j2);
        return false;
    }
    // The caller gets a pointer into BlockRecords, not a copy, and it is set only when the result
    // is true.
    record = &r;
    return true;
}

bool CurrentBlockNodes(const char* routine, BlockNodes& nodes)
{
    const BlockRecord* record = nullptr;
    return CurrentBlockNodes(routine, nodes, record);
}

bool IsNoMovePoint(int i, int j)
{
    // This list is filled from index 1, so the cap is MaxMovePoints - 1. The connection table in
    // IsHeldNode starts at 0 and is capped at its full size.
    for (int n = 1; n <= std::min(NoMovePointCount, MaxMovePoints - 1); ++n)
        if (NoMovePointI[n] == i && NoMovePointJ[n] == j) return true;
    return false;
}

// Held nodes of a border line: W 6 points and both ends of every grid connection.
bool IsHeldNode(int i, int j)
{
    if (IsNoMovePoint(i, j)) return true;
    for (int k = 0; k < std::min(NoConnections, MaxConnections); ++k) {
        const GridConnection& c = Connections[k];
        if ((c.iA == i && c.jA == j) || (c.iB == i && c.jB == j)) return true;
    }
    return false;
}

// W 6 points of the node range, one flag per node (i - i0) * rows + (j - j0), built before the sweeps.
std::vector<char> NoMovePointMask(const BlockNodes& b)
{
    // The smoothers that read the mask must use this same row length. With i0 = 4, j0 = 0 and j2 =
    // 5 there are 6 rows, and node (6, 2) has flag 2 * 6 + 2 = 14.
    const int rows = b.j2 - b.j0 + 1;
    std::vector<char> mask(std::size_t(b.i2 - b.i0 + 1) * rows, 0);
    for (int n = 1; n <= std::min(NoMovePointCount, MaxMovePoints - 1); ++n) {
        const int i = NoMovePointI[n], j = NoMovePointJ[n];
        // Points outside the range are dropped here because their index would fall outside the
        // mask or on another node's flag.
        if (i >= b.i0 && i <= b.i2 && j >= b.j0 && j <= b.j2) mask[std::size_t(i - b.i0) * rows + (j - b.j0)] = 1;
    }
    return mask;
}

// x, y and bed of node (i, j).
struct NodeValues {
    double x, y, bed;
};
NodeValues ValuesAt(int i, int j) { return {GridX[i][j], GridY[i][j], ColumnLevels[i][j][1]}; }
void SetValues(int i, int j, const NodeValues& v)
{
    GridX[i][j] = v.x;
    GridY[i][j] = v.y;
    ColumnLevels[i][j][1] = v.bed;
}
// Linear in t: 0 gives a and 1 gives b, for the bed as well as for x and y.
NodeValues Blend(const NodeValues& a, const NodeValues& b, double t)
{
    return {(1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y, (1.0 - t) * a.bed + t * b.bed};
}
NodeValues Mean(const NodeValues& a, const NodeValues& b)
{
    return {0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.bed + b.bed)};
}

// One border line from node `first` to node `last` of positions p, node(p) giving (i, j): each
// segment runs from its start to the next held node (or `last`), at most `maxSegments` segments,
// and the nodes strictly inside a segment are interpolated linearly between its ends.
template <class Node>
void InterpolateLine(int first, int last, int maxSegments, Node node)
{
    int start = first;
    for (int segment = 0; segment < maxSegments && start < last; ++segment) {
        int end = start + 1;
        while (end < last) {
            const auto [i, j] = node(end);
            if (IsHeldNode(i, j)) break;
            ++end;
        }
        const auto [is, js] = node(start);
        const auto [ie, je] = node(end);
        // Only nodes strictly between the ends are written, so a held node and both ends of the
        // line keep their values and serve the next segment unchanged.
        const NodeValues a = ValuesAt(is, js), b = ValuesAt(ie, je);
        for (int p = start + 1; p < end; ++p) {
            const auto [i, j] = node(p);
            SetValues(i, j, Blend(a, b, double(p - start) / double(end - start)));
        }
        start = end;
    }
}

struct IJ {
    int i, j;
};

// Gives 0 for 0 instead of dividing by zero, and 1 or -1 for the whole index offsets it is used
// with, where the small term is lost in rounding. An attraction record therefore has no pull on
// nodes at its own index.
double Sign(double v) { return v / (std::fabs(v) + 1e-20); }

}  // namespace

void InterpolateBlockBoundaryLines()
{
    BlockNodes b;
    if (!CurrentBlockNodes("InterpolateBlockBoundaryLines", b) || b.i2 <= 1) return;
    // The four corner nodes are ends of these lines and are never written, so the order of the
    // lines does not change the result.
    InterpolateLine(b.i0, b.i2, b.i2 - 1, [&](int p) { return IJ{p, b.j0}; });
    InterpolateLine(b.i0, b.i2, b.i2 - 1, [&](int p) { return IJ{p, b.j2}; });
    // With j2 below 2 a line in j has at most two nodes and nothing between them to interpolate.
    if (b.j2 < 2) return;
    // The test is below 1 here but above 1 in CurrentBlockNodes, so FileBlockNumber 1 still starts
    // at i1 - 1 yet keeps its west line.
    if (FileBlockNumber < 1) InterpolateLine(b.j0, b.j2, b.j2 - 1, [&](int p) { return IJ{b.i0, p}; });
    InterpolateLine(b.j0, b.j2, b.j2 - 1, [&](int p) { return IJ{b.i2, p}; });
}

// The loops leave out the border, so its shape drives the result and should be settled first. A
// diagonal step changes i + j by 0 or 2, so nodes with an even sum and nodes with an odd sum are
// smoothed as two separate sets.
void SmoothBlockInteriorXY()
{
    BlockNodes b;
    if (!CurrentBlockNodes("SmoothBlockInteriorXY", b)) return;
    const std::vector<char> fixed = NoMovePointMask(b);
    const int rows = b.j2 - b.j0 + 1;
    for (int sweep = 0; sweep < BlockSmoothingSweeps; ++sweep)
        for (int i = b.i0 + 1; i <= b.i2 - 1; ++i) {
            double *xm = GridX[i - 1], *x = GridX[i], *xp = GridX[i + 1];
            double *ym = GridY[i - 1], *y = GridY[i], *yp = GridY[i + 1];
            const char* held = fixed.data() + std::size_t(i - b.i0) * rows;
            for (int j = b.j0 + 1; j <= b.j2 - 1; ++j) {
                if (held[j - b.j0]) continue;
                // Updated in place: line i - 1 already has its values of this sweep while line i +
                // 1 still has the old ones. Changing the loop order changes the intermediate
                // grids.
                x[j] = 0.25 * (xm[j - 1] + xm[j + 1] + xp[j + 1] + xp[j - 1]);
                y[j] = 0.25 * (ym[j - 1] + ym[j + 1] + yp[j + 1] + yp[j - 1]);
            }
        }
}

// Reads only the two border lines in j, which must be final before the call. W 6 points are not
// consulted, so one inside the block is overwritten. With j0 = 0, j2 = 4 and border beds 10 and
// 12, the node at j = 1 gets 10.5.
void InterpolateBlockInteriorJ()
{
    BlockNodes b;
    if (!CurrentBlockNodes("InterpolateBlockInteriorJ", b)) return;
    for (int i = b.i0 + 1; i <= b.i2 - 1; ++i)
        for (int j = b.j0 + 1; j <= b.j2 - 1; ++j)
            SetValues(i, j, Blend(ValuesAt(i, b.j0), ValuesAt(i, b.j2), double(j - b.j0) / double(b.j2 - b.j0)));
}

// The counterpart in the other direction: only lines i0 and i2 are read, and interior W 6 points
// are overwritten here too.
void InterpolateBlockInteriorI()
{
    BlockNodes b;
    if (!CurrentBlockNodes("InterpolateBlockInteriorI", b)) return;
    for (int j = b.j0 + 1; j <= b.j2 - 1; ++j)
        for (int i = b.i0 + 1; i <= b.i2 - 1; ++i)
            SetValues(i, j, Blend(ValuesAt(b.i0, j), ValuesAt(b.i2, j), double(i - b.i0) / double(b.i2 - b.i0)));
}

void InterpolateBlockInteriorIJ()
{
    BlockNodes b;
    if (!CurrentBlockNodes("InterpolateBlockInteriorIJ", b)) return;
    for (int j = b.j0 + 1; j <= b.j2 - 1; ++j)
        for (int i = b.i0 + 1; i <= b.i2 - 1; ++i) {
            // Both fractions are measured in node index, not in distance. With t = 0.25 between
            // beds 10 and 14 and s = 0.5 between 12 and 16, the two interpolations give 11 and 14
            // and the node gets 12.5.
            const double s = double(j - b.j0) / double(b.j2 - b.j0), t = double(i - b.i0) / double(b.i2 - b.i0);
            SetValues(i, j, Mean(Blend(ValuesAt(b.i0, j), ValuesAt(b.i2, j), t),
                                 Blend(ValuesAt(i, b.j0), ValuesAt(i, b.j2), s)));
        }
}

namespace {

// Control functions of the node range from the W 7 records; none when the scale s is 0.
void BuildAttractionSources(const BlockNodes& b, double s)
{
    // The records below accumulate into these arrays, so old values must be cleared first. This
    // also happens before the scale test, so an unusable scale leaves zero sources and the
    // smoothing runs without attraction.
    for (int i = b.i0; i <= b.i2; ++i)
        for (int j = b.j0; j <= b.j2; ++j) AttractionSourceI[i][j] = AttractionSourceJ[i][j] = 0.0;
    // Written as a negation so that a NaN scale is refused as well as zero; an infinite one is
    // caught by the second test.
    if (!(s > 0.0) || !std::isfinite(s)) return;
    for (int n = 1; n <= std::min(NoAttractionRecords, MaxAttractionRecords - 1); ++n) {
        const AttractionRecord& r = AttractionRecords[n];
        const double f = r.value1 / s, a = r.value2;
        for (int i = b.i0; i <= b.i2; ++i)
            for (int j = b.j0; j <= b.j2; ++j) {
                // Distances are counted in node indices, so value2 is a decay rate per node and
                // not per metre.
                const double di = i - r.i, dj = j - r.j;
                switch (r.type) {
                    // A positive value1 gives a negative source at larger i and a positive one at
                    // smaller i, which the sweeps turn into a shift towards the record's node.
                    // With di = 3, dj = 4 and a = 0.1 the index distance is 5 and the factor
                    // exp(-0.5), about 0.61.
                    case 0: AttractionSourceI[i][j] -= Sign(di) * std::exp(-a * std::hypot(di, dj)) * f; break;
                    case 1: AttractionSourceJ[i][j] -= Sign(dj) * std::exp(-a * std::hypot(di, dj)) * f; break;
                    // Only the offset in i counts here, so the pull is the same at every j and
                    // acts towards the whole line r.i; type 3 does the same for a line of constant
                    // j.
                    case 2: AttractionSourceI[i][j] -= 0.2 * Sign(di) * std::exp(-a * std::fabs(di)) * f; break;
                    case 3: AttractionSourceJ[i][j] -= 0.2 * Sign(dj) * std::exp(-a * std::fabs(dj)) * f; break;
                    default: break;
                }
            }
    }
}

}  // namespace

void SmoothStructuredGridAttraction()
{
    BlockNodes b;
    const BlockRecord* r = nullptr;
    if (!CurrentBlockNodes("SmoothStructuredGridAttraction", b, r) || !AttractionSourceI || !AttractionSourceJ)
        return;
    // One pair of limits covers x and y together. The start values mean that hi is never below 0
    // and lo never above 10000, and lo cannot exceed hi, as the clamp below requires.
    double hi = 0.0, lo = 10000.0;
    for (int i = b.i0; i <= b.i2; ++i)
        for (int j = b.j0; j <= b.j2; ++j) {
            hi = std::max({hi, GridX[i][j], GridY[i][j]});
            lo = std::min({lo, GridX[i][j], GridY[i][j]});
        }
    // A rough node spacing: a range of 100 with i2 = 20 and j2 = 5 gives 100 / 10 = 10, and a
    // source scale of 100. A zero i2 or j2 gives an infinite or NaN value, which
    // BuildAttractionSources refuses.
    const double spacing = (hi - lo) / std::sqrt(double(r->i2) * double(r->j2));
    BuildAttractionSources(b, spacing * spacing);

    const std::vector<char> fixed = NoMovePointMask(b);
    const int rows = b.j2 - b.j0 + 1;
    for (int sweep = 0; sweep < AttractionSweeps; ++sweep)
        for (int i = b.i0 + 1; i <= b.i2 - 1; ++i) {
            const double *xm = GridX[i - 1], *xp = GridX[i + 1], *ym = GridY[i - 1], *yp = GridY[i + 1];
            double *x = GridX[i], *y = GridY[i];
            const double *p = AttractionSourceI[i], *q = AttractionSourceJ[i];
            const char* held = fixed.data() + std::size_t(i - b.i0) * rows;
            for (int j = b.j0 + 1; j <= b.j2 - 1; ++j) {
                if (held[j - b.j0]) continue;
                // Central differences over one index step on each side, taken from the current
                // coordinates, so the coefficients are renewed at every node and sweep.
                const double xi = 0.5 * (xp[j] - xm[j]), xj = 0.5 * (x[j + 1] - x[j - 1]);
                const double yi = 0.5 * (yp[j] - ym[j]), yj = 0.5 * (y[j + 1] - y[j - 1]);
                const double jac = xi * yj - xj * yi;
                if (jac == 0.0) continue;   // a degenerate node stays where it is
                const double jac2 = jac * jac;
                // Here a weights the neighbours in i and g those in j. A nonzero jac means that
                // neither derivative vector is zero, which keeps the divisor a + g above 0.
                const double a = (xj * xj + yj * yj) / jac2, g = (xi * xi + yi * yi) / jac2;
                const double bc = (xi * xj + yi * yj) / jac2;
                const double xc = 0.25 * (xp[j + 1] - xp[j - 1] - xm[j + 1] + xm[j - 1]);
                const double yc = 0.25 * (yp[j + 1] - yp[j - 1] - ym[j + 1] + ym[j - 1]);
                const double xs = 0.5 * (a * (xp[j] + xm[j]) + g * (x[j + 1] + x[j - 1]) + 2.0 * bc * xc + xi * p[j] +
                                         xj * q[j]) / (a + g);
                const double ys = 0.5 * (a * (yp[j] + ym[j]) + g * (y[j + 1] + y[j - 1]) + 2.0 * bc * yc + yi * p[j] +
                                         yj * q[j]) / (a + g);
                // The target is first held within the coordinate limits, then the node moves only
                // half of the way: from 10 with a target of 14 it goes to 12.
                x[j] = 0.5 * std::clamp(xs, lo, hi) + 0.5 * x[j];
                y[j] = 0.5 * std::clamp(ys, lo, hi) + 0.5 * y[j];
            }
        }
}

namespace {

// Opens `name` for replacing, or logs that it cannot be written.
bool OpenOrReport(ReplacingOutputFile& file, const std::string& name)
{
    if (file.Open(name, false)) return true;
    AppendToLog("Error: cannot open file '%s', structured grid nodes not written\n", name.c_str());
    return false;
}
bool CommitOrReport(ReplacingOutputFile& file)
{
    // The results of the single print calls are not checked, so this is where a failed write is
    // noticed.
    if (file.Commit()) return true;
    AppendToLog("Error: writing file '%s' failed, structured grid nodes not written\n", file.Name().c_str());
    return false;
}

}  // namespace

void WriteKoordinaNew()
{
    if (!GridX || !GridY || !ColumnLevels || NoLevels < 1) return;
    std::string name = "koordina.new";
    // FileBlockNumber 3 gives koorina.mpi3.new, so each block of a chain writes under its own
    // name.
    if (FileBlockNumber != 0) {
        char own[48];
        std::snprintf(own, sizeof own, "koorina.mpi%d.new", FileBlockNumber);
        name = own;
    }
    // When this file is not to be written, the routine still goes on to koordina.si1; only a
    // failed open or commit returns early.
    if (WritesFile(FileBlockNumber != 0, name)) {
        ReplacingOutputFile file;
        if (!OpenOrReport(file, name)) return;
        for (int i = 1; i <= NoGridLinesI; ++i)
            for (int j = 1; j <= NoGridLinesJ; ++j) {
                const double* level = ColumnLevels[i][j];
                // Readers must expect five columns per line with flag 1 and six otherwise, the
                // last being the surface in slot NoLevels.
                if (SurfaceUpdateFlag == 1)
                    std::fprintf(file.Handle(), "%d %d %lf %lf %lf\n", i, j, GridX[i][j], GridY[i][j], level[1]);
                else
                    std::fprintf(file.Handle(), "%d %d %lf %lf %lf %lf\n", i, j, GridX[i][j], GridY[i][j], level[1],
                                 level[NoLevels]);
            }
        if (!CommitOrReport(file)) return;
    }

    if (!WritesFile(false, "koordina.si1")) return;
    const BlockRecord& r = BlockRecords[1];
    // Built directly from record 1, without CurrentBlockNodes: CurrentBlock plays no part, and the
    // range starts at i1 - 1 whatever FileBlockNumber is.
    const BlockNodes b{r.i1 - 1, r.i2, r.j1 - 1, r.j2};
    if (NoBlocks < 1 || !NodesInMaps(b)) {
        AppendToLog("Error: block 1 (i %d to %d, j %d to %d) lies outside the grid, no koordina.si1 written\n", r.i1,
                    r.i2, r.j1, r.j2);
        return;
    }
    ReplacingOutputFile file;
    if (!OpenOrReport(file, "koordina.si1")) return;
    for (int i = b.i0; i <= b.i2; ++i)
        for (int j = b.j0; j <= b.j2; ++j)
            std::fprintf(file.Handle(), "%d %d %lf %lf %lf\n", i, j, GridX[i][j], GridY[i][j], ColumnLevels[i][j][1]);
    CommitOrReport(file);
}

namespace {

// The cell number held in slot 0 of ColumnLevels[i][j], or 0 when it names no cell of the grid.
int BottomCell(int i, int j)
{
    const double c = ColumnLevels[i][j][0];
    // The range is tested on the double before the conversion, because converting a value that
    // does not fit an int is undefined. NaN fails both comparisons and gives 0.
    return c >= 1.0 && c <= double(NoCells) ? int(c) : 0;
}

// True when the nodes of block record b lie inside the maps; otherwise a log line says it is skipped.
bool NestingBlockInMaps(int b)
{
    const BlockRecord& r = BlockRecords[b];
    if (NodesInMaps({r.i1 - 1, r.i2, r.j1 - 1, r.j2})) return true;
    AppendToLog("Error: CopyNestedBedLevels: block %d (i %d to %d, j %d to %d) lies outside the grid, skipped\n", b,
                r.i1, r.i2, r.j1, r.j2);
    return false;
}

// Nodes of block k strictly inside the corner box of nested block n take the bed of the nearest
// column of n (see CopyNestedBedLevels).
void CopyNestedBlockBed(const BlockRecord& n, const BlockRecord& k)
{
    const int ci[4] = {n.i1 - 1, n.i1 - 1, n.i2, n.i2}, cj[4] = {n.j1 - 1, n.j2, n.j1 - 1, n.j2};
    // The box is aligned with the axes and spans the four corner nodes only, so a border line that
    // bulges beyond its corners does not widen it.
    double xmin = GridX[ci[0]][cj[0]], xmax = xmin, ymin = GridY[ci[0]][cj[0]], ymax = ymin;
    for (int c = 1; c < 4; ++c) {
        xmin = std::min(xmin, GridX[ci[c]][cj[c]]), xmax = std::max(xmax, GridX[ci[c]][cj[c]]);
        ymin = std::min(ymin, GridY[ci[c]][cj[c]]), ymax = std::max(ymax, GridY[ci[c]][cj[c]]);
    }
    for (int i = k.i1 - 1; i <= k.i2; ++i)
        for (int j = k.j1 - 1; j <= k.j2; ++j) {
            const double x = GridX[i][j], y = GridY[i][j];
            const int own = BottomCell(i, j);
            // A node without a cell of its own is skipped, since the distance limit below is taken
            // from that cell.
            if (!(x > xmin && x < xmax && y > ymin && y < ymax) || own == 0) continue;
            // This is a squared distance, so columns 1000 or more length units away are never
            // chosen. Zero can mark "none found" because i1 is at least 1 once the block has
            // passed the map test.
            double nearest = 1000000.0;
            int np = 0, nq = 0;
            for (int p = n.i1; p <= n.i2; ++p)
                for (int q = n.j1; q <= n.j2; ++q) {
                    const int c = BottomCell(p, q);
                    if (c == 0) continue;
                    const double dx = Cxcenter[c] - x, dy = Cycenter[c] - y, d2 = dx * dx + dy * dy;
                    if (d2 < nearest) nearest = d2, np = p, nq = q;
                }
            // With Cidist 5 and Cjdist 3 for the node's own cell the limit is 2 * 8 = 16; at that
            // distance or beyond, the node keeps its bed.
            if (np == 0 || std::sqrt(nearest) >= 2.0 * (Cidist[own] + Cjdist[own])) continue;
            // The distance is measured to the column's cell centre, but the bed comes from the
            // single node (np, nq), without averaging over the column.
            ColumnLevels[i][j][1] = ColumnLevels[np][nq][1];
            NodePlanes[1][i][j] = NodePlanes[1][np][nq];
        }
}

}  // namespace

void CopyNestedBedLevels()
{
    if (!Cxcenter || !Cycenter || !Cidist || !Cjdist || !NodePlanes) return;
    const int blocks = std::min(NoBlocks, MaxBlockRecords - 1);
    // Blocks are handled in table order and a later copy replaces an earlier one. With nest levels
    // 0, 1 and 2 in blocks 1 to 3, block 2 first hands its bed to block 1, then block 3 hands its
    // own to both where they overlap.
    for (int nb = 1; nb <= blocks; ++nb) {
        const BlockRecord& n = BlockRecords[nb];
        if (n.nestLevel <= 0 || n.mgLevel != 0 || !NestingBlockInMaps(nb)) continue;
        for (int kb = 1; kb <= blocks; ++kb) {
            const BlockRecord& k = BlockRecords[kb];
            if (kb != nb && k.mgLevel == 0 && k.nestLevel < n.nestLevel && NestingBlockInMaps(kb))
                CopyNestedBlockBed(n, k);
        }
    }
}

void FitFixedPointArc()
{
    // A count beyond the table ends the routine rather than being capped, because the last three
    // entries are the ones needed.
    if (NoMovePointCount < 3 || NoMovePointCount >= MaxMovePoints || !GridX || !GridY) return;
    const int n3 = NoMovePointCount, pi[3] = {NoMovePointI[n3 - 2], NoMovePointI[n3 - 1], NoMovePointI[n3]},
              pj[3] = {NoMovePointJ[n3 - 2], NoMovePointJ[n3 - 1], NoMovePointJ[n3]};
    const bool commonI = pi[0] == pi[1] && pi[1] == pi[2];
    if (!commonI) return;   // a common j line, or none, stays as it is
    for (int m = 0; m < 3; ++m)
        if (!NodeInMaps(pi[m], pj[m])) {
            AppendToLog("Error: FitFixedPointArc: fixed point (%d, %d) lies outside the grid, nothing changed\n", pi[m],
                        pj[m]);
            return;
        }
    const double x1 = GridX[pi[0]][pj[0]], y1 = GridY[pi[0]][pj[0]], x2 = GridX[pi[1]][pj[1]],
                 y2 = GridY[pi[1]][pj[1]], x3 = GridX[pi[2]][pj[2]], y3 = GridY[pi[2]][pj[2]];
    // Centre from the perpendicular bisectors of P1P2 and P2P3; three points on a line have none.
    const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x2, by = y3 - y2;
    const double det = 2.0 * (ax * by - ay * bx);
    const double chord2 = (x3 - x1) * (x3 - x1) + (y3 - y1) * (y3 - y1);
    // The limit scales with the squared chord lengths, so it does not depend on the size of the
    // grid. The negated form also stops on NaN and on coinciding points.
    if (!(std::fabs(det) > 1e-9 * std::max({ax * ax + ay * ay, bx * bx + by * by, chord2}))) return;
    const double e1 = ax * (x1 + x2) + ay * (y1 + y2), e2 = bx * (x2 + x3) + by * (y2 + y3);
    // Cramer's rule on the two bisector equations. For P1 (1, 0), P2 (0, 1) and P3 (-1, 0), det is
    // 4, e1 and e2 are 0, and the centre is (0, 0).
    const double xc = (e1 * by - e2 * ay) / det, yc = (ax * e2 - bx * e1) / det;
    const double r = std::hypot(x3 - xc, y3 - yc);
    // Law of cosines for the angle between P1 and P3 seen from the centre, from 0 to half a turn.
    // The clamp keeps rounding from pushing the cosine outside the domain of acos: r = 1 and
    // chord2 = 4 give exactly -1, half a turn.
    const double opening = std::acos(std::clamp((2.0 * r * r - chord2) / (2.0 * r * r), -1.0, 1.0));
    const double start = std::atan2(y1 - yc, x1 - xc);
    // Turn from P1 towards P3: the sense in which P3 follows P1 (through P2 when they are opposite).
    double turn = (x1 - xc) * (y3 - yc) - (y1 - yc) * (x3 - xc);
    // For opposite points the cross product is only rounding noise, so its sign says nothing. With
    // P1 (1, 0), P3 (-1, 0) and P2 (0, 1) the second product is 1, which means counterclockwise.
    if (std::fabs(turn) <= 1e-12 * r * r) turn = (x1 - xc) * (y2 - yc) - (y1 - yc) * (x2 - xc);
    const double sense = turn < 0.0 ? -1.0 : 1.0;
    // The points may be given in falling j: from 8 to 4, steps is -4 and the loop visits 7, 6 and
    // 5.
    const int steps = pj[2] - pj[0], dir = steps < 0 ? -1 : 1;
    // P1 and P3 are not written. P2 is respaced like the other nodes when its j lies between
    // theirs, and the beds stay as they are. Equal j values give no steps, so the division by
    // their number is never reached.
    for (int m = 1; m < std::abs(steps); ++m) {
        const double angle = start + sense * m * opening / std::abs(steps);
        const int j = pj[0] + dir * m;
        GridX[pi[0]][j] = xc + r * std::cos(angle);
        GridY[pi[0]][j] = yc + r * std::sin(angle);
    }
}
