// Coupled five-variable flow solver: the pressure-gradient sources of its momentum rows.
#include "flow/solve_flow_coupled.h"

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"

namespace {

// Pressure difference across cell P from its minus and plus neighbours (Pa): central with both,
// one-sided with one (second order with `second` where the next cell exists), 0 when a neighbour
// number is negative or both are missing.
double PressureDifference(int P, const int* minusOf, const int* plusOf, bool second)
{
    const int m = minusOf[P], p = plusOf[P];
    if (m < 0 || p < 0 || (m == 0 && p == 0)) return 0.0;
    if (m > 0 && p > 0) return (Pres[p] - Pres[m]) * 0.5;
    if (m == 0) {
        if (second) {
            const int pp = plusOf[p];
            if (pp < 0) return 0.0;
            if (pp > 0) return (4.0 * Pres[p] - 3.0 * Pres[P] - Pres[pp]) * 0.5;
        }
        return Pres[p] - Pres[P];
    }
    if (second) {
        const int mm = minusOf[m];
        if (mm < 0) return 0.0;
        if (mm > 0) return (3.0 * Pres[P] - 4.0 * Pres[m] + Pres[mm]) * 0.5;
    }
    return Pres[P] - Pres[m];
}

}  // namespace

void AddPressureGradientSources()
{
    const bool second = PressureGradientSourceMode != 0;
    for (int P = FirstCell; P <= LastCell; ++P) {
        const double dx = PressureDifference(P, Ccellw, Ccelle, second);
        const double dy = PressureDifference(P, Ccells, Ccelln, second);
        const double dz = PressureDifference(P, Ccellb, Ccellt, false);
        const int e = Csurfe[P], w = Csurfw[P], n = Csurfn[P], s = Csurfs[P], t = Csurft[P], b = Csurfb[P];
        CsourceSize[0][P] += -0.5 * ((Fareax[e] + Fareax[w]) * dx + (Fareax[n] + Fareax[s]) * dy +
                                     (Fareax[t] + Fareax[b]) * dz);
        CsourceSize[1][P] += -0.5 * ((Fareay[e] + Fareay[w]) * dx + (Fareay[n] + Fareay[s]) * dy +
                                     (Fareay[t] + Fareay[b]) * dz);
        CsourceSize[2][P] -= dz * Fareaz[t];
    }
}
