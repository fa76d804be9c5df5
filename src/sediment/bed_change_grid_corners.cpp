// The bed change of one water column placed on the bed levels of its four corner nodes, without
// eroding below the non-erodible level: corner factors from the column areas, the weightings of
// F 205, the redistribution passes of F 242, the booking of the rest, and the velocity-head raise
// of the corner water levels. Called once per wet column by the bed-level grid update of F 255 1.
#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/geometric_kernels.h"
#include "sediment/bed_change_grid.h"
#include "sediment/bed_change_grid_nodes.h"
#include "sediment/sediment_accounts.h"

namespace {

// Corners in the order NE, SE, SW, NW: node offsets from (i, j) and the column steps (di, dj)
// toward the three other columns that share the node.
constexpr int CornerDi[4] = {0, 0, -1, -1};
constexpr int CornerDj[4] = {0, -1, -1, 0};
constexpr int SideDi[4] = {1, 1, -1, -1};
constexpr int SideDj[4] = {1, -1, -1, 1};

void RescaleToSum(double factor[4], double sum)
{
    const double now = factor[0] + factor[1] + factor[2] + factor[3];
    if (now <= 0.0) return;
    for (int k = 0; k < 4; ++k) factor[k] *= sum / now;
}

int CellToward(int c, int di, int dj)
{
    if (c == 0) return 0;
    const int* step[2] = {di > 0 ? Ccelle : Ccellw, dj > 0 ? Ccelln : Ccells};
    if (di == 0) return step[1][c];
    if (dj == 0) return step[0][c];
    const int viaJ = step[1][c] != 0 ? step[0][step[1][c]] : 0;
    if (viaJ != 0) return viaJ;
    return step[0][c] != 0 ? step[1][step[0][c]] : 0;
}

// Area of the column (i + di, j + dj) beside column (i, j): its m_armap inside the block, else the
// Barea of the bed cell under the neighbouring cell of c.
double NeighbourColumnArea(int i, int j, int di, int dj, int c, int i1, int i2, int j1, int j2)
{
    const int ci = i + di, cj = j + dj;
    if (ci >= i1 && ci <= i2 && cj >= j1 && cj <= j2) return m_armap[ci][cj];
    int n = CellToward(c, di, dj);
    if (n == 0) return 0.0;
    while (Ccellb[n] != 0) n = Ccellb[n];
    return Barea[Cbedcell[n]];
}

int TopCellOf(int c)
{
    while (Ccellt[c] != 0) c = Ccellt[c];
    return c;
}

void LogUnplacedRest(int i, int j, int b, int c, int passes, double R, double dz, double A, const double factor[4],
                     const double avail[4], const double move[4])
{
    const double top = BSedDistrib[1][0][b], bed = BSedDistrib[0][0][b];
    double available = 0.0, minmove = 0.0, moved = 0.0;
    for (int k = 0; k < 4; ++k) {
        available += avail[k] * factor[k] * 0.25;
        minmove += 0.25 * avail[k];
        moved += 0.25 * move[k];
    }
    auto flux = [](int s) { return s != 0 ? Fflux[s] : 0.0; };
    AppendToLog("Warning in bed change, i,j,ii,l,rest,dz,area = %d %d %d %d %lg %lg %lg\n", i, j, passes, b, R, dz, A);
    AppendToLog("Iter: %d, Thickness top: %lg bottom: %lg\n", Iter, top, bed);
    AppendToLog("Volume available: %lg, eroded: %lg, supp_eroded: %lg, avl_box_2: %lg, avl_box_1: %lg\n", available,
                std::fabs(dz) * A, R * A, top * A, bed * A);
    AppendToLog("Fluxes through cell (tenws): %e %e %e %e %e\n", flux(Csurft[c]), flux(Csurfe[c]), flux(Csurfn[c]),
                flux(Csurfw[c]), flux(Csurfs[c]));
    AppendToLog("Neighbour cell indexes (tenws): %d %d %d %d %d\n", Ccellt[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccells[c]);
    AppendToLog("Distances: i: %lf j: %lf k: %lf\n", Cidist[c], Cjdist[c], Ckdist[c]);
    AppendToLog("Barea: %lf, m_armap: %lf, Careaz: %lf\n", Barea[b], m_armap[i][j], Careaz[c]);
    AppendToLog("Distances: av_minmove: %lg, av_move: %lg, vaval/area: %lg, BSedDistrib[TOP]: %lg, BSedDistrib[BED]: "
                "%lg, dz: %lg\n",
                minmove, moved, available / A, top, bed, dz);
    for (int k = 0; k < 4; ++k)
        AppendToLog("Corner %d, move, factor, minmove = %lg %lg %lg\n", k + 1, move[k], factor[k], avail[k]);
    for (int s = 1; s <= NoSizes; ++s)
        AppendToLog("Cell P: Size %d, Conc: %lg, Fraction: %lg\n", s, conc[s][c], BSedDistrib[1][s][b]);
}

// The velocity head of the column raises the corner water levels where it exceeds the mean depth.
void RaiseCornerWaterLevels(int i, int j, int c)
{
    const double hv = (Cu[c] * Cu[c] + Cv[c] * Cv[c]) / (SurfaceFroudeLimit * SurfaceFroudeLimit * 9.81);
    const int corners[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
    double D = 0.0;
    for (int k = 0; k < 4; ++k) D += ColumnLevels[i + CornerDi[k]][j + CornerDj[k]][NoLevels] - Pz[corners[k]];
    D *= 0.25;
    if (hv > D && D > 0.0) {
        for (int k = 0; k < 4; ++k) ColumnLevels[i + CornerDi[k]][j + CornerDj[k]][NoLevels] += hv - D;
    } else if (SurfaceUpdateInterval > 10000 && D > 0.0) {
        const double e = std::max(hv - D, 0.0);
        for (int k = 0; k < 4; ++k) {
            double* z = ColumnLevels[i + CornerDi[k]][j + CornerDj[k]];
            const double m = std::max(e, z[NoLevels] - z[NoLevels + 1]);
            if (m > 0.0) z[NoLevels] = z[NoLevels + 1] + 0.97 * m;
        }
    }
}

}  // namespace

void WeightCornersByLevel(int weighting, double dz, const double level[4], double factor[4])
{
    static constexpr double Base[5] = {0.0, 1.0, 0.5, 0.1, 0.0};
    if (weighting < 1 || weighting > 4) return;
    const double zmin = std::min({level[0], level[1], level[2], level[3]});
    const double zmax = std::max({level[0], level[1], level[2], level[3]});
    if (zmax == zmin) return;
    const double sum = factor[0] + factor[1] + factor[2] + factor[3];
    const double r = 1.0 / (zmax - zmin + 1e-20);
    for (int k = 0; k < 4; ++k) {
        const double w = dz < 0.0 ? (zmax - level[k]) * r : (level[k] - zmin) * r;
        factor[k] *= std::max(w + Base[weighting], 0.01);
    }
    RescaleToSum(factor, sum);
}

void ApplyBedChangeToGridCorners(int i, int j, int b, int i1, int i2, int j1, int j2)
{
    const double dz = Bedmove[b];
    const double A = m_armap[i][j];
    const int bottom = Bcellt[b];
    if (bottom == 0 || !(A > 0.0)) return;
    const int c = TopCellFlag == 1 ? TopCellOf(bottom) : bottom;

    // corner factors: the areas of the four columns around each node
    double factor[4], level[4], avail[4], move[4] = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < 4; ++k) {
        factor[k] = A + NeighbourColumnArea(i, j, SideDi[k], 0, c, i1, i2, j1, j2) +
                    NeighbourColumnArea(i, j, 0, SideDj[k], c, i1, i2, j1, j2) +
                    NeighbourColumnArea(i, j, SideDi[k], SideDj[k], c, i1, i2, j1, j2);
        level[k] = ColumnLevels[i + CornerDi[k]][j + CornerDj[k]][1];
    }
    WeightCornersByLevel(BedCornerWeighting, dz, level, factor);
    if (BedCornerWeighting == 5 || (BedCornerWeighting == 6 && dz < 0.0)) {
        const double sum = factor[0] + factor[1] + factor[2] + factor[3];
        for (int k = 0; k < 4; ++k) {
            const int ni = i + CornerDi[k], nj = j + CornerDj[k];
            const double cosine = CosineBetweenVectors2D(GridX[ni][nj] - Cxcenter[c], GridY[ni][nj] - Cycenter[c], Cu[c], Cv[c]);
            if (cosine > 0.0) factor[k] *= 1.0 + cosine;
        }
        RescaleToSum(factor, sum);
    }

    // depth each corner can take: above the non-erodible level, or below the water surface
    for (int k = 0; k < 4; ++k) {
        const int ni = i + CornerDi[k], nj = j + CornerDj[k];
        if (ErosionLimitMode == 2) avail[k] = 1000.0;
        else if (dz < 0.0) avail[k] = std::max(0.0, level[k] - NodePlanes[3][ni][nj]);
        else if (ErosionLimitMode == 1) avail[k] = std::max(0.0, ColumnLevels[ni][nj][NoLevels] - level[k]);
        else avail[k] = 1000.0;
    }

    // each pass spreads the rest R over the corners and cuts what a corner cannot take
    const double tolerance = bottom % 2 == 1 ? 1e-10 : 1e-9;
    double R = std::fabs(dz);
    int passes = 0;
    while (passes < BedCornerIterations) {
        ++passes;
        double cut = 0.0;
        for (int k = 0; k < 4; ++k) {
            move[k] += R * A / factor[k];
            if (move[k] > avail[k]) {
                cut += (move[k] - avail[k]) * factor[k] * 0.25 / A;
                move[k] = avail[k];
            }
        }
        R = cut;
        if (R < tolerance) break;
    }

    const double kg = R * A * SolidFraction * 1000.0 * SedimentDensity;
    BedMoveDef += dz < 0.0 ? -kg : kg;
    BedMoveDefAbs += kg;
    if (DebugLetter == 'S' && R > 1e-6) LogUnplacedRest(i, j, b, c, passes, R, dz, A, factor, avail, move);

    const double sign = dz < 0.0 ? -1.0 : 1.0;
    for (int k = 0; k < 4; ++k) {
        const int ni = i + CornerDi[k], nj = j + CornerDj[k];
        ColumnLevels[ni][nj][1] += sign * move[k];
        NodePlanes[1][ni][nj] += sign * move[k];
    }
    if (SurfaceFroudeLimit > 0.5) RaiseCornerWaterLevels(i, j, c);
}
