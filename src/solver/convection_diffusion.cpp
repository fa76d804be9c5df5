// Convection-diffusion coefficients of every transport equation: power-law weighting of the
// diffusion on horizontal surfaces, full diffusion plus upwind convection on side surfaces, the
// second-order upwind scheme of K 6 = 1, stratification damping, the extra exchange of F 176 and
// the transient scaling of F 61. The drivers call it after the fluxes and the eddy viscosity.
#include "solver/convection_diffusion.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "physics/water_density.h"
#include "solver/equation_system.h"
#include "solver/multi_neighbour_coefficients.h"

namespace {

// Coefficient arrays and neighbours by side code 1..6 (south, east, north, west, bottom, top).
struct Sides {
    double* a[7];
    double* aa[7];
    const int* nb[7];
    const double* half[7];   // half width of a cell across a surface of that side, m
};

Sides CurrentSides()
{
    return {{nullptr, Cas, Cae, Can, Caw, Cab, Cat},
            {nullptr, Cass, Caee, Cann, Caww, Cabb, Catt},
            {nullptr, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt},
            {nullptr, Cjdist, Cidist, Cjdist, Cidist, Ckdist, Ckdist}};
}

constexpr int Opposite[7] = {0, 3, 4, 1, 2, 6, 5};

inline bool IsSide(int code) { return code >= 1 && code <= 6; }
inline bool Horizontal(int s) { return Ftype1[s] == 5 || Ftype2[s] == 5; }

// Settings of one assembly, read once.
struct Assembly {
    double a;            // diffusivity multiplier
    bool constant;       // F 24 6: constant diffusivities of F 77
    bool minOnly;        // F 71 3: horizontal surfaces diffuse with MinGamma alone
    bool damping;        // F 71 > 0 and F 40 > 0
    bool extra;          // F 176 first value > 0
};

Assembly CurrentAssembly()
{
    return {DiffusivityMultiplier(), TurbulenceModel == 6, TurbDensFlag == 3,
            TurbDensFlag > 0 && DensityDampingFactor > 0.0, ExtraExchangeMode > 0};
}

// Face diffusion D = g Farea w a (kg/s) of surface s with both cells present, w = 1/(d1 + d2), and
// the face diffusivity g (kg/(m s)) interpolated with the other cell's half width as weight.
struct Diffusion {
    double d, g;
};
inline Diffusion FaceDiffusion(int s, int c1, int c2, bool horizontal, const Assembly& k)
{
    const double d1 = Fdist1[s], d2 = Fdist2[s];
    const double w = 1.0 / (d1 + d2 + 1e-20);   // 1/m
    double g;
    if (k.constant) {
        g = horizontal ? ConstantViscosityVertical : ConstantViscosityHorizontal;
    } else {
        const double* x = horizontal ? CnutVertical : Cnut;
        g = (d1 * x[c2] + d2 * x[c1]) * w;
    }
    g = std::max(g, MinGamma);
    if (k.minOnly && horizontal) g = MinGamma;
    return {g * Farea[s] * w * k.a, g};
}

inline void Assign(double* const* a, int c, int code, double v)
{
    if (c > 0 && IsSide(code)) a[code][c] = v;
}

// Diffusion part of the power-law scheme through surface s with both cells present (kg/s):
// horizontal surfaces weight D by A F 75 (and the damping), side surfaces take the side factor;
// plus the extra exchange of F 176.
inline double PowerLawDiffusion(int s, int c1, int c2, double flux, const Assembly& k, double vertical,
                                double horizontal)
{
    const bool flat = Horizontal(s);
    const double d = FaceDiffusion(s, c1, c2, flat, k).d;
    double factor = horizontal;
    if (flat) {
        factor = PowerLawWeight(flux, d) * vertical;
        if (k.damping) factor *= StratificationDampingFactor(s, c1, c2);
    }
    double f = factor * d;
    if (k.extra) f += ExtraHorizontalExchange(s, c1, c2);
    return f;
}

// Power-law scheme: horizontal surfaces weight the diffusion by A, side surfaces keep it whole;
// convection enters upwind. Each surface writes its own two (cell, side) entries.
void PowerLawSurfaces(int first, int last)
{
    const Assembly k = CurrentAssembly();
    const Sides sides = CurrentSides();
    const double vertical = VerticalDiffusionFactor, horizontal = HorizontalDiffusionFactor;
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        const double flux = Fflux[s];
        const double f = c1 > 0 && c2 > 0 ? PowerLawDiffusion(s, c1, c2, flux, k, vertical, horizontal) : 0.0;
        Assign(sides.a, c1, Ftype1[s], f + std::max(-flux, 0.0));
        Assign(sides.a, c2, Ftype2[s], f + std::max(flux, 0.0));
    }
}

