// Baroclinic force of a temperature-stratified water body on U and V (four variants), the
// stratification term of W and the weight of suspended sediment. Columns are walked from their
// top cell down; products density x height are pressures over 9810, so every force carries 9810.
#include "physics/density_sources.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "physics/water_density.h"
#include "solver/equation_system.h"

namespace {

constexpr double Level = 1e-7;   // m: centres closer than this lie at the same height

const double* Temperature() { return Ccomp[0]; }
inline double Rho(int c) { return WaterDensity(Temperature()[c]); }

// The four sides: east, west, north, south.
enum Side { East, West, North, South };
inline int Neighbour(int c, int side)
{
    switch (side) {
    case East: return Ccelle[c];
    case West: return Ccellw[c];
    case North: return Ccelln[c];
    default: return Ccells[c];
    }
}

// Difference across a direction from the values of the own (o), plus (p) and minus (m) columns,
// by the neighbour indices np and nm of the cell: central, one-sided, or 0.
inline double SideDifference(double o, double p, double m, int np, int nm)
{
    if (np < 0 || nm < 0) return 0.0;
    if (np > 0 && nm > 0) return 0.5 * (p - m);
    if (nm > 0) return o - m;
    if (np > 0) return p - o;
    return 0.0;
}

// Area component of the equation: x for U, y for V.
const double* Areas() { return Equation == 1 ? Fareax : Fareay; }

// 9810 x 0.5 x (area sums of the cell's side faces times the differences dx, dy), N.
inline double CellForce(int c, double dx, double dy)
{
    const double* a = Areas();
    return 9810.0 * 0.5 * ((a[Csurfe[c]] + a[Csurfw[c]]) * dx + (a[Csurfn[c]] + a[Csurfs[c]]) * dy);
}

inline bool SameHeight(int a, int b) { return std::fabs(Czcenter[a] - Czcenter[b]) < Level; }

template <class F>
void ForEachColumnTop(F&& f)
{
    for (int c = FirstCell; c <= LastCell; ++c)
        if (Ccellt[c] == 0) f(c);
}

// Density x half height of a cell, 0 for no cell.
inline double HalfStep(int c) { return c > 0 ? Rho(c) * Ckdist[c] : 0.0; }

// Running level differences of rule 4 while a column is walked down: the increment of a cell is
// its own half step plus that of the cell visited one level higher, for the own column and for
// the four side columns (from the neighbours of the current and the previous cell).
struct LevelWalk {
    int prev = 0;
    double own = 0.0, side[4] = {0.0, 0.0, 0.0, 0.0};
    double ex = 0.0, ey = 0.0;

