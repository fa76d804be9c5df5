// The multi-layer bed of F 37 3: the once-per-step update of every column from deposition and
// pick-up, the size-by-size erosion and deposition of the stack, the thickness transfer that keeps
// the active layer at its thickness, and the merge of two alike layers.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sediment/sediment_accounts.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "sediment/bed_layers.h"

double LayerSolidFraction(int l, int b)
{
    return FlagTSC == 3 && BsolidFraction ? BsolidFraction[l][b] : SolidFraction;
}

double ActiveLayerThicknessInUse()
{
    if (ActiveLayerThickness > 0.0) return ActiveLayerThickness;
    double largest = 0.0;
    for (int s = 1; s <= NoSizes; ++s) largest = std::max(largest, GrainSize[s]);
    return largest;
}

double LayerFractionSum(int l, int b)
{
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += LayerFraction(l, s, b);
    return sum;
}

namespace {

// A layer the checks report: fractions that do not sum to about 1 in a layer of some thickness,
// or a negative thickness.
bool LayerIsFaulty(int l, int b)
{
    const double t = LayerThickness(l, b), sum = LayerFractionSum(l, b);
    return ((sum < 0.99 || sum > 1.01) && t > 1e-5) || t < -1e-10;
}

// The check of ErosionLayers on the top layer and the one below: the process log.
void CheckLayersAfterErosion(int b, int top, double m)
{
    for (int l = top; l >= std::max(top - 1, 0); --l) {
        if (!LayerIsFaulty(l, b)) continue;
        const char* which = l == top ? "active" : "inactive";
        AppendToLog("Error in function ErosionLayers: sum of grain sizes %s layer = %lf for bedcell %d\n", which,
                    LayerFractionSum(l, b), b);
        for (int s = 1; s <= NoSizes; ++s) AppendToLog("size=%d, fraction=%lg\n", s, LayerFraction(l, s, b));
        AppendToLog("Thickness of %s layer: %lg meters, movement = %lg meters.\n", which, LayerThickness(l, b), m);
    }
}

// The F 1 'D' check after the update of a column: the shared log boogie.
void CheckLayersAfterUpdate(int b, int top)
{
    for (int l = top; l >= std::max(top - 1, 0); --l) {
        if (!LayerIsFaulty(l, b)) continue;
        std::FILE* f = OpenSharedLog();
        if (!f) FatalExit(-3, "cannot open file 'boogie' ", "Error: can not open 'boogie' file\n");
        const char* which = l == top ? "active" : "inactive";
        std::fprintf(f, "Error after function computeChangeThicknessBedlayers: sum of grain sizes %s layer = %lf for "
                        "bedcell %d\n", which, LayerFractionSum(l, b), b);
        for (int s = 1; s <= NoSizes; ++s) std::fprintf(f, "size=%d, fraction=%lg\n", s, LayerFraction(l, s, b));
        std::fprintf(f, "Thickness of %s layer: %lg meters\n", which, LayerThickness(l, b));
        std::fclose(f);
    }
}

double StackThickness(int b, int top)
{
    double t = 0.0;
    for (int l = top; l >= 0; --l) t += LayerThickness(l, b);
    return t;
}

// Solid fraction of a layer from its grading: 0.64 + 0.06 times the variance of log2 of the
// grain sizes, within 0.05..0.99. Sizes absent from the layer add nothing.
double SolidFractionOfGrading(int l, int b)
{
    if (NoSizes < 1) return 0.64;
    double mean = 0.0;
    for (int s = 1; s <= NoSizes; ++s) {
        const double f = LayerFraction(l, s, b);
        if (f != 0.0) mean += f * std::log2(GrainSize[s]);
    }
    double variance = 0.0;
    for (int s = 1; s <= NoSizes; ++s) {
        const double f = LayerFraction(l, s, b);
        if (f != 0.0) variance += f * (std::log2(GrainSize[s]) - mean) * (std::log2(GrainSize[s]) - mean);
    }
    return std::min(std::max(0.64 + 0.06 * variance, 0.05), 0.99);
}

// F 264 -1: every layer of the stack takes the solid fraction of its grading; its thickness
// follows so that it keeps its solid volume.
void RescaleForGrading(int b, int top)
{
    for (int l = top; l >= 0; --l) {
        const double p = SolidFractionOfGrading(l, b);
        LayerThickness(l, b) *= BsolidFraction[l][b] / p;
        BsolidFraction[l][b] = p;
    }
}

// The top layer at thickness A while the stack holds more than A: a thicker top layer gives its
// surplus to the layer below, a thinner one is refilled from the layers below, the nearest first.
void RebalanceActiveLayer(int b, int top, double A)
{
    if (top < 1 || StackThickness(b, top) <= A) return;
    const double e = LayerThickness(top, b) - A;
    if (e > 0.0) {
        TransferBedLayerThickness(top, top - 1, b, e);
        return;
    }
    double missing = -e;
    for (int l = top - 1; l >= 0 && missing > 0.0; --l) {
        const double x = std::min(missing, LayerThickness(l, b));
        if (x <= 0.0) continue;
        TransferBedLayerThickness(l, top, b, x);
        missing -= x;
    }
}

}  // namespace

