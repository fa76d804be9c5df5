// Process terms of the water-quality components: the Q records of the component being solved add
// growth, uptake, light-field, density and migration terms to Csource, or fix the value through
// Cap, type by type in a fixed order. Called by the water-quality sources once per assembly.
#include "sediment/water_quality_processes.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

// Returns the later row m and the weight w of row m - 1. Unlike CappedTimeiRowWeight, w has no
// upper cap: with times 10 and 20, t = 5 gives {1, 1.5}. Fewer than two rows give row 0 with
// weight 0.
TimeiWeight TimeiWeightAt(double t)
{
    const int n = NoTimeiSteps;
    if (n < 2) return {0, 0.0};
    int m = 1;
    while (m < n - 1 && !(TimeiTimes[m] > t)) ++m;
    const double w = std::max(TimeiTimes[m] - t, 0.0) / (TimeiTimes[m] - TimeiTimes[m - 1] + 1e-20);
    return {m, w};
}

// Moves the flux f out of cell c, upwards if positive, by editing Csource alone. At the surface an
// upward flux is dropped and c keeps its content; at the bed a downward flux still leaves c, with
// no cell to receive it.
void MoveVertically(int c, double f)
{
    if (f > 0.0) {
        const int above = Ccellt[c];
        if (above == 0) return;
        Csource[c] -= f;
        Csource[above] += f;
    } else if (f < 0.0) {
        Csource[c] += f;
        const int below = Ccellb[c];
        if (below != 0) Csource[below] -= f;
    }
}

double DepthBelowSurface(int c)
{
    if (Ccellt[c] == 0) return Ckdist[c];
    double d = Ckdist[c];
    int up = Ccellt[c];
    // The count n ends the climb after NoCells steps, even if the Ccellt links were to form a
    // loop.
    for (int n = 0; Ccellt[up] != 0 && n < NoCells; ++n) {
        d += 2.0 * Ckdist[up];
        up = Ccellt[up];
    }
    return d + Ckdist[up];
}

namespace {

// What every term of one call reads: the component, time step, inner iterations and the
// surface irradiance at stime.
struct Terms {
    const double* ce;            // concentration of the component being solved
    double dt;                   // s
    double perIteration;         // dt x rate conversion / inner iterations: a rate per day -> exponent
    // Stays 0 when no record of the component needs light or there are no timei rows.
    double i0;                   // irradiance at the water surface
    bool temperature;            // F 67 1: component 0 is the water temperature
};

inline double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }
inline const double* Comp(int k) { return Ccomp[k]; }

// min(exp(-kappa d), 1), the share of the surface irradiance that reaches the centre of c.
inline double LightFactor(int c, double kappa) { return std::min(std::exp(-kappa * DepthBelowSurface(c)), 1.0); }
// Tends to mu as light grows: light = is gives 0.632 mu. The 1e-30 keeps is = 0 from dividing by
// zero.
inline double Saturation(double mu, double light, double is) { return mu * (1.0 - std::exp(-light / (is + 1e-30))); }
inline double Monod(double mu, double c, double k) { return mu * c / (c + k + 1e-30); }

// Ce V 1000 / dt (exp(mu dt k / N) - 1): growth at rate mu per day over one inner iteration.
inline double Growth(const Terms& t, int c, double mu)
{
    // expm1 keeps its precision for the tiny exponents of short steps. A negative mu gives decay
    // that can approach but not exceed the content of the cell, since expm1 stays above -1.
    return t.ce[c] * Volume[c] * 1000.0 / t.dt * std::expm1(mu * t.perIteration);
}
// The loss scales with ce, the component being solved, and y sits inside the exponent, so doubling
// y slightly more than doubles the loss.
inline double Uptake(const Terms& t, int c, double mu, double y) { return -Growth(t, c, mu * y); }

// Pins the cell to v: with 1e30 in both rows the neighbour terms vanish in the division. It
// assigns rather than adds, so source terms booked earlier for the cell are lost, and ordinary
// ones added later are too small to matter.
inline void Fix(int c, double v)
{
    Csource[c] = v * 1e30;
    Cap[c] = 1e30;
}