    void Step(int c)
    {
        own = HalfStep(c) + HalfStep(prev);
        for (int s = 0; s < 4; ++s) {
            const int n = Neighbour(c, s);
            const int np = prev > 0 ? Neighbour(prev, s) : 0;
            side[s] = HalfStep(n > 0 ? n : 0) + HalfStep(np > 0 ? np : 0);
        }
        ex += SideDifference(own, side[East], side[West], Ccelle[c], Ccellw[c]);
        ey += SideDifference(own, side[North], side[South], Ccelln[c], Ccells[c]);
        prev = c;
    }
};

// Temperature of the side column at height z, searched from its cell `start`: interpolated
// between the cells whose centres bracket z, the nearest cell's value above the top centre (and
// within 1e-7 of the bottom centre); false further below the bottom centre.
bool SideTemperatureAt(int start, double z, double& t)
{
    const double* temp = Temperature();
    int c = start;
    for (int n = 0; Ccellt[c] > 0 && Czcenter[c] < z && n < NoCells; ++n) c = Ccellt[c];
    for (int n = 0; Czcenter[c] >= z && Ccellb[c] > 0 && n < NoCells; ++n) c = Ccellb[c];
    if (Czcenter[c] > z + Level) return false;
    const int a = Ccellt[c];
    if (a == 0 || Czcenter[c] >= z) {
        t = temp[c];
        return true;
    }
    const double w = (Czcenter[a] - z) / (Czcenter[a] - Czcenter[c] + 1e-30);
    t = w * temp[c] + (1.0 - w) * temp[a];
    return true;
}

// Variant 1: force on cell h of the column topped by e, the side pressures taken at the same
// depth below each side column's surface (offset = own surface - side surface).
double DepthMatchedForce(int e, int h, const double offset[4])
{
    double own = 0.0;
    for (int j = e; j != h && j > 0; j = Ccellb[j]) own += 2.0 * HalfStep(j);
    own += HalfStep(h);
    double p[4];
    for (int s = 0; s < 4; ++s) {
        double sum = 0.0;
        int stop = h;
        for (int j = e; j != h && j > 0; j = Ccellb[j]) {
            const int n = Neighbour(j, s);
            if (n <= 0) {
                stop = j;
                break;
            }
            double t;
            if (SameHeight(j, n)) sum += 2.0 * HalfStep(n);
            else if (SideTemperatureAt(n, Czcenter[j] - offset[s], t)) sum += 2.0 * WaterDensity(t) * Ckdist[j];
        }
        const int n = Neighbour(h, s);
        const int top = Neighbour(e, s);
        double t;
        if (n > 0 && SameHeight(h, n)) sum += HalfStep(n);
        else if (n > 0 && top > 0 && SideTemperatureAt(top, Czcenter[stop] - offset[s], t))
            sum += WaterDensity(t) * Ckdist[stop];
        p[s] = sum;
    }
    const double dx = SideDifference(own, p[East], p[West], Ccelle[h], Ccellw[h]);
    const double dy = SideDifference(own, p[North], p[South], Ccelln[h], Ccells[h]);
    return CellForce(h, dx, dy);
}

void AddDepthMatchedSources()
{
    ForEachColumnTop([](int e) {
        const double surface = Czcenter[e] + Ckdist[e];
        double offset[4];
        for (int s = 0; s < 4; ++s) {
            int t = Neighbour(e, s);
            offset[s] = 0.0;
            if (t <= 0) continue;
            for (int n = 0; Ccellt[t] > 0 && n < NoCells; ++n) t = Ccellt[t];
            offset[s] = surface - (Czcenter[t] + Ckdist[t]);
        }
        double sum = 0.0, thickness = 0.0;
        for (int h = e; h > 0; h = Ccellb[h]) {
            sum += DepthMatchedForce(e, h, offset);
            thickness += Ckdist[h];
        }
        if (thickness <= 0.0) return;
        for (int h = e; h > 0; h = Ccellb[h])
            Csource[h] -= DensityDampingFactor * (DepthMatchedForce(e, h, offset) - Ckdist[h] * sum / thickness);
    });
}

// Variant 2: the force of the depth-mean density differences spread over the column by its
// level differences, scaled by a (1, or with F 69 3 the ratio of the two forces within 0.1..1).
void AddDepthMeanSources()
{
    ForEachColumnTop([](int e) {
        double own = 0.0, half = 0.0, side[4] = {0.0, 0.0, 0.0, 0.0}, sideHalf[4] = {0.0, 0.0, 0.0, 0.0};
        int walk[4], bottom = e;
        for (int s = 0; s < 4; ++s) walk[s] = std::max(Neighbour(e, s), 0);
        for (int c = e; c > 0; c = Ccellb[c]) {
            own += HalfStep(c);
            half += Ckdist[c];
            bottom = c;
            for (int s = 0; s < 4; ++s) {
                if (walk[s] <= 0) continue;           // side column exhausted: no contribution
                side[s] += HalfStep(walk[s]);
                sideHalf[s] += Ckdist[walk[s]];
                walk[s] = Ccellb[walk[s]];
            }
        }
        if (half <= 0.0 || Ckdist[bottom] <= 0.0) return;
        double mean[4];
        for (int s = 0; s < 4; ++s) mean[s] = side[s] / (sideHalf[s] + 1e-30);
        const double o = own / half;
        const double dx = SideDifference(o, mean[East], mean[West], Ccelle[bottom], Ccellw[bottom]);
        const double dy = SideDifference(o, mean[North], mean[South], Ccelln[bottom], Ccells[bottom]);
        const double column = half * half / Ckdist[bottom] * CellForce(bottom, dx, dy);
        double a = 1.0;
        if (DensityProfileSource == 3) {
            double x = 0.0;
            LevelWalk w;
            for (int c = e; c > 0; c = Ccellb[c]) {
                w.Step(c);
                x -= DensityDampingFactor * CellForce(c, w.ex, w.ey);
            }
            const double r = -column / (x + 1e-30);
            a = r > 0.1 ? std::min(r, 1.0) : 0.1;
        }
        LevelWalk w;
        for (int c = e; c > 0; c = Ccellb[c]) {
            w.Step(c);
            Csource[c] -= DensityDampingFactor * (a * CellForce(c, w.ex, w.ey) - Ckdist[c] * column / half);
        }
    });
}

// Variant 3 walks a column down to the first cell with a side neighbour at another height.
bool EndsWalk(int c, bool sameHeightColumns)
{
    if (!sameHeightColumns) return false;
    for (int s = 0; s < 4; ++s) {
        const int n = Neighbour(c, s);
        if (n > 0 && !SameHeight(c, n)) return true;
    }
    return false;
}

// Variants 3 and 4: the level differences as the force, less its column mean, and the density
// pressure differences across the cells and their west and north faces for the face fluxes.
void AddLevelSources(bool sameHeightColumns)
{
    ForEachColumnTop([&](int e) {
        double sum = 0.0, thickness = 0.0, meanX = 0.0, meanY = 0.0;
        double runE = 0.0, runN = 0.0, startE = 0.0, startN = 0.0, halfE = 0.0, halfN = 0.0;
        LevelWalk w;
        for (int c = e; c > 0 && !EndsWalk(c, sameHeightColumns); c = Ccellb[c]) {
            w.Step(c);
            sum += CellForce(c, w.ex, w.ey);
            thickness += Ckdist[c];
            meanX += w.ex * Ckdist[c];
            meanY += w.ey * Ckdist[c];
            if (Ccelle[c] > 0) {
                runE += w.side[East] - w.own;
                startE += runE * Ckdist[c];
                halfE += Ckdist[c];
            }
            if (Ccelln[c] > 0) {
                runN += w.side[North] - w.own;
                startN += runN * Ckdist[c];
                halfN += Ckdist[c];
            }
        }
        if (thickness <= 0.0) return;
        meanX /= thickness;
        meanY /= thickness;
        double o = -startE / (halfE + 1e-30), g = -startN / (halfN + 1e-30);
        LevelWalk v;
        for (int c = e; c > 0 && !EndsWalk(c, sameHeightColumns); c = Ccellb[c]) {
            v.Step(c);
            Csource[c] -= DensityDampingFactor * (CellForce(c, v.ex, v.ey) - Ckdist[c] * sum / thickness);
            CdensPresI[c] = v.ex - meanX;
            CdensPresJ[c] = v.ey - meanY;
            if (Ccelle[c] > 0) {
                o += v.side[East] - v.own;
                FdensPres[Csurfw[c]] = o;
            }
            if (Ccelln[c] > 0) {
                g += v.side[North] - v.own;
                FdensPres[Csurfn[c]] = g;
            }
        }
    });
}

// Variant 5: the damping G W of the vertical velocity by a stable density gradient, taken from
// the explicit source as far as it has the same sign, the rest made implicit.
void AddStratificationTerm()
{
    for (int c = FirstCell; c <= LastCell; ++c) {
        const int a = Ccellt[c], b = Ccellb[c];
        double g = 0.0;
        if (a > 0 && b > 0) g = (Rho(b) - Rho(a)) / (Czcenter[a] - Czcenter[b]);
        else if (a > 0) g = (Rho(c) - Rho(a)) / (Ckdist[c] + Ckdist[a]);
        else if (b > 0) g = (Rho(b) - Rho(c)) / (Ckdist[c] + Ckdist[b]);
        const double big = std::max(0.0, Volume[c] * TimeStep * g * 1000.0 * 9.81);
        const double r = Csource[c] / (big * Cw[c] + 1e-10);
        if (r <= 0.0) {
            Cap[c] += big;
        } else if (r < 1.0) {
            Csource[c] -= r * big * Cw[c];
            Cap[c] += (1.0 - r) * big;
        } else {
            Csource[c] -= big * Cw[c];
        }
    }
}

}  // namespace

