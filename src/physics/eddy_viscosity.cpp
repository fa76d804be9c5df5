// Eddy viscosity of the turbulence models of F 24 and its adjustments: epsilon factor, damping by
// the Richardson number of the temperature stratification, near-bed vertical viscosity, porous
// blocks, bedform and bed-slope terms. Runs before the coefficients of every equation.
#include "physics/eddy_viscosity.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "physics/water_density.h"
#include "physics/wind.h"
#include "solver/equation_system.h"

namespace {

enum class Closure {
    KEpsilon,       // 90 k^2/eps + base, capped
    Rng,            // model 1: 84.5 k^2/eps + base, capped
    Constant,       // models 4 and 6, and 5 and 7 without wind: base
    WindTop,        // model 5 with wind: from the half height of one top cell
    WindColumn,     // model 7 with wind: 0.11 depth u*w per column
    Ratio,          // models 15 and 16: k / eps
    Averaged        // F 235 24: mean of the old value and the k-epsilon value
};

struct Setup {
    Closure closure;
    double base;          // MinGamma + ArtEddyVisc, kg/(m s)
    double windFriction;  // wind friction velocity u*w, m/s
};

Setup CurrentSetup()
{
    Setup s{Closure::KEpsilon, MinGamma + ArtEddyVisc, 0.0};
    const int model = TurbulenceModel;
    bool wind = false;
    if (model == 5 || model == 7) {
        const double w = WindInForce().speed;
        wind = w > 1e-10;
        if (wind) s.windFriction = std::sqrt(0.0012 * WindFunction(w) * 0.001);
    }
    if (model == 1) s.closure = Closure::Rng;
    else if (model == 4 || model == 6) s.closure = Closure::Constant;
    else if (model == 5 && wind) s.closure = Closure::WindTop;
    else if (model == 7 && wind) s.closure = Closure::WindColumn;
    else if (model == 15 || model == 16) s.closure = Closure::Ratio;
    else if (CornerCellMode == 24) s.closure = Closure::Averaged;
    else if (model == 5 || model == 7) s.closure = Closure::Constant;
    return s;
}

inline double KEpsilonValue(int c, double base)
{
    return std::min(EddyViscosityMax, 90.0 * Ck[c] * Ck[c] / (Ceps[c] + 1e-20) + base);
}

// Walks from a cell down to the bottom cell of its column.
inline int BottomOf(int c)
{
    for (int n = 0; Ccellb[c] > 0 && n < NoCells; ++n) c = Ccellb[c];
    return c;
}

// Calls f(bottom, head) for every run of consecutive cells of one column inside lo..hi: head is
// the run's lowest cell, bottom the column's bottom cell; f walks up from head while in lo..hi.
template <class F>
inline void ForEachColumnRun(int lo, int hi, F&& f)
{
    for (int c = lo; c <= hi; ++c) {
        const int below = Ccellb[c];
        if (below >= lo && below <= hi) continue;
        f(BottomOf(c), c);
    }
}

inline bool InRange(int c, int lo, int hi) { return c >= lo && c <= hi; }

// Sum of the half heights of a column from its bottom cell up (m), with its cell count and the
// sum of the horizontal speeds (m/s).
struct ColumnSums {
    double halfHeights = 0.0, speeds = 0.0;
    int cells = 0;
};
inline double HorizontalSpeed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }
ColumnSums SumColumn(int bottom)
{
    ColumnSums s;
    for (int c = bottom; c > 0 && s.cells < NoCells; c = Ccellt[c]) {
        s.halfHeights += Ckdist[c];
        s.speeds += HorizontalSpeed(c);
        ++s.cells;
    }
    return s;
}

// Model 5: the top cell whose half height sets the whole range; the first cell of the range
// without a cell above, or else the top of the first cell's column.
int WindTopCell(int start, int end)
{
    for (int c = start; c <= end; ++c)
        if (Ccellt[c] == 0) return c;
    int t = start;
    for (int n = 0; Ccellt[t] > 0 && n < NoCells; ++n) t = Ccellt[t];
    return t;
}