// Regular orientation: Fcell1 sees a surface as its north, top or east side, Fcell2 as its
// south, bottom or west side.
inline bool RegularSide1(int code) { return code == 3 || code == 6 || code == 2; }
inline bool RegularSide2(int code) { return code == 4 || code == 5 || code == 1; }

// Second-order upwind, diffusion pass: D (damped on horizontal surfaces, never below the
// diffusion of MinGamma) and the extra exchange; second-neighbour coefficients cleared.
void SecondOrderDiffusion(int first, int last)
{
    const Assembly k = CurrentAssembly();
    const Sides sides = CurrentSides();
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        double f = 0.0;
        if (c1 > 0 && c2 > 0) {
            const bool flat = Horizontal(s);
            const Diffusion d = FaceDiffusion(s, c1, c2, flat, k);
            f = d.d;
            if (flat && k.damping) f = d.d * std::max(StratificationDampingFactor(s, c1, c2), MinGamma / d.g);
            if (k.extra) f += ExtraHorizontalExchange(s, c1, c2);
        }
        Assign(sides.a, c1, Ftype1[s], f);
        Assign(sides.aa, c1, Ftype1[s], 0.0);
        Assign(sides.a, c2, Ftype2[s], f);
        Assign(sides.aa, c2, Ftype2[s], 0.0);
    }
}

// Second-order upwind, convection pass: the face value l U + (1 - l) UU extrapolated from the
// upwind cell U and its far neighbour UU, l = (2 h(U) + h(UU)) / (h(U) + h(UU)). Sequential: a
// surface adds to the upwind cell's coefficient toward UU, the entry of the next surface upstream.
void SecondOrderConvection(int first, int last)
{
    const Sides sides = CurrentSides();
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if ((Fmulti && Fmulti[s] != 0) || (c1 <= 0 && c2 <= 0)) continue;
        const double flux = Fflux[s];
        const int t1 = Ftype1[s], t2 = Ftype2[s];
        int down, up, sd, suu;   // downwind and upwind cell, downwind side, side from U toward UU
        if (flux < 0.0) {
            down = c1, up = c2, sd = t1;
            if ((sd == 3 && t2 == 1) || sd == 6 || (sd == 2 && t2 == 4)) suu = sd;
            else if (sd == 2 || sd == 3) suu = Opposite[IsSide(t2) ? t2 : 0];   // cells not facing each other
            else continue;
        } else {
            down = c2, up = c1, sd = t2;
            if ((sd == 4 && t1 == 2) || sd == 5 || (sd == 1 && t1 == 3)) suu = sd;
            else if (sd == 4 || sd == 1) suu = Opposite[IsSide(t1) ? t1 : 0];
            else continue;
        }
        if (suu == 0 || down <= 0 || sides.nb[sd][down] == 0) continue;
        const int uu = up > 0 ? sides.nb[suu][up] : 0;
        const double mag = std::fabs(flux);
        double l = 1.0;
        if (uu > 0) {
            const double* h = sides.half[suu];
            l = (2.0 * h[up] + h[uu]) / (h[up] + h[uu]);
        }
        sides.a[sd][down] += l * mag;
        sides.aa[sd][down] = (1.0 - l) * mag;
        if (uu > 0) sides.a[suu][up] += (l - 1.0) * mag;
    }
}

