// Effects of a sloping bed: the transverse slope transport of the sediment sources during the
// implicit iterations of the morphology loop, and the bed-slope corrections of F 144 that the
// bed-level grid updates call after each bed change.
#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/geometric_kernels.h"
#include "sediment/bed_change_grid.h"
#include "sediment/bed_change_grid_nodes.h"

namespace {

// Shields mobility factor (tau / tau_c)^-0.5 of size n under bed shear 300 k; 0 where the shear is
// 0, the sediment then being immobile (the plain power would be infinite).
double SlopeMobility(int n, int c)
{
    const double tau = std::max(300.0 * Ck[c], 0.0);
    if (tau <= 0.0) return 0.0;
    return std::pow(tau / (GrainSize[n] * std::fabs(CriticalShields) * (SedimentDensity - 1.0) * 9810.0 + 1e-30), -0.5);
}

// Source w moved from cell c to its neighbour nb.
void MoveSource(double* source, int c, int nb, double w)
{
    source[c] -= w;
    source[nb] += w;
}

double HorizontalSpeed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

// Sum of Careaz of the existing bottom cells of the four columns around node (i, j).
double NodeBottomArea(int i, int j)
{
    double w = 0.0;
    for (int di = 0; di <= 1; ++di)
        for (int dj = 0; dj <= 1; ++dj) {
            const int c = ColumnBottomCell(i + di, j + dj);
            if (c != 0) w += Careaz[c];
        }
    return w;
}

// Mode 1: relaxation time of a column, H B 7.3 / 2 over the bed-load flux 2 cb hb SF ub, s.
double RelaxationTime(int c)
{
    const double B = Bedform[Cbedcell[c]];
    return ColumnHeight(c) * B * 7.3 * 0.5 / (2.0 * conc[0][c] * Ckdist[c] * SolidFraction * HorizontalSpeed(c) + 1e-10);
}

// Mode 3: a column's share of the rate, 4 cb hb ub dt B / (H 7.3 A_bed SF).
double CorrectionRate(int c)
{
    const double B = Bedform[Cbedcell[c]];
    return 4.0 * conc[0][c] * Ckdist[c] * HorizontalSpeed(c) * TimeStep * B /
           (ColumnHeight(c) * 7.3 * Farea[Csurfb[c]] * SolidFraction + 1e-20);
}

// Modes 1 and 3 on the edge shared by the wet columns with bottom cells c1 and c2, running from
// node (il, jl) to node (iu, ju), the node of the larger index.
void CorrectEdge(int mode, int c1, int c2, int il, int jl, int iu, int ju)
{
    double& zl = ColumnLevels[il][jl][1];
    double& zu = ColumnLevels[iu][ju][1];
    const double wl = NodeBottomArea(il, jl), wu = NodeBottomArea(iu, ju);
    const double o = wu / (wl + wu);
    if (mode == 1) {
        const double T = std::max(0.5 * (RelaxationTime(c1) + RelaxationTime(c2)), 20.0 * TimeStep);
        const double F = TimeStep * BedSlopeCorrectionCoef / T * (zu - zl);
        zu -= (1.0 - o) * F;
        zl += o * F;
        return;
    }
    const double F = BedSlopeCorrectionCoef * 0.5 * (zu - zl) * (CorrectionRate(c1) + CorrectionRate(c2));
    if (F > 0.0) {
        zu -= o * F;
        zl += (1.0 - o) * F;
    } else {
        // mirrored, so that the material still goes from the higher node to the lower one
        zl -= (1.0 - o) * -F;
        zu += o * -F;
    }
}

void CorrectEdgesOfBlock(int mode, const BlockRecord& r)
{
    for (int i = r.i1; i <= r.i2 - 1; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int c1 = ColumnBottomCell(i, j), c2 = ColumnBottomCell(i + 1, j);
            if (c1 != 0 && c2 != 0) CorrectEdge(mode, c1, c2, i, j - 1, i, j);
        }
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2 - 1; ++j) {
            const int c1 = ColumnBottomCell(i, j), c2 = ColumnBottomCell(i, j + 1);
            if (c1 != 0 && c2 != 0) CorrectEdge(mode, c1, c2, i - 1, j, i, j);
        }
}

