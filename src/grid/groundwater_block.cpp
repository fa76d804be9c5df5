// The groundwater block: placement shifted in j past the source block, node levels from the
// non-erodible level, the bed and the groundwater level, the two zones and their cells.
#include "grid/groundwater_block.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "grid/grid_layer_frame.h"
#include "grid/grid_work_maps.h"
#include "grid/hex_cell_builder.h"
#include "physics/transient_terms.h"

int GroundwaterBlockBuilt = 0;

namespace {

// What sets the three routines apart.
struct GroundwaterRules {
    bool resetCounts;    // rebuild from the source block's last cell, surface and point
    bool wetOnly;        // average BwaterLevel over wet columns only, always capped at the bed
    bool singleZone;     // one layered zone from the block bottom to the top (the variant)
    bool layeredLower;   // the lower zone in layers of its own counts
    bool cutUpper;       // the upper zone cut from the lower one after it is built
    bool activeRange;    // end with the active ranges of G 25
};
constexpr GroundwaterRules StandardRules{true, false, false, false, true, true};
constexpr GroundwaterRules VariantRules{false, true, true, false, false, false};
constexpr GroundwaterRules AltRules{false, true, false, true, false, false};

// Mean BwaterLevel of the positive bed cells of the four columns around node (i, j) (with
// `wetOnly`, of those whose column is wet); 0 when there is none.
double MeanColumnWaterLevel(int i, int j, bool wetOnly)
{
    double sum = 0.0, n = 0.0;
    for (const int b : {pointbed[i][j], pointbed[i + 1][j], pointbed[i][j + 1], pointbed[i + 1][j + 1]})
        if (b > 0 && (!wetOnly || Bcellt[b] > 0)) sum += BwaterLevel[b], n += 1.0;
    return sum / (n + 1e-20);
}

double Bottom(int i, int j) { return ColumnLevels[i][j][1]; }
double Top(int i, int j) { return ColumnLevels[i][j][NoLevels]; }
double Groundwater(int i, int j) { return NodePlanes[5][i][j]; }

// Level count of a zone of thickness u: 1 below MinimumDepth, 2 below ShallowDepthLimit, else
// the integer part of 2 + `span` times the power law of the scaled depth, at most `cap`.
int ZoneLevelCount(double u, int span, int cap)
{
    if (u < MinimumDepth) return 1;
    if (u < ShallowDepthLimit) return 2;
    const double t = std::pow(u * GroundwaterDepthScale / (MaxDepth + 1e-10), VerticalDistributionExponent);
    return int(std::min(2.0 + span * t, double(cap)));
}

double Bot(int i, int j) { return std::min(Bottom(i, j), Top(i, j)); }
// The level between the zones: the groundwater level, but not below Bot (the stored level is kept).
double ZoneLevel(int i, int j) { return std::max(Groundwater(i, j), Bot(i, j)); }

// Thickness at node (ni, nj) of the lower zone, the upper zone, or the single zone of the variant.
enum class Zone { Lower, Upper, Single };
double ZoneThickness(int ni, int nj, Zone z)
{
    if (z == Zone::Lower) return ZoneLevel(ni, nj) - Bot(ni, nj);
    if (z == Zone::Upper) return Top(ni, nj) - ZoneLevel(ni, nj);
    return Top(ni, nj) - Bottom(ni, nj);
}
// A zone without thickness at all four corners of column (i, j) gets no cells: they would have
// no volume, which the geometry refuses.
bool ZoneIsFlat(int i, int j, Zone z)
{
    for (int m = 1; m <= 4; ++m)
        if (ZoneThickness(i + CornerDi[m], j + CornerDj[m], z) > 0.0) return false;
    return true;
}

// Lower-zone corner of node (ni, nj): f of the way from the zone level down to Bot; a groundwater
// level below Bot gives a flat corner at Bot.
double LowerCorner(int ni, int nj, int q, bool top)
{
    const double bot = Bot(ni, nj), gwl = ZoneLevel(ni, nj);
    const double ms = NodeMinCellCount[ni][nj] - 1 + 1e-10;
    const double f = ClampFraction((top ? q : q + 1) / ms);
    return f * bot + (1.0 - f) * gwl;
}

void BuildLowerCell(const BlockRecord& g, int i, int j, int k, bool lowest)
{
    ClearNewCellRecord();
    NewCellTemplate& t = NewCellRecord;
    const int q = NoLevels / 2 - k;
    for (int m = 1; m <= 4; ++m) {
        const int ni = i + CornerDi[m], nj = j + CornerDj[m];
        t.x[m] = t.x[m + 4] = GridX[ni][nj];
        t.y[m] = t.y[m + 4] = GridY[ni][nj];
        t.z[m] = LowerCorner(ni, nj, q, false);
        t.z[m + 4] = LowerCorner(ni, nj, q, true);
    }
    t.nb[1] = CellIndexMap[i][j - 1][k];
    t.nb[2] = CellIndexMap[i + 1][j][k];
    t.nb[3] = CellIndexMap[i][j + 1][k];
    t.nb[4] = CellIndexMap[i - 1][j][k];
    t.nb[5] = CellIndexMap[i][j][k - 1];
    t.nb[6] = CellIndexMap[i][j][k + 1];
    if (i > g.i1 && t.nb[4] != 0) t.surf[4] = Csurfe[t.nb[4]];
    if (j > g.j1 && t.nb[1] != 0) t.surf[1] = Csurfn[t.nb[1]];
    if (!lowest && t.nb[5] != 0) t.surf[5] = Csurft[t.nb[5]];
    const int cell = CellIndexMap[i][j][k];
    CheckRoomForCell(cell);
    AddHexCell(cell);
    CheckCapacityAfterCell();
}

// A cell of the layered zone: between the zone level and the top, or (single zone) between the
// block bottom and the top. The lowest cell above a lower zone is linked to its top cell, and with
// `cut` that link is undone below it after the cell is built.
void BuildUpperCell(const BlockRecord& g, const ColumnCell& c, int first, bool hasLower, bool single, bool cut)
{
    StartCellRecord(c);
    NewCellTemplate& t = NewCellRecord;
    for (int q = 1; q <= 4; ++q) {
        const int ni = c.i + CornerDi[q], nj = c.j + CornerDj[q];
        const double b = single ? Bottom(ni, nj) : ZoneLevel(ni, nj);
        t.z[q] = PowerLawLevelBetween(b, Top(ni, nj), ni, nj, c, false);
        t.z[q + 4] = PowerLawLevelBetween(b, Top(ni, nj), ni, nj, c, true);
    }
    PowerLawNeighbours(g, c, t.nb);
    const int cell = CellIndexMap[c.i][c.j][c.k];
    if (c.m == 1 && t.nb[5] == 0 && c.k > 2 && hasLower) {
        t.nb[5] = cell - 1;
        Ccellt[cell - 1] = cell;
        Ccellb[cell] = cell - 1;
    }
    TakeExistingSurfaces(g, c);
    AddRecordedCell(c, false);
    if (cut && hasLower && Ccellb[cell] == first) {
        Ccellb[cell] = 0;
        Fcell2[Csurfb[cell]] = 0;
    }
}

// Node geometry of G copied from the source nodes, the groundwater level, and the level counts
// of the zones (NodeLevelCount: upper or single zone; NodeMinCellCount: lower zone).
void SetGroundwaterNodes(const BlockRecord& S, const BlockRecord& G, int off, const GroundwaterRules& rules)
{
    const bool averaged = rules.wetOnly || GroundwaterBlockBuilt == 1;
    for (int j = S.j2 + 2; j <= G.j2; ++j)
        for (int i = S.i1 - 1; i <= S.i2; ++i)
            NodePlanes[5][i][j] = averaged ? MeanColumnWaterLevel(i, j, rules.wetOnly) : 0.0;
    const int half = NoLevels / 2;
    for (int j = S.j2 + 2; j <= G.j2; ++j)
        for (int i = S.i1 - 1; i <= S.i2; ++i) {
            const int js = j - off;
            GridX[i][j] = GridX[i][js];
            GridY[i][j] = GridY[i][js];
            ColumnLevels[i][j][1] = NodePlanes[3][i][js];
            ColumnLevels[i][j][NoLevels] = ColumnLevels[i][js][1];
            const double bed = ColumnLevels[i][js][1];
            NodePlanes[5][i][j] = averaged ? std::min(NodePlanes[5][i][j], bed) : bed;
            NodePlanes[5][i][js] = NodePlanes[5][i][j];
            std::fill(CellIndexMap[i][j] + 1, CellIndexMap[i][j] + NoLevels + 1, 0);
            if (rules.singleZone) {
                NodeLevelCount[i][j] = ZoneLevelCount(Top(i, j) - Bottom(i, j), NoLevels - 2, NoLevels);
                continue;
            }
            const int h = NoLevels - half - 1;
            NodeLevelCount[i][j] = ZoneLevelCount(Top(i, j) - Groundwater(i, j), h, h + 2);
            NodeMinCellCount[i][j] =
                rules.layeredLower ? ZoneLevelCount(Groundwater(i, j) - Bottom(i, j), half - 1, half) : 2;
        }
}

int LargestLowerCornerCount(int i, int j)
{
    return std::max({NodeMinCellCount[i - 1][j - 1], NodeMinCellCount[i][j - 1], NodeMinCellCount[i][j],
                     NodeMinCellCount[i - 1][j]});
}

void BuildGroundwaterBlock(int s, const GroundwaterRules& rules)
{
    if (s < 1 || s + 1 > MaxBlockRecords - 1 || s > NoBlocks)
        FatalExit(1, " Error in groundwater block", "Error: groundwater block under block %d of %d\n", s, NoBlocks);
    BlockRecord& S = BlockRecords[s];
    BlockRecord& G = BlockRecords[s + 1];
    const int off = S.j2 + 3 - S.j1;
    if (S.j2 + off + 1 > NoGridLinesJ + 1)
        FatalExit(1, " Error in G 1",
                  "Error for G 1: the groundwater block needs %d grid lines in j, the grid has %d\n",
                  S.j2 + off + 1, NoGridLinesJ);
    const bool readsLevels = rules.wetOnly || GroundwaterBlockBuilt == 1;
    if (!(PorousBlockMode > 0 || GroundwaterMode > 0) || (readsLevels && !BwaterLevel) || (rules.wetOnly && !Bcellt))
        FatalExit(1, " Error in groundwater block", "Error: the groundwater block without its level arrays\n");
    if (G.porousFlag != 1) NoBedCells = 0;
    NoBlocks = std::max(NoBlocks, s + 1);
    if (rules.resetCounts) {
        NoCells = S.lastCell;
        NoSurfaces = S.lastSurface;
        NoPoints = S.lastPoint;
    }
    G.i1 = S.i1, G.i2 = S.i2, G.j1 = S.j2 + 3, G.j2 = S.j2 + off;
    G.firstCell = NoCells + 1, G.firstSurface = NoSurfaces + 1, G.firstPoint = NoPoints + 1;
    G.porousFlag = 1;

    if (G.j2 >= S.j2 + 2) SetGroundwaterNodes(S, G, off, rules);
    if (rules.resetCounts) GroundwaterBlockBuilt = 1;

    const Zone upper = rules.singleZone ? Zone::Single : Zone::Upper;
    for (int j = G.j1; j <= G.j2; ++j)
        for (int i = G.i1; i <= G.i2; ++i) {
            const bool blocked = BlockedColumn[i][j] == 1;
            ColumnCellCount[i][j] = blocked || ZoneIsFlat(i, j, upper) ? 0 : LargestCornerCount(i, j) - 1;
            if (rules.singleZone) continue;
            const int lower = rules.layeredLower ? LargestLowerCornerCount(i, j) - 1 : 1;
            NodeMaxCellCount[i][j] = blocked || ZoneIsFlat(i, j, Zone::Lower) ? 0 : lower;
        }
    for (int r = 1; r <= NoBlockingRegions && r < MaxBlockingRegions; ++r) {
        const BlockingRegion& b = BlockingRegions[r];
        for (int i = std::max(b.i1, G.i1); i <= std::min(b.i2, G.i2); ++i)
            for (int j = std::max(b.j1, G.j1); j <= std::min(b.j2 - off, G.j2); ++j) {
                ColumnCellCount[i][j] = 0;
                if (!rules.singleZone) NodeMaxCellCount[i][j] = 0;
            }
    }
    // numbered as without F 165 also when it is set, so that no cell gets the number 0
    const int half = NoLevels / 2;
    const auto lowerCount = [&](int i, int j) { return rules.singleZone ? 0 : NodeMaxCellCount[i][j]; };
    for (int j = G.j1; j <= G.j2; ++j)
        for (int i = G.i1; i <= G.i2; ++i) {
            const int nl = lowerCount(i, j), nu = ColumnCellCount[i][j];
            if (nl <= 0 && nu <= 0) continue;
            ColumnLevels[i][j][0] = NoCells + 1;
            for (int k = half + 1 - nl; k <= half; ++k) CellIndexMap[i][j][k] = ++NoCells;
            for (int k = NoLevels + 1 - nu; k <= NoLevels; ++k) CellIndexMap[i][j][k] = ++NoCells;
        }
    for (int j = G.j1; j <= G.j2; ++j)
        for (int i = G.i1; i <= G.i2; ++i) {
            const int nl = lowerCount(i, j), nu = ColumnCellCount[i][j];
            if (nl <= 0 && nu <= 0) continue;
            const int first = int(ColumnLevels[i][j][0]);
            for (int k = half + 1 - nl; k <= half; ++k) BuildLowerCell(G, i, j, k, k == half + 1 - nl);
            const int lowest = NoLevels + 1 - nu;
            for (int m = 1; m <= nu; ++m)
                BuildUpperCell(G, ColumnCell{i, j, lowest + m - 1, m, nu}, first, nl > 0, rules.singleZone,
                               rules.cutUpper);
        }
    G.lastCell = NoCells, G.lastSurface = NoSurfaces, G.lastPoint = NoPoints;
    if (rules.activeRange) SetActiveRangeFromG25();
}

}  // namespace

void GenerateGroundwaterBlock(int s) { BuildGroundwaterBlock(s, StandardRules); }
void GenerateGroundwaterBlockVariant(int s) { BuildGroundwaterBlock(s, VariantRules); }
void GenerateGroundwaterBlockAlt(int s) { BuildGroundwaterBlock(s, AltRules); }