// theta^(T - 20) with T the water temperature of c; 1 without a temperature component.
inline double TemperatureFactor(const Terms& t, int c, double theta)
{
    return t.temperature ? std::pow(theta, Ccomp[0][c] - 20.0) : 1.0;
}
// At 20 degrees the exponent is 0.019, which gives about 1.02e-6 m2/s.
inline double Viscosity(double temperature) { return std::exp(-0.026668 * temperature + 0.55234) * 1e-6; }   // m2/s
// Stokes velocity (m/s, positive upwards) of a particle of relative density rho, diameter d, shape f.
inline double SettlingVelocity(double rho, double nu, double d, double f) { return 0.545 * (1.0 - rho) / nu * d * d / f; }

// Upwind flux carried by the content of c itself, so a negative concentration moves nothing. The
// area of the top surface of c serves both directions.
inline void Transfer(const Terms& t, int c, double w)
{
    MoveVertically(c, std::max(t.ce[c], 0.0) * Farea[Csurft[c]] * 1000.0 * w);
}

// Density of a buoyancy-regulating component after one step in the light I.
inline double Density(const Terms& t, int c, double light, double c1, double loss, double c3, double k)
{
    // One explicit step from ce. Light equal to k yields half of c1; in darkness the gain is 0 and
    // only loss and c3 act.
    return ((light / (light + k + 1e-30)) * c1 - loss - c3) * t.dt + t.ce[c];
}

// Runs sequentially; terms that go through MoveVertically also write to the cells above and below,
// so a parallel loop would race on Csource.
template <class Cell>
void EachCell(const Cell& cell)
{
    for (int c = 1; c <= NoCells; ++c) cell(c);
}

