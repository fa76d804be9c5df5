// Interface terms of the coupled rows: the same messages as the interface coupling of the
// segregated equations, one exchange per variable, added to that variable's row.
#include "physics/coupled_interfaces.h"

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/unstructured_store.h"
#include "geometry/metric.h"
#include "physics/block_exchange.h"

namespace {

// Outgoing values of one side: for each listed cell its neighbour's value (0 where it has none)
// and that neighbour's coefficient.
void GatherSide(const double* v, const int* cells, int n, const int* inward, const double* coef, double* values,
                double* coefs)
{
    for (int m = 0; m < n; ++m) {
        const int c = cells[m], nb = inward[c];
        values[m] = nb > 0 ? v[nb] : 0.0;
        if (coefs) coefs[m] = coef[c];
    }
}

void AddToRow(int k, const int* cells, int n, const double* values, const double* coef)
{
    double* ap = CapCoupled[k];
    double* source = CsourceSize[k];
    for (int m = 0; m < n; ++m) {
        ap[cells[m]] += coef[m];
        source[cells[m]] += coef[m] * values[m];
    }
}

}  // namespace

void CoupleCoupledRowInterfaces()
{
    if (ProcessCount <= 1) return;
    const bool up = ProcessRank > 0, down = ProcessRank < ProcessCount - 1;
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount;
    const double* fields[5] = {Cu, Cv, Cw, Ck, Ceps};
    const int tags[5] = {1, 2, 3, 5, 6};
    for (int k = 0; k < 5; ++k) {
        const int tag = tags[k];
        const bool withCoef = k == 0;        // the coefficients of U serve all five rows
        double* toDown = BlockSendRow(0, nDown);
        double* toDownCoef = BlockSendRow(1, nDown);
        double* toUp = BlockSendRow(2, nUp);
        double* toUpCoef = BlockSendRow(3, nUp);
        if (down)
            GatherSide(fields[k], DownstreamBoundaryCells, nDown, Ccellw, Caw, toDown, withCoef ? toDownCoef : nullptr);
        if (up) GatherSide(fields[k], UpstreamBoundaryCells, nUp, Ccelle, Cae, toUp, withCoef ? toUpCoef : nullptr);
        ExchangeInterfaceRows(tag, withCoef);
        if (up) AddToRow(k, UpstreamBoundaryCells, nUp, UpstreamInterfaceValues[tag], UpstreamInterfaceCoef);
        if (down) AddToRow(k, DownstreamBoundaryCells, nDown, DownstreamInterfaceValues[tag], DownstreamInterfaceCoef);
    }
}
