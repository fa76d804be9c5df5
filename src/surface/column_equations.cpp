// Assembly of the column water-level equations of methods 4, 7 and 8 and the fixing of the
// reference columns and groups.
#include "surface/column_equations.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/grid_file_reader.h"
#include "surface/column_quantities.h"
#include "surface/surface_limiters.h"
#include "surface/surface_reference.h"

namespace {

// Reciprocal of the specific weight of water, 9810 N/m3: a pressure difference of 981 Pa makes a
// head of 0.1 m.
constexpr double HeadPerPascal = 0.000101937;   // m of water per Pa

// The eight neighbour columns in the order north, north-west, west, south-west, south,
// south-east, east, north-east; a diagonal is found through a side neighbour.
struct Neighbours {
    int n[8];
};

Neighbours EightNeighbours(int p)
{
    const int N = Ccelln[p], W = Ccellw[p], S = Ccells[p], E = Ccelle[p];
    // The second route counts only when the first gives 0: north-west is the west neighbour of N,
    // else the north neighbour of W. With N or W at 0 the lookup reads entry 0, which
    // ClearEntryZero must have set to 0 beforehand.
    auto either = [](int a, int b) { return a ? a : b; };
    return {{N, either(Ccellw[N], Ccelln[W]), W, either(Ccellw[S], Ccells[W]), S, either(Ccelle[S], Ccells[E]), E,
             either(Ccelle[N], Ccelln[E])}};
}

// The coefficient arrays of the eight directions, in the order of EightNeighbours.
double* Coefficients(int k)
{
    double* const a[8] = {Can, Cann, Caw, Caww, Cas, Cass, Cae, Caee};
    return a[k];
}

int TopOrZero(int c) { return c > 0 ? TopCellAbove(c) : 0; }

// Calls visit(P) for the bottom cell P of every wet column i1 - 1..i2, j1 - 1..j2 of the
// free-surface blocks.
template <class Visit>
void ForEachColumn(Visit visit)
{
    ForEachFreeSurfaceNode([&](int i, int j, const BlockRecord&) {
        if (const int p = BottomCellOfColumn(i, j)) visit(p);
    });
}

void ClearRows(bool corners)
{
    Ckdist[0] = 0.0;
    for (int c = FirstCell; c <= LastCell; ++c) {
        Caw[c] = Cas[c] = Can[c] = Cae[c] = Cat[c] = Cab[c] = Csource[c] = Cf[c] = 0.0;
        if (corners && Caee) Caee[c] = Cass[c] = Cann[c] = Caww[c] = 0.0;
        // A row that no column fills keeps this small diagonal with zero source and couplings, so
        // it stands for a correction of 0 and not for 0 / 0.
        Cap[c] = 0.0001;
    }
}

void ClearEntryZero()
{
    Ccells[0] = Ccellw[0] = Ccelln[0] = Ccelle[0] = 0;
    Pres[0] = 0.0;
    if (BmeanPressure) BmeanPressure[0] = 0.0;
}

double ColumnFroude(int p) { return Bfroude[Cbedcell[p]]; }

void StoreReferenceLevel(double z)
{
    if (NodeInGrid(iPres, jPres)) ColumnLevels[iPres][jPres][NoLevels + 1] = z;
}

// Highest and lowest z of the four top corners of cell t.
double TopCornerMax(int t)
{
    return std::max({Pz[Cpoint5[t]], Pz[Cpoint6[t]], Pz[Cpoint7[t]], Pz[Cpoint8[t]]});
}
double TopCornerMin(int t)
{
    return std::min({Pz[Cpoint5[t]], Pz[Cpoint6[t]], Pz[Cpoint7[t]], Pz[Cpoint8[t]]});
}

// Head difference between column P (top t0) and neighbour n (top tk) by F 233.
double HeadDifference(int p, int t0, int n, int tk)
{
    // The result is the pressure head of P over n less the height by which P's top face already
    // exceeds n's; a positive value asks P to rise relative to n. With level top faces and 981 Pa
    // more in P's top cell, the default form gives 0.1 m.
    const double a = HeadPerPascal, dz = TopFaceLevel(t0) - TopFaceLevel(tk);
    // Modes 3 and 4 need a cell below both tops, else they fall through to the top-cell form at
    // the end. That cell is addressed as top - 1, so they rely on consecutive numbering there.
    const bool tall = Ccellb[t0] != 0 && Ccellb[tk] != 0;
    switch (ReferencePressureMode) {
    case 1: return a * (Pres[p] - Pres[n]) - dz;
    // Extrapolates each column's pressure upwards by its bottom-to-top change: 300 Pa at the
    // bottom and 200 Pa at the top count as 100 Pa.
    case 2: return a * (2.0 * Pres[t0] - Pres[p] - 2.0 * Pres[tk] + Pres[n]) - dz;
    case 3:
        if (tall) return a * (Pres[t0 - 1] - Pres[tk - 1]) - dz;
        break;
    case 4:
        if (tall) return a * (2.0 * Pres[t0] - Pres[t0 - 1] - 2.0 * Pres[tk] + Pres[tk - 1]) - dz;
        break;
    case 5: return 0.5 * a * (Pres[t0] + Pres[p] - Pres[tk] - Pres[n]) - dz;
    case 6:
    case 7: {
        const double mean = BmeanPressure ? a * (BmeanPressure[Cbedcell[p]] - BmeanPressure[Cbedcell[n]]) : 0.0;
        if (ReferencePressureMode == 6) return mean - dz;
        // The largest corner step between the two tops is taken off and the sign may not turn: a
        // mean head of 0.05 m with a step of 0.02 m leaves 0.03 m, with a step of 0.08 m it leaves
        // 0.
        if (mean > 0.0) return std::max(mean - (TopCornerMax(t0) - TopCornerMin(tk)), 0.0);
        return std::min(mean - (TopCornerMin(t0) - TopCornerMax(tk)), 0.0);
    }
    default: break;
    }
    return a * (Pres[t0] - Pres[tk]) - dz;
}

// Target depth of method 7 by F 246's third integer.
double TargetDepth(double fr, double depth0)
{
    // The caller uses target - depth0 as a lower bound of the level difference, so a target of 0
    // lets the level fall by the whole depth. At fr 2 and depth 1 m, -3 gives 2 m and a bound of
    // +1 m; -7 gives the critical depth 1.59 m and a bound of +0.59 m.
    switch (SurfaceOption7Integer3) {
    case -1: return fr > 1.0 ? depth0 : 0.0;
    case -2: return fr > 1.0 ? 1.1 * depth0 : 0.0;
    case -3:
    case -5: return fr > 1.0 ? fr * depth0 : 0.0;
    case -4: return fr > 0.9 ? depth0 : 0.0;
    case -6: return fr > 0.5 ? depth0 : 0.0;
    case -7: return fr > 1.0 ? std::pow(fr, 0.66666667) * depth0 : 0.0;
    default: return 0.0;
    }
}

}  // namespace

