// Surface mass fluxes of the collocated grid: the velocity interpolated to the surface plus a
// Rhie-Chow term that couples the flux to the pressure field. One kernel per variant of the
// pressure difference, so that the surface loop carries no switch on the variant.
#include "solver/surface_fluxes.h"

#include <algorithm>
#include <cmath>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

double RelaxVelocityInverse = 1.0;

namespace {

// Rhie-Chow variants: the pressure difference, the far cells it needs and its limiter.
enum class Variant {
    Standard,        // F 113 0 or 1: compact minus interpolated central differences
    Dry,             // 2: standard, no flux through very low surfaces
    Compact,         // 3: a missing far cell contributes the compact difference
    CompactLimited,  // 4: as 3, the term at most 0.2 of the velocity flux
    OneSided,        // 5: one-sided differences at a missing far cell, none in shallow single cells
    MeanGradient,    // 6: plain mean of the two central differences, one-sided where missing
    MeanLimited,     // 7: as 6 with both far cells, limited as 4
    CornerLimited,   // 8: as 7, limited only at shoreline corner cells
    Density,         // other F 113 with F 69 sixth value >= 1: density pressure differences added
    CornerCells,     // F 235 13: standard, doubled at shoreline corner cells
    Piezometric      // F 36 11: standard on p + 9810 z across side surfaces
};

constexpr bool NeedsBothFarCells(Variant v)
{
    return v == Variant::Standard || v == Variant::Dry || v == Variant::MeanLimited || v == Variant::CornerLimited ||
           v == Variant::CornerCells || v == Variant::Piezometric;
}
constexpr bool AveragesOldTime(Variant v)
{
    return v != Variant::OneSided && v != Variant::CornerLimited && v != Variant::CornerCells;
}
constexpr bool HorizontalTermDropped(Variant v)   // by DensitySource above 9
{
    return v != Variant::CornerLimited && v != Variant::CornerCells;
}
constexpr bool MeanOfGradients(Variant v)
{
    return v == Variant::MeanGradient || v == Variant::MeanLimited || v == Variant::CornerLimited;
}

struct FluxOptions {
    bool average;             // transient run with F 61: velocities averaged with the old time level
    bool noHorizontalTerm;    // DensitySource above 9
    double scale;             // RelaxVelocityInverse |F 21|
};

FluxOptions CurrentOptions()
{
    FluxOptions k;
    k.average = TimeStep > 1e-8 && TimeAveragingFactor > 1e-8 && Cu_old && Cv_old && Cw_old;
    k.noHorizontalTerm = DensitySource > 9;
    k.scale = RelaxVelocityInverse * std::fabs(RhieChowRelaxation);
    return k;
}

// The variant in force; a setting that would leave the fluxes as they are is refused.
Variant VariantInForce()
{
    if (FreeSurfaceMethod == 11) return Variant::Piezometric;
    if (CornerCellMode == 13) return Variant::CornerCells;
    if (RhieChowVariant == 0 && RhieChowMode == 0) return Variant::Standard;
    switch (RhieChowMode) {
    case 1: return Variant::Standard;
    case 2: return Variant::Dry;
    case 3: return Variant::Compact;
    case 4: return Variant::CompactLimited;
    case 5: return Variant::OneSided;
    case 6: return Variant::MeanGradient;
    case 7: return Variant::MeanLimited;
    case 8: return Variant::CornerLimited;
    default: break;
    }
    if (RhieChowVariant >= 1) return Variant::Density;
    FatalExit(1, " Surface fluxes",
              "Error: F 113 %d with F 69 sixth value %d computes no surface fluxes; use F 113 0 to 8 or an "
              "F 69 sixth value of at least 1\n",
              RhieChowMode, RhieChowVariant);
}

inline bool Horizontal(int j) { return Ftype1[j] == 5 || Ftype2[j] == 5; }

// Pressure of a cell for the variant (Pa): piezometric across side surfaces with F 36 11.
template <Variant V>
inline double PressureAt(int c, bool side)
{
    if constexpr (V == Variant::Piezometric) return side ? Pres[c] + 9810.0 * Czcenter[c] : Pres[c];
    return Pres[c];
}

// Pressure difference of the variant at surface j (Pa): the interpolated central differences
// across the two cells minus the compact difference across the surface. False when the far
// cells that the variant needs are missing.
template <Variant V>
inline bool PressureDifference(int j, int c1, int c2, double o, double r, double& dp)
{
    const int f1 = Ffarcell1[j], f2 = Ffarcell2[j];
    const bool has1 = f1 > 0, has2 = f2 > 0;
    if (NeedsBothFarCells(V) ? !(has1 && has2) : !(has1 || has2)) return false;
    const bool side = Ftype1[j] < 5;
    const double p1 = PressureAt<V>(c1, side), p2 = PressureAt<V>(c2, side);
    const double q1 = has1 ? PressureAt<V>(f1, side) : 0.0, q2 = has2 ? PressureAt<V>(f2, side) : 0.0;
    double g1, g2;
    if constexpr (V == Variant::Compact || V == Variant::CompactLimited) {
        g1 = has1 ? 0.5 * (p2 - q1) : p2 - p1;
        g2 = has2 ? 0.5 * (q2 - p1) : p2 - p1;
    } else {
        g1 = has1 ? 0.5 * (p2 - q1) : 0.5 * (4.0 * p2 - 3.0 * p1 - q2);
        g2 = has2 ? 0.5 * (q2 - p1) : 0.5 * (3.0 * p2 - 4.0 * p1 + q1);
    }
    if constexpr (V == Variant::Density) {
        const bool south = Ftype1[j] == 1 || Ftype2[j] == 1, east = Ftype1[j] == 2 || Ftype2[j] == 2;
        if (south) {
            g1 += 0.5 * CdensPresJ[c1];
            g2 += 0.5 * CdensPresJ[c2];
        }
        if (east) {
            g1 += 0.5 * CdensPresI[c1];
            g2 += 0.5 * CdensPresI[c2];
        }
        dp = o * g1 + r * g2 - p2 + p1;
        if (south || east) dp -= FdensPres[j];
        return true;
    }
    dp = MeanOfGradients(V) ? 0.5 * (g1 + g2) - p2 + p1 : p1 - p2 + o * g1 + r * g2;
    return true;
}

// The Rhie-Chow term kept to at most 0.2 of the velocity flux t, with its sign.
inline double Limited(double term, double t)
{
    return std::copysign(std::min(std::fabs(term), 0.2 * std::fabs(t)), term);
}

inline bool OnlyCellOfColumn(int c) { return Ccellt[c] == 0 && Ccellb[c] == 0; }

// Mass flux of surface j (kg/s): 1000 (A . u_f + R), u_f interpolated with the other cell's
// half width as weight, R in m3/s.
template <Variant V>
inline double SurfaceFlux(int j, const FluxOptions& k)
{
    const int c1 = Fcell1[j], c2 = Fcell2[j];
    if (c1 <= 0 || c2 <= 0) return 0.0;
    const double o = Fdist2[j] / (Fdist1[j] + Fdist2[j]), r = 1.0 - o;
    double u = o * Cu[c1] + r * Cu[c2], v = o * Cv[c1] + r * Cv[c2], w = o * Cw[c1] + r * Cw[c2];
    if (AveragesOldTime(V) && k.average) {
        u = 0.5 * (u + o * Cu_old[c1] + r * Cu_old[c2]);
        v = 0.5 * (v + o * Cv_old[c1] + r * Cv_old[c2]);
        w = 0.5 * (w + o * Cw_old[c1] + r * Cw_old[c2]);
    }
    const double t = Fareax[j] * u + Fareay[j] * v + Fareaz[j] * w;   // m3/s
    double term = 0.0;
    double dp;
    if (PressureDifference<V>(j, c1, c2, o, r, dp))
        term = (o * CinvAp[c1] + r * CinvAp[c2]) * k.scale * Farea[j] * Farea[j] * dp;
    if (HorizontalTermDropped(V) && k.noHorizontalTerm && Horizontal(j)) term = 0.0;
    if constexpr (V == Variant::OneSided) {
        if (OnlyCellOfColumn(c1) && OnlyCellOfColumn(c2) && (MinimumDepth > Ckdist[c1] || MinimumDepth > Ckdist[c2]))
            term = 0.0;
    }
    if constexpr (V == Variant::CompactLimited || V == Variant::MeanLimited) term = Limited(term, t);
    if constexpr (V == Variant::CornerLimited) {
        if (Ctrekant[c1] > 0 || Ctrekant[c2] > 0) term = Limited(term, t);
    }
    if constexpr (V == Variant::CornerCells) {
        if (Ctrekant[c1] > 0 || Ctrekant[c2] > 0) term *= 2.0;
    }
    if constexpr (V == Variant::Dry) {
        const double height = 0.5 * (Pz[Fpoint4[j]] + Pz[Fpoint3[j]] - Pz[Fpoint2[j]] - Pz[Fpoint1[j]]);   // m
        if (DryDepthLimit > std::fabs(height)) return 0.0;
    }
    return 1000.0 * (t + term);
}

template <Variant V>
void FluxesOf(int first, int last, const FluxOptions& k)
{
    #pragma omp parallel for schedule(static)
    for (int j = first; j <= last; ++j) Fflux[j] = SurfaceFlux<V>(j, k);
}

void FluxesOfRange(Variant v, int first, int last)
{
    const FluxOptions k = CurrentOptions();
    switch (v) {
    case Variant::Standard: FluxesOf<Variant::Standard>(first, last, k); break;
    case Variant::Dry: FluxesOf<Variant::Dry>(first, last, k); break;
    case Variant::Compact: FluxesOf<Variant::Compact>(first, last, k); break;
    case Variant::CompactLimited: FluxesOf<Variant::CompactLimited>(first, last, k); break;
    case Variant::OneSided: FluxesOf<Variant::OneSided>(first, last, k); break;
    case Variant::MeanGradient: FluxesOf<Variant::MeanGradient>(first, last, k); break;
    case Variant::MeanLimited: FluxesOf<Variant::MeanLimited>(first, last, k); break;
    case Variant::CornerLimited: FluxesOf<Variant::CornerLimited>(first, last, k); break;
    case Variant::Density: FluxesOf<Variant::Density>(first, last, k); break;
    case Variant::CornerCells: FluxesOf<Variant::CornerCells>(first, last, k); break;
    case Variant::Piezometric: FluxesOf<Variant::Piezometric>(first, last, k); break;
    }
}

// Nested blocks exchange through their links (connection sources), not through a surface flux.
void CloseNestLinkSurfaces()
{
    if (!NestLinkSurface) return;
    const int links = std::min(NoNestLinks, MaxNestLinks - 1);
    for (int n = 1; n <= links; ++n) {
        const int s = NestLinkSurface[n];
        if (s >= 1 && s <= NoSurfaces) Fflux[s] = 0.0;
    }
}

// Sum of the fluxes through the listed neighbours' surfaces facing the cell (kg/s).
inline double ListedFluxSum(int count, const int* firstListed, const int* facing)
{
    double sum = 0.0;
    for (int m = 0; m < count; ++m) {
        const int n = firstListed[0] + m;
        if (n >= 1 && n <= NoCells) sum += Fflux[facing[n]];
    }
    return sum;
}

// A side with several neighbours carries the sum of their fluxes on the cell's own surface.
// Sequential: the first listed neighbour's facing surface can be the cell's own surface, which
// another cell's sum may read.
void SumMultiNeighbourSides()
{
    if (MultiNeighbourCells <= 0 || !CnoE || !CnoW || !CnoN || !CnoS) return;
    for (int c = 1; c <= NoCells; ++c) {
        if (CnoE[c] > 0) Fflux[Csurfe[c]] = ListedFluxSum(CnoE[c], CnbListE[c], Csurfw);
        if (CnoW[c] > 0) Fflux[Csurfw[c]] = ListedFluxSum(CnoW[c], CnbListW[c], Csurfe);
        if (CnoS[c] > 0) Fflux[Csurfs[c]] = ListedFluxSum(CnoS[c], CnbListS[c], Csurfn);
        if (CnoN[c] > 0) Fflux[Csurfn[c]] = ListedFluxSum(CnoN[c], CnbListN[c], Csurfs);
    }
}

inline double HorizontalSpeed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

// F 203 4: through flat horizontal surfaces (aspect ratio q below 0.01) at most
// 1000 Farea q times the mean horizontal speed (kg/s).
void LimitFlatSurfaceFluxes(int first, int last)
{
    #pragma omp parallel for schedule(static)
    for (int j = first; j <= last; ++j) {
        const int c1 = Fcell1[j], c2 = Fcell2[j];
        if (c1 <= 0 || c2 <= 0 || (Ftype1[j] != 6 && Ftype2[j] != 6)) continue;
        const double q = (Ckdist[c1] + Ckdist[c2]) / (Cidist[c1] + Cidist[c2] + Cjdist[c1] + Cjdist[c2]);
        if (!(q < 0.01)) continue;
        const double limit = 1000.0 * Farea[j] * q * 0.5 * (HorizontalSpeed(c1) + HorizontalSpeed(c2));
        Fflux[j] = std::clamp(Fflux[j], -limit, limit);
    }
}

// F 36 50 or F 226 1: the top surface of a cell carries that cell's velocity flux alone.
void SetTopSurfaceFluxes(int first, int last)
{
    const bool average = CurrentOptions().average;
    #pragma omp parallel for schedule(static)
    for (int j = first; j <= last; ++j) {
        const int c = Fcell1[j];
        if (c <= 0 || Csurft[c] != j) continue;
        double u = Cu[c], v = Cv[c], w = Cw[c];
        if (average) {
            u = 0.5 * (u + Cu_old[c]);
            v = 0.5 * (v + Cv_old[c]);
            w = 0.5 * (w + Cw_old[c]);
        }
        Fflux[j] = 1000.0 * (Fareax[j] * u + Fareay[j] * v + Fareaz[j] * w);
    }
}

void TopSurfaceSteps(int first, int last)
{
    if (TopVelocityLimit == 4) LimitFlatSurfaceFluxes(first, last);
    if (FreeSurfaceMethod == 50 || TopVelocityFlux == 1) SetTopSurfaceFluxes(first, last);
}

}  // namespace

void ComputeSurfaceFluxes(int first, int last)
{
    FluxesOfRange(VariantInForce(), first, last);
    FinishSurfaceFluxes();
    TopSurfaceSteps(first, last);
}

void ComputeSurfaceFluxesOfSlice(int first, int last)
{
    FluxesOfRange(VariantInForce(), first, last);
    TopSurfaceSteps(first, last);
}

void FinishSurfaceFluxes()
{
    CloseNestLinkSurfaces();
    SumMultiNeighbourSides();
}
