// Bed-level grid update: the bed change of each water column moved onto the structured node
// levels, the optional corrections on those levels, and the grid rebuilt every F 99 steps.
#include "geometry/bed_grid_update.h"

#include <mpi.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/bed_grid_neighbours.h"
#include "geometry/bed_update_services.h"
#include "geometry/column_index.h"
#include "geometry/geometric_kernels.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "output/result_dispatcher.h"
#include "sediment/bed_change_grid.h"
#include "sediment/sediment_accounts.h"
#include "solver/surface_fluxes.h"

namespace {

void Stamp(int slot) { TimingStamps[slot] = omp_get_wtime(); }

// A bed volume includes the pores, so SolidFraction cuts it to solids; SedimentDensity is relative
// to water, and 1000 turns it into kg. A volume of 2 with fraction 0.5 and density 2.65 gives 2650
// kg.
double MassOfBedVolume(double volume) { return volume * SolidFraction * 1000.0 * SedimentDensity; }

// The corner distribution of one column: working cell, neighbours, areas, factors, limits and
// the resulting moves.
struct CornerShare {
    // Structured column, its bed cell, and the working cell: the top or the bottom cell of the
    // column, by TopCellFlag.
    int i = 0, j = 0, b = 0, w = 0;
    // The signed bed change of the column, and the column's own area from m_armap.
    double dz = 0.0, D = 0.0;
    ColumnNeighbours nb;
    // All four arrays use the slot order of CornerDi and CornerDj. A is the area a corner
    // influences, F a factor whose sum must stay 4, L the largest move admitted, and M the move. L
    // and M are magnitudes until DistributeColumn puts the sign back.
    double A[4] = {}, F[4] = {1, 1, 1, 1}, L[4] = {}, M[4] = {};
    // Bed change not yet placed, as a positive height over the column area D.
    double rest = 0.0;
    int passes = 0;
};

// Follows the links down to the lowest cell. Cell 0 comes back as 0, and the count of NoCells ends
// the walk even if the links form a ring.
int BottomOf(int c)
{
    for (int k = 0; c > 0 && Ccellb[c] > 0 && k < NoCells; ++k) c = Ccellb[c];
    return c;
}

int TopOf(int c)
{
    for (int k = 0; c > 0 && Ccellt[c] > 0 && k < NoCells; ++k) c = Ccellt[c];
    return c;
}

// Slot 1 of ColumnLevels is the bed level of node (i, j), whereas slot 0 of the same entry holds
// the bottom cell of column (i, j).
double NodeLevel(int i, int j) { return ColumnLevels[i][j][1]; }

// Area of a column around a corner: m_armap inside the block, Barea of the neighbour cell's bed
// cell outside it (0 when there is none).
double NeighbourArea(const BlockRecord& r, int i, int j, int cell)
{
    // Outside the block the structured indices need not lead to the adjoining column, so its area
    // is found through the cell link instead. A cell without a bed cell reads Barea[0], which the
    // entry functions set to 0 beforehand.
    if (i >= r.i1 && i <= r.i2 && j >= r.j1 && j <= r.j2) return m_armap[i][j];
    return cell > 0 ? Barea[Cbedcell[cell]] : 0.0;
}

// A node move tilts the bed of the four columns that meet there, so each corner gets the sum of
// those four areas. The column's own D is part of every sum, which keeps the later division by A
// finite where all neighbours are missing.
void CornerAreas(const BlockRecord& r, CornerShare& s)
{
    const int i = s.i, j = s.j;
    const ColumnNeighbours& n = s.nb;
    const double east = NeighbourArea(r, i + 1, j, n.e), west = NeighbourArea(r, i - 1, j, n.w);
    const double north = NeighbourArea(r, i, j + 1, n.n), south = NeighbourArea(r, i, j - 1, n.s);
    s.A[0] = s.D + east + north + NeighbourArea(r, i + 1, j + 1, n.ne);
    s.A[1] = s.D + east + south + NeighbourArea(r, i + 1, j - 1, n.se);
    s.A[2] = s.D + west + south + NeighbourArea(r, i - 1, j - 1, n.sw);
    s.A[3] = s.D + west + north + NeighbourArea(r, i - 1, j + 1, n.nw);
}

// Rescales four values to the given sum with their ratios kept; if they do not add up to a
// positive number they stay as they are.
void ScaleToSum(double* v, double sum)
{
    const double now = v[0] + v[1] + v[2] + v[3];
    if (now > 0.0)
        for (int k = 0; k < 4; ++k) v[k] *= sum / now;
}

// The sum of 4 is what makes a pass of DistributeToCorners place exactly D times the rest, since
// each corner accounts for a quarter of its area. The 1e-20 avoids a division by zero.
void ScaleFactorsToFour(double* F)
{
    const double sum = F[0] + F[1] + F[2] + F[3];
    for (int k = 0; k < 4; ++k) F[k] = F[k] / (sum + 1e-20) * 4.0;
}

// Corner slot of each corner point of the working cell: Cpoint1 SW, 2 SE, 3 NE, 4 NW.
void CornerPointsOf(int w, int* points)
{
    points[2] = Cpoint1[w], points[1] = Cpoint2[w], points[0] = Cpoint3[w], points[3] = Cpoint4[w];
}

// Cosine in the horizontal plane between (ax, ay) and the line from the cell centre to the corner:
// 1 when the corner lies straight in that direction, -1 when straight behind.
double CosineToCorner(int w, int point, double ax, double ay)
{
    return CosineBetweenVectors2D(ax, ay, Px[point] - Cxcenter[w], Py[point] - Cycenter[w]);
}

// Also true for a column off the structured map, because BottomCellAt returns 0 there.
bool SideColumnDry(int i, int j) { return BottomCellAt(i, j) == 0; }

// Methods 1 to 6 work on the areas A, methods 7 to 10 on the factors F. A corner's move is
// proportional to F / A, so a larger F raises the move while a larger A lowers it. Any method
// number not handled here leaves an even split by area.
void WeightCorners(CornerShare& s)
{
    const bool erosion = s.dz < 0.0;
    const int method = BedCornerWeighting;
    const double T = s.A[0] + s.A[1] + s.A[2] + s.A[3];
    if (method >= 1 && method <= 4) {
        double z[4];
        for (int k = 0; k < 4; ++k) z[k] = NodeLevel(s.i + CornerDi[k], s.j + CornerDj[k]);
        WeightCornersByLevel(method, s.dz, z, s.A);   // level factors floored at 0.01: finite moves
    } else if (method == 5 || (method == 6 && erosion)) {
        int points[4];
        CornerPointsOf(s.w, points);
        for (int k = 0; k < 4; ++k) {
            // Corners ahead of the flow direction get up to twice their area before the rescaling,
            // hence a smaller move; corners abeam or behind keep theirs. The rescaling restores
            // the former total T.
            const double cosine = CosineToCorner(s.w, points[k], Cu[s.w], Cv[s.w]);
            if (cosine > 0.0) s.A[k] *= 1.0 + cosine;
        }
        ScaleToSum(s.A, T);
    } else if (method == 7 && erosion) {
        // Each wet side column: the two corners next to it give half their factor to the
        // corners opposite them.
        const struct { int di, dj, near1, far1, near2, far2; } sides[4] = {
            {1, 0, 0, 3, 1, 2}, {-1, 0, 3, 0, 2, 1}, {0, 1, 0, 1, 3, 2}, {0, -1, 1, 0, 2, 3}};
        // The sides are taken in turn, each starting from the factors the previous one left, and
        // what is taken is given away, so the sum stays 4. With the east column alone wet, NE and
        // SE drop to 0.5 and NW and SW rise to 1.5. If the west column is wet too, its step then
        // gives 1.25 east and 0.75 west.
        for (const auto& side : sides) {
            if (SideColumnDry(s.i + side.di, s.j + side.dj)) continue;
            const double h1 = 0.5 * s.F[side.near1], h2 = 0.5 * s.F[side.near2];
            s.F[side.near1] -= h1, s.F[side.far1] += h1;
            s.F[side.near2] -= h2, s.F[side.far2] += h2;
        }
    } else if (method == 8 && erosion) {
        // Erosion goes wholly to the two corners beside a dry side column. Each test sets all four
        // factors, so with several dry sides the last one in the order east, west, north, south
        // decides. With no dry side the factors stay 1.
        if (SideColumnDry(s.i + 1, s.j)) s.F[0] = s.F[1] = 2.0, s.F[2] = s.F[3] = 0.0;
        if (SideColumnDry(s.i - 1, s.j)) s.F[3] = s.F[2] = 2.0, s.F[0] = s.F[1] = 0.0;
        if (SideColumnDry(s.i, s.j + 1)) s.F[0] = s.F[3] = 2.0, s.F[1] = s.F[2] = 0.0;
        if (SideColumnDry(s.i, s.j - 1)) s.F[1] = s.F[2] = 2.0, s.F[0] = s.F[3] = 0.0;
        ScaleFactorsToFour(s.F);
    } else if (method == 9 || method == 10) {
        const bool sideDry = SideColumnDry(s.i + 1, s.j) || SideColumnDry(s.i - 1, s.j) ||
                             SideColumnDry(s.i, s.j + 1) || SideColumnDry(s.i, s.j - 1);
        // Method 10 is method 9 restricted to columns with at least one dry side; the others keep
        // the even factors.
        if (method == 10 && !sideDry) return;
        const int bottom = Csurfb[s.w];
        const double nx = Fnormalx[bottom], ny = Fnormaly[bottom];
        const double f = erosion ? -1.0 : std::min(nx / SlopeParam1, 1.0);
        int points[4];
        CornerPointsOf(s.w, points);
        // For erosion f is -1, so corners against the horizontal direction of the bed normal take
        // the most: a cosine of 0.6 gives 0.4 and one of -0.6 gives 1.6 before the rescaling.
        for (int k = 0; k < 4; ++k) s.F[k] = 1.0 + f * CosineToCorner(s.w, points[k], nx, ny);
        ScaleFactorsToFour(s.F);
    }
}

// Limits are read from the current node levels, which already contain the moves of the columns
// handled earlier. Erosion may go down to node plane 3: level 5.2 over plane 5.0 admits 0.2, and a
// node already below it admits 0. Deposition under mode 1 may go up to the top level of the node.
// The value 1000 stands for no limit, and mode 2 is tested first, so it lifts the erosion limit as
// well.
void CornerLimits(CornerShare& s)
{
    for (int k = 0; k < 4; ++k) {
        const int ni = s.i + CornerDi[k], nj = s.j + CornerDj[k];
        if (ErosionLimitMode == 2) s.L[k] = 1000.0;
        else if (s.dz < 0.0) s.L[k] = std::max(0.0, NodeLevel(ni, nj) - NodePlanes[3][ni][nj]);
        else if (ErosionLimitMode == 1) s.L[k] = std::max(0.0, ColumnLevels[ni][nj][NoLevels] - NodeLevel(ni, nj));
        else s.L[k] = 1000.0;
    }
}

// Passes of F 242: the rest goes to the corners by their factors over their areas; what a corner's
// limit does not admit returns to the rest, until it is below 1e-9.
void DistributeToCorners(CornerShare& s)
{
    // Works on the magnitude, so that one comparison with L serves erosion and deposition. With
    // BedCornerIterations at 0 no pass runs and the whole change stays in the rest.
    s.rest = std::fabs(s.dz);
    for (s.passes = 0; s.passes < BedCornerIterations;) {
        // Moves add up over the passes. With D = 1, rest = 0.1, F = 1 and A = 4 each corner gets
        // 0.025, and the volume is 4 corners x 4 x 0.025 x 0.25 = 0.1, equal to D times the rest.
        for (int k = 0; k < 4; ++k) s.M[k] += s.D * s.rest * s.F[k] / s.A[k];
        s.rest = 0.0;
        for (int k = 0; k < 4; ++k)
            if (s.M[k] > s.L[k]) {
                // The excess move is turned into volume with a quarter of the corner area, then
                // into a height over D. In the example above a limit of 0.01 at one corner returns
                // 0.015, which the next pass offers to all four corners again.
                s.rest += (s.M[k] - s.L[k]) * s.A[k] * 0.25 / s.D;
                s.M[k] = s.L[k];
            }
        // Counted before the test, so that passes includes the one that brought the rest below the
        // tolerance.
        ++s.passes;
        if (s.rest < 1e-9) break;
    }
}

// Writes the state of a column whose change did not fit to the log and alters nothing. It runs
// before the sign is put back, so the corner moves appear as magnitudes even for erosion.
void ReportUnplacedChange(const CornerShare& s)
{
    const int w = s.w, b = s.b;
    // Size index 0 of BSedDistrib holds the layer thickness, sizes 1 and up the fractions; layer 1
    // is the top layer and layer 0 the one below.
    const double top = BSedDistrib ? BSedDistrib[1][0][b] : 0.0, bed = BSedDistrib ? BSedDistrib[0][0][b] : 0.0;
    double available = 0.0, eroded = 0.0, sumL = 0.0, sumM = 0.0;
    for (int k = 0; k < 4; ++k) {
        available += s.A[k] * s.L[k] * 0.25;
        eroded += s.A[k] * s.M[k] * 0.25;
        sumL += s.L[k];
        sumM += s.M[k];
    }
    AppendToLog("Warning in bed change, i,j,ii,l,rest,dz,area = %d %d %d %d %lg %lg %lg\n", s.i, s.j, 5, s.passes,
                s.rest, s.dz, s.D);
    AppendToLog("Iter: %d, Thickness top: %lg bottom: %lg\n", Iter, top, bed);
    AppendToLog("Volume available: %lg, eroded: %lg, supp_eroded: %lg, avl_box_2: %lg, avl_box_1: %lg\n", available,
                eroded, s.dz * s.D, s.D * 0.25 * sumL, s.D * top);
    AppendToLog("Fluxes through cell (tenws): %e %e %e %e %e\n", Fflux[Csurft[w]], Fflux[Csurfe[w]], Fflux[Csurfn[w]],
                Fflux[Csurfw[w]], Fflux[Csurfs[w]]);
    AppendToLog("Neighbour cell indexes (tenws): %d %d %d %d %d\n", Ccellt[w], Ccelle[w], Ccelln[w], Ccellw[w], Ccells[w]);
    AppendToLog("Distances: i: %lf j: %lf k: %lf\n", Cidist[w], Cjdist[w], Ckdist[w]);
    AppendToLog("Barea: %lf, m_armap: %lf, Careaz: %lf\n", Barea[b], m_armap[s.i][s.j], Careaz[w]);
    AppendToLog("Distances: av_minmove: %lg, av_move: %lg, vaval/area: %lg, BSedDistrib[TOP]: %lg, "
                "BSedDistrib[BED]: %lg, dz: %lg\n",
                sumL / 4.0, sumM / 4.0, available / s.D, top, bed, s.dz);
    for (int k = 0; k < 4; ++k)
        AppendToLog("Corner %d, move, factor, minmove = %lg %lg %lg\n", k + 1, s.M[k], s.A[k], s.L[k]);
    for (int z = 1; z <= NoSizes && z < MaxSizeSlots; ++z)
        AppendToLog("Cell P: Size %d, Conc: %lg, Fraction: %lg\n", z, conc[z][w], BSedDistrib ? BSedDistrib[1][z][b] : 0.0);
}

// ColumnLevels and NodePlanes[1] receive the same increment, so the two records of the bed level
// stay in step; a change to one must be made to the other. Nodes off the map are ignored.
void MoveNode(int i, int j, double move)
{
    if (!OnStructuredMap(i, j)) return;
    ColumnLevels[i][j][1] += move;
    NodePlanes[1][i][j] += move;
}

// The node (i + di, j + dj) of the column of the bed cell of `cell`, in another block. Blocks
// that share a node line with column (i0, j0) share the node itself, which has its move already.
void MoveNodeOfColumn(int i0, int j0, int cell, int di, int dj, double move)
{
    const int b = cell > 0 ? Cbedcell[cell] : 0;
    if (b < 1) return;
    const int i = Bkooi[b] + di, j = Bkooj[b] + dj;
    // Without this test a node shared through the index map would move twice. For column (5, 3)
    // with its east neighbour in column (6, 3), offset (-1, 0) names node (5, 3), the own NE
    // corner, and is skipped. If the neighbour sits in column (20, 3), node (19, 3) is a separate
    // copy and is moved.
    const bool ownCorner = (i == i0 || i == i0 - 1) && (j == j0 || j == j0 - 1);
    if (!ownCorner) MoveNode(i, j, move);
}

// Columns on a block edge: the nodes of the adjoining block that coincide with this column's
// corners get the same moves.
void MoveSharedNodes(const BlockRecord& r, const CornerShare& s)
{
    // Expects M with its sign and the own corners already moved. The offsets name the same place
    // seen from the other column: the NW node of the east neighbour is this column's NE corner and
    // takes M[0], its SW node is the SE corner and takes M[1]. The other sides follow the same
    // pattern.
    const ColumnNeighbours& n = s.nb;
    const double* M = s.M;
    if (s.i == r.i2) {
        if (n.e) MoveNodeOfColumn(s.i, s.j, n.e, -1, 0, M[0]), MoveNodeOfColumn(s.i, s.j, n.e, -1, -1, M[1]);
        else {
            // With no cell straight to the east, the diagonal cells may still touch the SE or NE
            // corner. The tests on j confine this to corners that do not lie at an end of the
            // block edge.
            if (n.se && s.j > r.j1) MoveNodeOfColumn(s.i, s.j, n.se, -1, 0, M[1]);
            if (n.ne && s.j < r.j2) MoveNodeOfColumn(s.i, s.j, n.ne, -1, -1, M[0]);
        }
    }
    if (s.j == r.j1) {
        if (n.s) MoveNodeOfColumn(s.i, s.j, n.s, -1, 0, M[2]), MoveNodeOfColumn(s.i, s.j, n.s, 0, 0, M[1]);
        else {
            if (n.sw && s.i > r.i1) MoveNodeOfColumn(s.i, s.j, n.sw, 0, 0, M[2]);
            if (n.se && s.i < r.i2) MoveNodeOfColumn(s.i, s.j, n.se, -1, 0, M[1]);
        }
    }
    if (s.i == r.i1) {
        if (n.w) MoveNodeOfColumn(s.i, s.j, n.w, 0, 0, M[3]), MoveNodeOfColumn(s.i, s.j, n.w, 0, -1, M[2]);
        else {
            if (n.sw && s.j > r.j1) MoveNodeOfColumn(s.i, s.j, n.sw, 0, 0, M[2]);
            if (n.nw && s.j < r.j2) MoveNodeOfColumn(s.i, s.j, n.nw, 0, -1, M[3]);
        }
    }
    if (s.j == r.j2) {
        if (n.n) MoveNodeOfColumn(s.i, s.j, n.n, 0, -1, M[0]), MoveNodeOfColumn(s.i, s.j, n.n, -1, -1, M[3]);
        else {
            if (n.nw && s.i > r.i1) MoveNodeOfColumn(s.i, s.j, n.nw, 0, -1, M[3]);
            if (n.ne && s.i < r.i2) MoveNodeOfColumn(s.i, s.j, n.ne, -1, -1, M[0]);
        }
    }
}

// Carries one column through areas, weights, limits and passes, in that order because each step
// uses the result of the one before, then moves the nodes. Needs a bed change that is not zero;
// the caller admits magnitudes above 1e-12.
void DistributeColumn(const BlockRecord& r, int i, int j, int b)
{
    CornerShare s;
    s.i = i, s.j = j, s.b = b, s.dz = Bedmove[b], s.D = m_armap[i][j];
    const int bottom = BottomCellAt(i, j);
    s.w = TopCellFlag == 1 ? TopOf(bottom) : bottom;
    s.nb = NeighboursOf(s.w);
    // The neighbours were found at the level of the working cell, which may be the top one; from
    // here on each is represented by the bottom cell of its column, and 0 stays 0.
    for (int* c : {&s.nb.e, &s.nb.s, &s.nb.w, &s.nb.n, &s.nb.se, &s.nb.sw, &s.nb.nw, &s.nb.ne}) *c = BottomOf(*c);
    CornerAreas(r, s);
    WeightCorners(s);
    CornerLimits(s);
    DistributeToCorners(s);
    const double sign = s.dz / std::fabs(s.dz + 1e-20);
    // What no corner could take is booked as mass, once with the sign of the change and once as
    // magnitude, so that opposite errors can cancel in the first sum but not in the second.
    BedMoveDef += sign * MassOfBedVolume(s.rest * s.D);
    BedMoveDefAbs += MassOfBedVolume(s.rest * s.D);
    if (DebugLetter == 'S' && std::fabs(s.rest) > 1e-6) ReportUnplacedChange(s);
    if (s.dz < 0.0)
        for (double& m : s.M) m = -m;
    // Own corners first: MoveSharedNodes skips them on the understanding that they have had their
    // move.
    for (int k = 0; k < 4; ++k) MoveNode(i + CornerDi[k], j + CornerDj[k], s.M[k]);
    MoveSharedNodes(r, s);
}

// Nested blocks: the nodes that name a node one nesting level deeper take its level.
void CopyNestedChildNodes()
{
    if (!NestChildNode || NoNestLinks <= 1) return;
    // Going from the last block to the first lets a node of a later block take its child's level
    // before an earlier block copies that node.
    for (int nb = NoBlocks; nb >= 1; --nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (r.nestLevel >= 2) continue;
        // Nodes start one index before the columns, since column i lies between nodes i - 1 and i.
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                if (!OnStructuredMap(i, j)) continue;
                const int ci = NestChildNode[i][j][0], cj = NestChildNode[i][j][1];
                if (ci <= 0 || !OnStructuredMap(ci, cj)) continue;
                ColumnLevels[i][j][1] = ColumnLevels[ci][cj][1];
                NodePlanes[1][i][j] = NodePlanes[1][ci][cj];
            }
    }
}

