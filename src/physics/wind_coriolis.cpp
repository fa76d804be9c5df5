// Wind stress on the water surface (the drag 0.0012 E(W) per unit area on U and V, k and epsilon
// imposed in the top cells), the Coriolis force of the earth's rotation, and WeightByFroude.
#include "physics/wind_coriolis.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/wind.h"
#include "solver/equation_system.h"

namespace {

constexpr double Imposed = 1e30;          // diagonal weight of an imposed value
constexpr double KPerWind = 1.99998e-6;   // surface k over E(W)

}  // namespace

void AddWindStress(int component)
{
    if (component != 1 && component != 2 && component != 5 && component != 6) return;
    const WindValues wind = WindInForce();
    const double e = WindFunction(wind.speed);
    const double ks = KPerWind * e;
    const double direction = component == 1 ? wind.dirX : wind.dirY;
    const double shear = direction * 0.0012 * e;                      // N/m2 per kg/m3 of air
    const double eps = 0.164317 * 2.5 * std::pow(ks, 1.5);           // 0.09^0.75 / 0.4
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        if (Ccellt[c] != 0) continue;
        if (component <= 2) {
            Csource[c] += shear * Farea[Csurft[c]];
        } else {
            Cap[c] += Imposed;
            Csource[c] += component == 5 ? Imposed * ks : Imposed * eps / (Ckdist[c] + 1e-20);
        }
    }
}

void AddCoriolisAndF80Sources()
{
    const int eq = Equation;
    if (eq != 1 && eq != 2) return;
    const double f = CoriolisParameter, implicit = CoriolisImplicitFactor;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double g = std::sqrt(2.0 * Volume[c] * Ckdist[c]);
        if (eq == 1) {
            Csource[c] += 1000.0 * f * Cv[c] * Volume[c];
            Cap[c] += std::fabs(1000.0 * f * Cv[c] - 1000.0 * Cu[c]) * implicit * g;
        } else {
            Csource[c] -= 1000.0 * f * Cu[c] * Volume[c];
            Cap[c] += std::fabs(1000.0 * f * Cu[c] - 1000.0 * Cu[c]) * implicit * g;
        }
    }
}

double WeightByFroude(double a, double fr)
{
    double b = 0.95 * a;
    if (fr > 1.0) b = std::max(b, 0.0);
    else b = b < 0.0 ? -b : 0.0;
    if (fr > 0.5 && fr < 1.0) b *= 2.0 - 2.0 * fr;
    else if (fr > 1.0 && fr < 1.5) b *= 2.0 * fr - 2.0;
    return b + 0.05 * std::fabs(a);
}
