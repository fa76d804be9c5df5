// surface_tfs: the node levels of one block moved by the level changes of its water columns,
// then corrected, smoothed, coupled to a porous block and the grid regenerated under them.
#include "surface/transient_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "frame/log.h"
#include "physics/boundary.h"
#include "surface/column_quantities.h"
#include "surface/free_surface_update.h"

namespace {

// Turns the flow state of each wet column into new surface levels at the grid nodes, which the
// columns share through ColumnLevels. For one column TfsLevelChange gives a height,
// TfsCornerWeights may limit it and divides it over four corners, and MoveTfsCornerNodes adds the
// parts to the nodes. The later passes overwrite or limit those same node levels in place, so
// their order decides which one has the last word. surface_tfs holds that order: columns, group
// boundaries, time series, smoothing, least outflow depth, river coupling, and then the grid
// rebuild.
enum Corner { NE = 0, SE = 1, NW = 2, SW = 3 };

// The level slots of a node are 1 for the bed, NoLevels for the surface and NoLevels + 1 for the
// saved surface. These helpers test no bounds, so callers check NodeInGrid first where an index
// can leave the grid. Z returns a reference, and assigning to it moves the surface.
double& Z(int i, int j) { return ColumnLevels[i][j][NoLevels]; }
double Bed(int i, int j) { return ColumnLevels[i][j][1]; }
double Saved(int i, int j) { return ColumnLevels[i][j][NoLevels + 1]; }

// The top cell of the column above `bottom`: cell numbers counted upward while a cell lies above.
int TopByNumbering(int bottom)
{
    // This relies on the cells of a column having consecutive numbers from the bed upward. The
    // test against NoCells keeps the index inside the cell arrays.
    int t = bottom;
    while (Ccellt[t] != 0 && t < NoCells) ++t;
    return t;
}

// Sum of Ckdist over the cells of the column that holds top cell t (half the depth).
double HalfDepthBelow(int t)
{
    // Ckdist is half a cell height, so cells 0.4 m and 0.6 m high add up to 0.2 + 0.3 = 0.5 for a
    // depth of 1 m. Callers double the result where they need the full depth.
    double m = 0.0;
    for (int c = t; c != 0; c = Ccellb[c]) m += Ckdist[c];
    return m;
}

// The cell and side code of a group surface; cell 0 when the surface has no cell.
void GroupSurfaceCell(int s, int& cell, int& side)
{
    cell = Fcell1[s], side = Ftype1[s];
    if (cell == 0) cell = Fcell2[s], side = Ftype2[s];
}

// The two boundary nodes of side `side` (1 south, 2 east, 3 north, 4 west) of column (I, J), and
// the step (di, dj) inward along the grid line; false for another side code.
bool SideNodes(int I, int J, int side, int n[2][2], int& di, int& dj)
{
    // Column (I, J) lies between the node lines I - 1 and I, and J - 1 and J, so node (I, J) is
    // its north-east corner. On false the outputs are left unset and must not be read.
    switch (side) {
    case 1: n[0][0] = I, n[0][1] = J - 1, n[1][0] = I - 1, n[1][1] = J - 1, di = 0, dj = 1; return true;
    case 2: n[0][0] = I, n[0][1] = J - 1, n[1][0] = I, n[1][1] = J, di = -1, dj = 0; return true;
    case 3: n[0][0] = I, n[0][1] = J, n[1][0] = I - 1, n[1][1] = J, di = 0, dj = -1; return true;
    case 4: n[0][0] = I - 1, n[0][1] = J, n[1][0] = I - 1, n[1][1] = J - 1, di = 1, dj = 0; return true;
    default: return false;
    }
}

// The block record whose columns hold (I, J); 0 when none does.
int BlockOfColumn(int I, int J)
{
    // Where blocks overlap, the lowest block number wins.
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (I >= r.i1 && I <= r.i2 && J >= r.j1 && J <= r.j2) return b;
    }
    return 0;
}

