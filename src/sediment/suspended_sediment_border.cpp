// Coupling of the sediment concentration equations across the block borders of the process chain:
// a process sends its border coefficients (and coefficient x concentration) to its neighbour, which
// adds them to the central coefficient and the source of its own border cells.
#include <mpi.h>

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
#include "sediment/suspended_sediment_inflow.h"

namespace {

constexpr int TagCoefficient = 10, TagSource = 11;
constexpr int LineLength = InterfaceBufferLength;   // values per message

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

// One message of an exchange: to or from `peer` with `tag`, `count` values (expected, on a receive).
struct Transfer {
    int peer, tag;
    double* data;
    int count;
    bool receive;
};

// Receives posted first, then the sends, then the waits; each received count must equal what the
// receiving line expects.
void RunTransfers(Transfer* t, int n)
{
    MPI_Request requests[8];
    for (int m = 0; m < n; ++m)
        if (t[m].receive) MPI_Irecv(t[m].data, LineLength, MPI_DOUBLE, t[m].peer, t[m].tag, MPI_COMM_WORLD, &requests[m]);
    for (int m = 0; m < n; ++m)
        if (!t[m].receive) MPI_Isend(t[m].data, t[m].count, MPI_DOUBLE, t[m].peer, t[m].tag, MPI_COMM_WORLD, &requests[m]);
    MPI_Status statuses[8];
    MPI_Waitall(n, requests, statuses);
    for (int m = 0; m < n; ++m) {
        if (!t[m].receive) continue;
        int got = 0;
        MPI_Get_count(&statuses[m], MPI_DOUBLE, &got);
        if (got != t[m].count)
            FatalExit(1, " Sediment inflow coupling",
                      "Error in the sediment inflow coupling: message of tag %d from process %d holds %d values, the "
                      "receiving border line has %d cells\n",
                      t[m].tag, t[m].peer, got, t[m].count);
    }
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
    Transfer t[8];
    int n = 0;
    if (!first) {
        t[n++] = {ProcessRank - 1, TagCoefficient, fromUpCoef, nUp, true};
        t[n++] = {ProcessRank - 1, TagSource, fromUpSource, nUp, true};
    }
    if (!last) {
        t[n++] = {ProcessRank + 1, TagCoefficient, fromDownCoef, nDown, true};
        t[n++] = {ProcessRank + 1, TagSource, fromDownSource, nDown, true};
        t[n++] = {ProcessRank + 1, TagCoefficient, downCoef, nDown, false};
        t[n++] = {ProcessRank + 1, TagSource, downSource, nDown, false};
    }
    if (!first) {
        t[n++] = {ProcessRank - 1, TagCoefficient, upCoef, nUp, false};
        t[n++] = {ProcessRank - 1, TagSource, upSource, nUp, false};
    }
    RunTransfers(t, n);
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
    Transfer t[4];
    int k = 0;
    if (!first) {
        t[k++] = {ProcessRank - 1, TagCoefficient, fromCoef, nUp, true};
        t[k++] = {ProcessRank - 1, TagCoefficient + n, fromSource, nUp, true};
    }
    if (!last) {
        t[k++] = {ProcessRank + 1, TagCoefficient, coef, nDown, false};
        t[k++] = {ProcessRank + 1, TagCoefficient + n, source, nDown, false};
    }
    RunTransfers(t, k);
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