// Step 1: the closure into Cnut.
void SetClosure(int lo, int hi, const Setup& s, double windTopValue)
{
    const double base = s.base;
    switch (s.closure) {
    case Closure::KEpsilon:
        for (int c = lo; c <= hi; ++c) Cnut[c] = KEpsilonValue(c, base);
        break;
    case Closure::Rng:
        for (int c = lo; c <= hi; ++c)
            Cnut[c] = std::min(EddyViscosityMax, 84.5 * Ck[c] * Ck[c] / (Ceps[c] + 1e-20) + base);
        break;
    case Closure::Constant:
        for (int c = lo; c <= hi; ++c) Cnut[c] = base;
        break;
    case Closure::WindTop:
        for (int c = lo; c <= hi; ++c) Cnut[c] = windTopValue;
        break;
    case Closure::WindColumn:
        // 1000 x 0.11 x depth x u*w, the depth twice the column's half heights
        ForEachColumnRun(lo, hi, [&](int bottom, int head) {
            const double v = base + 1000.0 * 2.0 * 0.11 * SumColumn(bottom).halfHeights * s.windFriction;
            for (int c = head; InRange(c, lo, hi); c = Ccellt[c]) Cnut[c] = v;
        });
        break;
    case Closure::Ratio:
        for (int c = lo; c <= hi; ++c) Cnut[c] = Ck[c] / (Ceps[c] + 1e-20);
        break;
    case Closure::Averaged:
        for (int c = lo; c <= hi; ++c) Cnut[c] = 0.5 * Cnut[c] + 0.5 * KEpsilonValue(c, base);
        break;
    }
}

// Damping factor f = ((1 + Ri A F40)^e)^(1 - F76 third) of a cell from the Richardson number
// across it; 1 without stable stratification or without a velocity difference.
double DampingFactor(int c, const double* temp, double coef, double exponent)
{
    const int a = Ccellt[c], b = Ccellb[c];
    double d, du, length;
    if (a > 0 && b > 0) {
        d = WaterDensity(temp[a]) - WaterDensity(temp[b]);
        du = 0.5 * (HorizontalSpeed(a) - HorizontalSpeed(b)) + 1e-8;
        length = 2.0 * Ckdist[c] + Ckdist[a] + Ckdist[b];
    } else if (b > 0) {
        d = WaterDensity(temp[c]) - WaterDensity(temp[b]);
        du = HorizontalSpeed(c) - HorizontalSpeed(b) + 1e-8;
        length = Ckdist[c] + Ckdist[b];
    } else if (a > 0) {
        d = WaterDensity(temp[a]) - WaterDensity(temp[c]);
        du = HorizontalSpeed(a) - HorizontalSpeed(c) + 1e-8;
        length = Ckdist[c] + Ckdist[a];
    } else {
        return 1.0;
    }
    if (!(d < 0.0) || du == 0.0) return 1.0;
    const double ri = 9.81 * (-d) * length / (du * du);
    if (!(ri > 0.0)) return 1.0;
    const double strength = coef * DensityDampingFactor;
    const double x = strength == 0.0 ? 0.0 : ri * strength;   // Ri = inf with F 40 0 stays undamped
    return std::pow(std::pow(1.0 + x, exponent), 1.0 - DampingExponent);
}

// Step 3: Cnut damped by stable stratification, never below the base value.
void DampByStratification(int lo, int hi, double base)
{
    const double* temp = (NoComponents >= 1 && Ccomp) ? Ccomp[0] : nullptr;
    const bool momentum = Equation <= 3;
    const double coef = momentum ? StratViscosityCoef : StratDiffusivityCoef;
    const double exponent = momentum ? StratViscosityExponent : StratDiffusivityExponent;
    for (int c = lo; c <= hi; ++c) {
        const double f = temp ? DampingFactor(c, temp, coef, exponent) : 1.0;
        Cnut[c] = std::max(f * Cnut[c], base);
    }
}

// Models 8 and 9: low-Reynolds damping of the vertical viscosity by the wall distance y+.
void DampNearBed(int lo, int hi, int model)
{
    ForEachColumnRun(lo, hi, [&](int bottom, int head) {
        const double ustar = std::sqrt(0.3 * Ck[bottom]);   // m/s, 0.3 = sqrt(0.09)
        const ColumnSums col = SumColumn(bottom);
        const double re = 1e6 * col.halfHeights * 2.0 * col.speeds / col.cells;
        double y0 = 0.0;                                     // height of the run's lower face, m
        for (int c = bottom, n = 0; c != head && c > 0 && n < NoCells; c = Ccellt[c], ++n)
            y0 = (y0 + Ckdist[c]) + Ckdist[c];               // as the loop below sums it
        for (int c = head; InRange(c, lo, hi); c = Ccellt[c]) {
            if (!(re < 3000.0)) {
                CnutVertical[c] = Cnut[c];
                continue;
            }
            const double y = y0 + Ckdist[c];
            const double yplus = 1e6 * y * ustar;
            double f;
            if (model == 8) {
                f = 1.0 - std::exp(-0.0002 * yplus - 0.00065 * yplus * yplus);
            } else {
                const double rt = 1e6 * Ck[c] * Ck[c] / Ceps[c];
                const double g = 1.0 - std::exp(-0.03846 * yplus);
                f = g * g * (1.0 + 4.1 * std::pow(rt, -0.75));
            }
            if (!(f > 0.0)) f = 0.0;
            CnutVertical[c] = f * Cnut[c] + 0.001;
            y0 = y + Ckdist[c];
        }
    });
}

