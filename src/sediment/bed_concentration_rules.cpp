// Rules shared by the bed-concentration formulas: layers, quantiles, Shields curves, hiding, the
// normal distribution, the Rouse factor, bed shear, bedform height and bed roughness.
#include "sediment/bed_concentration_rules.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"

// Computes the grain, shear and roughness quantities that the bed-concentration formulas are built
// from. The index from TopBedLayer selects the layer for LayerFractions, whose copied fractions
// feed GrainSizeQuantile and HidingFactor; the resulting diameters then serve the shear and
// roughness functions. Settings and grid arrays are read but not changed, and the one output
// besides return values is the caller's buffer f. Size classes run from 1, the coarsest, to
// NoSizes.
int TopBedLayer(int b)
{
    if (NoBedLayers == 2 && FlagTSC != 3) return 1;
    return BtopLayer[b];
}

void LayerFractions(int layer, int b, double* f)
{
    // Slot 0 of BSedDistrib holds the layer thickness, not a fraction, so it is zeroed here
    // instead of copied.
    f[0] = 0.0;
    for (int n = 1; n <= NoSizes; ++n) f[n] = BSedDistrib[layer][n][b];
}

double GrainSizeQuantile(const double* f, double p)
{
    const int last = NoSizes;
    if (last <= 1) return GrainSize[1];
    // cumulative fraction at the class centres, from the finest class upwards
    double cumulative = 0.5 * f[last];
    if (cumulative > p) return GrainSize[last];
    for (int k = last - 1; k >= 1; --k) {
        const double width = f[k + 1] + f[k];
        cumulative += 0.5 * width;
        if (cumulative > p) {
            // Linear interpolation between two class centres. With f = 0.5, 0.3, 0.2 and p = 0.5,
            // cumulative runs 0.1, 0.35, 0.75; at k = 1, w = 2 x 0.25 / 0.8 = 0.625, so the result
            // is 0.625 GrainSize[2] + 0.375 GrainSize[1].
            const double w = 2.0 * (cumulative - p) / width;
            return w * GrainSize[k + 1] + (1.0 - w) * GrainSize[k];
        }
    }
    // Reached when p lies above the centre of the coarsest class: with f[1] = 0.5 the sum ends at
    // 0.75, so p = 0.9 gives GrainSize[1] without extrapolation.
    return GrainSize[1];
}

double CriticalShieldsCurve(int variant, double r)
{
    if (variant == 0) {
        if (r > 500.0) return 0.0624927;
        if (r < 0.2) return 0.6;
        const double L = std::log10(r);
        return std::pow(10.0, -0.99863612 - 0.92539586 * L + 0.54283631 * L * L - 0.084544063 * L * L * L);
    }
    const double q = std::clamp(r, 0.01, 100000.0);
    const double tail = 1.0 - 0.699 * std::exp(-0.015 * q);
    switch (variant) {
    case 1: return 0.075 / (0.5 + q) + 0.03 * tail;
    case 2: return 0.028 / (q + 1.2) + 0.075 * tail;
    case 3: return 0.188 / (1.0 + q) + 0.0475 * tail;
    default: return r;                   // no curve: the run refuses these before any call
    }
}

double HidingFactor(int n, double d50, const double* f)
{
    if (NoSizes <= 1) return 1.0;
    const double d = GrainSize[n];
    if (HidingMode == 2) return std::pow(d / d50, HidingExponent);
    if (HidingMode == 4) {
        // Each pair splits f[k] between the two sums, and equal sizes split it evenly. For sizes 2
        // and 1 with fractions 0.5 each, the coarser has exposed 0.583 and hidden 0.417, a ratio
        // of 1.4; the finer gets the inverse.
        double exposed = 0.0, hidden = 0.0;
        for (int k = 1; k <= NoSizes; ++k) {
            const double dk = GrainSize[k];
            exposed += f[k] * d / (d + dk);
            hidden += dk * f[k] / (d + dk);
        }
        return std::pow(exposed / hidden, HidingExponent);
    }
    return 1.0;
}

