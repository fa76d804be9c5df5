// Simplified wall laws of F 305 and the coupled solver's wall terms of all five rows.
#include "physics/wall_laws_simple.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/wall_laws.h"
#include "solver/equation_system.h"

namespace {

// The inner floor of 1e-30 keeps k positive even when MinimumK is zero, so u* and u+ can be used
// as divisors.
inline double FlooredK(int P) { return std::max(Ck[P], std::max(MinimumK, 1e-30)); }

inline bool IsWall(int surface) { return Fflagflow[surface] == -1; }

inline bool HasWallFace(int c)
{
    return IsWall(Csurfe[c]) || IsWall(Csurfw[c]) || IsWall(Csurfs[c]) || IsWall(Csurfn[c]) ||
           IsWall(Csurft[c]) || IsWall(Csurfb[c]);
}

// What the three simplified kernels share: y, u+ (from the floored k) and the floored k itself.
struct SimpleWall {
    double y, uplus, kf;
};

// u* is sqrt(0.3 k), and the distance is capped at 1000. With k 0.012, distance 0.1 and roughness
// 0.01, u* is 0.06, y+ 6000 and r 10, for which law 0 gives 2.5 ln(300), about 14.3, unless
// WallUplusBed is larger.
SimpleWall SimpleWallOf(int P, const double* dist)
{
    SimpleWall w;
    w.kf = FlooredK(P);
    w.y = std::min(dist[P], 1000.0);
    const double ustar = std::sqrt(300.0 * w.kf * 0.001);
    const double yplus = ustar * w.y * 1e6;
    const double ks = std::max(Croughness[P], 1e-6);
    w.uplus = ComputeWallLawUplus(yplus, w.y / (1e-20 + ks));
    return w;
}

}  // namespace

double ComputeWallLawUplus(double yplus, double r)
{
    switch (WallLawType) {
    case 0: return std::max(2.5 * std::log(30.0 * r), WallUplusBed);
    // The branches meet at the switch: 2.5 ln(9 * 11.63) is about 11.63.
    case 5: return yplus < 11.63 ? yplus : 2.5 * std::log(9.0 * yplus);
    case 8: {
        // y+ / r cancels y and leaves the roughness in wall units, which selects the smooth,
        // transitional or rough law.
        const double ksPlus = yplus / r;
        double e;
        if (ksPlus < 2.25) {
            e = 2.5 * std::log(9.0 * yplus);
        } else if (ksPlus > 90.0) {
            e = 2.5 * std::log(30.0 * r);
        } else {
            const double lk = std::log(ksPlus);
            // The sine blends the two neighbours: near 2.25 it is 0 and leaves the smooth law,
            // near 90 it is 1 and leaves 2.5 ln(r) + 8.5, the rough law.
            e = 2.5 * std::log(yplus) + 5.5 + (3.0 - 2.5 * lk) * std::sin(0.4258 * (lk - 0.811));
        }
        // Scales u+ down linearly close to the wall, with factor 1 at 11.7 so that there is no
        // jump. The logarithm can be negative at tiny y+, hence the floor below, as callers divide
        // by u+.
        if (yplus < 11.7) e = e * yplus / 11.7;
        return std::max(0.025, e);
    }
    default: return r;
    }
}

// The coefficient a, about 1000 u* / u+ times the face area, acts on the whole velocity component;
// the source gives back the part normal to the wall, so only tangential flow is braked. On a flat
// bed with normal (0, 0, 1), U gets no source and W gets a * Cw, which cancels its friction. The
// component follows the global Equation, which must be set before the call.
void AddWallShearMomentum(int P, const int* faceOf, const double* dist)
{
    const int f = faceOf[P];
    const SimpleWall w = SimpleWallOf(P, dist);
    const double nx = Fnormalx[f], ny = Fnormaly[f], nz = Fnormalz[f];
    const double ni = Equation == 1 ? nx : (Equation == 2 ? ny : nz);
    const double a = std::sqrt(300.0 * w.kf) * 31.62 * Farea[f] / w.uplus;
    Cap[P] += a;
    Csource[P] += (nx * Cu[P] + ny * Cv[P] + nz * Cw[P]) * a * ni;
}