// Nested copies through Bparent: the parent's node takes the level of its child's node.
void CopyNodesToParents()
{
    if (!Bparent || NoNestLinks <= 1) return;
    // Levels are copied, not added, so a repeated call does no harm. If several bed cells name the
    // same parent, the highest-numbered one determines the level.
    for (int b = 1; b <= NoBedCells; ++b) {
        const int p = Bparent[b];
        if (p <= 0 || p > NoBedCells) continue;
        ColumnLevels[Bkooi[p]][Bkooj[p]][1] = ColumnLevels[Bkooi[b]][Bkooj[b]][1];
        NodePlanes[1][Bkooi[p]][Bkooj[p]] = NodePlanes[1][Bkooi[b]][Bkooj[b]];
    }
}

// Sums cell volume times concentration over the sizes and the cells from FirstCell to LastCell.
// The range is read at each call, so a call after a rebuild covers the cells in force then.
double SuspendedVolumeOfActiveCells()
{
    double sum = 0.0;
    for (int s = 1; s <= NoSizes && s < MaxSizeSlots; ++s)
        for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) sum += Volume[c] * conc[s][c];
    return sum;
}

void WriteIntermediateResults(const char* title)
{
    // A start of 0 turns the output off. The start iteration itself is not written: with a start
    // of 10 the first result comes at iteration 11.
    if (IntermediateResultsStart == 0 || IntermediateResultsStart >= Iter) return;
    std::snprintf(OutputTitle, sizeof OutputTitle, "%s", title);
    WriteResults();
}

