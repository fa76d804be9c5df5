// Coefficients of the suspended-sediment equation, surface by surface: upwind convection of the
// face mass flux less the settling flux 1000 w Fareaz on horizontal surfaces, power-law diffusion
// on those surfaces (with the density damping), full diffusion on side surfaces, floored at the
// diffusion of MinGamma; then the F 61 scaling. The morphology loop builds Cap and Csource.
#include "sediment/suspended_sediment_coefficients.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/multi_neighbour_coefficients.h"
#include "solver/convection_diffusion.h"

namespace {

// Settings of one assembly, read once.
struct SedimentAssembly {
    bool constant;                                // F 24 6: constant viscosities of F 77
    bool minOnTop;                                // F 71 3: MinGamma on the top-face surfaces
    bool damping;                                 // F 71 > 0 and F 40 > 0
    double horizontal, vertical;                  // F 76 factors
};

SedimentAssembly CurrentSedimentAssembly()
{
    return {TurbulenceModel == 6, TurbDensFlag == 3, TurbDensFlag > 0 && DensityDampingFactor > 0.0,
            HorizontalDiffusionFactor, VerticalDiffusionFactor};
}

inline bool TopFace(int s) { return Ftype1[s] == 6 || Ftype2[s] == 6; }
inline bool BottomFace(int s) { return Ftype1[s] == 5 || Ftype2[s] == 5; }

// Coefficients of surface s for its two cells, fall velocity w (m/s): the cell behind (c1) gets
// D' + max(-F, 0), the cell ahead (c2) D' + max(F, 0), F the mass flux less 1000 w Fareaz on a
// top-face surface (kg/s).
struct FacePair {
    double a1, a2;
};
inline FacePair SedimentFace(int s, double w, const SedimentAssembly& k)
{
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const bool top = TopFace(s), bottom = BottomFace(s);
    double f = Fflux[s];
    if (top) f -= 1000.0 * w * Fareaz[s];
    double d = 0.0;
    if (c1 > 0 && c2 > 0) {
        const double d1 = Fdist1[s], d2 = Fdist2[s];
        const double r = 1.0 / (d1 + d2 + 1e-20);     // 1/m
        double nu;
        if (k.constant) nu = bottom ? ConstantViscosityVertical : ConstantViscosityHorizontal;
        else {
            const double* v = bottom ? CnutVertical : Cnut;
            nu = (d1 * v[c2] + d2 * v[c1]) * r;
        }
        if (k.minOnTop && top) nu = MinGamma;
        const double diffusion = nu * Farea[s] * r;   // kg/s
        // power-law weight A = max(0, (1 - 0.1 P)^5), 0 above P = 20
        const double p = std::fabs(f / (diffusion + 1e-20));
        const double t = 1.0 - 0.1 * p;
        const double a = t > 0.0 ? t * t * t * t * t : 0.0;
        double g = top ? a * k.vertical : k.horizontal;
        if (k.damping && bottom) g *= StratificationDampingFactor(s, c1, c2);
        d = std::max(g, MinGamma / (nu + 1e-20)) * diffusion;
    }
    return {d + std::max(-f, 0.0), d + std::max(f, 0.0)};
}

// Side code 1..6 -> the array it writes (south, east, north, west, bottom, top); 0 writes nothing.
struct Targets {
    double* a[7];
};
inline void Store(const Targets& t, int c, int code, double v)
{
    if (c > 0 && code >= 1 && code <= 6 && t.a[code]) t.a[code][c] = v;
}

// The surfaces first..last with fall velocity w into the arrays of t; a surface writes only its
// own two (cell, side) entries, so the loop threads without races.
void AssembleSurfaces(int first, int last, double w, const Targets& t)
{
    const SedimentAssembly k = CurrentSedimentAssembly();
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int t1 = Ftype1[s], t2 = Ftype2[s];
        if (!(t1 >= 1 && t1 <= 6 && t.a[t1]) && !(t2 >= 1 && t2 <= 6 && t.a[t2])) continue;   // nothing to write
        const FacePair p = SedimentFace(s, w, k);
        Store(t, Fcell1[s], t1, p.a1);
        Store(t, Fcell2[s], t2, p.a2);
    }
}

bool ScalesTransient() { return TimeStep > 1e-8 && TimeAveragingFactor > 1e-8; }

// Every cell 1..NoCells of the given arrays times (1 - F 61).
void ScaleArrays(double* const* arrays, int n)
{
    const double keep = 1.0 - TimeAveragingFactor;
    for (int m = 0; m < n; ++m) {
        double* a = arrays[m];
        #pragma omp parallel for schedule(static)
        for (int c = 1; c <= NoCells; ++c) a[c] *= keep;
    }
}

}  // namespace

void RefuseSedimentSchemesNotInThisBuild()
{
    if (MultiNeighbourCells > 0 && FlagTSC >= 2)
        FatalExit(1, nullptr,
                  "Error: F 137 %d with F 37 %d in control: the bed of cells with several neighbours changes by "
                  "the continuity of the bottom cells, which F 37 1 sets up; use F 37 1 with F 137\n",
                  MultiNeighbourCells, FlagTSC);
}

void AssembleSedimentCoefficients(int first, int last)
{
    AssembleSurfaces(first, last, FallVelocity[1], Targets{{nullptr, Cas, Cae, Can, Caw, Cab, Cat}});
    if (ScalesTransient()) {
        double* arrays[6] = {Cae, Caw, Can, Cas, Cab, Cat};
        ScaleArrays(arrays, 6);
    }
    SetMultiNeighbourCoefficients();
}

// The side coefficients do not depend on the size: they are assembled and scaled once, then the
// vertical rows of every size (only the top-face surfaces carry the fall velocity).
void AssembleSedimentCoefficientsMultiSize(int first, int last)
{
    if (!CatSize || !CabSize || NoSizes < 1)
        FatalExit(1, " Sediment coefficients",
                  "Error in AssembleSedimentCoefficientsMultiSize: the per-size coefficient rows do not exist "
                  "(they need more than one size or F 37 3)\n");
    AssembleSurfaces(first, last, 0.0, Targets{{nullptr, Cas, Cae, Can, Caw, nullptr, nullptr}});
    for (int s = 1; s <= NoSizes; ++s)
        AssembleSurfaces(first, last, FallVelocity[s],
                         Targets{{nullptr, nullptr, nullptr, nullptr, nullptr, CabSize[s], CatSize[s]}});
    if (ScalesTransient()) {
        double* sides[4] = {Cae, Caw, Can, Cas};
        ScaleArrays(sides, 4);
        for (int s = 1; s <= NoSizes; ++s) {
            double* rows[2] = {CatSize[s], CabSize[s]};
            ScaleArrays(rows, 2);
        }
    }
    SetMultiNeighbourCoefficients();
}