void ErosionLayers(int b, int s, double m)
{
    const int top = BtopLayer[b];
    if (m > 0.0) {
        const double t = LayerThickness(top, b);
        LayerThickness(top, b) = t + m;
        if (NoSizes > 1) {
            const double keep = t / (t + m);
            for (int k = 1; k <= NoSizes; ++k)
                if (k != s) LayerFraction(top, k, b) *= keep;
            LayerFraction(top, s, b) = (t * LayerFraction(top, s, b) + m) / (1e-40 + t + m);
        }
    } else if (m < 0.0) {
        // The demand r, in the packing of the layer it is taken from, from the top downward.
        double r = -m;
        for (int l = top; l >= 0; --l) {
            if (l < top) r *= LayerSolidFraction(l + 1, b) / LayerSolidFraction(l, b);
            if (r <= 1e-30) break;               // met; a negligible rest takes nothing away
            double& t = LayerThickness(l, b);
            const double f = LayerFraction(l, s, b);
            if (f * t >= r) {
                const double k = 1.0 - (r / (f * t + 1e-30)) * f;
                if (NoSizes >= 2) {
                    for (int j = 1; j <= NoSizes; ++j)
                        if (j != s) LayerFraction(l, j, b) /= k + 1e-30;
                    LayerFraction(l, s, b) = (f * t - r) / (k * t + 1e-30);
                }
                t *= k;
                break;
            }
            // The layer gives all it holds of size s; the rest of the demand goes on down.
            const double held = f * t;
            t *= 1.0 - f;
            if (NoSizes > 1) {
                for (int j = 1; j <= NoSizes; ++j) LayerFraction(l, j, b) /= 1.0 - f + 1e-30;
                LayerFraction(l, s, b) = 0.0;
            }
            r -= held;
        }
    }
    CheckLayersAfterErosion(b, top, m);
}

void TransferBedLayerThickness(int from, int to, int b, double x)
{
    if (x <= 0.0) return;
    const double pf = LayerSolidFraction(from, b), pt = LayerSolidFraction(to, b);
    const double tt = LayerThickness(to, b);
    const double p = (x * pf + tt * pt) / (x + tt);
    for (int s = 1; s <= NoSizes; ++s)
        LayerFraction(to, s, b) =
            (tt * LayerFraction(to, s, b) * pt + x * LayerFraction(from, s, b) * pf) / ((x + tt) * p + 1e-20);
    if (FlagTSC == 3 && BsolidFraction) BsolidFraction[to][b] = p;
    LayerThickness(from, b) -= x;
    LayerThickness(to, b) += x;
}

void MergeBedLayers(int b, int L)
{
    const int top = BtopLayer[b];
    const double tl = LayerThickness(L, b), tb = LayerThickness(L - 1, b);
    // Fractions weighted by solid volume, so that each size keeps its mass when the two layers
    // are packed differently (thickness-weighted when they are packed alike).
    const double pl = LayerSolidFraction(L, b), pb = LayerSolidFraction(L - 1, b);
    for (int s = 1; s <= NoSizes; ++s)
        LayerFraction(L - 1, s, b) = (tb * pb * LayerFraction(L - 1, s, b) + tl * pl * LayerFraction(L, s, b)) /
                                     (tb * pb + tl * pl + 1e-30);
    if (FlagTSC == 3 && BsolidFraction && tb + tl > 0.0) BsolidFraction[L - 1][b] = (tb * pb + tl * pl) / (tb + tl);
    LayerThickness(L - 1, b) = tb + tl;
    for (int l = L + 1; l <= top; ++l) {
        for (int k = 0; k <= NoSizes; ++k) BSedDistrib[l - 1][k][b] = BSedDistrib[l][k][b];
        if (FlagTSC == 3 && BsolidFraction) BsolidFraction[l - 1][b] = BsolidFraction[l][b];
    }
    // The slot left free at the old top holds no material, so that no account counts it twice.
    if (top >= L) LayerThickness(top, b) = 0.0;
}

int FindMostSimilarBedLayers(int b, double& measure)
{
    return MostAlikeLayerPair(b, BtopLayer[b], 1.0, 100000.0, measure);
}

int MostAlikeLayerPair(int b, int top, double exponent, double start, double& measure)
{
    int best = 0;
    measure = start;
    for (int L = 1; L <= top; ++L) {
        double difference = 0.0;
        for (int s = 1; s <= NoSizes; ++s) difference += std::fabs(LayerFraction(L, s, b) - LayerFraction(L - 1, s, b));
        const double m = std::pow(LayerThickness(L, b) + LayerThickness(L - 1, b), exponent) * difference;
        if (m < measure) {
            measure = m;
            best = L;
        }
    }
    return best;
}

// The columns are updated one after the other: the totals and the log lines of a column are
// written as it is done.
void computeChangeThicknessBedlayers()
{
    const double A = ActiveLayerThicknessInUse();
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        Bedmove[b] = 0.0;
        const int c = Bcellt[b];
        if (c == 0) continue;
        const int top = BtopLayer[b];
        Bedmove[b] -= StackThickness(b, top);

        // Deposit minus pick-up of each size as a thickness in the top layer's packing, m. The
        // packing is that of the deposit: the grading rescale and the rebalance below keep each
        // size's solid volume, so the accounts book the deposit with it.
        const double area = Fareaz[Csurfb[c]];
        const double packing = BsolidFraction[top][b];
        for (int s = 1; s <= NoSizes; ++s) {
            double dep = (conc[s][c] * area * FallVelocity[s] - 0.001 * Bpickup[s][b]) * TimeStep /
                         (Barea[b] * packing);
            if (std::fabs(dep) < 1e-20) dep = 0.0;
            Bdeposit[s][b] = dep;
            BedChangeMass += dep * Barea[b] * 1000.0 * SedimentDensity * packing;
        }
        for (int s = 1; s <= NoSizes; ++s) ErosionLayers(b, s, Bdeposit[s][b]);

        if (PorosityMode == -1) RescaleForGrading(b, top);
        RebalanceActiveLayer(b, top, A);
        if (DebugLetter == 'D') CheckLayersAfterUpdate(b, top);

        Bedmove[b] += StackThickness(b, top);
        for (int s = 1; s <= NoSizes; ++s) BedChangeSize[s] += Bdeposit[s][b] * Barea[b] * packing * 1000.0;
    }
}