// True when Iter - 1 is a multiple of the interval: with 10, at iterations 1, 11 and 21. An
// interval of 0 makes fmod return NaN, the comparison is then false and no rebuild takes place.
bool RebuildDue()
{
    return std::fabs(std::fmod(double(Iter - 1), double(GridRegenerationInterval))) < 0.001;
}

// Receives one node line of bed levels; any other length ends the job.
void ReceiveBedLine(MPI_Request& request, const std::vector<double>& buffer, int tag, int neighbour, int line,
                    int expected)
{
    MPI_Status status;
    MPI_Wait(&request, &status);
    // The count that really arrived is checked before anything is stored, so a neighbour with a
    // different number of nodes in j stops the job instead of leaving a partly filled line.
    int values = 0;
    MPI_Get_count(&status, MPI_DOUBLE, &values);
    if (values != expected)
        FatalExit(1, nullptr,
                  "Error in the bed-level grid update: message with tag %d from process %d holds %d bed levels, "
                  "expected %d\n",
                  tag, neighbour, values, expected);
    const BlockRecord& r = BlockRecords[1];
    for (int k = 0; k < expected; ++k) ColumnLevels[line][r.j1 - 1 + k][1] = buffer[k];
}

// The bed levels of the interface node lines of block 1 with the neighbouring processes:
// line i1 goes to rank - 1 and line i2 - 1 to rank + 1; the predecessor's line arrives in
// line i1 - 1, the successor's in line i2.
void ExchangeInterfaceBedLevels()
{
    if (ProcessCount < 2 || NoBlocks < 1) return;
    const BlockRecord& r = BlockRecords[1];
    // Nodes j1 - 1 to j2: for columns 2 to 10 these are nodes 1 to 10, and 10 - 2 + 2 = 10.
    const int count = r.j2 - r.j1 + 2;
    if (count < 1 || !OnStructuredMap(r.i1 - 1, r.j1 - 1) || !OnStructuredMap(r.i2, r.j2))
        FatalExit(1, nullptr, "Error in the bed-level grid update: block 1 with nodes i %d to %d, j %d to %d lies "
                  "outside the structured grid\n", r.i1 - 1, r.i2, r.j1 - 1, r.j2);
    const bool hasUp = ProcessRank > 0, hasDown = ProcessRank < ProcessCount - 1;
    // The spare room lets a line that is somewhat too long arrive whole, so that ReceiveBedLine
    // can report its length rather than MPI failing on truncation.
    const int room = std::max(count, NoGridLinesJ + 2) + 1;   // one value more than any line of this grid
    std::vector<double> fromUp(room), fromDown(room), toUp(count), toDown(count);
    MPI_Request up = MPI_REQUEST_NULL, down = MPI_REQUEST_NULL;
    // Receives are posted before the blocking sends, so neighbours sending to each other at the
    // same time cannot lock up. Every process must reach this exchange in the same iteration, or
    // its neighbours wait for a message that does not come.
    if (hasUp) MPI_Irecv(fromUp.data(), room, MPI_DOUBLE, ProcessRank - 1, TagBedLevelsDownstream, MPI_COMM_WORLD, &up);
    if (hasDown) MPI_Irecv(fromDown.data(), room, MPI_DOUBLE, ProcessRank + 1, TagBedLevelsUpstream, MPI_COMM_WORLD, &down);
    for (int k = 0; k < count; ++k) {
        // Both outgoing lines are copied before any arriving line is stored, so what is sent holds
        // this process's own levels.
        toUp[k] = ColumnLevels[r.i1][r.j1 - 1 + k][1];
        toDown[k] = ColumnLevels[r.i2 - 1][r.j1 - 1 + k][1];
    }
    if (hasUp) MPI_Send(toUp.data(), count, MPI_DOUBLE, ProcessRank - 1, TagBedLevelsUpstream, MPI_COMM_WORLD);
    if (hasDown) MPI_Send(toDown.data(), count, MPI_DOUBLE, ProcessRank + 1, TagBedLevelsDownstream, MPI_COMM_WORLD);
    if (hasUp) ReceiveBedLine(up, fromUp, TagBedLevelsDownstream, ProcessRank - 1, r.i1 - 1, count);
    if (hasDown) ReceiveBedLine(down, fromDown, TagBedLevelsUpstream, ProcessRank + 1, r.i2, count);
}

