// Bank terms and bed-slope variants of the critical shear stress for the van Rijn bed
// concentration; evaluated per column inside concRijn's column loop, so nothing here logs.
#include "sediment/bed_concentration_slope.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/geometric_kernels.h"

namespace {

// Adjusts the critical shear stress of a column for the slope of its bed and works out extra
// factors and a sediment source at banks. ComputeBankTerms sums a nine-cell stencil and returns
// neutral terms unless the flow veers towards the side where cells are missing.
// SlopedCriticalShear checks whether a variant applies, averages the bed normal if the variant
// wants it, and scales the Shields stress by SlopeVariantFactor. The functions only read the grid,
// flow and settings arrays; results go back through return values and the evaluated flag.
constexpr double Pi = 3.141592652;

// Rounding can push a cosine or sine a hair beyond 1; the inverse functions take it as 1.
double Acos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }
double Asin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

// tan x for a positive angle, 0 otherwise.
double PositiveTangent(double x) { return x > 0.0 ? std::tan(x) : 0.0; }

// The top cell of the column of x.
int TopCellOf(int x)
{
    // The step bound ends the climb even if the links formed a loop.
    for (int steps = 0; Ccellt[x] != 0 && steps < NoCells; ++steps) x = Ccellt[x];
    return x;
}

// One of the four diagonal cells: `first` of `a`, or `second` of `b` when that is missing.
int Diagonal(const int* first, int a, const int* second, int b)
{
    // Cell index 0 means no cell, so a missing side cell must not be used to look up its
    // neighbour.
    const int x = a != 0 ? first[a] : 0;
    if (x != 0) return x;
    return b != 0 ? second[b] : 0;
}

// Sums of the nine-cell stencil around c: offsets, mean velocity, speeds and veer.
struct StencilSums {
    double dx = 0.0, dy = 0.0, U = 0.0, V = 0.0, M = 0.0, mc = 0.0, veer = 0.0;
    int outer = 0, veerCount = 0;
};

void AddStencilCell(StencilSums& s, int c, int x)
{
    // Offsets point from x to c, so their sum points towards the side where neighbours are
    // missing: without the three eastern cells, dx comes out positive.
    s.dx += Cxcenter[c] - Cxcenter[x];
    s.dy += Cycenter[c] - Cycenter[x];
    const double ub = Cu[x], vb = Cv[x];
    const double bottom = std::sqrt(ub * ub + vb * vb);
    double m;
    const int top = TopCellOf(x);
    if (top == x) {
        s.U += ub, s.V += vb;
        m = bottom;
    } else {
        const double ut = Cu[top], vt = Cv[top];
        const double upper = std::sqrt(ut * ut + vt * vt);
        s.U += 0.5 * (ub + ut), s.V += 0.5 * (vb + vt);
        m = 0.5 * bottom + 0.5 * upper;
        // Signed angle from the bottom to the top velocity, positive when the top one is turned to
        // the left; 1e-20 prevents a division by zero in still water. Bottom (1, 0) and top (0.6,
        // 0.8) give asin 0.8 = 0.93 rad.
        s.veer += Asin((ub * vt - vb * ut) / std::sqrt(bottom * bottom * upper * upper + 1e-20));
        ++s.veerCount;
    }
    s.M += m;
    if (x == c) s.mc = m;
}

StencilSums SumStencil(int c)
{
    const int s = Ccells[c], e = Ccelle[c], n = Ccelln[c], w = Ccellw[c];
    const int outer[8] = {s,
                          e,
                          n,
                          w,
                          Diagonal(Ccelle, s, Ccells, e),   // south-east
                          Diagonal(Ccelln, e, Ccelle, n),   // north-east
                          Diagonal(Ccellw, n, Ccelln, w),   // north-west
                          Diagonal(Ccells, w, Ccellw, s)};  // south-west
    StencilSums sums;
    AddStencilCell(sums, c, c);
    for (int x : outer)
        if (x != 0) {
            AddStencilCell(sums, c, x);
            ++sums.outer;
        }
    return sums;
}

