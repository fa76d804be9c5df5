// Vertical fluxes and velocities from continuity, column by column along Ccellb and Ccellt.
// The W formula of a cell: the mean of its two horizontal face fluxes over 1000 kg/m3 and the
// area of its top surface.
#include "physics/vertical_flux.h"

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"

namespace {

inline double WFormula(int c) { return (Fflux[Csurft[c]] + Fflux[Csurfb[c]]) * 5e-4 / Farea[Csurft[c]]; }

// A walk that follows the links to the end of the column, at most NoCells cells.
inline bool InColumn(int c, int n) { return c >= 1 && c <= NoCells && n < NoCells; }

// Top-down flux walk: t accumulates minus the defects, and the bottom surface of each cell
// changes by `share` t, which with share 1 clears the defects of the cells above it.
void FluxesFromTop(int top, double share)
{
    double t = 0.0;
    for (int c = top, n = 0; InColumn(c, n); c = Ccellb[c], ++n) {
        t -= Csource[c];
        Fflux[Csurfb[c]] += share * t;
    }
}

void WFromTop(int top, double share)
{
    for (int c = top, n = 0; InColumn(c, n); c = Ccellb[c], ++n) Cw[c] = share * WFormula(c) + (1.0 - share) * Cw[c];
}

// Variant 4: the inflows and the outflows of the column each rescaled to half their total.
void BalanceColumn(int top)
{
    double p = 0.0, m = 0.0;
    for (int c = top, n = 0; InColumn(c, n); c = Ccellb[c], ++n) {
        if (Csource[c] > 0.0) p += Csource[c];
        else m -= Csource[c];
    }
    const double b = 0.5 * (p + m);
    for (int c = top, n = 0; InColumn(c, n); c = Ccellb[c], ++n)
        if (Csource[c] > 0.0) Csource[c] *= b / (p + 1e-10);
    for (int c = top, n = 0; InColumn(c, n); c = Ccellb[c], ++n)
        if (Csource[c] < 0.0) Csource[c] *= b / (m + 1e-10);
}

// Variant 2: W of each cell from its own defect, then the inner faces from the mean W.
void VelocityFirst(int bottom)
{
    for (int c = bottom, n = 0; InColumn(c, n); c = Ccellt[c], ++n)
        Cw[c] = -0.001 * Csource[c] / Farea[Csurft[c]];
    for (int c = bottom, n = 0; InColumn(Ccellt[c], n); c = Ccellt[c], ++n) {
        const int s = Csurft[c];
        Fflux[s] = (Cw[c] + Cw[Ccellt[c]]) * 500.0 * Farea[s];
    }
}

// Variant 5: the running sum of the defects carried upward and added to the top surface of every
// cell below the top cell (the mass balance of variant 3 taken from the bed), then W.
void FluxesFromBottom(int bottom)
{
    double t = 0.0;
    for (int c = bottom, n = 0; InColumn(Ccellt[c], n); c = Ccellt[c], ++n) {
        t += Csource[c];
        Fflux[Csurft[c]] += t;
    }
    for (int c = bottom, n = 0; InColumn(c, n); c = Ccellt[c], ++n) Cw[c] = WFormula(c);
}

}  // namespace

void BalanceInnerVerticalFluxes()
{
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellt[c] != 0 || Ccellb[c] == 0) continue;
        double t = 0.0;
        for (int a = c, n = 0; InColumn(Ccellb[a], n); a = Ccellb[a], ++n) {
            t -= Csource[a];
            Fflux[Csurfb[a]] += t;
        }
    }
}

void EvenColumnPressureCorrections(double* p)
{
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellt[c] != 0 || Ccellb[c] == 0) continue;
        double sum = 0.0;
        int n = 0;
        for (int a = c; InColumn(a, n); a = Ccellb[a], ++n) sum += p[a];
        const double mean = sum / n;
        for (int a = c, m = 0; InColumn(a, m); a = Ccellb[a], ++m) p[a] = mean;
    }
}

void ComputeVerticalFluxFromContinuity()
{
    const int mode = VerticalVelocityMode;
    if (mode < 1 || mode > 5) return;
    const bool fromTop = mode == 1 || mode == 3 || mode == 4;
    // A walk writes only its own column, which no other start cell reaches.
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        const bool start = fromTop ? Ccellt[c] == 0 && Ccellb[c] != 0 : Ccellb[c] == 0 && Ccellt[c] != 0;
        if (!start) continue;
        switch (mode) {
        case 1: FluxesFromTop(c, 0.2); WFromTop(c, 0.2); break;
        case 2: VelocityFirst(c); break;
        case 3: FluxesFromTop(c, 1.0); WFromTop(c, 1.0); break;
        case 4: BalanceColumn(c); FluxesFromTop(c, 0.2); WFromTop(c, 1.0); break;
        case 5: FluxesFromBottom(c); break;
        default: break;
        }
    }
}