// Adds one record to the equation rows. The meaning of k and x depends on the type, so an index
// must be read within its own case.
void ApplyRecord(const QProcessRecord& q, const Terms& t)
{
    const double* k = q.coef;
    const int* x = q.comp;
    const double* ce = t.ce;
    const double i0 = t.i0;
    switch (q.type) {
    case 152:
        EachCell([&](int c) {
            const double light = LightFactor(c, k[0]) * i0;
            // The clamp acts on the rate per day, before the exponential; a k[3] above 0 keeps
            // growth going in the dark.
            Csource[c] += Growth(t, c, Clamp(Saturation(k[1], light, k[2]), k[3], k[4]));
        });
        break;
    case 162: {
        const double* cx = Comp(x[0]);
        EachCell([&](int c) {
            // Extinction is linear in component x[0]. The value in c is applied over the whole
            // depth above it, not summed cell by cell.
            const double light = std::max(LightFactor(c, k[0] * cx[c] + k[1]) * i0, 0.0);
            Csource[c] += Growth(t, c, Clamp(Saturation(k[2], light, k[3]), k[4], k[5]));
        });
        break;
    }
    case 81:
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * ce[c] + k[1]) * i0, 0.0);
            const double rho = Clamp(Density(t, c, light, k[2], light * k[3], k[4], k[5]), 0.7, 1.5);
            const double nu = t.temperature ? Viscosity(Ccomp[0][c]) : 1e-6;
            // A relative density below 1 gives an upward velocity, above 1 a downward one.
            Transfer(t, c, SettlingVelocity(rho, nu, k[6], k[7]));
        });
        break;
    case 42:
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * ce[c] + k[1]) * i0, 0.0);
            Csource[c] += Growth(t, c, Saturation(k[2], light, k[3]));
        });
        break;
    case 6100: {
        // Limits the pairs to five, so the loop reads at most x[1..5] and k[0..9]; pair j = 2 uses
        // x[2], k[2] and k[3].
        const int n = std::clamp(x[0], 0, 5);
        EachCell([&](int c) {
            const double d = DepthBelowSurface(c);
            double e = 1.0;
            for (int j = 1; j <= n; ++j) e = std::min(e * std::exp(-(k[2 * j - 2] * Comp(x[j])[c] + k[2 * j - 1]) * d), 1.0);
            const double light = e * i0;
            if (light > 0.0) Csource[c] += light * 1e30;
            // Adds to the rows where Fix would assign, so two records of this type on one
            // component average their light. Without light the source gets nothing and the value
            // goes to 0.
            Cap[c] += 1e30;
        });
        break;
    }
    case 281: {
        const double *n1 = Comp(x[0]), *n2 = Comp(x[1]);
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * ce[c] + k[1]) * i0, 0.0);
            // The scarcest resource sets the rate: light and nutrient rates of 2.0, 1.2 and 0.5
            // give 0.5. The temperature factor scales the result afterwards.
            const double mu = std::min({Saturation(k[2], light, k[3]), Monod(k[4], n1[c], k[5]), Monod(k[4], n2[c], k[6])});
            Csource[c] += Growth(t, c, TemperatureFactor(t, c, k[7]) * mu);
        });
        break;
    }
    case 361: {
        const double *l = Comp(x[0]), *n1 = Comp(x[1]), *n2 = Comp(x[2]);
        EachCell([&](int c) {
            // Light is read from component x[0] instead of being attenuated here, so this type
            // does not need i0.
            const double mu = std::min({Saturation(k[0], l[c], k[1]), Monod(k[2], n1[c], k[3]), Monod(k[2], n2[c], k[4])});
            Csource[c] += Growth(t, c, TemperatureFactor(t, c, k[5]) * mu);
        });
        break;
    }
    case 252: {
        const double *l = Comp(x[0]), *n = Comp(x[1]);
        EachCell([&](int c) {
            const double mu = std::min(Saturation(k[0], l[c], k[1]), Monod(k[2], n[c], k[3]));
            Csource[c] += Growth(t, c, TemperatureFactor(t, c, k[4]) * mu);
        });
        break;
    }
    case 291: {
        // Nutrient side of type 281: the same minimum, but ce is now the first nutrient, x[0] the
        // component that shades, and k[8] the yield factor on the rate.
        const double *a = Comp(x[0]), *n2 = Comp(x[1]);
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * a[c] + k[1]) * i0, 0.0);
            const double mu = std::min({Saturation(k[2], light, k[3]), Monod(k[4], ce[c], k[5]), Monod(k[4], n2[c], k[6])});
            Csource[c] += Uptake(t, c, TemperatureFactor(t, c, k[7]) * mu, k[8]);
        });
        break;
    }
    case 371: {
        const double *l = Comp(x[0]), *n2 = Comp(x[1]);
        EachCell([&](int c) {
            const double mu = std::min({Saturation(k[0], l[c], k[1]), Monod(k[2], ce[c], k[3]), Monod(k[2], n2[c], k[4])});
            Csource[c] += Uptake(t, c, TemperatureFactor(t, c, k[5]) * mu, k[6]);
        });
        break;
    }
    case 261: {
        const double* l = Comp(x[0]);
        EachCell([&](int c) {
            const double mu = std::min(Saturation(k[0], l[c], k[1]), Monod(k[2], ce[c], k[3]));
            Csource[c] += Uptake(t, c, TemperatureFactor(t, c, k[4]) * mu, k[5]);
        });
        break;
    }
    case 121: {
        // no temperature factor: the record holds no theta
        const double* cx = Comp(x[0]);
        EachCell([&](int c) {
            // r already contains ce, so Growth, which would multiply by ce again, is not used. The
            // sign of k[0] decides between gain and loss.
            const double r = k[0] * cx[c] * ce[c];
            Csource[c] += Volume[c] * 1000.0 / t.dt * std::expm1(r * t.perIteration);
        });
        break;
    }
    case 272: {
        const double *cx = Comp(x[0]), *n = Comp(x[1]);
        EachCell([&](int c) {
            const double light = LightFactor(c, k[0] * cx[c] + k[1]) * i0;
            const double rate = std::min(Saturation(k[2], light, k[3]), n[c] / (n[c] + k[4] + 1e-30));
            Csource[c] += Growth(t, c, Clamp(rate, k[5], k[6]));
        });
        break;
    }
    case 151:
        EachCell([&](int c) {
            const double light = LightFactor(c, k[0]) * i0;
            Fix(c, Clamp(Density(t, c, light, k[1], light * k[2], k[3], k[4]), 0.7, 1.5));
        });
        break;
    case 161: {
        const double* cx = Comp(x[0]);
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * cx[c] + k[1]) * i0, 0.0);
            Fix(c, Clamp(Density(t, c, light, k[2], light * k[3], k[4], k[5]), 0.7, 1.5));
        });
        break;
    }
    case 282: {
        const double *cx = Comp(x[0]), *cy = Comp(x[1]);
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * cx[c] + k[1]) * i0, 0.0);
            // The loss follows component x[1] instead of the light, and the bounds come from the
            // record instead of 0.7 and 1.5.
            Fix(c, Clamp(Density(t, c, light, k[2], k[3] * cy[c], k[4], k[5]), k[6], k[7]));
        });
        break;
    }
    case 132: {
        const double* cx = Comp(x[0]);
        // Share of the gap to the light closed per step: dt = 60 and k[2] = 600 give 0.1. Once dt
        // reaches k[2] the value takes the light directly.
        const double r = std::min(t.dt / (k[2] + 1e-30), 1.0);
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * cx[c] + k[1]) * i0, 0.0);
            Fix(c, r * light + (1.0 - r) * ce[c]);
        });
        break;
    }
    case 133: {
        const double* cx = Comp(x[0]);
        const double r = std::min(t.dt / (k[2] + 1e-30), 1.0);
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * cx[c] + k[1]) * i0, 0.0);
            // Same relaxation as type 132, but as a source, so transport between cells still acts
            // on the component.
            Csource[c] += r * (light - ce[c]) * Volume[c] * 1000.0 / t.dt;
        });
        break;
    }
    case 113: {
        // the given value is the time constant tau
        const double* cx = Comp(x[0]);
        const double r = std::min(t.dt / (k[0] + 1e-30), 1.0);
        EachCell([&](int c) { Csource[c] += r * (cx[c] - ce[c]) * Volume[c] * 1000.0 / t.dt; });
        break;
    }
    case 221: {
        const double *rho = Comp(x[0]), *temp = Comp(x[1]);
        EachCell([&](int c) { Transfer(t, c, SettlingVelocity(rho[c], Viscosity(temp[c]), k[0], k[1])); });
        break;
    }
    case 131: {
        const double* rho = Comp(x[0]);
        const double nu = Viscosity(k[2]);
        EachCell([&](int c) {
            // Caps the travel at one cell height per step: Ckdist = 0.25 m and dt = 100 s allow
            // 0.005 m/s either way.
            const double limit = 2.0 * Ckdist[c] / (t.dt + 1e-30);
            Transfer(t, c, Clamp(SettlingVelocity(rho[c], nu, k[0], k[1]), -limit, limit));
        });
        break;
    }
    case 51:
        EachCell([&](int c) {
            const double light = std::max(LightFactor(c, k[0] * ce[c] + k[1]) * i0, 0.0);
            // Moves towards the light level k[2], at full speed k[3] once the difference reaches
            // k[4]. With k[2] = 100 and k[4] = 50, light 75 gives 0.5 k[3] upwards and light 200
            // gives k[3] downwards.
            Transfer(t, c, Clamp((k[2] - light) / (k[4] + 1e-30), -1.0, 1.0) * k[3]);
        });
        break;
    default: break;
    }
}