// Rebuild of the grid on the new node levels, its geometry, column index (which carries the
// values over) and surface fluxes.
void RebuildGrid(bool stamps)
{
    // The order matters: the cells are built from the node levels, the geometry from the cells,
    // and the fluxes come last, on the finished grid and column index.
    if (stamps) Stamp(41);
    Unstructure();
    if (stamps) Stamp(42);
    if (CoarseGridLevels > 0) CallRebuildColumnBlock();
    if (stamps) Stamp(43);
    metric();
    if (stamps) Stamp(48);
    RebuildColumnIndex();
    if (stamps) Stamp(51);
    // Cleared before the flux computation, so that no value from before the rebuild is left in the
    // range of the new cells when it runs.
    for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) CinvAp[c] = 0.0;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    WriteIntermediateResults("Written from bed change, after grid update");
}

// The steps common to the three variants after the node levels moved: edge lowering, slope
// limiting, the rebuild when it is due and the suspended-mass account of the grid update.
void FinishGridUpdate(bool exchange, bool stamps)
{
    if (LowerEdgeBed != 0) CallLowerBedAtBlockEdges();
    if (BedSlopePasses > 0 || BedSlopeLimitFlag > 0) LimitBedSlopes();
    WriteIntermediateResults("Written from bed change, before grid update");
    // Taken after the last node move but before the rebuild, so the difference below measures the
    // rebuild alone.
    const double before = SuspendedVolumeOfActiveCells();
    if (stamps) Stamp(39), Stamp(40);
    if (RebuildDue()) {
        // Exchanged before the rebuild, so that both processes build their cells on the same
        // interface levels.
        if (exchange) ExchangeInterfaceBedLevels();
        RebuildGrid(stamps);
    }
    // Positive when the rebuild lost suspended sediment. Concentration counts solids by volume, so
    // SolidFraction does not enter: 3.00 before and 2.99 after at density 2.65 adds 26.5 kg. In an
    // iteration without rebuild the term is 0.
    SuspVolumeDefect += (before - SuspendedVolumeOfActiveCells()) * 1000.0 * SedimentDensity;
}

