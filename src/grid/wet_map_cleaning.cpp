// Wet-map cleaning and channel deepening of one block: passes over the node counts (NodeLevelCount,
// 1 dry) and the column counts (ColumnCellCount, 0 none) that work in place, j outer and i inner,
// so that each change is seen by the tests after it. No step raises a bed.
#include "grid/wet_map_cleaning.h"

#include <algorithm>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"

namespace {

constexpr int ThinColumnSweeps = 30;
constexpr int IsolatedColumnPasses = 30;
constexpr double WettedDepthMargin = 1e-6;   // a wetted node lies this much deeper than MinimumDepth, m

// Node (i, j) lies within the structured maps (0..NoGridLinesI + 1 by 0..NoGridLinesJ + 1).
bool InMaps(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1; }

bool Wet(int i, int j) { return NodeLevelCount[i][j] >= 2; }
bool Dry(int i, int j) { return NodeLevelCount[i][j] <= 1; }
bool HasCells(int i, int j) { return ColumnCellCount[i][j] > 0; }

double Depth(int i, int j) { return ColumnLevels[i][j][NoLevels] - ColumnLevels[i][j][1]; }

// Lowers node (i, j) to depth t: its bed becomes the smaller of the bed and surface - t.
void Lower(int i, int j, double t)
{
    double* const level = ColumnLevels[i][j];
    level[1] = std::min(level[1], level[NoLevels] - t);
}

void WetNode(int i, int j)
{
    NodeLevelCount[i][j] = 2;
    Lower(i, j, MinimumDepth + WettedDepthMargin);
}

// Runs `test`(a, b, c) on the pairs along i (nodes (k, j), (k + 1, j) for j1 + 1..j2 - 1,
// k i1 + 1..i2) and then along j ((k, j), (k, j + 1) for j1 + 1..j2, k i1 + 1..i2 - 1); the
// callable gets the pair's two nodes and the unit step across the pair.
template <class Test>
void ForEachNodePair(int i1, int i2, int j1, int j2, Test test)
{
    for (int j = j1 + 1; j <= j2 - 1; ++j)
        for (int k = i1 + 1; k <= i2; ++k) test(k, j, k + 1, j, 0, 1);
    for (int j = j1 + 1; j <= j2; ++j)
        for (int k = i1 + 1; k <= i2 - 1; ++k) test(k, j, k, j + 1, 1, 0);
}

// Mode 2, 3, 11: a dry pair whose four side nodes (across the pair) are all wet is wetted.
void WetDryPairsInWater(int i1, int i2, int j1, int j2)
{
    ForEachNodePair(i1, i2, j1, j2, [](int ia, int ja, int ib, int jb, int di, int dj) {
        if (Dry(ia, ja) && Dry(ib, jb) && Wet(ia - di, ja - dj) && Wet(ia + di, ja + dj) && Wet(ib - di, jb - dj) &&
            Wet(ib + di, jb + dj)) {
            WetNode(ia, ja);
            WetNode(ib, jb);
        }
    });
}

// Mode 3: a pair of opposite depth signs whose depths sum to less than 0.1 MinimumDepth is dried.
void DryOppositePairs(int i1, int i2, int j1, int j2)
{
    ForEachNodePair(i1, i2, j1, j2, [](int ia, int ja, int ib, int jb, int, int) {
        const double d1 = Depth(ia, ja), d2 = Depth(ib, jb);
        if (d1 * d2 < 0.0 && d1 + d2 < 0.1 * MinimumDepth) NodeLevelCount[ia][ja] = NodeLevelCount[ib][jb] = 1;
    });
}

// Mode 11, 12: a dry pair within a dry line (the nodes before and after it dry too) with a wet node
// on each side is wetted. A test that would read a node outside the maps fails.
void WetDryPairsInDryLines(int i1, int i2, int j1, int j2)
{
    ForEachNodePair(i1, i2, j1, j2, [](int ia, int ja, int ib, int jb, int di, int dj) {
        const int si = dj, sj = di;                  // step along the pair
        if (!InMaps(ib + si, jb + sj)) return;
        const bool line = Dry(ia, ja) && Dry(ib, jb) && Dry(ia - si, ja - sj) && Dry(ib + si, jb + sj);
        const bool before = Wet(ia - di, ja - dj) || Wet(ib - di, jb - dj);
        const bool after = Wet(ia + di, ja + dj) || Wet(ib + di, jb + dj);
        if (line && before && after) {
            WetNode(ia, ja);
            WetNode(ib, jb);
        }
    });
}

// The F 159 third value: each corner count of a column limited to the larger of its largest corner
// count and the count of node (i + 1, j - 1). That limit is never below a corner count, so the pass
// changes nothing; it is kept as the option describes it.
void LimitCornerCounts(int i1, int i2, int j1, int j2)
{
    for (int j = j1; j <= j2; ++j)
        for (int i = i1; i <= i2; ++i) {
            int* const corner[4] = {&NodeLevelCount[i - 1][j - 1], &NodeLevelCount[i][j - 1], &NodeLevelCount[i][j],
                                    &NodeLevelCount[i - 1][j]};
            const int limit = std::max({*corner[0], *corner[1], *corner[2], *corner[3], NodeLevelCount[i + 1][j - 1]});
            for (int* n : corner) *n = std::min(*n, limit);
        }
}

// A wet node whose four direct neighbours are all dry becomes dry; a node at the edge of the maps
// keeps its count.
void DryLonelyNodes(int i1, int i2, int j1, int j2)
{
    for (int j = j1 - 1; j <= j2; ++j)
        for (int k = i1 - 1; k <= i2; ++k) {
            if (!Wet(k, j) || !InMaps(k - 1, j) || !InMaps(k, j - 1)) continue;
            if (Dry(k - 1, j) && Dry(k + 1, j) && Dry(k, j - 1) && Dry(k, j + 1)) NodeLevelCount[k][j] = 1;
        }
}

// F 159 fourth value 2: the border nodes take the larger count of the node inside them.
void CopyCountsToBorder(int i1, int i2, int j1, int j2)
{
    auto take = [](int& to, int from) { to = std::max(to, from); };
    for (int j = j1; j <= j2; ++j)
        for (int k = i1; k <= i2; ++k) {
            if (k == i1) take(NodeLevelCount[i1 - 1][j], NodeLevelCount[i1][j]);
            if (k == i2) take(NodeLevelCount[i2][j], NodeLevelCount[i2 - 1][j]);
            if (j == j1) take(NodeLevelCount[k][j1 - 1], NodeLevelCount[k][j1]);
            if (j == j2) take(NodeLevelCount[k][j2], NodeLevelCount[k][j2 - 1]);
        }
}

// Joined neighbours of column (i, j): the neighbouring columns with cells whose shared side has a
// wet node.
int JoinedNeighbours(int i, int j)
{
    int n = 0;
    if (HasCells(i + 1, j) && (Wet(i, j) || Wet(i, j - 1))) ++n;
    if (HasCells(i - 1, j) && (Wet(i - 1, j) || Wet(i - 1, j - 1))) ++n;
    if (HasCells(i, j + 1) && (Wet(i, j) || Wet(i - 1, j))) ++n;
    if (HasCells(i, j - 1) && (Wet(i - 1, j - 1) || Wet(i, j - 1))) ++n;
    return n;
}

void RemoveThinColumns(int i1, int i2, int j1, int j2)
{
    for (int sweep = 0; sweep < ThinColumnSweeps; ++sweep)
        for (int j = j1; j <= j2; ++j)
            for (int i = i1 + 1; i <= i2 - 1; ++i)
                if (JoinedNeighbours(i, j) < 2) ColumnCellCount[i][j] = 0;
}

// Passes removing the columns with no neighbouring column across a side with a wet node, until a
// pass leaves the sum of the counts unchanged.
void RemoveIsolatedColumns(int i1, int i2, int j1, int j2)
{
    long previous = -1;
    for (int pass = 1; pass <= IsolatedColumnPasses; ++pass) {
        long sum = 0;
        for (int j = j1; j <= j2; ++j)
            for (int i = i1 + 1; i <= i2 - 1; ++i) {
                int& c = ColumnCellCount[i][j];
                if (c > 0 && JoinedNeighbours(i, j) == 0) c = 0;
                sum += c;
            }
        if (sum == previous || (pass == 1 && sum == 0)) return;
        previous = sum;
    }
}

// Mean depth of the four corner nodes of column (i, j).
double MeanCornerDepth(int i, int j)
{
    return 0.25 * (Depth(i - 1, j - 1) + Depth(i, j - 1) + Depth(i, j) + Depth(i - 1, j));
}

// One column edge between columns A and B with the nodes (n1, n2) of the edge and the columns
// beyond A and beyond B across it.
struct ColumnEdge {
    int ai, aj, bi, bj;                  // the two columns
    int xi, xj, yi, yj;                  // the columns beyond A and beyond B
    int n1i, n1j, n2i, n2j;              // the nodes of the edge
};

// Runs `deepen` on the north edges (j1..j2 - 1, i1 + 1..i2 - 1) and then the east edges
// (j1..j2, i1 + 1..i2 - 2) whose two columns both have cells.
template <class Deepen>
void ForEachWetEdge(int i1, int i2, int j1, int j2, Deepen deepen)
{
    for (int j = j1; j <= j2 - 1; ++j)
        for (int i = i1 + 1; i <= i2 - 1; ++i)
            if (HasCells(i, j) && HasCells(i, j + 1))
                deepen(ColumnEdge{i, j, i, j + 1, i, j - 1, i, j + 2, i - 1, j, i, j});
    for (int j = j1; j <= j2; ++j)
        for (int i = i1 + 1; i <= i2 - 2; ++i)
            if (HasCells(i, j) && HasCells(i + 1, j))
                deepen(ColumnEdge{i, j, i + 1, j, i - 1, j, i + 2, j, i, j - 1, i, j});
}

// Modes 1, 4, 7: an edge whose node depths sum to less than `limit` has both nodes lowered to `depth`.
void DeepenEdgesBySum(int i1, int i2, int j1, int j2, double limit, double depth)
{
    ForEachWetEdge(i1, i2, j1, j2, [limit, depth](const ColumnEdge& e) {
        if (Depth(e.n1i, e.n1j) + Depth(e.n2i, e.n2j) >= limit) return;
        Lower(e.n1i, e.n1j, depth);
        Lower(e.n2i, e.n2j, depth);
    });
}

// Modes 5, 6, 8: the target starts at `base` and grows to a quarter of the mean corner depth of a
// column of one cell with no column beyond it (of either column for mode 6); an edge of smaller
// mean node depth is lowered to the target (only its wet nodes with mode 8).
void DeepenEdgesToTarget(int i1, int i2, int j1, int j2, double base, bool anyColumn, bool wetOnly)
{
    ForEachWetEdge(i1, i2, j1, j2, [=](const ColumnEdge& e) {
        double t = base;
        if (anyColumn || (ColumnCellCount[e.ai][e.aj] == 1 && !HasCells(e.xi, e.xj)))
            t = std::max(t, 0.25 * MeanCornerDepth(e.ai, e.aj));
        if (anyColumn || (ColumnCellCount[e.bi][e.bj] == 1 && !HasCells(e.yi, e.yj)))
            t = std::max(t, 0.25 * MeanCornerDepth(e.bi, e.bj));
        if (0.5 * (Depth(e.n1i, e.n1j) + Depth(e.n2i, e.n2j)) >= t) return;
        if (!wetOnly || Wet(e.n1i, e.n1j)) Lower(e.n1i, e.n1j, t);
        if (!wetOnly || Wet(e.n2i, e.n2j)) Lower(e.n2i, e.n2j, t);
    });
}

void DeepenShallowEdges(int i1, int i2, int j1, int j2)
{
    switch (ChannelDeepeningMode) {
    case 1: DeepenEdgesBySum(i1, i2, j1, j2, 1.6 * MinimumDepth, 0.8 * MinimumDepth); break;
    case 4: DeepenEdgesBySum(i1, i2, j1, j2, 4.0 * MinimumDepth, 2.0 * MinimumDepth); break;
    case 7: DeepenEdgesBySum(i1, i2, j1, j2, ShallowDepthLimit, ShallowDepthLimit); break;
    case 5: DeepenEdgesToTarget(i1, i2, j1, j2, MinimumDepth, false, false); break;
    case 6: DeepenEdgesToTarget(i1, i2, j1, j2, MinimumDepth, true, false); break;
    case 8: DeepenEdgesToTarget(i1, i2, j1, j2, ShallowDepthLimit, false, true); break;
    default: break;
    }
}

// Every wet corner node of a column with cells is lowered to ShallowDepthLimit.
void DeepenWetCorners(int i1, int i2, int j1, int j2)
{
    for (int j = j1; j <= j2; ++j)
        for (int i = i1 + 1; i <= i2 - 1; ++i) {
            if (!HasCells(i, j)) continue;
            const int ni[4] = {i - 1, i, i, i - 1}, nj[4] = {j - 1, j - 1, j, j};
            for (int q = 0; q < 4; ++q)
                if (Wet(ni[q], nj[q])) Lower(ni[q], nj[q], ShallowDepthLimit);
        }
}

}  // namespace

void CleanWetMapColumns(int i1, int i2, int j1, int j2)
{
    const int mode = ChannelDeepeningMode;
    if (mode == 2 || mode == 3 || mode == 11) WetDryPairsInWater(i1, i2, j1, j2);
    if (mode == 3) DryOppositePairs(i1, i2, j1, j2);
    if (mode == 11 || mode == 12) WetDryPairsInDryLines(i1, i2, j1, j2);
    if (WetMapMaximum == 1) LimitCornerCounts(i1, i2, j1, j2);
    if (DebugDumpMode != 2) DryLonelyNodes(i1, i2, j1, j2);
    if (WetMapRepeat == 2) CopyCountsToBorder(i1, i2, j1, j2);
}

void CleanWetMapAndDeepenChannels(int i1, int i2, int j1, int j2)
{
    if (WetMapCleaning == 1) RemoveThinColumns(i1, i2, j1, j2);
    if (WetMapRepeat == 1) RemoveIsolatedColumns(i1, i2, j1, j2);
    DeepenShallowEdges(i1, i2, j1, j2);
    if (WetMapFinalPass == 1) DeepenWetCorners(i1, i2, j1, j2);
}