void FixGroup(int group, double level, bool method9)
{
    // Group 0 means that no group is set and is skipped here, so callers need not test it.
    if (group < 1 || group >= MaxDischargeGroups) return;
    const DischargeGroup& g = DischargeGroups[group];
    for (int n = 0; n < g.noSurfaces; ++n) {
        const int s = g.surfaces[n];
        const int c = Fcell1[s] ? Fcell1[s] : Fcell2[s];
        // The equation of a column lives on its bottom cell, so surfaces on higher cells are
        // passed over.
        if (c <= 0 || Ccellb[c] != 0) continue;
        FixColumnValue(c, method9 ? level : level - TopFaceLevel(TopCellAbove(c)));
    }
}

namespace {

// Method 9: the discharges of the groups as sources of their columns' bottom cells, inflow (type 1)
// added, outflow (type 0) subtracted.
void AddGroupDischargeSources()
{
    for (const int type : {1, 0})
        for (int g = 1; g <= 9 && g < MaxDischargeGroups; ++g) {
            const DischargeGroup& d = DischargeGroups[g];
            if (d.noSurfaces < 1 || d.type != type) continue;
            // The group's discharge is spread evenly over its area, so a surface takes part in
            // proportion to Farea; 1e-30 keeps a group of zero area from dividing by zero.
            const double q = 0.001 * GroupDischarge[g] / (1e-30 + d.area);
            for (int n = 0; n < d.noSurfaces; ++n) {
                const int s = d.surfaces[n];
                const int b = BottomCellBelow(Fcell1[s] ? Fcell1[s] : Fcell2[s]);
                if (b <= 0) continue;
                // Division by the plan area turns the inflow through the surface into a rate of
                // level change: q 0.5 through 1 m2 into a column of 10 m2 adds 0.05.
                const double add = q * Farea[s] / Fareaz[Csurfb[b]];
                Csource[b] += type == 1 ? add : -add;
            }
        }
}

// Fixes the bottom cell of column (i, j) at v(level, its top cell).
void FixColumnAt(int i, int j, double level, bool method9)
{
    const int p = BottomCellOfColumn(i, j);
    if (p > 0) FixColumnValue(p, method9 ? level : level - TopFaceLevel(TopCellAbove(p)));
}

}  // namespace

