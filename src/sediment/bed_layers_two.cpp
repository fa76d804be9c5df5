// The two-layer bed of F 37 1 and 2: once per step every wet column turns the change of each size,
// deposition minus pick-up (F 37 2) or the imbalance of its bottom cell (F 37 1), into new
// thicknesses and fractions of the active layer 1 and the inactive layer 0, and its Bedmove.
#include <algorithm>
#include <cmath>

#include "sediment/sediment_accounts.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "sediment/bed_layers.h"

double BottomCellImbalance(int s, int c, int b)
{
    const double* cs = conc[s];
    auto at = [cs](int n) { return n != 0 ? cs[n] : 0.0; };
    const double aT = NoSizes > 1 ? CatSize[s][c] : Cat[c];
    return Can[c] * at(Ccelln[c]) + Cas[c] * at(Ccells[c]) + Caw[c] * at(Ccellw[c]) + Cae[c] * at(Ccelle[c]) +
           aT * at(Ccellt[c]) + Bpickup[s][b] - cs[c] * Boutflow[s][b];
}

namespace {

enum class Form { Deposition, Continuity };

// Thickness change of size s in bed cell b with bottom cell c, m of bed at SolidFraction.
double SizeChange(Form form, int s, int c, int b)
{
    if (form == Form::Continuity)
        return BottomCellImbalance(s, c, b) * 0.001 * TimeStep / (SolidFraction * (Barea[b] + 1e-20));
    const double area = NoSizes > 1 ? Barea[b] + 1e-20 : Barea[b];
    return (conc[s][c] * Fareaz[Csurfb[c]] * FallVelocity[s] * 1000.0 - Bpickup[s][b]) * 0.001 * TimeStep /
           (SolidFraction * area);
}

// One size: only the thicknesses change; the fraction stays 1.
void UpdateOneSize(Form form, int b, int c, double A)
{
    double& t1 = LayerThickness(1, b);
    double& t0 = LayerThickness(0, b);
    const double u = SizeChange(form, 1, c, b);
    Bedmove[b] = u;
    BedChangeSize[1] += u * Barea[b] * 1000.0 * SolidFraction;
    if (u < -1e-9) {
        if (t0 > -u) {
            t0 += u;
        } else if (t0 < 1e-15) {
            t0 = 0.0;
            t1 = std::max(t1 + u, 0.0);
        } else {
            t1 = std::max(t1 + t0 + u, 0.0);      // erosion beyond both layers leaves none
            t0 = 0.0;
        }
    } else if (u > 1e-9) {
        if (t0 > 1e-15) {
            t0 += u;
        } else if (t1 + u < A) {
            t1 += u;
        } else {
            t0 = t1 + u - A;
            t1 = A;
        }
    }
}

// Net erosion d < 0: the active layer is refilled from layer 0 while it lasts.
double ErodeSeveralSizes(Form form, int b, double d, const double* m, double M)
{
    double& t1 = LayerThickness(1, b);
    double& t0 = LayerThickness(0, b);
    if (t0 > -d) {
        for (int j = 1; j <= NoSizes; ++j) LayerFraction(1, j, b) = (-d * LayerFraction(0, j, b) + m[j]) / (t1 + 1e-30);
        t0 += d;
        return -d;
    }
    if (t0 >= 1e-15) {
        // Layer 0 is used up: what is left of both layers forms the active layer.
        double sum = 0.0;
        for (int j = 1; j <= NoSizes; ++j) sum += t0 * LayerFraction(0, j, b) + m[j];
        for (int j = 1; j <= NoSizes; ++j)
            LayerFraction(1, j, b) = (t0 * LayerFraction(0, j, b) + m[j]) / (sum + 1e-20);
        const double moved = t0;
        t1 = t0 + M;                              // t1 + t0 + d
        t0 = 0.0;
        return moved;
    }
    t0 = 0.0;
    t1 = std::max(0.0, t1 + d);
    double sum = M, first = m[1];
    if (form == Form::Continuity && sum < 1e-50) {
        first += 1e-50;
        sum += 1e-50;
    }
    const double divisor = form == Form::Continuity ? sum : sum + 1e-20;
    for (int j = 1; j <= NoSizes; ++j) LayerFraction(1, j, b) = (j == 1 ? first : m[j]) / divisor;
    return 0.0;
}

// Net deposition d > 0: the active layer takes the change, layer 0 the part beyond it.
double DepositSeveralSizes(Form form, int b, double d, const double* u, const double* m, double M, double A)
{
    double& t1 = LayerThickness(1, b);
    double& t0 = LayerThickness(0, b);
    if (t0 > 1e-15) {
        double v = 0.0;
        for (int j = 1; j <= NoSizes; ++j) v = std::min(v, u[j] / (LayerFraction(1, j, b) + 1e-20));
        v = -v;
        if (form == Form::Deposition || A < v + d) {
            // The active layer keeps its thickness with the new mixture; the surplus goes below.
            for (int j = 1; j <= NoSizes; ++j) {
                const double f1 = m[j] / M;
                LayerFraction(1, j, b) = f1;
                LayerFraction(0, j, b) = (d * f1 + t0 * LayerFraction(0, j, b)) / (t0 + d);
            }
        } else {
            // Thickness d of the old active mixture goes below; the change stays on top.
            for (int j = 1; j <= NoSizes; ++j) {
                const double f1 = LayerFraction(1, j, b);
                LayerFraction(0, j, b) = (d * f1 + t0 * LayerFraction(0, j, b)) / (t0 + d);
                LayerFraction(1, j, b) = ((A - d) * f1 + u[j]) / (t1 + 1e-15);
            }
        }
        t0 += d;
        return d;
    }
    for (int j = 1; j <= NoSizes; ++j) LayerFraction(1, j, b) = m[j] / M;
    if (t1 + d < A) {
        t1 += d;
        return 0.0;
    }
    for (int j = 1; j <= NoSizes; ++j) LayerFraction(0, j, b) = m[j] / M;
    t0 = t1 + d - A;
    t1 = A;
    return t0;
}

// Sizes that deposit and erode by the same amount: the active layer keeps its thickness (to the
// net change within 1e-9) and takes the new mixture, so that each size changes by its own amount.
void ExchangeSizesInActiveLayer(int b, const double* m, double M)
{
    for (int j = 1; j <= NoSizes; ++j) LayerFraction(1, j, b) = m[j] / (M + 1e-30);
    LayerThickness(1, b) = M;
}

// Several sizes: the change each size can make in the active layer, the defect of what it lacks,
// then the branch of net erosion or deposition and the diagnostics.
void UpdateSeveralSizes(Form form, int b, int c, double A)
{
    double u[MaxSizeSlots], m[MaxSizeSlots];
    const double t1old = LayerThickness(1, b);
    double M = 0.0;
    for (int j = 1; j <= NoSizes; ++j) {
        u[j] = SizeChange(form, j, c, b);
        Bedmove[b] += u[j];
        BedChangeSize[j] += u[j] * Barea[b] * 1000.0 * SolidFraction;
        m[j] = std::max(0.0, LayerFraction(1, j, b) * t1old + u[j]);
        M += m[j];
    }
    const double d = M - t1old;
    NonErodibleDefect += (Bedmove[b] - d) * Barea[b] * 1000.0 * SedimentDensity * SolidFraction;

    double moved = 0.0;
    bool sizeChanged = false;
    for (int j = 1; j <= NoSizes; ++j) sizeChanged = sizeChanged || std::fabs(u[j]) > 1e-9;
    const bool changed = std::fabs(d) > 1e-9 || sizeChanged;
    if (d < -1e-9) moved = ErodeSeveralSizes(form, b, d, m, M);
    else if (d > 1e-9) moved = DepositSeveralSizes(form, b, d, u, m, M, A);
    else if (sizeChanged) ExchangeSizesInActiveLayer(b, m, M);
    for (int l = 0; l <= 1; ++l)
        for (int j = 1; j <= NoSizes; ++j)
            if (std::fabs(LayerFraction(l, j, b)) < 1e-15) LayerFraction(l, j, b) = 0.0;

    const double F = changed ? LayerFractionSum(1, b) : 1.0;
    if (t1old + d < 0.0) LogErosionBelowFixedBed(b, t1old + d, d);
    if ((F < 0.99 || F > 1.01) && std::fabs(Bedmove[b]) > 1e-8) LogTscSumWarning(b, F, d);
    for (int j = 1; j <= NoSizes; ++j) {
        const double f = LayerFraction(1, j, b);
        if (f > 1.0 || f < 0.0) LogTscFractionError(Iter, b, c, j, m, d, moved, F);
    }
}

void UpdateTwoLayerBed(Form form, double A)
{
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        Bedmove[b] = 0.0;
        const int c = Bcellt[b];
        if (c == 0 || NoSizes < 1) continue;     // without sizes the bed does not change
        if (NoSizes == 1) UpdateOneSize(form, b, c, A);
        else UpdateSeveralSizes(form, b, c, A);
    }
}

