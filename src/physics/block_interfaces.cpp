// Water-level and pressure exchanges between neighbouring blocks (tags 41, 44, 70, 71), called by
// the free-surface update, the boundary-and-source assembly and the pressure correction.
#include "physics/block_interfaces.h"

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/metric.h"
#include "physics/block_exchange.h"
#include "solver/equation_system.h"

namespace {

constexpr int TagGridLinePressure = 41, TagInterfacePressure = 44;
// The tag tells which way a message travels, so a block receives from upstream with the tag it
// uses for sending downstream.
constexpr int TagLevelsUpstream = 70, TagLevelsDownstream = 71;

// Surface number 0 means the cell has no surface on that side, and it then adds no area.
inline double AreaOf(const double* a, int s) { return s > 0 ? a[s] : 0.0; }

// Face-area component of the momentum equation being assembled; none for W, k, ...
const double* MomentumAreas()
{
    // Callers treat the null result as "exchange, but add no source", so it must stay null for
    // every equation without a horizontal momentum component.
    if (Equation == 1) return Fareax;
    if (Equation == 2) return Fareay;
    return nullptr;
}

// Values for both neighbours and from both, on one tag: rank - 1 gets toUp (the first
// cross-section's count), rank + 1 gets toDown (the last one's).
struct TwoWayRows {
    double *toUp, *toDown, *fromUp, *fromDown;
};

// These are the shared scratch rows 0 to 3, so received values have to be used before another
// exchange fills the same rows.
TwoWayRows InterfaceRows()
{
    return {BlockSendRow(0, UpstreamBoundaryCellCount), BlockSendRow(1, DownstreamBoundaryCellCount),
            BlockSendRow(2, UpstreamBoundaryCellCount), BlockSendRow(3, DownstreamBoundaryCellCount)};
}

void ExchangeTwoWay(int tag, const TwoWayRows& r)
{
    // Both blocks must list the same number of cells for their shared cross-section, in matching
    // order: a differing count ends the job, and values are paired by position m alone.
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount;
    ExchangeWithNeighbours({{ProcessRank - 1, tag, r.toUp, nUp}, {ProcessRank + 1, tag, r.toDown, nDown}},
                           {{ProcessRank - 1, tag, r.fromUp, nUp}, {ProcessRank + 1, tag, r.fromDown, nDown}});
}

void GatherPressures(const int* cells, int n, double* out)
{
    for (int m = 0; m < n; ++m) out[m] = Pres[cells[m]];
}

// Pressure beyond the interface as seen from cell c: its neighbour on that side, else the
// neighbour of the cell below, of the cell above, of the column's bottom cell, else c itself.
double PressureBeyond(int c, const int* neighbour)
{
    int bottom = c;
    // The step limit ends the walk even if the links below form a loop.
    for (int n = 0; Ccellb[bottom] > 0 && n < NoCells; ++n) bottom = Ccellb[bottom];
    // The order sets the preference, and links of 0 are skipped before they are used as an index.
    for (int a : {c, Ccellb[c], Ccellt[c], bottom})
        if (a > 0 && neighbour[a] > 0) return Pres[neighbour[a]];
    return Pres[c];
}

// The north-south pressure difference of cell c, Pa.
double NorthSouthDifference(int c)
{
    const int n = Ccelln[c], s = Ccells[c];
    // Two neighbours span two cells, hence the half: with 1010 north, 1004 here and 1000 south the
    // result is 5, while without the south cell it is the full 6.
    if (n > 0 && s > 0) return 0.5 * (Pres[n] - Pres[s]);
    if (n > 0) return Pres[n] - Pres[c];
    if (s > 0) return Pres[c] - Pres[s];
    return 0.0;
}

}  // namespace

void ExchangeBlockWaterLevels()
{
    if (ProcessCount <= 1 || NoBlocks < 1 || !ColumnLevels) return;
    const BlockRecord& r = BlockRecords[1];
    if (r.i1 < 1 || r.i2 > NoGridLinesI + 1 || r.i2 < r.i1 || r.j1 < 1 || r.j2 > NoGridLinesJ + 1 || r.j2 < r.j1) return;
    // Nodes j1 - 1 to j2 inclusive: j1 = 2 and j2 = 5 give 5 nodes, 1 to 5.
    const int n = r.j2 - r.j1 + 2, top = NoLevels;
    double* toUp = BlockSendRow(0, n);
    double* toDown = BlockSendRow(1, n);
    double* fromUp = BlockSendRow(2, n);
    double* fromDown = BlockSendRow(3, n);
    // Both rows are gathered before any level is overwritten, so the neighbours get this block's
    // levels from before the exchange.
    for (int m = 0; m < n; ++m) {
        toUp[m] = ColumnLevels[r.i1][r.j1 - 1 + m][top];
        toDown[m] = ColumnLevels[r.i2 - 1][r.j1 - 1 + m][top];
    }
    ExchangeWithNeighbours({{ProcessRank - 1, TagLevelsUpstream, toUp, n}, {ProcessRank + 1, TagLevelsDownstream, toDown, n}},
                           {{ProcessRank - 1, TagLevelsDownstream, fromUp, n}, {ProcessRank + 1, TagLevelsUpstream, fromDown, n}});
    for (int m = 0; m < n; ++m) {
        // At a chain end no message arrives and the row holds no valid levels, so that node line
        // keeps its own.
        if (ProcessRank > 0) ColumnLevels[r.i1 - 1][r.j1 - 1 + m][top] = fromUp[m];
        if (ProcessRank < ProcessCount - 1) ColumnLevels[r.i2][r.j1 - 1 + m][top] = fromDown[m];
    }
}