// An inflow boundary node from the nodes inward of it, weights 0.5, 0.3, 0.15, 0.05 over the
// nodes that lie inside the block (scaled to sum 1 when the block has fewer than four).
double InflowNodeLevel(int i, int j, int di, int dj, double L, int block)
{
    // L is negative for an inflow group, so subtracting k * L raises the estimate with the
    // distance upstream. With two usable nodes at 10 m and L = -0.01 the result is (0.5 * 10.01 +
    // 0.3 * 10.02) / 0.8 = 10.014 m.
    static constexpr double weight[4] = {0.5, 0.3, 0.15, 0.05};
    const BlockRecord& r = BlockRecords[block];
    double sum = 0.0, weights = 0.0;
    for (int k = 1; k <= 4; ++k) {
        const int a = i + k * di, b = j + k * dj;
        // The first node outside ends the search, so only an unbroken run of nodes inward is used.
        // If the first one is already outside, the boundary node keeps its own level.
        if (a < r.i1 - 1 || a > r.i2 || b < r.j1 - 1 || b > r.j2 || !NodeInGrid(a, b)) break;
        sum += weight[k - 1] * (Z(a, b) - k * L);
        weights += weight[k - 1];
    }
    return weights > 0.0 ? sum / weights : Z(i, j);
}

// Applies `set` to the boundary nodes of every group surface whose cell stands on the bed, for
// the first outflow group with surfaces (`outflow`) or for every inflow group with surfaces.
template <typename Set>
void ForBedBoundaryNodes(bool outflow, Set set)
{
    for (int g = 0; g < MaxDischargeGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.noSurfaces <= 0 || (outflow ? d.type != 0 : d.type != 1)) continue;
        // The surface list is read only below GroupSurfaceLevelOffset, whatever count the group
        // holds.
        for (int n = 0; n < d.noSurfaces && n < GroupSurfaceLevelOffset; ++n) {
            const int s = d.surfaces[n];
            if (s < 1 || s > NoSurfaces) continue;
            int cell, side;
            GroupSurfaceCell(s, cell, side);
            if (cell < 1 || cell > NoCells || Ccellb[cell] != 0) continue;
            const int beta = Cbedcell[cell];
            int nodes[2][2], di, dj;
            if (!SideNodes(Bkooi[beta], Bkooj[beta], side, nodes, di, dj)) continue;
            // Neighbouring boundary columns share a node, so `set` can run more than once on it.
            // It must give the same result when repeated, as an assignment or a maximum does, and
            // must not add an increment.
            for (auto& node : nodes)
                if (NodeInGrid(node[0], node[1])) set(node[0], node[1]);
        }
        // Groups without surfaces were skipped above, so this ends the search at the first outflow
        // group that has some, even if none of its nodes could be set.
        if (outflow) return;
    }
}

void WriteIntermediate(const char* title)
{
    // A start of 0 turns the output off; otherwise it begins once Iter has passed the start value.
    if (IntermediateResultsStart == 0 || IntermediateResultsStart >= Iter) return;
    std::snprintf(OutputTitle, sizeof OutputTitle, "%s", title);
    Need(SurfaceSteps.writeResults, "WriteResults")();
}

// Smoothing mode 1: a node of subcritical wet columns held below the friction-capped level.
void FrictionCapNodes(const BlockRecord& r)
{
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            if (!NodeInGrid(i, j)) continue;
            // Node (i, j) is the common corner of these four columns. Dry ones are left out, and
            // one supercritical column is enough to leave the node as it is.
            const int cols[4][2] = {{i, j}, {i, j + 1}, {i + 1, j}, {i + 1, j + 1}};
            double zmax = 0.0;
            bool wet = false, supercritical = false;
            for (const auto& col : cols) {
                const int b = BottomCellOfColumn(col[0], col[1]);
                if (b == 0) continue;
                wet = true;
                // Bfroude is read here, not computed. TfsCornerWeights refreshes it earlier in the
                // same update only when SurfaceTfsOption1 is 1.
                if (Bfroude[Cbedcell[b]] >= 1.0) {
                    supercritical = true;
                    break;
                }
                const int t = TopByNumbering(b);
                const double h = 2.0 * HalfDepthBelow(t);
                // This is the cell top plus the friction loss over half the cell diagonal. The
                // slope is V^2 / (M^2 h^(4/3)) with Strickler's M = 26 / ks^(1/6), which is why ks
                // enters to the power 1/3 and 26 twice.
                const double value = Czcenter[t] + Ckdist[t] +
                                     std::sqrt(Cidist[t] * Cidist[t] + Cjdist[t] * Cjdist[t]) *
                                         (Cu[t] * Cu[t] + Cv[t] * Cv[t]) * std::pow(Croughness[b], 0.333333) /
                                         (std::pow(h, 1.333333) * 26.0 * 26.0);
                zmax = col[0] == i && col[1] == j ? value : std::max(zmax, value);   // starts from (i, j)
            }
            if (!wet || supercritical) continue;
            // The cap is zmax plus the change made since the saved level. Saved at 5.00, moved to
            // 5.10 and with zmax = 4.95, the node is held at 4.95 + 0.10 = 5.05.
            Z(i, j) = std::min(Z(i, j), (Z(i, j) - Saved(i, j)) + zmax);
        }
}