double StandardNormalDistribution(double y)
{
    const double t = 1.0 / (1.0 + 0.2316419 * y);
    const double poly =
        t * (0.319381530 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return 1.0 - 0.3989422804 * std::exp(-0.5 * y * y) * poly;
}

// A base of 0 or below (a reference level at or above the surface) takes the smallest factor.
static double RouseFactor(double base, double Z)
{
    // Written as a negation so that a NaN base also takes this exit and never reaches pow.
    if (!(base > 0.0)) return RouseFactorMin;
    return std::clamp(std::pow(base, Z), RouseFactorMin, 1.0);
}

double RouseCarryDown(double z, double a, double h, double Z)
{
    // With h = 1, a = 0.05, z = 0.2 and Z = 1 the factor is 4 x 0.0526 = 0.21.
    if (z - a > 1e-5) return RouseFactor(((h - z) / z) * (a / (h - a)), Z);
    if (z - a < -1e-5) return 1.0 / RouseFactor(((h - a) / a) * (z / (h - z)), Z);
    return 1.0;
}

double BedShearStress(int b, int c)
{
    double tau = 300.0 * Ck[c];
    if (BedShearSource == 1 && Ccellt[c] != 0) tau = std::max(tau, 300.0 * Ck[Ccellt[c]]);
    // The side cells count only where the bottom face covers less than 95 % of the bed cell; index
    // 0 means no neighbour.
    if (BedShearSource == 2 && Csurfb[c] != 0 && Fareaz[Csurfb[c]] < 0.95 * Barea[b]) {
        const int sides[4] = {Ccellw[c], Ccelle[c], Ccelln[c], Ccells[c]};
        for (int x : sides)
            if (x != 0) tau = std::max(tau, 300.0 * Ck[x]);
    }
    return tau;
}

double BedformShearFactor(double h, double d90, double bedform)
{
    double r;
    switch (BedformShearMode) {
    case 1: {
        const double free = h - 0.5 * (d90 + bedform);
        // A bedform that leaves no free depth would give a zero or negative ratio, so the limit
        // stands in for it.
        r = free > 0.0 ? h / free : BedformShearLimit;
        break;
    }
    case 2: {
        const double free = h - 0.5 * bedform;
        r = free > 0.0 ? h / free : BedformShearLimit;
        break;
    }
    case 3: r = std::max(1.0, h / (h - 0.5 * bedform) - 0.25); break;
    default: return 1.0;
    }
    return std::pow(std::min(r, BedformShearLimit), BedformShearExponent);
}

// A cell without a positive roughness (F 16 not given) is floored as the wall laws floor it.
double GrainShearFactor(double d90, int c)
{
    const double ks = Croughness[c] > 1e-6 ? Croughness[c] : 1e-6;
    return std::pow(std::min(1.0, 3.0 * d90 / ks), 0.25);
}

double BedformHeight(double h, double dm, double tm, double thicknessLimit)
{
    // Beyond stage 25 the last factor of B turns negative.
    if (tm > 25.0) return 0.0;
    const double B = 0.11 * h * std::pow(dm / h, 0.3) * (1.0 - std::exp(-0.5 * tm)) * (25.0 - tm);
    return std::min({B, thicknessLimit, 3.0 * h});
}

double BedformRoughness(double d90, double bedform, double h)
{
    return 3.0 * d90 + 1.1 * bedform * (1.0 - std::exp(-25.0 * bedform / (7.3 * h)));
}

// Roughness of a bed whose two upper layers are thicker than d90: grains alone for F 90 2.
static double ThickBedRoughness(double d90, double bedform, double h)
{
    return RoughnessMode == 2 ? 3.0 * d90 : BedformRoughness(d90, bedform, h);
}

double BedRoughness(double d90, double layers, double bedform, double h, double current)
{
    if (RoughnessMode < 2 || RoughnessMode > 6 || RoughnessLayerRule < 0 || RoughnessLayerRule > 3) return current;
    if (layers > d90) return ThickBedRoughness(d90, bedform, h);
    switch (RoughnessLayerRule) {
    case 1: return Roughness;
    case 3: return std::max(Roughness, 3.0 * layers);
    // With d90 = 0.01, layers = 0.001 and Roughness = 0.05 this gives 0.01, where
    // FormulaBedRoughness under rule 0 gives 0.05.
    default: return std::max(std::min(d90, Roughness), 3.0 * layers);
    }
}

double FormulaBedRoughness(double d90, double layers, double bedform, double h, double current)
{
    if (RoughnessMode < 2 || RoughnessMode > 6 || RoughnessLayerRule < 0 || RoughnessLayerRule > 1) return current;
    if (layers > d90) return ThickBedRoughness(d90, bedform, h);
    return RoughnessLayerRule == 1 ? Roughness : std::max(Roughness, 3.0 * layers);
}