void AddWallTermsTurbulentEnergy(int P, const double* dist)
{
    const SimpleWall w = SimpleWallOf(P, dist);
    const double u = Cu[P], v = Cv[P], ww = Cw[P];
    // The sink is divided by k to sit on the diagonal; multiplied by the solved k it grows as
    // k^1.5.
    Cap[P] += std::sqrt(w.kf) * 164.31676725154983 * w.uplus / w.y * Volume[P];
    Csource[P] += std::sqrt(300.0 * w.kf) * 31.62 / w.uplus * (u * u + v * v + ww * ww) / w.y * Volume[P];
}

void FixWallEpsilon(int P, const double* dist)
{
    const double kf = FlooredK(P);
    const double h = dist[P];
    if (TurbulenceModel <= 13) {
        const double d = h < 1000.0 ? 0.4 * h : 400.0;
        Cap[P] += 1e30;
        Csource[P] += kf * std::sqrt(kf) * 1.643e29 / d;
    } else if (TurbulenceModel == 16) {
        const double d = h < 1000.0 ? 0.21908 * h + 1e-20 : 219.08;
        Cap[P] += 1e30;
        Csource[P] += kf * std::sqrt(kf) * 1e30 / d;
    }
}

void ApplyWallLawsSimple(int first, int last)
{
    const int equation = Equation;
    #pragma omp parallel for schedule(static)
    // Each pass writes only its own cell, so the threads need no locking. Terms put into a wall
    // cell before this call are lost.
    for (int c = first; c <= last; ++c) {
        if (!HasWallFace(c)) continue;
        Cap[c] = 0.0;
        Csource[c] = 0.0;
        const bool e = IsWall(Csurfe[c]), w = IsWall(Csurfw[c]), s = IsWall(Csurfs[c]);
        const bool n = IsWall(Csurfn[c]), t = IsWall(Csurft[c]), b = IsWall(Csurfb[c]);
        if (equation >= 1 && equation <= 3) {
            if (e) AddWallShearMomentum(c, Csurfe, Cidist);
            if (w) AddWallShearMomentum(c, Csurfw, Cidist);
            if (s) AddWallShearMomentum(c, Csurfs, Cjdist);
            if (n) AddWallShearMomentum(c, Csurfn, Cjdist);
            if (t) AddWallShearMomentum(c, Csurft, Ckdist);
            if (b) AddWallShearMomentum(c, Csurfb, Ckdist);
        } else if (equation == 5 || equation == 6) {
            // Both kernels use only the group's distance, not a face's area or normal, so walls on
            // opposite sides count once.
            auto group = equation == 5 ? AddWallTermsTurbulentEnergy : FixWallEpsilon;
            if (e || w) group(c, Cidist);
            if (s || n) group(c, Cjdist);
            if (t || b) group(c, Ckdist);
        }
    }
}

void ApplyWallLawsAllEquations()
{
    // The segregated wall laws of U, V, W, k and epsilon, one equation at a time into Cap and
    // Csource: wall cells carry only their wall terms, any other cell adds what the laws give it
    // (nothing, or the terms of F 92 1 and of TurbulenceModel 3). k and epsilon have no wall terms
    // where the model solves no k-epsilon equations.
    const int equations[5] = {1, 2, 3, 5, 6};
    const int rows = TurbulenceModel >= 4 && TurbulenceModel <= 7 ? 3 : 5;
    const int kept = Equation;
    const int first = FirstCell, last = LastCell;
    for (int row = 0; row < rows; ++row) {
        // ApplyWallLaws picks its terms by this global, so it must be set before the call;
        // equations 5 and 6 land in rows 3 and 4.
        Equation = equations[row];
        #pragma omp parallel for schedule(static)
        // Without this reset, cells with no wall would add leftovers of the previous equation to
        // their row.
        for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0.0;
        ApplyWallLaws(first, last);
        double* const cap = CapCoupled[row];
        double* const source = CsourceSize[row];
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) {
            const bool wall = HasWallFace(c);
            cap[c] = (wall ? 0.0 : cap[c]) + Cap[c];
            source[c] = (wall ? 0.0 : source[c]) + Csource[c];
        }
    }
    Equation = kept;
}
