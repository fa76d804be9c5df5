// Coupling of the sediment concentration equations across the block borders of the process chain:
// a process sends its border coefficients (and coefficient x concentration) to its neighbour, which
// adds them to the central coefficient and the source of its own border cells.
#include <cstdio>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "sediment/sediment_accounts.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "physics/block_exchange.h"
#include "sediment/suspended_sediment_inflow.h"

namespace {

constexpr int TagCoefficient = 10, TagSource = 11;
constexpr int LineLength = 4000;                    // values per message, at most

// Cells of the border lines and the eight message buffers of one exchange.
int upstreamLine[LineLength], downstreamLine[LineLength];
double buffers[8][LineLength];

// The border line of a process may not exceed what a message buffer holds.
void RefuseLongLine(const char* side, long count)
{
    FatalExit(1, " Sediment inflow coupling",
              "Error in the sediment inflow coupling: block %d has %ld cells on its %s border line, a message "
              "holds at most %d values\n",
              ProcessRank + 1, count, side, LineLength);
}

// Cells of column line i of block record 1, j = j1..j2, each column from its bottom cell upward.
int ColumnLineCells(int i, const char* side, int* cells)
{
    const BlockRecord& r = BlockRecords[1];
    long n = 0;
    for (int j = r.j1; j <= r.j2; ++j)
        for (int c = int(ColumnLevels[i][j][0]); c > 0; c = Ccellt[c]) {
            if (n >= LineLength) RefuseLongLine(side, n + 1);
            cells[n++] = c;
        }
    return int(n);
}

}  // namespace

// Single size along the columns: downstream the Caw of the last column line and Caw x conc of the
// cells west of it, upstream the Cae of the first line and Cae x conc of the cells east of it; the
// receiver adds them to Cap and Csource of its own line on that side.
void CoupleSingleSizeAcrossBorders()
{
    if (ProcessCount <= 1 || NoBlocks < 1) return;
    const bool first = ProcessRank == 0, last = ProcessRank == ProcessCount - 1;
    const BlockRecord& r = BlockRecords[1];
    const int nUp = ColumnLineCells(r.i1, "upstream", upstreamLine);
    const int nDown = ColumnLineCells(r.i2, "downstream", downstreamLine);
    const double* c1 = conc[1];
    double *downCoef = buffers[0], *downSource = buffers[1], *upCoef = buffers[2], *upSource = buffers[3];
    double *fromUpCoef = buffers[4], *fromUpSource = buffers[5], *fromDownCoef = buffers[6], *fromDownSource = buffers[7];
    for (int m = 0; m < nDown; ++m) {
        const int c = downstreamLine[m];
        downCoef[m] = Caw[c];
        downSource[m] = Caw[c] * c1[Ccellw[c]];
    }
    for (int m = 0; m < nUp; ++m) {
        const int c = upstreamLine[m];
        upCoef[m] = Cae[c];
        upSource[m] = Cae[c] * c1[Ccelle[c]];
    }
    // the chain ends have no neighbour on one side: those messages are left out
    const int up = ProcessRank - 1, down = ProcessRank + 1;
    ExchangeWithNeighbours({{down, TagCoefficient, downCoef, last ? 0 : nDown},
                            {down, TagSource, downSource, last ? 0 : nDown},
                            {up, TagCoefficient, upCoef, first ? 0 : nUp},
                            {up, TagSource, upSource, first ? 0 : nUp}},
                           {{up, TagCoefficient, fromUpCoef, first ? 0 : nUp},
                            {up, TagSource, fromUpSource, first ? 0 : nUp},
                            {down, TagCoefficient, fromDownCoef, last ? 0 : nDown},
                            {down, TagSource, fromDownSource, last ? 0 : nDown}});
    if (!first)
        for (int m = 0; m < nUp; ++m) {
            Cap[upstreamLine[m]] += fromUpCoef[m];
            Csource[upstreamLine[m]] += fromUpSource[m];
        }
    if (!last)
        for (int m = 0; m < nDown; ++m) {
            Cap[downstreamLine[m]] += fromDownCoef[m];
            Csource[downstreamLine[m]] += fromDownSource[m];
        }
}

// Size n downstream only, along the interface cell lists: Caw (tag 10) and Caw x conc[n] of the
// west neighbours (tag 10 + n) to the next process, which adds them to CapSize[n] and CsourceSize[n]
// of its upstream list and books the added source at the bed (size 1) and in the inflow masses.
void CoupleSizeAcrossBorders(int n)
{
    if (ProcessCount <= 1) return;
    const bool first = ProcessRank == 0, last = ProcessRank == ProcessCount - 1;
    const int nUp = first ? 0 : UpstreamBoundaryCellCount, nDown = last ? 0 : DownstreamBoundaryCellCount;
    if (nUp > LineLength) RefuseLongLine("upstream", nUp);
    if (nDown > LineLength) RefuseLongLine("downstream", nDown);
    const double* cn = conc[n];
    double *coef = buffers[0], *source = buffers[1], *fromCoef = buffers[2], *fromSource = buffers[3];
    for (int m = 0; m < nDown; ++m) {
        const int c = DownstreamBoundaryCells[m];
        coef[m] = Caw[c];
        source[m] = Caw[c] * cn[Ccellw[c]];
    }
    ExchangeWithNeighbours({{ProcessRank + 1, TagCoefficient, coef, nDown}, {ProcessRank + 1, TagCoefficient + n, source, nDown}},
                           {{ProcessRank - 1, TagCoefficient, fromCoef, nUp},
                            {ProcessRank - 1, TagCoefficient + n, fromSource, nUp}});
    for (int m = 0; m < nUp; ++m) {
        const int c = UpstreamBoundaryCells[m];
        CapSize[n][c] += fromCoef[m];
        CsourceSize[n][c] += fromSource[m];
        if (n == 1 && Ccellb[c] == 0 && Cbedcell[c] > 0) BboundaryFlux[Cbedcell[c]] += fromSource[m];
        const double mass = fromSource[m] * TimeStep * SedimentDensity;   // kg
        InflowMass += mass;
        InflowMassSize[n] += mass;
    }
}