int DensityGradientVariant()
{
    if (DensitySource == 3) return 1;
    if (DensityProfileSource == 2 || DensityProfileSource == 3) return 2;
    if (GridAlgorithm == 0 && DensityProfileSource < 2) return 3;
    if (GridAlgorithm == 1200 && (DensityProfileSource == 0 || DensityProfileSource == 1)) return 4;
    return 0;
}

void AddDensityGradientSources()
{
    if (TemperatureComponent != 1 || DensityDampingFactor <= 0.0) return;
    if (!Ccomp || NoComponents < 1)
        FatalExit(1, nullptr,
                  "Error for F 67 in control: the density-gradient sources need the water temperature as "
                  "component 0 of F 50, given %d components\n",
                  NoComponents);
    if (Equation == 3) {
        if (DensityProfileSource > 0 && NoTemperatureProfilePoints > 0) AddStratificationTerm();
        return;
    }
    if (Equation != 1 && Equation != 2) return;
    switch (DensityGradientVariant()) {
    case 1: AddDepthMatchedSources(); break;
    case 2: AddDepthMeanSources(); break;
    case 3: AddLevelSources(true); break;
    case 4: AddLevelSources(false); break;
    default: break;
    }
}

void AddSedimentBuoyancySource()
{
    if (!conc || !conc[0]) return;
    const double* c0 = conc[0];
    const double factor = 1000.0 * 9.81 * SedimentDensity * SedimentBuoyancyFactor;
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] -= factor * Volume[c] * c0[c];
}