void RefuseMissingSecondNeighbours()
{
    if (!Caee || !Caww || !Cass || !Cann || !Catt || !Cabb)
        FatalExit(1, " Convection-diffusion coefficients",
                  "Error: the second-order upwind scheme of equation %d (K 6, F 63) needs second-neighbour "
                  "coefficients, which this run has not allocated\n",
                  Equation);
}

// Side codes that a regular-grid assembly refuses: Fcell1 must see the surface as its east, north
// or top side (2, 3, 6), Fcell2 as its west, south or bottom side (4, 1, 5); 0 is skipped.
inline bool IrregularSide1(int code) { return code == 1 || code == 4 || code == 5; }
inline bool IrregularSide2(int code) { return code == 2 || code == 3 || code == 6; }

// Uniform-grid second-order upwind on the surfaces first..last: face value 1.5 U - 0.5 UU, the
// diffusion D max(factor, MinGamma / g) without the power law. Each surface writes only its two
// cells' entries on its own sides, so the loop threads; `firstSideOnly` writes Fcell1's side alone.
void UniformUpwindSurfaces(int first, int last, bool firstSideOnly = false)
{
    if (last < first) return;
    const Assembly k = CurrentAssembly();
    const Sides sides = CurrentSides();
    const double vertical = VerticalDiffusionFactor, horizontal = HorizontalDiffusionFactor;
    // by side code: UU's neighbour array (taken at the other cell) and the cell's opposite surface
    const int* const far[7] = {nullptr, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt};
    const int* const back[7] = {nullptr, Csurfn, Csurfw, Csurfs, Csurfe, Csurft, Csurfb};
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s], t1 = Ftype1[s], t2 = Ftype2[s];
        if (c1 <= 0 || c2 <= 0) {
            Assign(sides.a, c1, t1, 0.0), Assign(sides.aa, c1, t1, 0.0);
            Assign(sides.a, c2, t2, 0.0), Assign(sides.aa, c2, t2, 0.0);
            continue;
        }
        const double flux = Fflux[s];
        const bool flat = Horizontal(s);
        const Diffusion d = FaceDiffusion(s, c1, c2, flat, k);
        double factor = flat ? vertical : horizontal;
        if (flat && k.damping) factor *= StratificationDampingFactor(s, c1, c2);
        double f = d.d * std::max(factor, MinGamma / d.g);
        if (k.extra) f += ExtraHorizontalExchange(s, c1, c2);
        if (t1 == 2 || t1 == 3 || t1 == 6) {
            const int uu = far[t1][c2];
            double a = f + std::max(-flux, 0.0), aa = 0.0;
            if (uu > 0) a = f + std::max(-1.5 * flux, 0.0), aa = flux < 0.0 ? 0.5 * flux : 0.0;
            sides.a[t1][c1] = a + std::max(-0.5 * Fflux[back[t1][c1]], 0.0);
            sides.aa[t1][c1] = aa;
        }
        if (firstSideOnly) continue;
        if (t2 == 4 || t2 == 1 || t2 == 5) {
            const int uu = far[t2][c1];
            double a = f + std::max(flux, 0.0), aa = 0.0;
            if (uu > 0) a = f + std::max(1.5 * flux, 0.0), aa = flux > 0.0 ? -0.5 * flux : 0.0;
            sides.a[t2][c2] = a + std::max(0.5 * Fflux[back[t2][c2]], 0.0);
            sides.aa[t2][c2] = aa;
        }
    }
}

bool SecondOrder() { return Equation >= 0 && Equation < EquationSlots && ConvectionScheme[Equation] == 1; }

inline double HorizontalSpeed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

}  // namespace

double PowerLawWeight(double flux, double d)
{
    const double p = std::fabs(flux) / (1e-20 + d);
    const double t = 1.0 - 0.1 * p;
    if (t <= 0.0) return 0.0;
    const double t2 = t * t;
    return t2 * t2 * t;
}