// The order affects results, because types using Fix discard what earlier types added. A type
// missing here is never applied, even if ApplyRecord has a case for it.
constexpr int TypeOrder[] = {152, 162, 81, 42, 6100, 281, 361, 252, 291, 371, 261,
                             121, 272, 151, 161, 282, 132, 133, 113, 221, 131, 51};

}  // namespace

bool ProcessNeedsIrradiance(int type)
{
    // Must list each type whose case reads i0; one left out would run with irradiance 0 unless
    // another record of the component needs light.
    for (int t : {152, 162, 81, 42, 6100, 281, 291, 272, 151, 161, 282, 132, 133, 51})
        if (type == t) return true;
    return false;
}

void ComputeWaterQualityProcessTerms()
{
    // Components start at equation 8, so equation 10 solves component 2; for equations outside the
    // component range nothing is added.
    const int e = Equation - 8;
    if (e < 0 || e >= NoComponents || !Ccomp) return;
    Terms t{};
    t.ce = Ccomp[e];
    t.dt = TimeStep;
    t.perIteration = TimeStep * RatePerDayToPerSecond / std::max(InnerIterations, 1);
    t.temperature = TemperatureComponent == 1;
    bool light = false;
    for (int p = 0; p < QProcessNo; ++p) light = light || (QProcess[p].component == e && ProcessNeedsIrradiance(QProcess[p].type));
    if (light && NoTimeiSteps > 0) t.i0 = TimeiValueAt(stime, [](int r) { return TimeiIrradiance[r]; });
    // Types form the outer loop, so the input order of the records matters only among records of
    // the same type.
    for (int type : TypeOrder)
        for (int p = 0; p < QProcessNo; ++p)
            if (QProcess[p].component == e && QProcess[p].type == type) ApplyRecord(QProcess[p], t);
}
