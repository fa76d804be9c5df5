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

inline double Concentration(int c) { return conc ? conc[0][c] : 0.0; }

}  // namespace

double ComputeWallLawUplus(double yplus, double r)
{
    switch (WallLawType) {
    case 0: return std::max(2.5 * std::log(30.0 * r), WallUplusBed);
    case 5: return yplus < 11.63 ? yplus : 2.5 * std::log(9.0 * yplus);
    case 8: {
        const double ksPlus = yplus / r;
        double e;
        if (ksPlus < 2.25) {
            e = 2.5 * std::log(9.0 * yplus);
        } else if (ksPlus > 90.0) {
            e = 2.5 * std::log(30.0 * r);
        } else {
            const double lk = std::log(ksPlus);
            e = 2.5 * std::log(yplus) + 5.5 + (3.0 - 2.5 * lk) * std::sin(0.4258 * (lk - 0.811));
        }
        if (yplus < 11.7) e = e * yplus / 11.7;
        return std::max(0.025, e);
    }
    default: return r;
    }
}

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
            auto group = equation == 5 ? AddWallTermsTurbulentEnergy : FixWallEpsilon;
            if (e || w) group(c, Cidist);
            if (s || n) group(c, Cjdist);
            if (t || b) group(c, Ckdist);
        }
    }
}

void ApplyWallLawsAllEquations()
{
    const double cmu = TurbulenceModel == 1 ? 0.0845 : 0.09;
    const double sqrtCmu = std::sqrt(cmu), cm75 = std::pow(cmu, 0.75);
    Kappa = 0.4;
    if (!(Roughness >= 1e-4)) Roughness = 1e-4;
    const double roughness = Roughness;
    const int sides[6][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};   // face, distance
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (!HasWallFace(c)) continue;
        for (int k = 0; k <= 4; ++k) CapCoupled[k][c] = CsourceSize[k][c] = 0.0;
        const int faces[6] = {Csurfe[c], Csurfw[c], Csurfs[c], Csurfn[c], Csurft[c], Csurfb[c]};
        const double dists[3] = {Cidist[c], Cjdist[c], Ckdist[c]};
        const double kf = FlooredK(c);
        const double vstar = std::sqrt(1000.0 * sqrtCmu * kf);
        const double ustar = std::sqrt(sqrtCmu * kf);
        const double u = Cu[c], v = Cv[c], w = Cw[c];
        const double ks = std::max(Croughness[c], 1e-4);
        for (const auto& side : sides) {
            const int f = faces[side[0]];
            if (!IsWall(f)) continue;
            const bool bottom = side[0] == 5, horizontal = side[0] >= 4;
            const double y = std::min(dists[side[1]], 1000.0);
            const double yplus = ustar * y * 1e6;
            double uplus;
            if (WallMode == 3 && yplus < 11.63) {
                uplus = yplus;
            } else if (!bottom) {
                uplus = std::max(WallUplusBed, 2.5 * std::log(30.0 * y / roughness));
            } else {
                uplus = std::max(WallUplusBed, (2.5 * Concentration(c) + 1.0) * 2.5 * std::log(30.0 * y / ks));
            }
            const double nx = Fnormalx[f], ny = Fnormaly[f], nz = Fnormalz[f];
            const double a = vstar * 31.62 * Farea[f] / uplus;
            CapCoupled[0][c] += a;
            CapCoupled[1][c] += a;
            CapCoupled[2][c] += a;
            const double s = nx * u + ny * v + (horizontal ? nz * w : 0.0);
            CsourceSize[0][c] += nx * s * a;
            CsourceSize[1][c] += ny * s * a;
            if (horizontal) CsourceSize[2][c] += nz * s * a;
            CapCoupled[3][c] += 1000.0 * cm75 * std::sqrt(kf) * uplus / y * Volume[c];
            CsourceSize[3][c] += vstar * 31.62 / uplus * (u * u + v * v + w * w) / y * Volume[c];
            CapCoupled[4][c] += 1e30;
            CsourceSize[4][c] += 1e30 * cm75 * kf * std::sqrt(kf) / (y * Kappa);
        }
    }
}