// One arm of the averaging walk from `start` through `next`: adds half width times nz of each
// cell to `sum` until the walked length reaches `length`; the walked length.
double WalkArm(int start, const int* next, const double* half, double length, double& sum)
{
    double walked = 0.0;
    for (int x = start, steps = 0; x != 0 && steps < NoCells; x = next[x], ++steps) {
        // The sum takes half widths but the walked length full ones, which AveragedBedNormalZ
        // evens out with its factor 0.5. The last cell counts whole, so the walk may exceed the
        // length.
        sum += half[x] * Fnormalz[Csurfb[x]];
        walked += 2.0 * half[x];
        if (walked >= length) break;
    }
    return walked;
}

}  // namespace

double ComputeBedSlopeAngle(double a, double b, double c, double e, double f)
{
    // Proportional to the vertical part of the in-plane vector along (f, -e). For normal (0.6, 0,
    // 0.8) and flow (1, 0), passed as e = 0 and f = -1, the angle is asin 0.6 = 0.64 rad. The sign
    // is dropped, so a caller needing up or down must add it.
    const double cross = a * f - e * b;
    return Asin(std::fabs(cross / (std::sqrt((c * f) * (c * f) + (c * e) * (c * e) + cross * cross) + 1e-20)));
}

bool BankTermsInUse()
{
    return SlopeTransportIncrease > 0 || FlowSlopeFactorMode > 0 || BankErosionMode > 0 || BankErosion2Mode > 0;
}

BankTerms ComputeBankTerms(int c, double h, int dryNeighbours)
{
    BankTerms terms;
    if (!BankTermsInUse() || dryNeighbours <= 0) return terms;
    const StencilSums s = SumStencil(c);
    const double veer = s.veerCount > 0 ? s.veer / s.veerCount : 0.0;
    const double sine = (s.U * s.dy - s.V * s.dx) / (std::sqrt((s.dx * s.dx + s.dy * s.dy) * (s.U * s.U + s.V * s.V)) + 1e-30);
    // Both are positive when the missing side and the turn of the upper flow lie to the left, both
    // negative to the right. Opposite signs, or no veer, leave the terms neutral.
    if (sine * veer <= 0.0) return terms;

    const int bed = Csurfb[c];
    const double A = Farea[bed];
    const double psi = Acos(Fnormalz[bed]);            // bed angle, rad
    const double weight = std::fabs(veer) / 30.0 * std::fabs(sine);
    if (SlopeTransportIncrease > 0) {
        const double t1 = PositiveTangent(psi - Pi * SlopeTransportAngle / 180.0);
        double b1 = (t1 * std::sqrt(A) + h) / (h + 1e-30);
        // s.outer cannot be 0 here: without neighbours the offsets, and so the sine, are zero and
        // the function has already returned.
        double b2 = (s.M / s.outer) / (s.mc + 1e-30);
        if (SlopeTransportIncrease == 2) b1 *= weight, b2 *= weight;
        terms.shear = (1.0 + SlopeTransportCoef1 * b1) * (1.0 + SlopeTransportCoef2 * b2 * b2);
        terms.transport = 1.0 + SlopeTransportCoef3 * b2;
    }
    if (FlowSlopeFactorMode == 1) terms.shear *= 1.0 + FlowSlopeFactor * std::fabs(std::sin(veer));
    if (FlowSlopeFactorMode == 2) terms.shear *= 1.0 + FlowSlopeFactor * std::fabs(std::cos(sine));
    if (BankErosionMode > 0) {
        double q = PositiveTangent(psi - Pi * BankErosionAngle / 180.0) * std::sqrt(A) * A * 0.5 / SolidFraction;
        if (BankErosionMode == 2) q *= weight;
        terms.source = q / Volume[c];
    }
    if (BankErosion2Mode > 0) {
        double q = PositiveTangent(psi - Pi * BankErosion2Angle / 180.0) * BankErosion2Coef * TimeStep * A / SolidFraction;
        if (BankErosionMode == 5) q *= weight;
        terms.source += q / Volume[c];
    }
    return terms;
}