void FixColumnValue(int c, double v)
{
    // The huge diagonal drowns every neighbour coupling, so solving the row returns Csource / Cap
    // = v. The line correction of method 9 recognises a fixed row by a Cap of 1e15 or more, so the
    // value must stay above that.
    Cap[c] = 1e20;
    Csource[c] = 1e20 * v;
}

// Ckdist is half the cell height: a centre at 9.9 m with 0.1 m gives a top face at 10.0 m.
double TopFaceLevel(int t) { return Czcenter[t] + Ckdist[t]; }

int BottomCellBelow(int c)
{
    while (c > 0 && Ccellb[c] > 0) c = Ccellb[c];
    return c;
}

void ComputeFreeSurfaceOption4(const ColumnEquationSetup& setup)
{
    ClearEntryZero();
    ClearRows(false);
    ForEachColumn([](int p) {
        const int t = TopCellAbove(p);
        const int base = TopCellFlag == 1 ? t : p;
        const int side[4] = {TopOrZero(Ccellw[base]), TopOrZero(Ccelle[base]), TopOrZero(Ccells[base]),
                             TopOrZero(Ccelln[base])};
        double* const coefficient[4] = {Caw, Cae, Cas, Can};
        double s0 = 0.0, s1 = 0.0;
        for (int c = p; c > 0; c = Ccellt[c]) {
            s0 += Ckdist[c];
            s1 += Ckdist[c] * (Cu[c] * Cu[c] + Cv[c] * Cv[c]);
        }
        // s0 adds half heights, hence the factor 2; u is the root of the height-weighted mean
        // square speed.
        const double u = s0 > 0.0 ? std::sqrt(s1 / s0) : 0.0, h = 2.0 * s0;
        const double fr = h > 0.0 ? u / std::sqrt(9.81 * h) : 0.0;
        const double J = 1.0 / std::sqrt(Cu[t] * Cu[t] + Cv[t] * Cv[t] + 1e-20);
        const double nz = Fnormalz[Csurfb[p]];
        // Stays 0 in subcritical flow, which makes K minus the depth: an upstream neighbour can
        // then ask for a fall of at most the whole depth.
        double o = 0.0;
        if (nz < 0.9 && fr > 1.0)   // steep bed: Manning-Strickler normal depth, bed angle as slope
            o = std::pow(u * h / (std::sqrt(std::acos(nz)) * 26.0 / std::pow(Croughness[p], 1.0 / 6.0) + 1e-20), 0.6);
        else if (nz > 0.9 && fr > 1.0)   // flat bed: critical depth
            o = std::pow(u * h / 3.132091952673165, 0.666666673);
        // Lowest level difference allowed towards an upstream neighbour. On a flat bed with u 4
        // m/s and h 0.5 m, fr is 1.81 and the critical depth 0.74 m, so K is +0.24 m and forces a
        // rise.
        const double K = o - h;
        for (int k = 0; k < 4; ++k) {
            const int n = side[k];
            if (n == 0) continue;
            const double dx = Cxcenter[n] - Cxcenter[t], dy = Cycenter[n] - Cycenter[t];
            const double d = std::hypot(dx, dy);
            double D = ComputeLimitedLevelDifference(n, t, d);
            // Cosine between the top cell's velocity and the direction to the neighbour; water at
            // rest gives 0 and so no bound.
            const double c = (dx * Cu[t] + dy * Cv[t]) * J / d;
            if (c < 0.0) D = std::max(D, K);   // upstream neighbour
            const double a = EvaluateSurfaceLimiter(c, fr) / d;
            coefficient[k][p] += a;
            Csource[p] += a * D;
        }
        // The diagonal is the sum of the weights, so without couplings the correction is the
        // weighted mean of the D values; 1e-20 gives a column without neighbours a correction of
        // 0.
        Cap[p] = Caw[p] + Cae[p] + Cas[p] + Can[p] + 1e-20;
    });
    // Has to follow the loop, which would otherwise overwrite Cap and Csource of the fixed rows.
    if (setup.fixReference) FixReferenceWaterLevel();
}