// Erosion of a column relative to the thickness of its two bed layers.
double ErosionRatio(int b)
{
    // Positive for erosion: a move of -0.05 on layers of 0.02 and 0.08 gives 0.5. Without a layer
    // table the thickness counts as 0 and the ratio of an eroding column becomes huge.
    const double thickness = BSedDistrib ? BSedDistrib[1][0][b] + BSedDistrib[0][0][b] : 0.0;
    return -Bedmove[b] / (thickness + 1e-20);
}

}  // namespace

// Variant that spreads each column's change over its four corners with limits and booked
// remainders, one column after the other. The result depends on the column order, because later
// columns see the nodes already moved. It is the variant that exchanges interface levels between
// processes.
void UpdateBedGridPoints()
{
    if (DebugLetter == 'P') Stamp(37);
    // Entry 0 stands for "no bed cell" and must contribute no area in NeighbourArea.
    Barea[0] = 0.0;
    if (BedSlopeCorrectionMode == 5) CallApplyBedSlopeCorrection();
    ForEachTreatedColumn([](const BlockRecord& r, int i, int j, int) {
        const int b = pointbed[i][j];
        if (b > 0 && Bcellt[b] > 0 && std::fabs(Bedmove[b]) > 1e-12) DistributeColumn(r, i, j, b);
    });
    if (DebugLetter == 'P') Stamp(38);
    if (BedSlopeCorrectionMode == 1 || BedSlopeCorrectionMode == 3 || BedSlopeCorrectionMode == 6)
        CallApplyBedSlopeCorrection();
    if (BankStabilityMode > 0) CallComputeBankStability();
    // Done after the corner moves and corrections, so that the copies carry their result.
    CopyNestedChildNodes();
    FinishGridUpdate(true, true);
}

