// Pressure force of the momentum equations (F 114 schemes), the F 317 inlet pressure cap and the
// column pressure integral of the free-surface methods. The source runs per thread slice in the
// momentum step of every inner iteration.
#include "physics/pressure_gradient.h"

#include <cstdio>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/equation_system.h"

namespace {

// Pressure differences across one cell: west to east, south to north, below to above, Pa.
struct Differences {
    double dx = 0.0, dy = 0.0, dz = 0.0;
};

inline double Pressure(int c) { return Pres[c]; }
// Piezometric pressure p + 9810 z (density 1000 kg/m3 times gravity 9.81 m/s2), Pa.
inline double Piezometric(int c) { return Pres[c] + 9810.0 * Czcenter[c]; }

// First-order difference of q across c: half of after minus before with both neighbours,
// one-sided with one, 0 with neither (a number below 1 is no neighbour).
template <double (*q)(int)>
inline double FirstOrder(int c, int before, int after)
{
    if (before > 0 && after > 0) return 0.5 * (q(after) - q(before));
    if (after > 0) return q(after) - q(c);
    if (before > 0) return q(c) - q(before);
    return 0.0;
}

// As FirstOrder, but a one-sided difference takes the second cell on that side as well,
// 0.5 (4 q_a - 3 q_c - q_aa) or 0.5 (3 q_c - 4 q_b + q_bb), when that cell exists.
template <double (*q)(int)>
inline double SecondOrderBoundary(int c, int before, int after, const int* beforeOf, const int* afterOf)
{
    if (before > 0 && after > 0) return 0.5 * (q(after) - q(before));
    if (after > 0) {
        const int aa = afterOf[after];
        return aa > 0 ? 0.5 * (4.0 * q(after) - 3.0 * q(c) - q(aa)) : q(after) - q(c);
    }
    if (before > 0) {
        const int bb = beforeOf[before];
        return bb > 0 ? 0.5 * (3.0 * q(c) - 4.0 * q(before) + q(bb)) : q(c) - q(before);
    }
    return 0.0;
}

// Horizontal difference along a sloping grid line with the hydrostatic part of the pressure
// change along the line removed: dh (t / d3 - Gz sin theta) / cos theta, which equals t - Gz dz
// with t and dz the pressure and height steps of the same pair of centres (halved for the
// central form); this form also holds where the two centres stand one above the other.
inline double SlopeCorrected(int c, int before, int after, double Gz)
{
    double t = 0.0, dz = 0.0;
    if (before > 0 && after > 0) {
        t = 0.5 * (Pres[after] - Pres[before]);
        dz = 0.5 * (Czcenter[after] - Czcenter[before]);
    } else if (after > 0) {
        t = Pres[after] - Pres[c];
        dz = Czcenter[after] - Czcenter[c];
    } else if (before > 0) {
        t = Pres[c] - Pres[before];
        dz = Czcenter[c] - Czcenter[before];
    } else {
        return 0.0;
    }
    return t - Gz * dz;
}

// Dry-face rule: a face lower than 0.2 Ckdist and 0.1 DryDepthLimit counts as closed, and the
// difference is taken one-sided towards the open face. `halfWidth` is the cell's half width
// along the faces (Cjdist for the x difference), so Farea / (2 halfWidth) is the face height.
inline double DryFace(int c, int before, int after, int surfaceBefore, int surfaceAfter, double halfWidth)
{
    const double hb = Farea[surfaceBefore] * 0.5 / halfWidth;
    const double ha = Farea[surfaceAfter] * 0.5 / halfWidth;
    const double kd = Ckdist[c];
    const bool dryBefore = hb < 0.2 * kd && hb < 0.1 * DryDepthLimit;
    const bool dryAfter = ha < 0.2 * kd && ha < 0.1 * DryDepthLimit;
    if (after > 0 && (before <= 0 || dryBefore)) return Pres[after] - Pres[c];
    if (before > 0 && (after <= 0 || dryAfter)) return Pres[c] - Pres[before];
    if (before > 0 && after > 0) return 0.5 * (Pres[after] - Pres[before]);
    return 0.0;
}

// A side neighbour, or for schemes from 20 the neighbour of the column's bottom cell on that side.
inline int SideNeighbour(const int* neighbour, const int* replacement, int c)
{
    const int n = neighbour[c];
    return n > 0 || !replacement ? n : replacement[c];
}

Differences CellDifferences(int c, int scheme, bool horizontal)
{
    Differences d;
    const int b = Ccellb[c], t = Ccellt[c];
    switch (scheme) {
    case 0:
    case 5:
        if (horizontal) {
            d.dx = FirstOrder<Pressure>(c, Ccellw[c], Ccelle[c]);
            d.dy = FirstOrder<Pressure>(c, Ccells[c], Ccelln[c]);
        }
        d.dz = FirstOrder<Pressure>(c, b, t);
        return d;
    case 1:
        if (horizontal) {
            d.dx = FirstOrder<Piezometric>(c, Ccellw[c], Ccelle[c]);
            d.dy = FirstOrder<Piezometric>(c, Ccells[c], Ccelln[c]);
        }
        d.dz = FirstOrder<Pressure>(c, b, t);
        return d;
    case 2:
        if (horizontal) {
            d.dx = SecondOrderBoundary<Piezometric>(c, Ccellw[c], Ccelle[c], Ccellw, Ccelle);
            d.dy = FirstOrder<Piezometric>(c, Ccells[c], Ccelln[c]);
        }
        d.dz = SecondOrderBoundary<Pressure>(c, b, t, Ccellb, Ccellt);
        return d;
    case 3:
        if (horizontal) {
            d.dx = SecondOrderBoundary<Pressure>(c, Ccellw[c], Ccelle[c], Ccellw, Ccelle);
            d.dy = SecondOrderBoundary<Pressure>(c, Ccells[c], Ccelln[c], Ccells, Ccelln);
        }
        d.dz = FirstOrder<Pressure>(c, b, t);
        return d;
    case 4: {
        // vertical gradient over the centre distance L of the difference's pair of cells, Pa/m
        const double kc = Ckdist[c];
        double L = 1e-20;
        if (b > 0 && t > 0) L = 0.5 * (2.0 * kc + Ckdist[t] + Ckdist[b]);
        else if (t > 0) L = kc + Ckdist[t];
        else if (b > 0) L = kc + Ckdist[b];
        d.dz = FirstOrder<Pressure>(c, b, t) + 1e-20;
        const double Gz = d.dz / L;
        if (horizontal) {
            d.dx = SlopeCorrected(c, Ccellw[c], Ccelle[c], Gz);
            d.dy = SlopeCorrected(c, Ccells[c], Ccelln[c], Gz);
        }
        return d;
    }
    default: {
        // 9 and above: dry-face rule; from 20 missing side neighbours come from the bottom cell
        d.dz = FirstOrder<Pressure>(c, b, t);
        if (!horizontal) return d;
        const bool replace = scheme >= 20;
        const int w = SideNeighbour(Ccellw, replace ? CbottomW : nullptr, c);
        const int e = SideNeighbour(Ccelle, replace ? CbottomE : nullptr, c);
        const int s = SideNeighbour(Ccells, replace ? CbottomS : nullptr, c);
        const int n = SideNeighbour(Ccelln, replace ? CbottomN : nullptr, c);
        if ((w <= 0 || e <= 0) && (s <= 0 || n <= 0)) return d;   // corner: no horizontal force
        d.dx = DryFace(c, w, e, Csurfw[c], Csurfe[c], Cjdist[c]);
        d.dy = DryFace(c, s, n, Csurfs[c], Csurfn[c], Cidist[c]);
        return d;
    }
    }
}

}  // namespace

