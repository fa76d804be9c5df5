// Grid algorithm family 8 (F 64 8, 11, 13, 38, 100 to 500): every node gets its own number of
// levels by a power law of its depth, every column as many cells as its deepest corner needs; the
// cells of neighbouring columns meet at equal levels, the two bottom cells meet each other.
#include <algorithm>
#include <cmath>

#include "common/reader_state.h"
#include "common/settings_g.h"
#include "grid/grid_layer_algorithms.h"
#include "grid/grid_layer_frame.h"
#include "grid/interface_level_exchange.h"
#include "grid/steep_bank_options.h"
#include "grid/wet_map_cleaning.h"

namespace {

// Nested blocks (F 238): mode 1 sets the surface, mode 2 the bed of every node to NestingLevel.
void SetNestedLevels(const BlockRecord& r)
{
    if (r.nestLevel < 1 || (NestingMode != 1 && NestingMode != 2)) return;
    const int slot = NestingMode == 1 ? NoLevels : 1;
    for (int j = r.j1 - 1; j <= r.j2; ++j)
        for (int i = r.i1 - 1; i <= r.i2; ++i) ColumnLevels[i][j][slot] = NestingLevel;
}

// Level count of a node of depth d on the depth scale s: 1 dry, 2 shallow, else the power law,
// cut toward zero and limited to NoLevels; a power that is no finite number counts 0.
int UnevenLevelCount(double d, double s)
{
    if (d < MinimumDepth) return 1;
    if (d < ShallowDepthLimit) return 2;
    const double levels = NoLevels - 2;
    double term = levels * std::pow(d * s, VerticalDistributionExponent);
    if (!std::isfinite(term) || term < 0.0) term = 0.0;
    return 2 + int(std::min(levels, term));
}

double CornerDepthSum(int i, int j)
{
    double sum = 0.0;
    for (int q = 1; q <= 4; ++q) sum += NodeDepth(i + CornerDi[q], j + CornerDj[q]);
    return sum;
}

int CornerCountSum(int i, int j)
{
    int sum = 0;
    for (int q = 1; q <= 4; ++q) sum += NodeLevelCount[i + CornerDi[q]][j + CornerDj[q]];
    return sum;
}

// Column count of column (i, j): the largest corner count less one, 0 by the variant rules.
int UnevenColumnCount(int i, int j)
{
    if (GridAlgorithm == 13 && PrevBottomCellMap[i][j] == 0 && CornerDepthSum(i, j) / 4.0 < MinimumColumnDepth)
        return 0;
    if (CornerCountSum(i, j) < 2 || BlockedColumn[i][j] == 1) return 0;
    if ((GridAlgorithm == 111 || GridAlgorithm == 113) && CornerDepthSum(i, j) < 0.0) return 0;
    if (GridAlgorithm == 112 && CornerDepthSum(i, j) < 2.0 * MinimumColumnDepth) return 0;
    return LargestCornerCount(i, j) - 1;
}

// The G 13 regions clear the columns of their boxes, in whatever block they lie.
void ClearBlockingRegions()
{
    for (int g = 1; g <= std::min(NoBlockingRegions, MaxBlockingRegions - 1); ++g) {
        const BlockingRegion& b = BlockingRegions[g];
        for (int j = std::max(b.j1, 0); j <= std::min(b.j2, NoGridLinesJ + 1); ++j)
            for (int i = std::max(b.i1, 0); i <= std::min(b.i2, NoGridLinesI + 1); ++i) ColumnCellCount[i][j] = 0;
    }
}

// Node and column counts of a layered block, with the interface exchange of F 319.
void SetUnevenCounts(const BlockRecord& r)
{
    const double s = (r.nestLevel < 1 ? GroundwaterDepthScale : 1.0) / (MaxDepth + 1e-10);
    SetNodeLevelCounts(r, [s](double d) { return UnevenLevelCount(d, s); });
    CleanWetMapColumns(r.i1, r.i2, r.j1, r.j2);
    if (InterfaceNodeLevelExchange >= 1) ExchangeInterfaceNodeLevels();
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) ColumnCellCount[i][j] = UnevenColumnCount(i, j);
    CleanWetMapAndDeepenChannels(r.i1, r.i2, r.j1, r.j2);
    ClearBlockingRegions();
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i)
            if (BlockedColumn[i][j] == 1) ColumnCellCount[i][j] = 0;
}

// Numbering: rows south to north, or north to south with F 165; each column's c top levels from
// its bottom cell up.
void NumberUnevenColumns(const BlockRecord& r)
{
    const bool reversed = F165Option != 0;
    for (int n = 0; n <= r.j2 - r.j1; ++n) {
        const int j = reversed ? r.j2 - n : r.j1 + n;
        for (int i = r.i1; i <= r.i2; ++i) {
            const int c = ColumnCellCount[i][j];
            if (c < 1) continue;
            ColumnLevels[i][j][0] = NoCells + 1;
            for (int k = NoLevels - c + 1; k <= NoLevels; ++k) CellIndexMap[i][j][k] = ++NoCells;
        }
    }
}

// Standard corner fraction of node (ni, nj) for cell c: capped one layer above the bed except at
// the bottom corner of the bottom cell.
double UnevenFraction(int ni, int nj, const ColumnCell& c, bool top)
{
    const double a = NodeLevelCount[ni][nj] - 1 + 1e-10, cap = 1.0 - 1.0 / a;
    double f = (top ? c.count - c.m : c.count - c.m + 1) / a;
    if (top || c.m > 1) f = std::min(f, cap);
    return ClampFraction(f);
}

double UnevenLevel(int ni, int nj, const ColumnCell& c, bool top)
{
    return SteepBankCornerLevel(ni, nj, c, top, UnevenFraction(ni, nj, c, top));
}

void UnevenNeighbours(const BlockRecord& r, const ColumnCell& c, int nb[7])
{
    const int i = c.i, j = c.j;
    nb[1] = j == r.j1 ? 0 : JoinedNeighbour(i, j - 1, c, false);
    nb[2] = i == r.i2 ? 0 : JoinedNeighbour(i + 1, j, c, false);
    nb[3] = j == r.j2 ? 0 : JoinedNeighbour(i, j + 1, c, false);
    nb[4] = i == r.i1 ? 0 : JoinedNeighbour(i - 1, j, c, false);
    ApplySteepBankLinks(r, c, nb);
}

int LayeredBlockCount()
{
    int n = 0;
    for (int b = 1; b <= NoBlocks; ++b) n += BlockRecords[b].kind != 1 && BlockRecords[b].layered == 1;
    return n;
}

}  // namespace

void GenerateUnevenColumnGrid()
{
    if (InterfaceNodeLevelExchange >= 1) AgreeOnLayeredBlockCount(LayeredBlockCount());
    ForEachGridBlock([](BlockRecord& r) {
        SetNestedLevels(r);
        if (r.layered == 1) SetUnevenCounts(r);
        NumberUnevenColumns(r);
        if (WetMapFinalPass == 3) MarkSteepBankNodes(r);
        auto start = [](int i, int j) {
            if (WetMapFinalPass == 4) FitColumnBedPlane(i, j);
        };
        BuildBlockCells(r, false, false, UnevenLevel, UnevenNeighbours, start);
    });
}