SlopeParameters SlopeParametersOf(int b)
{
    // Only the first array is tested, so the three must be allocated together.
    if (BedangleMode > 1 && BslopeParam1) return {BslopeParam1[b], BslopeParam2[b], BslopeParam3[b]};
    return {SlopeParam1, SlopeParam2, SlopeParam3};
}

double AveragedBedNormalZ(int c)
{
    const double L = SlopeAveragingLength;
    double sum = 0.0;
    // The west and south arms start at c itself, the east and north arms at its neighbour, so c
    // counts once along each axis.
    const double west = WalkArm(c, Ccellw, Cidist, L, sum);
    const double east = WalkArm(Ccelle[c], Ccelle, Cidist, L, sum);
    const double south = WalkArm(c, Ccells, Cjdist, L, sum);
    const double north = WalkArm(Ccelln[c], Ccelln, Cjdist, L, sum);
    return sum / (0.5 * (west + east + south + north) + 1e-20);
}

double SlopeVariantFactor(int variant, double nx, double ny, double nz, double nzMean, double u, double v,
                          const SlopeParameters& params)
{
    const double cosAlpha = CosineBetweenVectors2D(nx, ny, u, v);
    // The horizontal part of the normal points downslope, so w is 1 for flow straight down and 0
    // straight up. A cosine of 0.5 gives P = 0.75 p2 + 0.25 p1.
    const double w = 0.5 * (1.0 + cosAlpha);
    const double P = w * params.p2 + (1.0 - w) * params.p1;
    if (variant <= 4) {
        const double psi = Acos(variant <= 2 ? nzMean : nz);
        const double down = std::sin(psi) * cosAlpha * P;
        const double tp = std::tan(psi) * P;
        const double R = (1.0 - tp * tp) * std::cos(psi) * std::cos(psi) + down * down;
        // The floor 0.1 meets the root at R = 0.01 and keeps a negative R out of sqrt. With P = 1
        // and a slope of 0.1 rad, flow straight down gives 0.895 and straight up 1.095.
        const double q = R < 0.01 ? 0.1 : std::sqrt(R);
        return q - down;
    }
    if (variant <= 6) {
        const double phi = std::atan(1.0 / P);
        double along = ComputeBedSlopeAngle(nx, ny, nz, v, -u);
        // Flow up the slope gets a negative angle, which lifts the first factor above its
        // level-bed value.
        if (cosAlpha < 0.0) along = -along;
        const double across = ComputeBedSlopeAngle(nx, ny, nz, u, v);
        return 0.954 * std::pow(std::max(1.0 - along / phi, 0.0), 0.745) *
               std::pow(std::max(1.0 - across / phi, 0.0), 0.372);
    }
    const double psi = Acos(nz);
    return std::cos(psi) * std::sqrt(std::max(1.0 - std::tan(psi) * P, 0.0));
}

double SlopedCriticalShear(int b, int c, double tauC, double theta, double d, double hiding, bool bank,
                           const SlopeParameters& params, bool& evaluated)
{
    evaluated = false;
    const int variant = ConcRijnVariant;
    if (variant < 1 || variant > 8) return tauC;
    // Even variants apply at bank cells only, odd ones everywhere.
    if (variant % 2 == 0 && !bank) return tauC;
    // Slot 0 holds thickness: the slope counts only where layers 0 and 1 together are thicker than
    // the coarsest grain.
    if (!(GrainSize[1] < BSedDistrib[1][0][b] + BSedDistrib[0][0][b])) return tauC;
    evaluated = true;
    const int bed = Csurfb[c];
    const double nx = Fnormalx[bed], ny = Fnormaly[bed], nz = Fnormalz[bed];
    const double nzMean = (variant <= 2 && SlopeAveragingLength >= 1e-7) ? AveragedBedNormalZ(c) : nz;
    const double t = SlopeVariantFactor(variant, nx, ny, nz, nzMean, Cu[c], Cv[c], params);
    // The stress is rebuilt from theta, not scaled from tauC. The p3 floor limits how far a steep
    // slope can lower it.
    return std::max(t, params.p3) * theta * (SedimentDensity - 1.0) * 9810.0 * d * hiding + 1e-20;
}