// Depth, velocity along the edge normal n and roughness of a wet column from its bottom cell up.
void EdgeColumn(int bottom, int n, double& D, double& U, double& ks)
{
    D = U = 0.0;
    for (int c = bottom; c != 0; c = Ccellt[c]) {
        D += Ckdist[c];
        U += Ckdist[c] * (Fnormaly[n] * Cu[c] + Fnormalx[n] * Cv[c]);
    }
    // D is the sum of half heights, as in HalfDepthBelow, so U is a depth-weighted mean while D
    // stays half the depth.
    U /= D + 1e-30;
    ks = Croughness[bottom];
}

// Smoothing mode 2: a drop along an i-direction edge above its friction loss is taken out.
void FrictionLimitEdges(const BlockRecord& r)
{
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            if (!NodeInGrid(i - 1, j) || !NodeInGrid(i, j)) continue;
            const int a = BottomCellOfColumn(i, j), b = BottomCellOfColumn(i, j + 1);
            if (a == 0 && b == 0) continue;
            double D = 0, U = 0, ks = 0;
            if (a != 0) EdgeColumn(a, Csurfn[a], D, U, ks);
            if (b != 0) {
                double Db, Ub, kb;
                EdgeColumn(b, Csurfs[b], Db, Ub, kb);
                // An edge between two wet columns uses their averages; with one wet column, that
                // column's values stand alone.
                if (a != 0) D = 0.5 * (D + Db), U = 0.5 * (U + Ub), ks = 0.5 * (ks + kb);
                else D = Db, U = Ub, ks = kb;
            }
            const double L = std::hypot(GridX[i][j] - GridX[i - 1][j], GridY[i][j] - GridY[i - 1][j]);
            const double q = 2.0 * U * D, drop = Z(i - 1, j) - Z(i, j);
            // With q = u * depth, u^3 / (9.81 q) equals u^2 / (9.81 depth), the square of the
            // Froude number. It stays positive for negative q because u has the same sign.
            auto froude = [q](double depth) {
                const double u = q / (depth + 1e-20);
                return std::sqrt(u * u * u / (9.81 * q + 1e-20));
            };
            const double f = std::fabs(U) * U * std::pow(ks, 0.333333) / (std::pow(2.0 * D, 1.333333) * 26.0 * 26.0) * L;
            // Only the part of the drop above the friction loss goes: a drop of 0.10 m with f =
            // 0.04 lowers node i - 1 by 0.06 m. Both ends must be subcritical, so steep fast
            // reaches keep their drop.
            if (drop > 0.0 && f < drop && froude(Z(i - 1, j) - Bed(i - 1, j)) < 1.0 && froude(Z(i, j) - Bed(i, j)) < 1.0)
                Z(i - 1, j) -= drop - f;
        }
}

bool WetPair(int i1, int j1, int i2, int j2) { return BottomCellOfColumn(i1, j1) != 0 && BottomCellOfColumn(i2, j2) != 0; }