double DiffusivityMultiplier()
{
    const int m = TurbulenceModel;
    if ((m == 15 || m == 16) && Equation > 3) return 0.5;
    if (m == 1 && Equation >= 4) return 1.3900472616068946;
    if (m == 14 && Equation == 5) return 1.5;
    return 1.0;
}

double StratificationDampingFactor(int, int c1, int c2)
{
    if (DampingExponent == 0.0) return 1.0;
    if (NoComponents < 1 || !Ccomp) return 1.0;          // no temperature: no stratification
    const double* temp = Ccomp[0];
    const double dz = Ckdist[c1] + Ckdist[c2];           // m
    const double n2 = -9.81 * (WaterDensity(temp[c2]) - WaterDensity(temp[c1])) / dz;   // 1/s2
    const double du = HorizontalSpeed(c1) - HorizontalSpeed(c2) + 1e-6;                       // m/s
    if (du == 0.0) return 1.0;
    double ri = n2 * (dz / du) * (dz / du);
    if (!(ri > 0.0)) ri = 0.0;
    const double x = DensityDampingFactor == 0.0 ? 0.0 : 10.0 * DensityDampingFactor * ri;
    return std::pow(std::pow(1.0 + x, -1.5), DampingExponent);
}

double ExtraHorizontalExchange(int s, int c1, int c2)
{
    const int mode = ExtraExchangeMode;
    if (Ftype1[s] > 4 || mode < 1 || mode > 4) return 0.0;
    if ((mode == 2 || mode == 4) && Ccellb[c1] != 0 && Ccellb[c2] != 0) return 0.0;   // away from the bed
    const double um = 0.5 * (Cu[c1] + Cu[c2]), vm = 0.5 * (Cv[c1] + Cv[c2]);
    double v = 1000.0 * Farea[s] * ExtraExchangeCoef * std::sqrt(um * um + vm * vm);   // kg/s
    if (mode >= 3) {
        if (!Bedform || !Bdepth) return 0.0;
        const int b1 = Cbedcell[c1], b2 = Cbedcell[c2];
        v *= 0.5 * (Bedform[b1] + Bedform[b2]) / (Bdepth[b1] + Bdepth[b2] + 1e-30);
    }
    return v;
}

void AssembleConvectionDiffusionSurfaces(int first, int last)
{
    if (SecondOrder())
        FatalExit(1, " Convection-diffusion coefficients",
                  "Error: the second-order upwind coefficients of equation %d are assembled in one pass, not on "
                  "slices of the surfaces\n",
                  Equation);
    PowerLawSurfaces(first, last);
}

void FinishConvectionDiffusionCoefficients()
{
    if (!(TimeStep > 1e-8 && TimeAveragingFactor > 1e-8)) return;
    const double keep = 1.0 - TimeAveragingFactor;
    #pragma omp parallel for schedule(static)
    for (int c = 1; c <= NoCells; ++c) {
        Cas[c] *= keep;
        Cae[c] *= keep;
        Can[c] *= keep;
        Caw[c] *= keep;
        Cab[c] *= keep;
        Cat[c] *= keep;
    }
}

void AssembleConvectionDiffusionCoefficients(int first, int last)
{
    Cidist[0] = Cjdist[0] = Cu[0] = Cv[0] = 0.0;
    if (!SecondOrder()) {
        PowerLawSurfaces(first, last);
        FinishConvectionDiffusionCoefficients();
    } else {
        RefuseMissingSecondNeighbours();
        SecondOrderDiffusion(first, last);
        SecondOrderConvection(first, last);
    }
    SetMultiNeighbourCoefficients();
}