// Variant that leaves the corner moves to CallApplyBedChangeToGridCorners and orders the columns
// by the kind of change, completing the passes of one block before starting the next.
void UpdateBedGridPointsByLines()
{
    Stamp(38);
    Barea[0] = 0.0;
    if (BedSlopeCorrectionMode == 5) CallApplyBedSlopeCorrection();
    for (int nb = 1; nb <= NoBlocks; ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (!IsTreatedBlock(r)) continue;
        for (int pass = 0; pass < 3; ++pass)
            for (int i = r.i1; i <= r.i2; ++i)
                for (int j = r.j1; j <= r.j2; ++j) {
                    if (!OnStructuredMap(i, j) || BottomCellAt(i, j) == 0) continue;
                    const int b = pointbed[i][j];
                    if (b < 1) continue;
                    const double dz = Bedmove[b];
                    // Deposition is applied first, then erosion that uses up more than 0.9 of the
                    // two bed layers, then the milder erosion, so later passes work on nodes the
                    // earlier ones have already moved.
                    const bool take = pass == 0   ? dz > 1e-12
                                      : pass == 1 ? dz < -1e-12 && ErosionRatio(b) > 0.9
                                                  : dz < -1e-12 && ErosionRatio(b) < 0.9;
                    if (take) CallApplyBedChangeToGridCorners(i, j, b, r.i1, r.i2, r.j1, r.j2);
                }
    }
    if (BedSlopeCorrectionMode == 1 || BedSlopeCorrectionMode == 3 || BedSlopeCorrectionMode == 6)
        CallApplyBedSlopeCorrection();
    CopyNodesToParents();
    FinishGridUpdate(false, true);
}