void ComputeFreeSurfaceOption8(const ColumnEquationSetup& setup)
{
    ClearEntryZero();
    ClearRows(true);
    StoreReferenceLevel(setup.zRef);
    const double L = LevelSlopeLimit;
    ForEachColumn([&](int p) {
        // Read from Bfroude, so ComputeFroudeAndDepth must have run for the present flow field.
        const double fr = ColumnFroude(p);
        const Neighbours nb = EightNeighbours(p);
        const int t0 = TopCellAbove(p);
        const double J = 1.0 / std::sqrt(Cu[t0] * Cu[t0] + Cv[t0] * Cv[t0] + 1e-20);
        double hh = 0.0;
        for (int c = p; c > 0; c = Ccellt[c]) hh += Ckdist[c];
        Cap[p] = 1e-20;
        Csource[p] = 0.0;
        double a[8] = {};
        for (int k = 0; k < 8; ++k) {
            const int tk = TopOrZero(nb.n[k]);
            if (tk == 0) continue;
            const double dx = Cxcenter[tk] - Cxcenter[t0], dy = Cycenter[tk] - Cycenter[t0];
            const double e = 1.0 / std::sqrt(dx * dx + dy * dy + 1e-20);
            const double c = (Cu[t0] * dx + Cv[t0] * dy) * e * J, d = 1.0 / (e + 1e-20);
            // Only the pressure part is limited, as a slope, before the present level difference
            // is taken off: 1962 Pa over 10 m is a slope of 0.02, and with L 0.01 it counts as 0.1
            // m instead of 0.2 m.
            double D = std::clamp((Pres[t0] - Pres[tk]) * e / 9810.0, -L, L) * d - (TopFaceLevel(t0) - TopFaceLevel(tk));
            if (c < 0.0) D = std::max(D, -2.0 * hh);   // not below minus the depth
            a[k] = EvaluateSurfaceLimiter(c, fr) * d;   // the weight grows with the distance
            Csource[p] += a[k] * D;
            Cap[p] += a[k];
        }
        // Without coupling the neighbour entries keep the zeros of ClearRows while Cap still holds
        // the sum of the weights.
        if (setup.coupleNeighbours)
            for (int k = 0; k < 8; ++k) Coefficients(k)[p] = a[k];
    });
    if (setup.fixReference) FixReferenceWaterLevel();
}