// Second line of the two warnings: the column's change, the change the layers took, layer 0.
void LogBedmoveLine(int b, double change)
{
    AppendToLog("Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n", Bedmove[b], change, LayerThickness(0, b));
}

}  // namespace

// The columns are updated one after the other: the totals and the log lines of a column are
// written as it is done.
void UpdateBedLayersDeposition(double A) { UpdateTwoLayerBed(Form::Deposition, A); }
void UpdateBedLayersContinuity(double A) { UpdateTwoLayerBed(Form::Continuity, A); }

void LogTscFractionError(int step, int b, int c, int l, const double* amounts, double change, double moved,
                         double fractionSum)
{
    AppendToLog("TSC error, fractions: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n", step, b, c, l, Bkooi[b], Bkooj[b]);
    AppendToLog("BSedDistrib[l=%d,b=%d] = %lf %lf %lf %lf\n", l, b, LayerFraction(1, l, b), LayerThickness(1, b),
                LayerFraction(0, l, b), LayerThickness(0, b));
    AppendToLog("bedmove = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n", change, moved, fractionSum, l, amounts[l]);
}

void LogTscSumWarning(int b, double fractionSum, double change)
{
    AppendToLog("Warning, SumG = %lf at i,j=%d %d\n", fractionSum, Bkooi[b], Bkooj[b]);
    LogBedmoveLine(b, change);
}

void LogErosionBelowFixedBed(int b, double value, double change)
{
    AppendToLog("Warning, erosion %lf below fixed bed at i,j=%d %d\n", value, Bkooi[b], Bkooj[b]);
    LogBedmoveLine(b, change);
}