// A top cell missing one of its four horizontal neighbours stands at the edge of the water.
inline bool AtWaterEdge(int top)
{
    return Ccells[top] == 0 || Ccelle[top] == 0 || Ccelln[top] == 0 || Ccellw[top] == 0;
}

enum class Choice { Copy, Uniform, Geometric };

// Models 10 to 13: shallow columns (depth small against their width) take a uniform or a
// geometric-mean vertical viscosity from the bed friction velocity.
void ShallowColumnViscosity(int lo, int hi, int model)
{
    ForEachColumnRun(lo, hi, [&](int bottom, int head) {
        const double ustar = std::sqrt(0.3 * Ck[bottom]);
        const double s = SumColumn(bottom).halfHeights;
        const double j = 1000.0 * s * (2.0 * 0.11 * ustar);  // kg/(m s)
        Choice choice = Choice::Copy;
        if (ustar > 1e-10) {
            if (model == 10 || model == 11) {
                const double r = s / (std::sqrt(Farea[Csurfb[bottom]]) + 1e-15);
                if (model == 11 && r < 0.05) choice = Choice::Uniform;
                else if (r < 0.1) choice = Choice::Geometric;
            } else {
                int top = bottom;
                for (int n = 0; Ccellt[top] > 0 && n < NoCells; ++n) top = Ccellt[top];
                if (model == 12 || AtWaterEdge(top)) {
                    const double area = Barea[Cbedcell[bottom]];
                    if (s / std::sqrt(area + 1e-15) < 0.1) choice = Choice::Uniform;
                    else if (s / (std::sqrt(area) + 1e-15) < 0.2) choice = Choice::Geometric;
                }
            }
        }
        for (int c = head; InRange(c, lo, hi); c = Ccellt[c]) {
            switch (choice) {
            case Choice::Copy: CnutVertical[c] = Cnut[c]; break;
            case Choice::Uniform: CnutVertical[c] = j + 0.001; break;
            case Choice::Geometric: CnutVertical[c] = std::sqrt(j * Cnut[c]) + 0.001; break;
            }
        }
    });
}

// Steps 1 to 3 on lo..hi.
void ClosureSteps(int lo, int hi, const Setup& s, double windTopValue)
{
    const int model = TurbulenceModel;
    SetClosure(lo, hi, s, windTopValue);
    if (Equation == 6 && (model == 0 || model == 2 || (model >= 8 && model <= 13)))
        for (int c = lo; c <= hi; ++c) Cnut[c] *= 0.7692;   // 1 / sigma_eps
    if (TurbDensFlag > 0) DampByStratification(lo, hi, s.base);
}

// Steps 5 to 9 on lo..hi.
void VerticalAndAddedSteps(int lo, int hi)
{
    const int model = TurbulenceModel;
    if (TurbulenceSourceVariant == 0 && model <= 7)
        for (int c = lo; c <= hi; ++c) CnutVertical[c] = Cnut[c];
    if (model == 8 || model == 9) DampNearBed(lo, hi, model);
    if (model >= 10 && model <= 13) ShallowColumnViscosity(lo, hi, model);
    if (ArtificialViscosity > 0.001)
        for (int c = lo; c <= hi; ++c) {
            Cnut[c] += ArtificialViscosity;
            CnutVertical[c] += ArtificialViscosity;
        }
    if (BedViscosityFactor > 1.01 || BedViscosityFactor < 0.99)
        for (int c = lo; c <= hi; ++c) CnutVertical[c] *= BedViscosityFactor;
    if (ViscosityFactor > 1.01 || ViscosityFactor < 0.99)
        for (int c = lo; c <= hi; ++c) Cnut[c] *= ViscosityFactor;
}

// Step 4: the porous block whose cells take the fixed viscosity; false when none.
bool PorousBlockCells(int& first, int& last)
{
    int b = 0;
    if (BlockRecords[2].porousFlag > 0) b = 2;
    else if (PorousBlockMode == 1) b = 1;
    if (b == 0) return false;
    first = std::max(1, BlockRecords[b].firstCell);
    last = std::min(NoCells, BlockRecords[b].lastCell);
    return true;
}

void SetPorousViscosity(int lo, int hi)
{
    #pragma omp parallel for schedule(static) if (omp_get_level() == 0)
    for (int c = lo; c <= hi; ++c) Cnut[c] = PorousBlockViscosity;
}

