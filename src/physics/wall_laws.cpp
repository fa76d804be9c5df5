// Wall-law routine of the flow equations: dispatch by F 15 and the equation, clearing of the wall
// cells, the algebraic length of TurbulenceModel 3, the momentum friction and the k and epsilon
// wall terms of the families R (0, 11), T (8, 9), S19 (19) and S (5), and the shallow-column pass
// of F 92. Runs for every flow equation of every inner iteration, per thread slice inside the
// drivers' regions or over the whole range.
#include "physics/wall_laws.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "physics/wall_laws_simple.h"
#include "solver/equation_system.h"

double Kappa = 0.4;

namespace {

enum class Family { None, Rough, Transitional, TransitionalBed, Smooth19, Smooth };

// Faces in the order the momentum laws treat them.
enum Side { East, West, South, North, Top, Bottom };

Family FamilyOf(int wallLawType)
{
    switch (wallLawType) {
    case 0:
    case 11: return Family::Rough;
    case 8: return Family::Transitional;
    case 9: return Family::TransitionalBed;
    case 19: return Family::Smooth19;
    case 5: return Family::Smooth;
    default: return Family::None;
    }
}

// What one call of the wall laws holds fixed.
struct WallConstants {
    double sqrtCmu;      // sqrt(Cmu), Cmu 0.0845 for TurbulenceModel 1, else 0.09
    double ak;           // 1000 Cmu^0.75
    double cm75;         // Cmu^0.75
    double kappa;        // von Karman constant
    double roughness;    // F 16 floored at 1e-6, m
    double kMin;         // floor of k: MinimumK, and never 0 so that u* and y+ stay positive
};

// Stores Kappa and the floored Roughness. A threaded caller runs this in every thread of its
// region, all storing the same values, so the stores and the read are relaxed atomics.
WallConstants SetUpWallLaws()
{
    const double cmu = TurbulenceModel == 1 ? 0.0845 : 0.09;
    WallConstants k;
    k.sqrtCmu = std::sqrt(cmu);
    k.cm75 = std::pow(cmu, 0.75);
    k.ak = 1000.0 * k.cm75;
    k.kappa = 0.4;
    std::atomic_ref<double>(Kappa).store(k.kappa, std::memory_order_relaxed);
    std::atomic_ref<double> stored(Roughness);
    k.roughness = stored.load(std::memory_order_relaxed);
    if (!(k.roughness > 1e-6)) {
        k.roughness = 1e-6;
        stored.store(k.roughness, std::memory_order_relaxed);
    }
    k.kMin = std::max(MinimumK, 1e-30);
    return k;
}

// Roughness height of the cell's bed, floored as the global roughness is, m.
inline double CellRoughness(int c)
{
    const double ks = Croughness[c];
    return ks > 1e-6 ? ks : 1e-6;
}

inline double Concentration(int c) { return conc ? conc[0][c] : 0.0; }

inline bool HasWallFace(int c)
{
    return Fflagflow[Csurfe[c]] == -1 || Fflagflow[Csurfw[c]] == -1 || Fflagflow[Csurfs[c]] == -1 ||
           Fflagflow[Csurfn[c]] == -1 || Fflagflow[Csurft[c]] == -1 || Fflagflow[Csurfb[c]] == -1;
}

// Pressure difference along a side wall, |p1 - p2| / (4 h) over the two wall-parallel neighbours
// (north and south of an east or west face, east and west of a south or north face), Pa/m.
// `both` tells whether both neighbours exist; without them the difference is 0.
inline double WallParallelPressureDifference(int P, int side, bool& both)
{
    const bool eastWest = side == East || side == West;
    const int n1 = eastWest ? Ccelln[P] : Ccelle[P];
    const int n2 = eastWest ? Ccells[P] : Ccellw[P];
    const double h = eastWest ? Cjdist[P] : Cidist[P];
    both = n1 >= 1 && n2 >= 1;
    return both ? std::fabs(Pres[n1] - Pres[n2]) / (4.0 * h) : 0.0;
}

// Velocity scale and kappa of a side face of the families R and S19 under F 273: mode 1 adds the
// wall-parallel pressure difference to the shear stress, mode 4 lowers kappa by p+.
inline void SideShearAndKappa(int P, int side, double tau, double y, double kappa, double& V, double& kap)
{
    double T = tau;
    kap = kappa;
    if (WallFaceMode == 1 || WallFaceMode == 4) {
        bool both = false;
        const double dP = WallParallelPressureDifference(P, side, both);
        if (both && WallFaceMode == 1) T += dP * y;
        V = std::sqrt(T);
        if (both && WallFaceMode == 4) {
            const double pplus = 3.16228e-5 / (V * V * V) * dP;
            kap = (0.6 * pplus + 0.4) / (pplus + 1.0);
        }
        return;
    }
    V = std::sqrt(T);
}

// Rough-wall coefficients of the top and the bottom face (families R and S19), kg/s.
inline double RoughTopCoefficient(int P, const WallConstants& k, double vstar, double y, double yplus, double A)
{
    if (WallMode == 3 && yplus < 11.63) return vstar * 31.62 * A / yplus;
    if (WallMode == 5 && Cnut[P] < 0.0011) return A * 0.001 / y;   // laminar friction, 0.001 kg/(m s)
    return vstar * 31.62 * A / std::max(WallUplusBed, std::log(30.0 * y / k.roughness) / k.kappa);
}

inline double RoughBedCoefficient(int P, const WallConstants& k, double vstar, double y, double yplus, double A)
{
    if (WallMode == 3 && yplus < 11.63) return vstar * 31.62 * A / yplus;
    const double uplus =
        (2.5 * Concentration(P) + 1.0) * std::max(WallUplusBed, std::log(30.0 * y / CellRoughness(P)) / k.kappa);
    return vstar * 31.62 * A / uplus;
}

// u+ of the transitional law after Cebeci and Bradshaw with kappa `kap`, ks of the cell and the
// friction velocity u*f from the floored k; smooth below ks+ 2.25, fully rough above 90, and
// scaled by y+ / 11.7 in the sublayer. The callers bound it below by 0.025.
inline double TransitionalUplus(int P, double kap, double ustar, double yplus)
{
    const double ks = CellRoughness(P);
    const double Y = yplus > 11.7 ? yplus : 11.7;
    const double yv = yplus > 11.7 ? yplus * 1e-6 : 1.17e-5;
    const double ksplus = ustar * ks * 1e6;
    double uplus;
    if (ksplus < 2.25) {
        uplus = std::log(9.0 * Y) / kap;                              // smooth
    } else if (ksplus > 90.0) {
        uplus = std::log(yv / ustar * 30.0 / ks) / kap;               // fully rough
    } else {
        const double lk = std::log(ksplus);
        uplus = std::log(Y) / kap + 5.5 + (3.0 - lk / kap) * std::sin(0.4258 * (lk - 0.811));
    }
    if (yplus < 11.7) uplus *= yplus / 11.7;
    return uplus;
}

// F 15 9 at the bed: u+ + f u+^2 with f from the velocity normal to the bed over u*f.
inline double BedNormalCorrection(double uplus, double normalVelocity, double ustar)
{
    const double v = normalVelocity / ustar;
    const double f = v >= 0.4 ? 0.1 : (v <= -0.1 ? -0.025 : 0.25 * v);
    return uplus + f * uplus * uplus;
}

// Kappa of the transitional law at the bed, lowered by the sediment concentration unless F 150
// second value is set.
inline double TransitionalBedKappa(int P, double kappa)
{
    return F150Integer2 == 0 ? kappa / (2.5 * Concentration(P) + 1.0) : kappa;
}

// Transitional roughness after Cebeci and Bradshaw (families T and T9); y uncapped, ks of the cell.
// `normalVelocity` is n . U of the face, used by the bed correction of F 15 9.
inline double TransitionalCoefficient(int P, const WallConstants& k, bool bottom, bool bedCorrection, double vstar,
                                      double ustar, double yplus, double normalVelocity, double A)
{
    const double kap = bottom ? TransitionalBedKappa(P, k.kappa) : k.kappa;
    double uplus = TransitionalUplus(P, kap, ustar, yplus);
    if (bedCorrection && bottom) uplus = BedNormalCorrection(uplus, normalVelocity, ustar);
    return vstar * 31.62 * A / std::max(0.025, uplus);
}

// Friction of every wall face of P on velocity component `component` (1 U, 2 V, 3 W): Cap gets a,
// Csource gets (n . U) a n_i per face, so the net force is -a times the wall-parallel velocity.
// Side walls are taken as vertical (only nx, ny enter); top and bottom use the full normal.
void AddMomentumWallTerms(int P, Family family, int component, const WallConstants& k)
{
    const double kf = std::max(Ck[P], k.kMin);
    const double tau = 1000.0 * k.sqrtCmu * kf;                       // shear stress scale, Pa
    const double vstar = std::sqrt(tau);
    const double ustar = std::sqrt(k.sqrtCmu * kf);                   // friction velocity, m/s
    const double u = Cu[P], v = Cv[P], w = Cw[P];
    const int faces[6] = {Csurfe[P], Csurfw[P], Csurfs[P], Csurfn[P], Csurft[P], Csurfb[P]};
    const double halfWidths[6] = {Cidist[P], Cidist[P], Cjdist[P], Cjdist[P], Ckdist[P], Ckdist[P]};
    const bool transitional = family == Family::Transitional || family == Family::TransitionalBed;

    double ap = 0.0, source = 0.0;
    for (int side = East; side <= Bottom; ++side) {
        const int f = faces[side];
        if (Fflagflow[f] != -1) continue;
        const bool vertical = side < Top;
        const double nx = Fnormalx[f], ny = Fnormaly[f], nz = vertical ? 0.0 : Fnormalz[f];
        const double normalVelocity = nx * u + ny * v + nz * w;
        const double ni = component == 1 ? nx : (component == 2 ? ny : nz);
        const double A = Farea[f];
        const double y = transitional ? halfWidths[side] : std::min(halfWidths[side], 1000.0);
        const double yplus = ustar * y * 1e6;                         // kinematic viscosity 1e-6 m2/s

        double a = 0.0;
        if (transitional) {
            a = TransitionalCoefficient(P, k, side == Bottom, family == Family::TransitionalBed, vstar, ustar, yplus,
                                        normalVelocity, A);
        } else if (family == Family::Smooth) {
            a = yplus < 11.626 ? vstar * 31.62 * A / yplus : vstar * 31.62 * k.kappa * A / std::log(9.0 * yplus);
        } else if (side == Top) {
            a = RoughTopCoefficient(P, k, vstar, y, yplus, A);
        } else if (side == Bottom) {
            a = RoughBedCoefficient(P, k, vstar, y, yplus, A);
        } else {
            double V = 0.0, kap = 0.0;
            SideShearAndKappa(P, side, tau, y, k.kappa, V, kap);
            if (family == Family::Smooth19)
                a = yplus < 11.63 ? V * 31.62 * A / yplus : V * 31.62 * kap * A / std::log(9.0 * yplus);
            else if (WallMode == 3 && yplus < 11.63)
                a = V * 31.62 * A / yplus;
            else
                a = V * 31.62 * A / std::max(WallUplusBed, std::log(30.0 * y / k.roughness) / kap);
        }
        ap += a;
        source += normalVelocity * a * ni;
    }
    Cap[P] += ap;
    Csource[P] += source;
}

// The k and epsilon laws treat the faces of a wall cell in three groups, east-or-west (y the
// half width in i), north-or-south (in j) and top-or-bottom (the half height); a group with a wall
// face contributes once. The side groups take dP from the neighbours along their walls.
enum Group { EastWest, NorthSouth, TopBottom };
constexpr Side GroupSide[2] = {East, South};

// u+ of a side group's k terms in the families R and S19 and the production factor
// D = V* 31.62 / u+ (kg/(m2 s)): slope 2.5, raised by p+ with F 273 4; F 273 1 adds dP y to D.
// `options` false leaves out both F 273 variants (k imposed by F 15 11).
inline double SideUplusOfK(int P, Group g, bool smooth19, bool options, double vstar, double y, double yplus,
                           double roughness, double& D)
{
    double slope = 2.5, dP = 0.0;
    bool both = false;
    if (options && (WallFaceMode == 1 || WallFaceMode == 4)) dP = WallParallelPressureDifference(P, GroupSide[g], both);
    if (both && WallFaceMode == 4) {
        const double pplus = 3.16228e-5 / (vstar * vstar * vstar) * dP;
        slope = (pplus + 1.0) / (0.6 * pplus + 0.4);
    }
    double uplus;
    if (smooth19) uplus = yplus < 11.63 ? yplus : std::max(WallUplusSide, slope * std::log(9.0 * yplus));
    else if (WallMode == 3 && yplus < 11.63) uplus = yplus;
    else uplus = std::max(WallUplusSide, slope * std::log(30.0 * y / roughness));
    D = vstar * 31.62 / uplus;
    if (both && WallFaceMode == 1) D += dP * y;
    return uplus;
}

// u+ of the top-or-bottom group's k terms in the families R and S19: the rough law with the
// cell's ks, the sublayer value with F 70 3 or 5, both raised by the sediment factor.
inline double BedUplusOfK(int P, double y, double yplus)
{
    const double Lg = (WallMode == 3 || WallMode == 5) && yplus < 11.63 ? yplus : std::log(30.0 * y / CellRoughness(P));
    return std::max(WallUplusSide, (2.5 * Concentration(P) + 1.0) * 2.5 * Lg);
}

// F 312 with F 15 19: a side wall between two opposed horizontal flows (cosine of the velocities
// of P and the cell across below -0.7) lies farther away; the factor on y, 1 otherwise.
inline double OpposedFlowFactor(int P, Group g)
{
    int nb = g == EastWest ? Ccelle[P] : Ccells[P];
    if (nb == 0) nb = g == EastWest ? Ccellw[P] : Ccelln[P];
    const double dot = Cu[P] * Cu[nb] + Cv[P] * Cv[nb];
    if (!(dot < 0.0)) return 1.0;
    const double cosine = dot / std::sqrt((Cu[P] * Cu[P] + Cv[P] * Cv[P]) * (Cu[nb] * Cu[nb] + Cv[nb] * Cv[nb]));
    return cosine < -0.7 ? 1.1 - cosine : 1.0;
}

// Epsilon of a wall group, m2/s3: Cm75 k^1.5 / (kappa y), raised by the sediment factor at the
// top or bottom; kappa lowered by p+ on side walls with F 273 4 or 5 (families R, 11 and S19);
// TurbulenceModel 16 takes k^1.5 / (0.21908 y).
inline double WallEpsilon(int P, Group g, Family family, const WallConstants& k, double kf15)
{
    double y = std::min(g == EastWest ? Cidist[P] : g == NorthSouth ? Cjdist[P] : Ckdist[P], 1000.0);
    const double lift = g == TopBottom ? 2.5 * Concentration(P) + 1.0 : 1.0;
    if (TurbulenceModel == 16) return kf15 * lift / (y < 1000.0 ? 0.21908 * y + 1e-20 : 219.08);
    double kap = k.kappa;
    if (g != TopBottom && (family == Family::Rough || family == Family::Smooth19)) {
        if (WallFaceMode == 4 || WallFaceMode == 5) {
            bool both = false;
            const double dP = WallParallelPressureDifference(P, GroupSide[g], both);
            if (both) {
                const double pplus = 3.16228e-5 / (5196.1 * kf15) * dP;   // 5196.1 kf^1.5 = V*^3
                kap = (0.6 * pplus + 0.4) / (pplus + 1.0);
            }
        }
        if (family == Family::Smooth19 && F312Option >= 1) y *= OpposedFlowFactor(P, g);
    }
    return k.cm75 * kf15 * lift / (kap * y);
}

// Wall terms of k or epsilon in the wall cell P, one contribution per face group with a wall:
// k a sink sqrt(k) AK u+ / y V in Cap and the production D |U|^2 / y V in Csource (or k imposed
// with 1e20 for F 15 11), epsilon its wall value imposed with 1e30, so that n wall groups give
// their mean. TurbulenceModel 14, 15 and from 17 up give epsilon no wall terms.
void AddTurbulenceWallTerms(int P, Family family, bool epsilon, const WallConstants& k)
{
    const int fb = Csurfb[P], ft = Csurft[P];
    const bool bottom = Fflagflow[fb] == -1, top = Fflagflow[ft] == -1;
    const bool walls[3] = {Fflagflow[Csurfe[P]] == -1 || Fflagflow[Csurfw[P]] == -1,
                           Fflagflow[Csurfs[P]] == -1 || Fflagflow[Csurfn[P]] == -1, bottom || top};
    const double kf = std::max(Ck[P], k.kMin);
    double ap = 0.0, source = 0.0;

    if (epsilon) {
        const int model = TurbulenceModel;
        if (model == 14 || model == 15 || model >= 17) return;
        const double kf15 = kf * std::sqrt(kf);
        for (int g = EastWest; g <= TopBottom; ++g) {
            if (!walls[g]) continue;
            ap += 1e30;
            source += 1e30 * WallEpsilon(P, Group(g), family, k, kf15);
        }
        Cap[P] += ap;
        Csource[P] += source;
        return;
    }

    const double vstar = std::sqrt(1000.0 * k.sqrtCmu * kf);          // sqrt of the shear stress scale
    const double ustar = std::sqrt(k.sqrtCmu * kf);                   // friction velocity u*f, m/s
    const double u = Cu[P], v = Cv[P], w = Cw[P];
    const double speed2 = u * u + v * v + w * w;                      // m2/s2
    const double V = Volume[P];
    const double halves[3] = {Cidist[P], Cjdist[P], Ckdist[P]};
    const bool transitional = family == Family::Transitional || family == Family::TransitionalBed;
    const bool imposed = WallLawType == 11;
    auto add = [&](double uplus, double y, double D) {
        ap += std::sqrt(kf) * k.ak * uplus / y * V;
        source += D * speed2 / y * V;
    };

    for (int g = EastWest; g <= TopBottom; ++g) {
        if (!walls[g]) continue;
        const double y = transitional ? halves[g] : std::min(halves[g], 1000.0);
        const double yplus = ustar * y * 1e6;                         // kinematic viscosity 1e-6 m2/s
        if (transitional) {
            if (family == Family::TransitionalBed && g == TopBottom) {
                if (top) {
                    const double uplus = std::max(0.025, TransitionalUplus(P, k.kappa, ustar, yplus));
                    add(uplus, y, vstar * 31.62 / uplus);
                }
                if (bottom) {
                    const double n = Fnormalx[fb] * u + Fnormaly[fb] * v + Fnormalz[fb] * w;
                    const double raw = TransitionalUplus(P, TransitionalBedKappa(P, k.kappa), ustar, yplus);
                    const double uplus = std::max(0.025, BedNormalCorrection(raw, n, ustar));
                    add(uplus, y, vstar * 31.62 / uplus);
                }
                continue;
            }
            const double kap = g == TopBottom && bottom ? TransitionalBedKappa(P, k.kappa) : k.kappa;
            const double uplus = std::max(0.025, TransitionalUplus(P, kap, ustar, yplus));
            add(uplus, y, vstar * 31.62 / uplus);
            continue;
        }
        if (family == Family::Smooth) {
            const double uplus = yplus < 11.63 ? yplus : 2.5 * std::log(9.0 * yplus);
            add(uplus, y, vstar * 31.62 / uplus);
            continue;
        }
        double D = 0.0;
        const double uplus = g == TopBottom ? BedUplusOfK(P, y, yplus)
                                            : SideUplusOfK(P, Group(g), family == Family::Smooth19, !imposed, vstar,
                                                           y, yplus, k.roughness, D);
        if (g == TopBottom) D = vstar * 31.62 / uplus;
        if (imposed) {
            ap += 1e20;                                               // k = u*^2 / 0.3 with u* = |U| / u+
            source += 1e20 * 3.33333 * speed2 / (uplus * uplus);
            continue;
        }
        add(uplus, y, D);
    }
    Cap[P] += ap;
    Csource[P] += source;
}

// F 185 1 with TurbulenceModel 16: epsilon of a top cell from k and its full height; meant for
// grids of one cell per column, and refused on any other.
void RefuseTopCellEpsilonOnLayeredGrid()
{
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellb[c] != 0)
            FatalExit(1, nullptr,
                      "Error: F 185 1 sets epsilon of the top cells from their full height, which serves grids of "
                      "one cell per column; cell %d has a cell below it\n",
                      c);
}