// Smoothing modes 3 and 4: a node held in a band round its two neighbours along i, then along j
// (mode 4: the j pass only on the lines i1 - 1 and i1).
void BandNodes(const BlockRecord& r, bool asymmetric)
{
    // Levels are changed in place, so later nodes see neighbours that were already held. With
    // neighbours at 5.0 and 5.2 and d = 20 m, mode 4 allows 4.4 to 5.4 and mode 3 allows 3.1 to
    // 7.1.
    auto hold = [asymmetric](int i, int j, int ia, int ja, int ib, int jb) {
        if (!NodeInGrid(ia, ja) || !NodeInGrid(ib, jb)) return;
        const double d = std::hypot(GridX[ib][jb] - GridX[ia][ja], GridY[ib][jb] - GridY[ia][ja]);
        const double za = Z(ia, ja), zb = Z(ib, jb);
        const double low = asymmetric ? std::min(za, zb) - 0.03 * d : 0.5 * (za + zb) - 0.1 * d;
        const double high = asymmetric ? std::max(za, zb) + 0.01 * d : 0.5 * (za + zb) + 0.1 * d;
        // std::clamp needs its lower bound not to exceed the upper one, which the inner maximum
        // ensures.
        Z(i, j) = std::clamp(Z(i, j), low, std::max(low, high));
    };
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j)
            if (NodeInGrid(i, j) && (WetPair(i, j, i + 1, j) || WetPair(i, j + 1, i + 1, j + 1)))
                hold(i, j, i - 1, j, i + 1, j);
    const int last = asymmetric ? std::min(r.i2, r.i1) : r.i2;
    for (int i = r.i1 - 1; i <= last; ++i)
        for (int j = r.j1; j <= r.j2; ++j)
            if (NodeInGrid(i, j) && (WetPair(i, j, i, j + 1) || WetPair(i + 1, j, i + 1, j + 1)))
                hold(i, j, i, j - 1, i, j + 1);
}

// Porous block coupling: groundwater levels of the columns, the F 236 node plane and the bed of
// the river block above.
void CoupleToRiverBlock(int block)
{
    const BlockRecord& r = BlockRecords[block];
    const int dj = r.j2 - BlockRecords[block - 1].j2;
    auto mean = [](int i, int j, int slot) {
        return 0.25 * (ColumnLevels[i][j][slot] + ColumnLevels[i][j - 1][slot] + ColumnLevels[i - 1][j][slot] +
                       ColumnLevels[i - 1][j - 1][slot]);
    };
    // This has to run before the node loop below, which overwrites the river bed levels that Rb is
    // read from.
    if (GroundwaterMode > 0 && Bgroundwater)
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                if (!NodeInGrid(i, j - dj) || !NodeInGrid(i - 1, j - dj - 1)) continue;
                const double G = mean(i, j, NoLevels), R = mean(i, j - dj, NoLevels), Rb = mean(i, j - dj, 1);
                const int p = pointbed[i][j];
                if (p < 0 || p > NoBedCells) continue;
                // Above the river level the groundwater rises by half of G - Rb, but not past G.
                // With G = 5, R = 4, Rb = 3 and a stored 3.5, T = 4.5 is kept; had G been below R,
                // the level would become R.
                const double T = 0.5 * (G - Rb) + Bgroundwater[p];
                Bgroundwater[p] = G < R ? R : std::min(G, T);
            }
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            if (!NodeInGrid(i, j) || !NodeInGrid(i, j - dj)) continue;
            const double change = Z(i, j) - Saved(i, j);
            if (NodePlanes) {
                // The change is added to the plane at both the river node and the porous node, so
                // the two stay in step.
                NodePlanes[6][i][j - dj] += change;
                NodePlanes[6][i][j] += change;
            }
            ColumnLevels[i][j - dj][1] = Z(i, j);
        }
}

}  // namespace

double TfsLevelChange(int t)
{
    const int S = Csurft[t];
    const double Fe = Fflux[Csurfe[t]], Fw = Fflux[Csurfw[t]], Fn = Fflux[Csurfn[t]], Fs = Fflux[Csurfs[t]],
                 Fb = Fflux[Csurfb[t]];
    // Fluxes count positive towards east, north and up, so the flux through the bottom face is an
    // inflow and is subtracted. A negative net means the cell gains water and its surface must
    // rise.
    const double net = Fe - Fw + Fn - Fs - Fb;                  // outflow of the top cell, kg/s
    const double velocity = (Cu[t] * Fareax[S] + Cv[t] * Fareay[S] + Cw[t] * Fareaz[S]);
    switch (FreeSurfaceMethod) {
    // The pressure head at the cell centre is compared with the distance from centre to top.
    // Ckdist = 0.5 and 5886 Pa give 0.6 - 0.5 = 0.1 m before relaxation, and hydrostatic pressure
    // under the present top gives 0.
    case 1: return (Pres[t] / 9810.0 - Ckdist[t]) * SurfaceRelaxation;
    case 11: return -net / (1000.0 * Farea[S]) * TimeStep * SurfaceRelaxation;
    case 12: return -(Fe - Fw + Fn - Fs) / (1000.0 * Farea[S]) * TimeStep;
    case 13: return TimeStep * SurfaceRelaxation * (Cu[t] * Fnormalx[S] + Cv[t] * Fnormaly[S] + Cw[t]);
    case 14: return velocity / (Fareaz[S] + 1e-20) * TimeStep;
    case 15: return 0.5 * (-0.001 * net / (Fareaz[S] + 1e-20) * TimeStep + velocity / (Fareaz[S] + 1e-20) * TimeStep);
    // A net of -50 kg/s through 100 m2 for 10 s gives 0.001 * 50 / 100 * 10 = 0.005 m of rise.
    case 16: return -0.001 * net / (Fareaz[S] + 1e-20) * TimeStep;
    case 17: {
        const double hf = -0.001 * net / (Farea[S] + 1e-20) * TimeStep, hv = velocity / (Farea[S] + 1e-20) * TimeStep;
        // SurfaceTfsFactor blends the continuity change hf with the velocity change hv: 1 uses
        // only hf, 0 only hv.
        return (SurfaceTfsFactor * hf + (1.0 - SurfaceTfsFactor) * hv) * Fnormalz[S];
    }
    default: return 0.0;
    }
}