bool BedTermsActive()
{
    const bool bedform = Bfroude && Bedform && Bdepth;
    return (BedformDepthViscosityFactor > 1e-10 && Bdepth && Bedform && Equation <= 3) ||
           (BedformViscosityMode == 1 && bedform && Equation <= 3) || (BedformViscosityMode == 2 && bedform) ||
           BedSlopeCorrectionMode == 2 || BedSlopeCorrectionMode == 4;
}

// Steps 10 to 13 on the cells lo..hi of columns whose bottom cell lies in the active range.
void BedTerms(int lo, int hi)
{
    const bool depthFactor = BedformDepthViscosityFactor > 1e-10 && Bdepth && Bedform && Equation <= 3;
    const bool bedform = Bfroude && Bedform && Bdepth;
    const bool vertical = BedformViscosityMode == 1 && bedform && Equation <= 3;
    const bool both = BedformViscosityMode == 2 && bedform;
    const bool slope = BedSlopeCorrectionMode == 2 || BedSlopeCorrectionMode == 4;
    ForEachColumnRun(lo, hi, [&](int bottom, int head) {
        if (!InRange(bottom, FirstCell, LastCell)) return;
        const int b = Cbedcell[bottom];
        double g = 1.0;                                      // bedform-to-depth factor
        if (depthFactor) g = std::max(1.0, Bedform[b] / (Bdepth[b] + 1e-20) * BedformDepthViscosityFactor);
        double term = 0.0;                                   // bedform viscosity, kg/(m s)
        if (vertical || both) {
            const double h = Bdepth[b], fr = Bfroude[b], delta = Bedform[b];
            term = 1000.0 * delta * (fr * std::sqrt(9.81 * h)) / (h * 28.8 * Ckdist[bottom]) * BedformViscosityFactor;
        }
        for (int c = head; InRange(c, lo, hi); c = Ccellt[c]) {
            if (depthFactor) CnutVertical[c] *= g;
            if (vertical) CnutVertical[c] += term;
            if (both) {
                Cnut[c] += term;
                CnutVertical[c] += term;
            }
        }
        if (slope && InRange(bottom, lo, hi)) {
            const double add = BedSlopeCorrectionCoef / std::sqrt(Farea[Csurfb[bottom]]) * HorizontalSpeed(bottom);
            Cnut[bottom] += add;
            if (BedSlopeCorrectionMode == 4) CnutVertical[bottom] += add;
        }
    });
}

// Runs f on slices of lo..hi, one per thread of a new parallel region (or on lo..hi at once).
template <class F>
void OverSlices(int lo, int hi, bool threaded, F&& f)
{
    if (hi < lo) return;
    if (!threaded) {
        f(lo, hi);
        return;
    }
    #pragma omp parallel
    {
        int a, b;
        CutSlice(lo, hi, omp_get_num_threads(), omp_get_thread_num() + 1, a, b);
        f(a, b);
    }
}

enum class Scope { WholeRange, OwnCellsOnly };

void Compute(int start, int end, Scope scope)
{
    const Setup s = CurrentSetup();
    const bool threaded = scope == Scope::WholeRange && omp_get_level() == 0;
    double windTopValue = 0.0;
    if (s.closure == Closure::WindTop && start <= end)
        windTopValue = s.base + 400.0 * Ckdist[WindTopCell(start, end)] * 0.5477 * s.windFriction;

    OverSlices(start, end, threaded, [&](int lo, int hi) { ClosureSteps(lo, hi, s, windTopValue); });

    int pf, pl;
    if (PorousBlockCells(pf, pl)) {
        if (scope == Scope::WholeRange) {
            SetPorousViscosity(pf, pl);
        } else {
            SetPorousViscosity(std::max(pf, start), std::min(pl, end));
            if (end >= LastCell) {                           // porous cells outside the active range
                SetPorousViscosity(pf, std::min(pl, FirstCell - 1));
                SetPorousViscosity(std::max(pf, LastCell + 1), pl);
            }
        }
    }

    OverSlices(start, end, threaded, [&](int lo, int hi) { VerticalAndAddedSteps(lo, hi); });

    if (!BedTermsActive()) return;
    const int lo = scope == Scope::WholeRange ? FirstCell : std::max(start, FirstCell);
    const int hi = scope == Scope::WholeRange ? LastCell : std::min(end, LastCell);
    OverSlices(lo, hi, threaded, [&](int a, int b) { BedTerms(a, b); });
}

}  // namespace

void ComputeEddyViscosity(int start, int end)
{
    Compute(start, end, omp_get_level() == 0 ? Scope::WholeRange : Scope::OwnCellsOnly);
}

void ComputeEddyViscosityOfSlice(int start, int end) { Compute(start, end, Scope::OwnCellsOnly); }