// TurbulenceModel 3: k and epsilon from an algebraic length, half the horizontal size of the cell,
// set (not added) in every cell of the range. The k production takes U^2 + V^2 + W^2 once, as
// every other k wall production does.
void ApplyAlgebraicLength(int first, int last, const WallConstants& k, bool epsilon)
{
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double L = std::min(0.5 * std::sqrt(Volume[c] / (2.0 * Ckdist[c] + 1e-20)), 1000.0);   // m
        const double kf = std::max(Ck[c], k.kMin);
        if (epsilon) {
            Cap[c] = 1e30;
            Csource[c] = k.cm75 * 1e30 * kf * std::sqrt(kf) / (k.kappa * L);
            continue;
        }
        const double vstar = std::sqrt(1000.0 * k.sqrtCmu * kf);
        const double yplus = std::sqrt(k.sqrtCmu * kf) * L * 1e6;
        const double uplus = WallMode == 3 && yplus < 11.63
                                 ? yplus
                                 : std::max(WallUplusSide, 2.5 * std::log(30.0 * L / k.roughness));
        const double speed2 = Cu[c] * Cu[c] + Cv[c] * Cv[c] + Cw[c] * Cw[c];
        Cap[c] = std::sqrt(kf) * k.ak * uplus / L * Volume[c];
        Csource[c] = vstar * 31.62 / uplus * speed2 / L * Volume[c];
    }
}