void TfsCornerWeights(int bottom, int t, double& h, double w[4])
{
    if (SurfaceTfsOption1 != 1) {
        // An inner node belongs to four columns, so quarters add up to the full change when all
        // four move alike.
        w[NE] = w[SE] = w[NW] = w[SW] = 0.25;
    } else {
        double m = 0.0, u = 0.0, v = 0.0;
        for (int c = t; c != 0; c = Ccellb[c]) {
            m += Ckdist[c];
            u += Ckdist[c] * Cu[c];
            v += Ckdist[c] * Cv[c];
        }
        u /= m + 1e-30, v /= m + 1e-30;
        // m is half the depth, so 19.62 * m is 9.81 times the full depth and fr is the usual
        // Froude number.
        const double fr = std::sqrt((u * u + v * v) / (19.62 * m + 1e-30));
        Bfroude[Cbedcell[bottom]] = fr;
        // h is an in-out argument: a fall is cut here so that at least V^2 / 981 m of water stays.
        // With V = 2 m/s and a depth of 1 m it can be no lower than 0.004 - 1 = -0.996 m.
        h = std::max(h, (u * u + v * v) / 981.0 - 2.0 * m);
        const double x1 = Px[Cpoint1[bottom]], y1 = Py[Cpoint1[bottom]], x2 = Px[Cpoint2[bottom]],
                     y2 = Py[Cpoint2[bottom]], x3 = Px[Cpoint3[bottom]], y3 = Py[Cpoint3[bottom]],
                     x4 = Px[Cpoint4[bottom]], y4 = Py[Cpoint4[bottom]];
        double base[4];
        // Each value is the velocity along the diagonal towards that corner, cut at 0, so only
        // corners downstream of the centre get a share. On a 10 m square cell with u = 1 and v =
        // 0, NE and SE get 10 each and the west corners 0.
        base[NE] = std::max(0.0, u * (x3 - x1) + v * (y3 - y1));
        base[SW] = std::max(0.0, u * (x1 - x3) + v * (y1 - y3));
        base[SE] = std::max(0.0, u * (x2 - x4) + v * (y2 - y4));
        base[NW] = std::max(0.0, u * (x4 - x2) + v * (y4 - y2));
        // A falling surface in subcritical flow is applied at the upstream corners instead. The
        // test uses h after the limit above, so this must stay below it.
        if (fr < 1.0 && h < 0.0) {
            std::swap(base[NE], base[SW]);
            std::swap(base[SE], base[NW]);
        }
        // The added term evens out the weights, and more so in slow flow. For fr = 0.5 it is about
        // 2, which turns 10, 10, 0, 0 into 12/28 and 2/28, or 0.43 and 0.07.
        const double a = SurfaceTfsOption2 == 1 ? 1.0 / (fr + 0.0001) : 0.0;
        const double sum = 4.0 * a + base[NE] + base[SE] + base[NW] + base[SW] + 1e-30;
        for (int n = 0; n < 4; ++n) w[n] = (base[n] + a) / sum;
    }
    // Nodes at an edge are shared by fewer columns, so the remaining ones must contribute more.
    // Without neighbours to the south and west, the quarter at SW is doubled to 0.5 and then
    // joined by the 0.5 of SE, giving the full 1.
    if (Ccells[bottom] == 0) w[SE] *= 2.0, w[SW] *= 2.0;
    if (Ccelln[bottom] == 0) w[NE] *= 2.0, w[NW] *= 2.0;
    if (Ccellw[bottom] == 0) w[NW] += w[NE], w[SW] += w[SE];
    if (Ccelle[bottom] == 0) w[NE] += w[NW], w[SE] += w[SW];
}