// Mode 5: Bedmove smoothed in place over the block, the neighbours' values as already changed.
void SmoothBedChangeOfBlock(const BlockRecord& r)
{
    if (r.i1 == r.i2 && r.j1 == r.j2) return;     // a single column has no neighbour to smooth with
    auto change = [](int i, int j) {
        const int c = ColumnBottomCell(i, j);
        return c != 0 ? Bedmove[Cbedcell[c]] : 0.0;
    };
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int c = ColumnBottomCell(i, j);
            if (c == 0) continue;
            double& dz = Bedmove[Cbedcell[c]];
            if (std::fabs(dz) <= 1e-12) continue;
            dz += 0.125 * BedSlopeCorrectionCoef * (change(i + 1, j) + change(i - 1, j) + change(i, j + 1) + change(i, j - 1));
        }
}

// Mode 6: the transverse slope flux of a step raises the corner nodes the bed falls toward and
// lowers the others, by at most the active-layer thickness.
void TiltCornersOfBlock(const BlockRecord& r)
{
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int c = ColumnBottomCell(i, j);
            if (c == 0) continue;
            const int b = Cbedcell[c], f = Csurfb[c];
            const double slope = std::sqrt(std::max(0.0, 1.0 - Fnormalz[f] * Fnormalz[f]));
            if (slope == 0.0) continue;
            double s = 0.0;
            for (int n = 1; n <= NoSizes; ++n) s += 0.6 * slope * SlopeMobility(n, c) * conc[n][c];
            const double B = std::min(HorizontalSpeed(c) * Ckdist[c] * 2.0 / SolidFraction * TimeStep * s,
                                      BSedDistrib[1][0][b]);
            const int ni[4] = {i, i, i - 1, i - 1}, nj[4] = {j, j - 1, j - 1, j};
            for (int k = 0; k < 4; ++k) {
                const double K = CosineBetweenVectors2D(GridX[ni[k]][nj[k]] - Cxcenter[c], GridY[ni[k]][nj[k]] - Cycenter[c],
                                                        Fnormalx[f], Fnormaly[f]);
                ColumnLevels[ni[k]][nj[k]][1] += B * K;
                NodePlanes[1][ni[k]][nj[k]] += B * K;
            }
        }
}

}  // namespace

// Sequential: each column adds to the sources of its neighbours.
void ApplyTransverseSlopeTransport(int n)
{
    double* source = NoSizes > 1 ? CsourceSize[n] : Csource;
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        const int c = Bcellt[b];
        if (c == 0 || BSedDistrib[0][n][b] * BSedDistrib[0][0][b] <= GrainSize[n]) continue;
        const double e = SlopeMobility(n, c);
        const int f = Csurfb[c];
        const double nx = Fnormalx[f], ny = Fnormaly[f], nz = Fnormalz[f];
        const double u = Cu[c], v = Cv[c];
        double a = e * SlopeTransportFactor * std::sqrt(std::max(0.0, 1.0 - nz * nz));
        if ((nx * v - ny * u) / (std::sqrt((u * u + v * v) * (nx * nx + ny * ny)) + 1e-30) < 0.0) a = -a;
        if (a == 0.0) continue;
        const double tx = a * v, ty = -a * u;
        // face area vectors point from the south or west cell to the north or east cell
        auto across = [tx, ty](int s) { return (tx * Fareax[s] + ty * Fareay[s]) * 1000.0; };
        const double cn = conc[n][c];
        if (Ccelle[c] != 0) {
            const double w = across(Csurfe[c]);
            if (w > 0.0) MoveSource(source, c, Ccelle[c], w * cn);
        }
        if (Ccelln[c] != 0) {
            const double w = across(Csurfn[c]);
            if (w > 0.0) MoveSource(source, c, Ccelln[c], w * cn);
        }
        if (Ccellw[c] != 0) {
            const double w = across(Csurfw[c]);
            if (w < 0.0) MoveSource(source, c, Ccellw[c], -w * cn);
        }
        if (Ccells[c] != 0) {
            const double w = across(Csurfs[c]);
            if (w < 0.0) MoveSource(source, c, Ccells[c], -w * cn);
        }
    }
}

void ApplyBedSlopeCorrection()
{
    const int mode = BedSlopeCorrectionMode;
    if (mode != 1 && mode != 3 && mode != 5 && mode != 6) return;
    if (mode == 5) Bedmove[0] = 0.0;
    for (int k = 1; k <= NoBlocks; ++k) {
        const BlockRecord& r = BlockRecords[k];
        if (r.kind != 0 || r.mgLevel != 0 || r.active != 1) continue;
        if (mode == 1 || mode == 3) CorrectEdgesOfBlock(mode, r);
        else if (mode == 5) SmoothBedChangeOfBlock(r);
        else TiltCornersOfBlock(r);
    }
}