// Variant that visits nodes instead of columns: each node moves by the plain mean of the bed
// changes of the wet columns around it, without area weights or repeated passes.
void UpdateBedGridPointsAveraged()
{
    Barea[0] = 0.0;
    if (BedSlopeCorrectionMode == 5) CallApplyBedSlopeCorrection();
    for (int nb = 1; nb <= NoBlocks; ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (!IsTreatedBlock(r)) continue;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                if (!OnStructuredMap(i, j)) continue;
                int sw = BottomCellAt(i, j), se = BottomCellAt(i + 1, j);
                int ne = BottomCellAt(i + 1, j + 1), nw = BottomCellAt(i, j + 1);
                if (i == r.i1 - 1) sw = Ccelle[se], nw = Ccelle[ne];
                if (i == r.i2) se = Ccellw[sw], ne = Ccellw[nw];
                if (j == r.j1 - 1) sw = Ccells[nw], se = Ccells[ne];
                if (j == r.j2) nw = Ccelln[sw], ne = Ccelln[se];
                int k = 0;
                double sum = 0.0;
                // Dry columns are left out of the mean rather than counted as zero: changes of
                // 0.04 and 0.02 with two dry columns move the node by 0.03.
                for (int c : {sw, se, ne, nw})
                    if (c > 0) ++k, sum += Bedmove[Cbedcell[c]];
                if (k == 0) continue;
                const double old = ColumnLevels[i][j][1];
                // Node plane 3 is the floor. An old level of 5.0 with a mean of -0.3 and a floor
                // of 4.9 ends at 4.9, and NodePlanes[1] then gets the -0.1 really made, not the
                // -0.3.
                const double level = std::max(NodePlanes[3][i][j], old + sum / k);
                NodePlanes[1][i][j] += level - old;
                ColumnLevels[i][j][1] = level;
            }
    }
    if (BedSlopeCorrectionMode == 1 || BedSlopeCorrectionMode == 3) CallApplyBedSlopeCorrection();
    CopyNodesToParents();
    FinishGridUpdate(false, false);
}