void ComputeFreeSurfaceOption7(const ColumnEquationSetup& setup)
{
    ClearEntryZero();
    ClearRows(true);
    StoreReferenceLevel(setup.zRef);
    const double L = LevelSlopeLimit;
    ForEachColumn([&](int p) {
        double fr = ColumnFroude(p);
        const Neighbours nb = EightNeighbours(p);
        const int t0 = TopCellAbove(p);
        const double depth0 = Bdepth[Cbedcell[p]];
        double d[8] = {}, cosine[8] = {}, sc = 0.0;
        int t[8] = {};
        for (int k = 0; k < 8; ++k) {
            const int n = nb.n[k];
            if (n == 0) continue;
            t[k] = TopCellAbove(n);
            const double dx = Cxcenter[n] - Cxcenter[p], dy = Cycenter[n] - Cycenter[p];
            const double U = Cu[p] + Cu[t[k]], V = Cv[p] + Cv[t[k]];
            d[k] = std::sqrt(dx * dx + dy * dy);
            const double speed = std::sqrt(U * U + V * V);
            cosine[k] = speed > 0.0 && d[k] > 0.0 ? (U * dx + V * dy) / (d[k] * speed) : 0.0;
            sc += std::fabs(cosine[k]);
            // The largest Froude number of the column and its wet neighbours decides the target,
            // so this loop must end before TargetDepth is called.
            if (SurfaceOption7Integer3 == -5) fr = std::max(fr, ColumnFroude(n));
        }
        // Scales the diagonal additions below with the flow direction: flow along a grid line of a
        // square grid gives 0.5 (2 + 4 x 0.707) = 2.41, water at rest 0.
        const double hc = 0.5 * sc;
        Cap[p] = 1e-20;
        Csource[p] = 0.0;
        const double target = TargetDepth(fr, depth0);
        double a[8] = {};
        for (int k = 0; k < 8; ++k) {
            if (t[k] == 0) continue;
            const int n = nb.n[k];
            // Here the whole head difference, level part included, is limited as a slope and then
            // turned back into metres.
            double D = std::clamp(HeadDifference(p, t0, n, t[k]) / (d[k] + 1e-20), -L, L) * d[k];
            if ((SurfaceOption7Mode == 1 && cosine[k] < 0.0) || SurfaceOption7Mode == 2)
                D = std::max(D, target - depth0);
            // Weighted with the neighbour's own Froude number, not with fr, which may have been
            // raised above.
            a[k] = EvaluateSurfaceLimiter(cosine[k], ColumnFroude(n));
            Csource[p] += a[k] * D;
            Cap[p] += a[k];
            // Adds to the diagonal without a matching source, which damps the correction of a
            // supercritical column above a lower downstream neighbour.
            if (F283Option == 1 && fr > 1.0 && cosine[k] > 0.0 && TopFaceLevel(t0) > TopFaceLevel(t[k])) Cap[p] += fr;
        }
        // These additions also damp the correction towards 0. Option 1 peaks at hc for fr 1, is
        // half of it at 0.95 and 1.05 and vanishes outside 0.9 to 1.1; option 3 has the same peak
        // but reaches from 0.5 to 1.5.
        switch (SurfaceOption7Integer2) {
        case 1: Cap[p] += (fr > 1.0 ? std::max(11.0 - 10.0 * fr, 0.0) : std::max(10.0 * fr - 9.0, 0.0)) * hc; break;
        case 2: Cap[p] = std::max(Cap[p], 1.0); break;
        case 3:
            Cap[p] += (fr > 1.0 ? std::max(0.2 * (15.0 - 10.0 * fr), 0.0) : std::max(0.2 * (10.0 * fr - 5.0), 0.0)) * hc;
            break;
        default: break;
        }
        if (setup.coupleNeighbours)
            for (int k = 0; k < 8; ++k) Coefficients(k)[p] = a[k];
    });
    if (setup.fixReference) FixReferenceWaterLevel();
}

void ComputeFreeSurfaceOption4() { ComputeFreeSurfaceOption4({GlobZRef, true, true}); }
void ComputeFreeSurfaceOption8() { ComputeFreeSurfaceOption8({GlobZRef, true, true}); }
void ComputeFreeSurfaceOption7() { ComputeFreeSurfaceOption7({GlobZRef, false, true}); }

void FixReferenceWaterLevel()
{
    const bool method9 = FreeSurfaceMethod == 9;
    // Each step overwrites the row, so a column met more than once is held at the level set last.
    FixColumnAt(iPres, jPres, GlobZRef, method9);
    if (ReferenceCell2 > 0) FixColumnAt(iPres2, jPres2, GlobZRef, method9);
    if (ReferenceGroup > 0) FixGroup(ReferenceGroup, GlobZRef, method9);
    if (SecondReferenceGroup > 0) FixGroup(SecondReferenceGroup, method9 ? GlobZRef : ZRef2, method9);
    // A source that lands on a fixed row has no noticeable effect, since it is divided by a Cap of
    // 1e20.
    if (method9) AddGroupDischargeSources();
}

void FixReferenceWaterLevelFromTable()
{
    const int n = NoTimeiSteps;
    const bool rows = n >= 1 && TimeiTimes && TimeiWaterLevel;
    const int top = TopCellOfColumn(iPres, jPres), top2 = TopCellOfColumn(iPres2, jPres2);
    // Without a table the column's own top face is the level, so its correction becomes 0 and it
    // stays where it is.
    const double zr = rows ? TimeSeriesLevel(TimeiWaterLevel, n) : (top ? TopFaceLevel(top) : 0.0);
    const double zr2 = rows && TimeiWaterLevel2 ? TimeSeriesLevel(TimeiWaterLevel2, n) : (top2 ? TopFaceLevel(top2) : 0.0);
    FixColumnAt(iPres, jPres, zr, false);
    if (top2 > 0) FixColumnAt(iPres2, jPres2, zr2, false);
    FixGroup(ReferenceGroup, zr, false);
    FixGroup(SecondReferenceGroup, zr, false);
}