void AssembleSecondOrderUpwindCoefficients(int first, int last)
{
    RefuseMissingSecondNeighbours();
    Cidist[0] = Cjdist[0] = 0.0;
    Fflux[0] = 0.0;
    // the first surface of irregular orientation and the side that fails, found before any write
    int bad = INT_MAX;
    #pragma omp parallel for schedule(static) reduction(min : bad)
    for (int s = first; s <= last; ++s)
        if (Fcell1[s] > 0 && Fcell2[s] > 0 && (IrregularSide1(Ftype1[s]) || IrregularSide2(Ftype2[s])))
            bad = std::min(bad, s);
    const int end = bad == INT_MAX ? last : bad - 1;
    UniformUpwindSurfaces(first, end);
    if (bad == INT_MAX) return;
    const int c1 = Fcell1[bad], c2 = Fcell2[bad];
    if (IrregularSide1(Ftype1[bad])) {
        FatalExit(-77, nullptr, "Error in second-order upwind coefficients: surface %d, cell %d, side %d\n", bad, c1,
                  Ftype1[bad]);
    }
    UniformUpwindSurfaces(bad, bad, true);   // Fcell1's side is sound and is written first
    FatalExit(-78, nullptr, "Error in second-order upwind coefficients: surface %d, cell %d, side %d\n", bad, c2,
              Ftype2[bad]);
}

void coefficient1(int first, int last)
{
    Cidist[0] = Cjdist[0] = Cu[0] = Cv[0] = 0.0;
    const Assembly k = CurrentAssembly();
    const Sides sides = CurrentSides();
    const double vertical = VerticalDiffusionFactor, horizontal = HorizontalDiffusionFactor;
    int irregular = 0;
    #pragma omp parallel for schedule(static) reduction(+ : irregular)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s], t1 = Ftype1[s], t2 = Ftype2[s];
        if (c1 <= 0 || c2 <= 0) {
            // no convective part enters from outside
            Assign(sides.a, c1, t1, 0.0);
            Assign(sides.a, c2, t2, 0.0);
            continue;
        }
        const double flux = Fflux[s];
        const double f = PowerLawDiffusion(s, c1, c2, flux, k, vertical, horizontal);
        if (RegularSide1(t1)) sides.a[t1][c1] = f + std::max(-flux, 0.0);
        else ++irregular;
        if (RegularSide2(t2)) sides.a[t2][c2] = f + std::max(flux, 0.0);
        else ++irregular;
    }
    if (irregular == 0) return;
    // the lines in surface order, after the loop and on the calling thread
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if (c1 <= 0 || c2 <= 0) continue;
        if (!RegularSide1(Ftype1[s]))
            AppendToBoogie("Error in coefficient1 computation, surface %d, cell %d, type %d\n", s, c1, Ftype1[s]);
        if (!RegularSide2(Ftype2[s]))
            AppendToBoogie("Error in coefficient1 computation, surface %d, cell %d, type %d\n", s, c2, Ftype2[s]);
    }
}

void SetPowerLawCoefficients(int first, int last)
{
    const double a = DiffusivityMultiplier();
    const Sides sides = CurrentSides();
    const bool minOnly = TurbDensFlag == 3;
    const double vertical = VerticalDiffusionFactor, horizontal = HorizontalDiffusionFactor;
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        const double flux = Fflux[s];
        double f = 0.0;
        if (c1 > 0 && c2 > 0) {
            const bool flat = Horizontal(s);
            const double d1 = Fdist1[s], d2 = Fdist2[s];
            const double w = 1.0 / (d1 + d2 + 1e-20);
            const double g = (minOnly && flat) ? MinGamma : (d1 * Cnut[c2] + d2 * Cnut[c1]) * w;
            const double d = g * Farea[s] * w * a;
            const double factor = flat ? PowerLawWeight(flux, d) * vertical : horizontal;
            f = std::max(factor * d, MinGamma * Farea[s] * w * a);   // D max(factor, MinGamma / g)
        }
        Assign(sides.a, c1, Ftype1[s], f + std::max(-flux, 0.0));
        Assign(sides.a, c2, Ftype2[s], f + std::max(flux, 0.0));
    }
}
