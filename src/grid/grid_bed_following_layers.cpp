// Grid algorithms 6 (F 64 6, 36) and 7 (F 64 7, 37): layers counted down from the surface above a
// bottom layer that follows the bed at every corner; surplus cells lie flat one layer above the bed
// and the lowest cells of neighbouring columns are joined. Algorithm 7 continues the layers below
// the bed at the upper nodes of steep bed steps and joins the cells beside them level by level.
#include <cmath>

#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"
#include "grid/wet_map_cleaning.h"

namespace {

constexpr double SteepSlope = 2.0;       // bed rise over horizontal distance that marks a node steep

// Algorithm 6: a node of DryDepthLimit or deeper has at least 3 levels, a shallower one is dry.
int Algorithm6LevelCount(double d)
{
    if (!(d >= DryDepthLimit)) return 1;
    return std::max(PowerLawLevelCount(d, GenerationMaxDepth, 0.6), std::min(3, NoLevels));
}

double FractionLevel(int ni, int nj, double g)
{
    const double b = ColumnLevels[ni][nj][1], h = ColumnLevels[ni][nj][NoLevels];
    if (b > h) g = 0.0;
    return b * g + h * (1.0 - g);
}

// Algorithm 6: layers counted from the surface; no level but the lowest cell's bottom lies lower
// than one layer above the bed.
double Algorithm6Level(int ni, int nj, const ColumnCell& c, bool top)
{
    const double layers = (NodeLevelCount[ni][nj] - 1) + 1e-10, aboveBed = 1.0 - 1.0 / layers;
    double f = (top ? NoLevels - c.k : NoLevels + 1 - c.k) / layers;
    if (top || c.m > 1) f = std::min(f, aboveBed);
    return FractionLevel(ni, nj, ClampFraction(f));
}

// Algorithm 7: as 6, but at a steep node of at least one layer the layers go on below the bed by
// its own layer thickness. A node that is not steep is marked -1 once a cell below its lowest layer
// is built at it; the mark then holds its top levels one layer above the bed.
double Algorithm7Level(int ni, int nj, const ColumnCell& c, bool top)
{
    const int n = NodeLevelCount[ni][nj];
    const double layers = (n - 1) + 1e-10, aboveBed = 1.0 - 1.0 / layers;
    int& mark = SteepColumn[ni][nj];
    const bool steep = mark == 1 && n >= 2;
    double f = (top ? NoLevels - c.k : NoLevels + 1 - c.k) / layers, g;
    if (!top) {
        if (steep) {
            g = f < 1e-10 ? 0.0 : f;
        } else {
            if (f > 1.0) {
                if (mark != 1) mark = -1;
                f = (c.m > 1 && aboveBed < 1.0) ? aboveBed : 1.0;
            }
            g = ClampFraction(f);
        }
    } else {
        // a marked node without a layer is held like an unmarked one, whose bottom always set -1
        const bool held = mark == -1 || (mark == 1 && !steep);
        if (held && f > aboveBed) f = aboveBed;
        g = f < 1e-10 ? 0.0 : f;
        if (!steep && g > 0.99999) g = 1.0;
    }
    return FractionLevel(ni, nj, g);
}

bool Steep(int i, int j) { return SteepColumn[i][j] == 1; }

// Side neighbours of algorithms 6 and 7: none across the block's border.
template <bool Marks>
void JoinedNeighbours(const BlockRecord& r, const ColumnCell& c, int nb[7])
{
    const int i = c.i, j = c.j;
    auto edge = [](int ia, int ja, int ib, int jb) { return Marks && (Steep(ia, ja) || Steep(ib, jb)); };
    nb[1] = j == r.j1 ? 0 : JoinedNeighbour(i, j - 1, c, edge(i - 1, j - 1, i, j - 1));
    nb[2] = i == r.i2 ? 0 : JoinedNeighbour(i + 1, j, c, edge(i, j - 1, i, j));
    nb[3] = j == r.j2 ? 0 : JoinedNeighbour(i, j + 1, c, edge(i - 1, j, i, j));
    nb[4] = i == r.i1 ? 0 : JoinedNeighbour(i - 1, j, c, edge(i - 1, j - 1, i - 1, j));
}

// Marks with 1 the upper node of every bed step between neighbouring nodes steeper than 2.
void MarkSteepNodes(const BlockRecord& r)
{
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) MarkSteepEdge(i - 1, j, i, j, SteepSlope);
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) MarkSteepEdge(i, j - 1, i, j, SteepSlope);
}

}  // namespace

void GenerateBedFollowingGrid()
{
    ForEachGridBlock([](BlockRecord& r) {
        if (r.layered != 1) return;     // flat blocks keep no cells
        SetNodeLevelCounts(r, Algorithm6LevelCount);
        SetColumnCountsFromCorners(r);
        NumberColumnCells(r, false, false, false);
        BuildBlockCells(r, false, false, Algorithm6Level, JoinedNeighbours<false>);
    });
}

void GenerateSteepSlopeGrid()
{
    ForEachGridBlock([](BlockRecord& r) {
        if (r.layered != 1) {           // flat blocks are layered as algorithm 1 lays them
            SetFlatNodeLevels(r);
            NumberColumnCells(r, false, true, true);
            BuildBlockCells(r, false, true, SlotLevel, JoinedNeighbours<false>);
            return;
        }
        SetNodeLevelCounts(r, [](double d) {
            return ThresholdLevelCount(d, GenerationMaxDepth, VerticalDistributionExponent);
        });
        CleanWetMapColumns(r.i1, r.i2, r.j1, r.j2);
        SetColumnCountsFromCorners(r);
        NumberColumnCells(r, false, false, false);
        MarkSteepNodes(r);
        BuildBlockCells(r, false, true, Algorithm7Level, JoinedNeighbours<true>);
    });
}