void MoveTfsCornerNodes(int i, int j, const double w[4], double h)
{
    const int node[4][2] = {{i, j}, {i, j - 1}, {i - 1, j}, {i - 1, j - 1}};
    double depth[4];
    for (int n = 0; n < 4; ++n) depth[n] = Z(node[n][0], node[n][1]) - Bed(node[n][0], node[n][1]);
    for (int n = 0; n < 4; ++n) {
        const double D = depth[n];
        double d = w[n] * h;
        if (D > 0.0) {
            // One column may move a node by at most a tenth of its depth. The limit holds per
            // call, so a node shared by several columns can move further in one update.
            if (d / D > 0.1) d = 0.1 * D;
            if (d / D < -0.1) d = -0.1 * D;
        } else {
            d = 0.0;                                   // no depth to scale a change by
        }
        // The least depth comes last and overrides the tenth: with D = 0.05 and a minimum of 0.1
        // the node rises by 0.05. Nodes without depth are lifted to the minimum in the same way.
        if (d + D < SurfaceTfsMinDepth) d = SurfaceTfsMinDepth - D;
        Z(node[n][0], node[n][1]) += d;
    }
}

void CorrectTfsGroupBoundaries()
{
    for (int g = 0; g < MaxDischargeGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        for (int n = 0; n < d.noSurfaces && n < GroupSurfaceLevelOffset; ++n) {
            const int s = d.surfaces[n];
            if (s < 1 || s > NoSurfaces) continue;
            int t, side;
            GroupSurfaceCell(s, t, side);
            // Only surfaces of top cells count here, whereas ForBedBoundaryNodes takes those of
            // bottom cells; in a column one cell deep they coincide.
            if (t < 1 || t > NoCells || Ccellt[t] != 0) continue;
            const int beta = Cbedcell[t];
            const int I = Bkooi[beta], J = Bkooj[beta];
            int nodes[2][2], di, dj;
            if (!SideNodes(I, J, side, nodes, di, dj)) continue;
            const double h = 2.0 * HalfDepthBelow(t);
            // This is the friction slope V^2 / (M^2 h^(4/3)). V = 1 m/s, h = 1 m and a coefficient
            // of 50 give 0.0004, so a cell 10 m long has L = 0.004 m.
            double sf = (Cu[t] * Cu[t] + Cv[t] * Cv[t]) /
                        (StricklerCoefficient * StricklerCoefficient * std::pow(h, 1.333));
            if (d.type == 1) sf = -sf;
            const double L = 2.0 * (side == 1 || side == 3 ? Cjdist[t] : Cidist[t]) * sf;
            const int block = BlockOfColumn(I, J);
            for (auto& node : nodes) {
                const int a = node[0], b = node[1];
                if (!NodeInGrid(a, b) || !NodeInGrid(a + di, b + dj)) continue;
                // The outflow node is placed one friction loss below its inner neighbour. The
                // inner level must be final by then, which is why this pass follows the loop over
                // the columns.
                if (d.type == 0) Z(a, b) = Z(a + di, b + dj) - L;
                else if (block != 0) Z(a, b) = InflowNodeLevel(a, b, di, dj, L, block);
            }
        }
    }
}

void SetTfsTimeSeriesLevels()
{
    if (NoTimeiSteps <= 0 || !TimeiTimes) return;
    int k = 1;
    while (k < NoTimeiSteps && !(TimeiTimes[k] > stime)) ++k;
    const int m = std::min(k, NoTimeiSteps - 1);
    auto level = [m](const double* series) {
        if (!series) return 0.0;
        if (m < 1) return series[0];                   // one row: its level
        // Past the last row the maximum makes w = 0 and holds the last level. Before row 0, w
        // exceeds 1 and extends the first segment. With levels 2 and 3 at times 0 and 100, time 25
        // gives w = 0.75 and 2.25 m.
        const double w = std::max(TimeiTimes[m] - stime, 0.0) / (TimeiTimes[m] - TimeiTimes[m - 1] + 1e-20);
        return w * series[m - 1] + (1.0 - w) * series[m];
    };
    const double z1 = level(TimeiWaterLevel), z2 = level(TimeiWaterLevel2);
    // A missing series yields 0 and leaves the nodes alone, so a series level of 0 m or below is
    // not applied either.
    if (z1 > 0.0) ForBedBoundaryNodes(true, [z1](int i, int j) { Z(i, j) = z1; });
    if (z2 > 0.0) ForBedBoundaryNodes(false, [z2](int i, int j) { Z(i, j) = z2; });
}