void AddPressureGradientSource(int start, int end)
{
    const int scheme = PressureGradientScheme;
    if (scheme == 6 || scheme == 7) {
        char what[80];
        std::snprintf(what, sizeof what, "F 114 %d (pressure gradient %s)", scheme,
                      scheme == 6 ? "at equal levels" : "with the fill-ratio form");
        NotAvailableInThisBuild(what);
    }
    if (scheme == 8 || scheme < 0) return;

    const int component = Equation == 1 ? 1 : (Equation == 2 ? 2 : 3);
    const bool threeTerms = scheme == 0 || scheme == 3 || scheme >= 9;
    const double* area = component == 1 ? Fareax : Fareay;
    #pragma omp parallel for schedule(static)
    for (int c = start; c <= end; ++c) {
        const Differences d = CellDifferences(c, scheme, component != 3);
        if (component == 3) {
            Csource[c] -= d.dz * Fareaz[Csurft[c]];
            continue;
        }
        double force = (area[Csurfe[c]] + area[Csurfw[c]]) * d.dx + (area[Csurfn[c]] + area[Csurfs[c]]) * d.dy;
        if (threeTerms) force += (area[Csurft[c]] + area[Csurfb[c]]) * d.dz;
        Csource[c] -= 0.5 * force;                                    // Pa m2 = N
    }
}

void CapBlockPressure()
{
    const int rank = ProcessRank + 1;
    if (rank < 0 || rank >= MaxBlockEntries) return;
    const int j = BlockInletPressureColumn[rank];
    if (j == 0) return;
    const int i1 = BlockRecords[1].i1;
    if (!ColumnLevels || i1 < 0 || i1 > NoGridLinesI + 1 || j < 0 || j > NoGridLinesJ + 1) return;
    const int bottom = static_cast<int>(ColumnLevels[i1][j][0]);
    if (bottom < 1 || bottom > NoCells) return;                     // dry inlet column: no reference
    const double p0 = Pres[bottom];
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c)
        if (Pres[c] > p0 + 9810.0) Pres[c] = p0;
}

double IntegratePressureBelowLevel(int cell, double z)
{
    if (cell < 1) return 0.0;
    double sum = 0.0;
    for (int c = cell; c > 0; c = Ccellb[c]) {
        const double top = Czcenter[c] + Ckdist[c], bottom = Czcenter[c] - Ckdist[c];
        if (top <= z) break;
        sum += bottom > z ? Pres[c] * 2.0 * Ckdist[c] : (top - z) * Pres[c];   // Pa m
    }
    return sum;
}
