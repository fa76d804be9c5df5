// Connection sources of nested blocks: donor weights from the velocity along each link's donor
// directions, the donors' inflow into the link cells, and the mass balance of each nested block
// in the pressure-correction equation.
#include "physics/connection_sources.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/metric.h"
#include "solver/equation_system.h"

namespace {

inline bool IsCell(int c) { return c >= 1 && c <= NoCells; }

// Volume flux (m3/s) of the velocity (u, v, w) through the link's surface, positive into the
// nested cell: the area vector points toward Fcell2, so a link cell without Fcell2 negates it.
double FluxIntoLinkCell(int n, double u, double v, double w)
{
    const int s = NestLinkSurface[n];
    if (s < 1 || s > NoSurfaces) return 0.0;
    const double q = u * Fareax[s] + v * Fareay[s] + w * Fareaz[s];
    return Fcell2[s] > 0 ? q : -q;
}

// Weights and flux of link n: w_m from |velocity . direction| of donor m, normalised; the flux of
// their weighted velocity; then w_m := w_m max(flux, 0) 1000, the kg/s carried from donor m.
void RefreshLink(int n)
{
    double w[4], sum = 0.0;
    for (int m = 0; m < 4; ++m) {
        const int d = NestLinkDonors[n][m];
        const double* e = NestLinkDirections[n][m];
        w[m] = IsCell(d) ? std::fabs(Cu[d] * e[0] + Cv[d] * e[1] + Cw[d] * e[2]) : 0.0;
        sum += w[m];
    }
    double u = 0.0, v = 0.0, z = 0.0;
    for (int m = 0; m < 4; ++m) {
        w[m] /= sum + 1e-20;
        const int d = NestLinkDonors[n][m];
        if (!IsCell(d)) continue;
        u += w[m] * Cu[d], v += w[m] * Cv[d], z += w[m] * Cw[d];
    }
    NestLinkFlux[n] = FluxIntoLinkCell(n, u, v, z);
    const double carried = std::max(NestLinkFlux[n], 0.0) * 1000.0;
    for (int m = 0; m < 4; ++m) NestLinkWeights[n][m] = w[m] * carried;
}

// The donors' inflow into row (cap, source) of each link cell, with the donor values `phi`.
void AddDonorInflow(double* cap, double* source, const double* phi)
{
    if (!cap || !source || !phi) return;
    for (int n = 1; n <= NoNestLinks; ++n) {
        const int cell = NestLinkCell[n];
        if (!IsCell(cell)) continue;
        for (int m = 0; m < 4; ++m) {
            const int d = NestLinkDonors[n][m];
            if (!IsCell(d)) continue;
            cap[cell] += NestLinkWeights[n][m];
            source[cell] += NestLinkWeights[n][m] * phi[d];
        }
    }
}

// Sediment sizes (Equation 7 and above in a sediment run): one size in the main rows, several in
// row Equation - 6 of the per-size rows.
void AddSedimentInflow()
{
    if (NoSizes == 1) {
        if (conc) AddDonorInflow(Cap, Csource, conc[1]);
        return;
    }
    const int s = Equation - 6;
    if (s < 1 || s > NoSizes || !CapSize || !CsourceSize || !conc) return;
    AddDonorInflow(CapSize[s], CsourceSize[s], conc[s]);
}

// Link flux after the F 280 rule, given the donors' flux q and the link cell's own flux o.
double BlendedFlux(int option, int level, double q, double o)
{
    if (option == 0 || level == 1) return 0.5 * q + 0.5 * o;
    if (option == 1) {
        if (q > 0.0) return q;
        return o < 0.0 ? o : 0.5 * q + 0.5 * o;
    }
    if (o < 0.0) return o;
    return q > 0.0 ? q : 0.5 * q + 0.5 * o;
}

// p': the link fluxes of every nested block that owns links, balanced so that the block's outflow
// equals its inflow, enter the link cells' Csource as 1000 times the flux (kg/s).
void BalanceNestedBlocks()
{
    const int option = F280Option;
    for (int b = 1; b <= std::min(NoBlocks, MaxBlockRecords - 1); ++b) {
        const int level = BlockRecords[b].nestLevel;
        if (level <= 0) continue;
        bool owns = false;
        for (int n = 1; n <= NoNestLinks; ++n) {
            if (NestLinkBlock[n] != b) continue;
            owns = true;
            if (option < 0 || option > 2) continue;
            const int cell = NestLinkCell[n];
            const double o = IsCell(cell) ? FluxIntoLinkCell(n, Cu[cell], Cv[cell], Cw[cell]) : 0.0;
            NestLinkFlux[n] = BlendedFlux(option, level, NestLinkFlux[n], o);
        }
        if (!owns) continue;
        double in = 0.0, out = 0.0;   // m3/s
        for (int n = 1; n <= NoNestLinks; ++n) {
            if (NestLinkBlock[n] != b) continue;
            if (NestLinkFlux[n] > 0.0) in += NestLinkFlux[n];
            else out -= NestLinkFlux[n];
        }
        const double ratio = option >= 0 && option <= 2 ? in / (out + 1e-30) : 0.0;
        for (int n = 1; n <= NoNestLinks; ++n) {
            if (NestLinkBlock[n] != b) continue;
            if (NestLinkFlux[n] < 0.0) NestLinkFlux[n] *= ratio;
            const int cell = NestLinkCell[n];
            if (IsCell(cell)) Csource[cell] += 1000.0 * NestLinkFlux[n];
        }
    }
}

}  // namespace

void AddConnectionSources()
{
    for (int k = 1; k <= std::min(NoBlocks, MaxBlockNested - 1); ++k)
        BlockNested[k] = k < MaxBlockRecords && BlockRecords[k].nestLevel > 0 ? 1 : 0;
    if (NoConnectionSources > 0) return;
    const int eq = Equation;
    if (eq == 1 || eq == 4 || eq == 5 || eq == 8)
        for (int n = 1; n <= NoNestLinks; ++n) RefreshLink(n);
    if (eq == 1 || eq == 2 || eq == 3 || eq == 5 || eq == 6) AddDonorInflow(Cap, Csource, FlowField(eq));
    else if (eq >= 7 && FlagTSC > 0) AddSedimentInflow();
    else if (eq == 4) BalanceNestedBlocks();
}

void StoreEquationResidualField(int first, int last, double* field)
{
    const int eq = Equation;
    if (ResidualFieldFlag == 1 && eq == 4) {
        if (Cpres_res)
            for (int c = first; c <= last; ++c) Cpres_res[c] = Csource[c];
        return;
    }
    double* target = field;
    if (ResidualFieldFlag == 1) {
        double* const named[7] = {nullptr, Cu_res, Cv_res, Cw_res, nullptr, Ck_res, Ceps_res};
        target = eq >= 1 && eq <= 6 ? named[eq] : field;
    }
    if (!target) return;
    for (int c = first; c <= last; ++c) {
        const double a = Cap[c];
        if (a >= 1e15) {
            target[c] = 0.0;
            continue;
        }
        double r = Csource[c] - a * Cf[c];
        const int nb[4] = {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]};
        const double* coef[4] = {Cae, Caw, Can, Cas};
        for (int m = 0; m < 4; ++m)
            if (nb[m] > 0) r += Cf[nb[m]] * coef[m][c];
        target[c] = r / a;
    }
}