void RelaxInterfacePressure()
{
    if (ProcessCount <= 1) return;
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount;
    double* toDown = BlockSendRow(0, nDown);
    double* fromUp = BlockSendRow(1, nUp);
    GatherPressures(DownstreamBoundaryCells, nDown, toDown);
    ExchangeWithNeighbours({{ProcessRank + 1, TagInterfacePressure, toDown, nDown}},
                           {{ProcessRank - 1, TagInterfacePressure, fromUp, nUp}});
    // Rank 0 has no upstream block, but it may leave only after its own row has been sent.
    if (ProcessRank == 0) return;
    for (int m = 0; m < nUp; ++m) {
        const int c = UpstreamBoundaryCells[m];
        // With 1100 received and 1000 here, the cell becomes 1020.
        Pres[c] = 0.2 * fromUp[m] + 0.8 * Pres[c];
    }
}

void AddInterfacePressureSource()
{
    if (ProcessCount <= 1) return;
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount;
    const TwoWayRows r = InterfaceRows();
    GatherPressures(UpstreamBoundaryCells, nUp, r.toUp);
    GatherPressures(DownstreamBoundaryCells, nDown, r.toDown);
    ExchangeTwoWay(TagInterfacePressure, r);
    const double* a = MomentumAreas();
    // This test follows the exchange so that sends and receives still pair up for equations that
    // take no source.
    if (!a) return;
    // Half the sum is the mean of the east and west areas: areas 2 and 4 with d = 10 add -9.
    auto add = [a](int c, double d) { Csource[c] += -0.5 * 0.3 * (AreaOf(a, Csurfe[c]) + AreaOf(a, Csurfw[c])) * d; };
    // In both blocks d is the upstream block's pressure minus the downstream block's, so a shared
    // cell gets the same difference on either side.
    if (ProcessRank > 0)
        for (int m = 0; m < nUp; ++m) add(UpstreamBoundaryCells[m], r.fromUp[m] - Pres[UpstreamBoundaryCells[m]]);
    if (ProcessRank < ProcessCount - 1)
        for (int m = 0; m < nDown; ++m) add(DownstreamBoundaryCells[m], Pres[DownstreamBoundaryCells[m]] - r.fromDown[m]);
}

void AddGridLinePressureSource(int first, int last)
{
    if (ProcessCount <= 1) return;
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount;
    const TwoWayRows r = InterfaceRows();
    // Each neighbour is sent pressures from this block's side of the shared section, which lie
    // outside its own cells.
    for (int m = 0; m < nUp; ++m) r.toUp[m] = PressureBeyond(UpstreamBoundaryCells[m], Ccelle);
    for (int m = 0; m < nDown; ++m) r.toDown[m] = PressureBeyond(DownstreamBoundaryCells[m], Ccellw);
    ExchangeTwoWay(TagGridLinePressure, r);
    const double* a = MomentumAreas();
    if (!a) return;
    auto add = [a, first, last](int c, double h) {
        // The range limits only the source; the exchange above always covers the whole
        // cross-section, whatever first and last are.
        if (c < first || c > last) return;
        const double ew = AreaOf(a, Csurfe[c]) + AreaOf(a, Csurfw[c]), ns = AreaOf(a, Csurfn[c]) + AreaOf(a, Csurfs[c]);
        Csource[c] += -0.5 * 0.001 * (ew * h + ns * NorthSouthDifference(c));
    };
    if (ProcessRank > 0)
        for (int m = 0; m < nUp; ++m) {
            const int c = UpstreamBoundaryCells[m], w = Ccellw[c];
            add(c, w > 0 ? 0.5 * (r.fromUp[m] - Pres[w]) : r.fromUp[m] - Pres[c]);
        }
    // The last rank received nothing from downstream, so its fromDown row must not be read.
    if (ProcessRank < ProcessCount - 1)
        for (int m = 0; m < nDown; ++m) {
            const int c = DownstreamBoundaryCells[m], e = Ccelle[c];
            add(c, e > 0 ? 0.5 * (Pres[e] - r.fromDown[m]) : Pres[c] - r.fromDown[m]);
        }
}
