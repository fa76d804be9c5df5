// The bed update of grids whose cells may have several neighbours on a side (F 137): the change
// of every column from the imbalance of its bottom cell, the listed neighbours included, on the
// two-layer bed or on the multi-layer bed (F 134 above 2).
#include <algorithm>
#include <cmath>

#include "sediment/sediment_accounts.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "sediment/bed_layers.h"
#include "solver/multi_neighbour_coefficients.h"

namespace {

// What the listed neighbours of one side bring: coefficient k times the concentration of the
// k-th cell after the first listed one (the neighbours are consecutive cells of one column).
double ListedInflow(const double* cs, int c, int count, int* const* cells, double* const* coefficients)
{
    const int n = std::min(count, NoLevels);
    if (n <= 0) return 0.0;
    const int first = cells[c][0];
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += coefficients[c][k] * cs[first + k];
    return sum;
}

double Imbalance(int s, int c, int b, bool lists)
{
    double S = BottomCellImbalance(s, c, b);
    if (lists) S += ListedNeighbourInflow(conc[s], c);
    return S;
}

// Two layers, net deposition: the active layer grows towards A, layer 0 takes the rest mixed in.
double DepositOnTwoLayers(int b, double d, const double* m, double M, double A)
{
    double& t1 = LayerThickness(1, b);
    double& t0 = LayerThickness(0, b);
    double top = t1, rest = d;
    if (A > t1) {
        top = std::min(A, t1 + d);
        rest = (t1 + d) - top;
    }
    for (int s = 1; s <= NoSizes; ++s) LayerFraction(1, s, b) = m[s] / (M + 1e-30);
    t1 = top;
    if (rest > 1e-9) {
        double sum = 0.0;
        for (int s = 1; s <= NoSizes; ++s) {
            double& f0 = LayerFraction(0, s, b);
            f0 = (t0 * f0 + rest * LayerFraction(1, s, b)) / (t0 + rest);
            sum += f0;
        }
        if (sum > 0.0)
            for (int s = 1; s <= NoSizes; ++s) LayerFraction(0, s, b) /= sum;
        t0 += rest;
    }
    return rest;
}

// Two layers, net erosion: layer 0 refills the active layer while it lasts; what it cannot cover
// comes out of the active layer.
double ErodeTwoLayers(int b, double d, const double* m, double M)
{
    double& t1 = LayerThickness(1, b);
    double& t0 = LayerThickness(0, b);
    const double moved = std::min(t0, -d);
    if (t0 + d < 0.0) t1 = t0 + M;               // t1 + t0 + d
    t0 = std::max(t0 + d, 0.0);
    for (int s = 1; s <= NoSizes; ++s)
        LayerFraction(1, s, b) = std::min(1.0, (moved * LayerFraction(0, s, b) + m[s]) / (t1 + 1e-30));
    return moved;
}

// Layer l of bed cell b becomes the deposit: thickness D, fractions g, packed at SolidFraction.
void PlaceDeposit(int b, int l, double D, const double* g)
{
    LayerThickness(l, b) = D;
    for (int s = 1; s <= NoSizes; ++s) LayerFraction(l, s, b) = g[s];
    if (FlagTSC == 3 && BsolidFraction) BsolidFraction[l][b] = SolidFraction;
}

// The deposit mixed into layer l by solid volume, size by size.
void MixDeposit(int b, int l, double D, const double* g)
{
    const double t = LayerThickness(l, b), p = LayerSolidFraction(l, b);
    double total = 0.0;
    for (int s = 1; s <= NoSizes; ++s) total += t * LayerFraction(l, s, b) * p + D * g[s] * SolidFraction;
    if (total > 0.0)
        for (int s = 1; s <= NoSizes; ++s)
            LayerFraction(l, s, b) = (t * LayerFraction(l, s, b) * p + D * g[s] * SolidFraction) / total;
    if (FlagTSC == 3 && BsolidFraction) BsolidFraction[l][b] = (t * p + D * SolidFraction) / (t + D);
    LayerThickness(l, b) = t + D;
}

// Several layers, net deposition. The eroding sizes leave the stack from the top down; the
// depositing sizes form the deposit. Low in the stack (top below 2) or with the stack full, the
// deposit is mixed into the top layer or, when the most alike adjacent pair is more alike than
// the deposit and the top layer, that pair is merged and the deposit takes the freed top slot;
// otherwise it becomes a new top layer. Returns the deposit's thickness.
double DepositOnLayers(int b, const double* u)
{
    double g[MaxSizeSlots];
    double D = 0.0;
    for (int s = 1; s <= NoSizes; ++s) D += std::max(u[s], 0.0);
    if (D <= 0.0) return 0.0;                    // fractions summing above 1 can feign a deposit
    for (int s = 1; s <= NoSizes; ++s) g[s] = std::max(u[s], 0.0) / D;
    const int T = BtopLayer[b];
    for (int s = 1; s <= NoSizes; ++s)
        if (u[s] < 0.0) ErosionLayers(b, s, u[s] * SolidFraction / LayerSolidFraction(T, b));

    if (T >= 2 && T < NoBedLayers - 1) {
        BtopLayer[b] = T + 1;
        PlaceDeposit(b, T + 1, D, g);
        return D;
    }
    const int L = std::max(T, 1);
    double difference = 0.0;
    for (int s = 1; s <= NoSizes; ++s) difference += std::fabs(LayerFraction(L, s, b) - g[s]);
    const double mixing = std::pow(LayerThickness(L, b) + D, 0.3) * difference;
    double alike = 0.0;
    const int pair = MostAlikeLayerPair(b, T, 0.3, 100.0, alike);
    if (pair > 0 && alike < mixing) {
        MergeBedLayers(b, pair);
        PlaceDeposit(b, T, D, g);
    } else {
        MixDeposit(b, L, D, g);
        BtopLayer[b] = L;
    }
    return D;
}

// The checks of a column with several sizes: a negative active layer ends the run, a fraction of
// the top layer outside 0..1 is reported.
void CheckColumn(int b, int c, int top, double d, double moved, const double* m)
{
    if (LayerThickness(1, b) < 0.0)
        FatalExit(-44, " Negative bed layer", "Error, negative bed layer at i,j=%d %d\n", Bkooi[b], Bkooj[b]);
    const double sum = LayerFractionSum(top, b);
    for (int s = 1; s <= NoSizes; ++s) {
        const double f = LayerFraction(top, s, b);
        if (f <= 1.0 && f >= 0.0) continue;
        AppendToLog("Error in TSC1: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n", Iter, b, c, s, Bkooi[b], Bkooj[b]);
        AppendToLog("BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", s, b, f, LayerThickness(top, b), LayerFraction(0, s, b),
                    LayerThickness(0, b));
        AppendToLog("dummy = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n", d, moved, sum, s, m[s]);
    }
}

}  // namespace