// F 92 1 with the rough laws: in a column shallower than DryDepthLimit every cell gets the bed
// terms with its distance z_j from the bed, on top of its ordinary wall terms; roughness and
// concentration are those of the bottom cell. Writes whole columns from their bottom cells.
void ShallowColumnPass(int first, int last, const WallConstants& k, int equation)
{
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        if (Ccellb[c] != 0) continue;
        double H = 0.0;
        for (int j = c; j != 0; j = Ccellt[j]) H += Ckdist[j];
        if (!(H < DryDepthLimit)) continue;

        const double ks = CellRoughness(c);
        const double lift = 2.5 * Concentration(c) + 1.0;            // sediment factor on u+
        double below = 0.0;                                          // full heights of the cells below, m
        for (int j = c; j != 0; j = Ccellt[j]) {
            const double z = below + Ckdist[j];
            below += 2.0 * Ckdist[j];
            const double kf = std::max(Ck[j], k.kMin);
            const double vstar = std::sqrt(1000.0 * k.sqrtCmu * kf);
            const double yplus = std::sqrt(k.sqrtCmu * kf) * z * 1e6;
            const bool sublayer = WallMode == 3 && yplus < 11.63;
            const double u = Cu[j], v = Cv[j], w = Cw[j];
            if (equation == 5) {
                const double Lg = sublayer ? yplus : std::log(30.0 * z / ks);
                const double uplus = std::max(lift * 2.5 * Lg, WallUplusSide);
                Cap[j] += std::sqrt(kf) * k.ak * uplus / z * Volume[j];
                Csource[j] += vstar * 31.62 / uplus * (u * u + v * v + w * w) / z * Volume[j];
            } else if (equation == 6) {
                Cap[j] += 1e30;
                Csource[j] += kf * std::sqrt(kf) * k.cm75 * 1e30 * lift / (z * k.kappa);
            } else {
                const int b = Csurfb[j];
                const double nx = Fnormalx[b], ny = Fnormaly[b], nz = Fnormalz[b], A = Farea[b];
                const double a = sublayer ? vstar * 31.62 * A / yplus
                                          : vstar * 31.62 * A /
                                                (lift * std::max(WallUplusBed, std::log(30.0 * z / ks) / k.kappa));
                const double ni = equation == 1 ? nx : (equation == 2 ? ny : nz);
                Cap[j] += a;
                Csource[j] += (nx * u + ny * v + nz * w) * a * ni;
            }
        }
    }
}

}  // namespace