void SmoothTfsLevels(int block)
{
    const BlockRecord& r = BlockRecords[block];
    switch (SurfaceSmoothingMode) {
    case 1: FrictionCapNodes(r); break;
    case 2: FrictionLimitEdges(r); break;
    case 3: BandNodes(r, false); break;
    case 4: BandNodes(r, true); break;
    default: break;
    }
}

void RegenerateUnderMovedLevels(int from, int to, bool groundwaterBlock, bool writeBeforeMultigrid,
                                bool multigridAllowed)
{
    // The old values are saved before the rebuild, while they still belong to the grid they were
    // computed on.
    SaveOldFlowValues(from, to);
    RebuildGridUnderLevels(groundwaterBlock);
    // The flag only moves the output to before or after the multigrid step, so it is written once
    // at most.
    if (writeBeforeMultigrid) WriteIntermediate("Written from surface, after grid update");
    if (multigridAllowed && MultigridMode > 0 && NoBlocks >= 0 && NoBlocks < MaxBlockRecords &&
        BlockRecords[NoBlocks].kind == 0)
        Need(SurfaceSteps.buildMultigridLevels, "BuildMultigridLevels")();
    if (!writeBeforeMultigrid) WriteIntermediate("Written from surface, after grid update");
}

void surface_tfs(int, int block)
{
    if (block < 1 || block >= MaxBlockRecords || block > NoBlocks) return;
    const BlockRecord& r = BlockRecords[block];
    // The saved slot is refreshed here only with SlideStopMode above 0; otherwise Saved returns
    // what the slot already held.
    if (SlideStopMode > 0)
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j)
                if (NodeInGrid(i, j)) ColumnLevels[i][j][NoLevels + 1] = Z(i, j);
    Bfroude[0] = 0.0;
    // Another method number moves no columns, but the boundary, smoothing and regeneration steps
    // below still run.
    const bool defined = FreeSurfaceMethod == 1 || (FreeSurfaceMethod >= 11 && FreeSurfaceMethod <= 17);
    for (int i = r.i1; i <= r.i2 && defined; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int bottom = BottomCellOfColumn(i, j);
            if (bottom == 0) continue;
            // In slide mode only columns with a nonzero label move, and without a label array none
            // do.
            if (SlideStopMode > 0 && (!BslideLabel || BslideLabel[pointbed[i][j]] == 0)) continue;
            const int t = TopByNumbering(bottom);
            double h = TfsLevelChange(t), w[4];
            TfsCornerWeights(bottom, t, h, w);
            MoveTfsCornerNodes(i, j, w, h);
        }
    CorrectTfsGroupBoundaries();
    SetTfsTimeSeriesLevels();
    SmoothTfsLevels(block);
    WriteIntermediate("Written from surface_tfs, before grid update");
    // The time series and smoothing may have left outflow nodes too close to the bed, so the least
    // depth is restored before the coupling and the rebuild use these levels.
    ForBedBoundaryNodes(true, [](int i, int j) { Z(i, j) = std::max(Z(i, j), Bed(i, j) + SurfaceTfsMinDepth); });
    if (r.porousFlag > 0 && PorousBlockMode > 1 && block > 1) CoupleToRiverBlock(block);
    // With FlagTSC above 0 the rebuild happens only if RegenerateAfterSurface is 1.
    // GridChangedFlag is set in either case, because the node levels have been through the update.
    if (!(FlagTSC > 0 && RegenerateAfterSurface != 1)) {
        const bool groundwater = NoBlockPassEntries >= 1 && NoBlockPassEntries < MaxBlockRecords &&
                                 BlockRecords[NoBlockPassEntries].porousFlag > 0;
        RegenerateUnderMovedLevels(1, NoCells, groundwater, true, FlagTSC == 0);
    }
    GridChangedFlag = 1;
}