double ListedNeighbourInflow(const double* cs, int c)
{
    return ListedInflow(cs, c, CnoE[c], CnbListE, CaeList) + ListedInflow(cs, c, CnoW[c], CnbListW, CawList) +
           ListedInflow(cs, c, CnoN[c], CnbListN, CanList) + ListedInflow(cs, c, CnoS[c], CnbListS, CasList);
}

// The columns are updated one after the other: the totals, the log lines and a fatal end of a
// column happen as it is done.
void TSC1(double A)
{
    const bool lists = MultiNeighbourListsPresent();
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        Bedmove[b] = 0.0;
        const int c = Bcellt[b];
        if (c == 0 || NoSizes < 1) continue;     // without sizes the bed does not change
        double u[MaxSizeSlots], m[MaxSizeSlots];
        for (int s = 1; s <= NoSizes; ++s) {
            u[s] = 0.001 * Imbalance(s, c, b, lists) * TimeStep / (SolidFraction * Barea[b]);
            Bedmove[b] += u[s];
            BedChangeSize[s] += u[s] * Barea[b] * 1000.0 * SolidFraction;
        }
        if (NoSizes < 2) continue;

        const bool twoLayers = NoBedLayers == 2;
        const int T = twoLayers ? 1 : BtopLayer[b];
        const double t = LayerThickness(T, b);
        double M = 0.0;
        for (int s = 1; s <= NoSizes; ++s) {
            m[s] = std::max(0.0, t * LayerFraction(T, s, b) + u[s]);
            M += m[s];
        }
        const double d = M - t;
        double moved = 0.0;
        if (twoLayers && d > 1e-9) moved = DepositOnTwoLayers(b, d, m, M, A);
        else if (twoLayers && d < -1e-9) moved = ErodeTwoLayers(b, d, m, M);
        else if (!twoLayers && d > 1e-9) moved = DepositOnLayers(b, u);
        CheckColumn(b, c, twoLayers ? 1 : BtopLayer[b], d, moved, m);
    }
}