void ApplyWallLaws(int first, int last)
{
    if (SimpleWallLaws == 1) {
        ApplyWallLawsSimple(first, last);
        return;
    }

    const WallConstants k = SetUpWallLaws();
    const int equation = Equation;
    const bool momentum = equation >= 1 && equation <= 3;
    const bool turbulence = equation == 5 || equation == 6;
    if (TurbulenceModel == 3 && turbulence) {
        ApplyAlgebraicLength(first, last, k, equation == 6);
        return;
    }

    const Family family = FamilyOf(WallLawType);
    const bool topCellEpsilon = equation == 6 && TurbulenceModel == 16 && WallFactorMode == 1 &&
                                (family == Family::Rough || family == Family::Smooth19 || family == Family::Smooth);
    if (topCellEpsilon) RefuseTopCellEpsilonOnLayeredGrid();

    // Steps of the flow equations: shallow cells cleared (F 92 1), wall cells cleared, then the
    // terms of their wall faces; any other equation only has its wall cells cleared.
    const bool shallowCells = ShallowWallMode == 1 && (momentum || turbulence);
    const bool friction = momentum && family != Family::None;
    const bool turbulenceTerms = turbulence && family != Family::None;
    const bool epsilon = equation == 6;
    const double wallFactor = WallFactor;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        if (shallowCells && Ckdist[c] < DryDepthLimit) {
            Cap[c] = 0.0;
            Csource[c] = 0.0;
        }
        if (HasWallFace(c)) {
            Cap[c] = 0.0;
            Csource[c] = 0.0;
            if (friction) AddMomentumWallTerms(c, family, equation, k);
            if (turbulenceTerms) AddTurbulenceWallTerms(c, family, epsilon, k);
        }
        if (topCellEpsilon && Ccellt[c] == 0) {
            const double kf = std::max(Ck[c], k.kMin);
            Cap[c] += 1e30;
            Csource[c] += 1e30 * kf * std::sqrt(kf) / (2.0 * Ckdist[c] * wallFactor + 1e-20);
        }
    }

    if (shallowCells && (WallLawType == 0 || WallLawType == 11)) ShallowColumnPass(first, last, k, equation);
}
