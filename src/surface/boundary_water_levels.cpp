// Edge rules for the grid-node water levels: the reference group, zero gradient, the band of
// raised levels and the minimum depth of F 187, and the Manning-Strickler outflow edges of F 229.
#include "surface/boundary_water_levels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "physics/discharge_groups.h"
#include "surface/column_quantities.h"

namespace {

// One side of column (I, J): its two edge nodes as offsets from (I, J), the step from the edge
// into the column, and the neighbour array that tells whether the side is open.
struct Side {
    int di1, dj1, di2, dj2;
    int inwardI, inwardJ;
    int* const* neighbour;
};
enum { East, West, North, South };
const Side Sides[4] = {
    {0, 0, 0, -1, -1, 0, &Ccelle},       // east: (I, J), (I, J-1)
    {-1, 0, -1, -1, 1, 0, &Ccellw},      // west: (I-1, J), (I-1, J-1)
    {0, 0, -1, 0, 0, -1, &Ccelln},       // north: (I, J), (I-1, J)
    {0, -1, -1, -1, 0, 1, &Ccells},      // south: (I, J-1), (I-1, J-1)
};

bool IsOpen(int side, int b) { return (*Sides[side].neighbour)[b] == 0; }

// A column of a group: its bottom cell, its bed cell and its structured index.
struct GroupColumn {
    int bottom, bed, i, j;
};

bool BedIndexExists() { return Cbedcell && Bkooi && Bkooj && NoBedCells > 0; }

// The column behind group surface s when s leads to the top cell of a column (each column once).
bool ColumnOfSurface(int s, GroupColumn& k)
{
    const int c = GroupSurfaceCell(s);
    if (c < 1 || c > NoCells || Ccellt[c] != 0) return false;
    int bottom = c;
    while (Ccellb[bottom] > 0) bottom = Ccellb[bottom];
    const int bed = Cbedcell[bottom];
    if (bed < 1 || bed > NoBedCells) return false;
    k = {bottom, bed, Bkooi[bed], Bkooj[bed]};
    return true;
}

// Calls visit(column) for every used surface of group g.
template <class Visit>
void ForEachGroupColumn(int g, Visit visit)
{
    if (g < 1 || g >= MaxDischargeGroups || !BedIndexExists()) return;
    const DischargeGroup& d = DischargeGroups[g];
    for (int n = 0; n < GroupSurfaceCount(d); ++n)
        if (GroupColumn k; ColumnOfSurface(d.surfaces[n], k)) visit(k);
}

// The grid block whose bed cells hold bed cell b; nullptr when none does.
const BlockRecord* BlockOfBedCell(int b)
{
    for (int r = 1; r <= NoBlocks; ++r)
        if (BlockRecords[r].firstBedCell <= b && b <= BlockRecords[r].lastBedCell) return &BlockRecords[r];
    return nullptr;
}

bool InBlockNodes(const BlockRecord& r, int i, int j) { return i >= r.i1 - 1 && i <= r.i2 && j >= r.j1 - 1 && j <= r.j2; }

// F 187 k >= 2: z on the open edge, at least z on the k node lines inward inside the block.
void RaiseBand(const GroupColumn& k, int side, int lines, double z)
{
    const Side& e = Sides[side];
    SetNodeSurface(k.i + e.di1, k.j + e.dj1, z);
    SetNodeSurface(k.i + e.di2, k.j + e.dj2, z);
    const BlockRecord* r = BlockOfBedCell(k.bed);
    if (!r) return;
    for (int m = 1; m <= lines; ++m)
        for (const auto [di, dj] : {std::array<int, 2>{e.di1, e.dj1}, std::array<int, 2>{e.di2, e.dj2}}) {
            const int i = k.i + di + m * e.inwardI, j = k.j + dj + m * e.inwardJ;
            if (InBlockNodes(*r, i, j)) RaiseNodeSurface(i, j, z);
        }
}

// F 187 -1: the nodes of an open edge at least 1.0001 MinimumDepth above their bed, where the
// column has neighbours on both sides along the edge (so corners stay).
void RaiseToMinimumDepth(const GroupColumn& k, int side)
{
    const bool alongI = side == East || side == West;
    const bool inside = alongI ? Ccelln[k.bottom] != 0 && Ccells[k.bottom] != 0
                               : Ccelle[k.bottom] != 0 && Ccellw[k.bottom] != 0;
    if (!inside) return;
    const Side& e = Sides[side];
    for (const auto [i, j] : {std::array<int, 2>{k.i + e.di1, k.j + e.dj1}, std::array<int, 2>{k.i + e.di2, k.j + e.dj2}})
        if (const double* levels = NodeLevelsAt(i, j)) RaiseNodeSurface(i, j, levels[1] + 1.0001 * MinimumDepth);
}

// Node (i, j) takes the level of node (fi, fj), copy slot included; nothing outside the arrays.
void CopyNodeSurface(int i, int j, int fi, int fj)
{
    if (const double* from = NodeLevelsAt(fi, fj)) SetNodeSurface(i, j, from[NoLevels]);
}

// A neighbour column counts when its bottom cell belongs to a water column.
bool ColumnPresent(int i, int j)
{
    const int c = BottomCellOfColumn(i, j);
    return c != 0 && (!Cbedcell || Cbedcell[c] != 0);
}

// F 187 1: zero gradient in j where one j-neighbour is missing, else in i.
void ZeroGradientAtEdges(const BlockRecord& r)
{
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            if (BottomCellOfColumn(i, j) == 0) continue;
            const bool n = ColumnPresent(i, j + 1), s = ColumnPresent(i, j - 1);
            const bool e = ColumnPresent(i + 1, j), w = ColumnPresent(i - 1, j);
            if (!n && s) CopyNodeSurface(i, j, i, j - 1), CopyNodeSurface(i - 1, j, i - 1, j - 1);
            else if (n && !s) CopyNodeSurface(i, j - 1, i, j), CopyNodeSurface(i - 1, j - 1, i - 1, j);
            else if (e && !w) CopyNodeSurface(i - 1, j, i, j), CopyNodeSurface(i - 1, j - 1, i, j - 1);
            else if (!e && w) CopyNodeSurface(i, j, i - 1, j), CopyNodeSurface(i, j - 1, i - 1, j - 1);
        }
}

// Calls visit(r, i, j, a) for the inner columns (i1+1..i2-1, j1+1..j2-1) of the free-surface
// blocks that have a bottom cell a.
template <class Visit>
void ForEachInnerColumn(Visit visit)
{
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1 + 1; i <= r.i2 - 1; ++i)
            for (int j = r.j1 + 1; j <= r.j2 - 1; ++j)
                if (const int a = BottomCellOfColumn(i, j)) visit(i, j, a);
    }
}

// Cosine-like projection of the velocity (u, v) g on the unit normal of surface s; 0 without it.
double NormalComponent(int s, double u, double v)
{
    return s > 0 && s <= NoSurfaces ? u * Fnormalx[s] + v * Fnormaly[s] : 0.0;
}

// F 229 1 at column (i, j): each outflow edge's nodes rise by a share of the way to the level a
// Manning-Strickler slope gives over the half width; levels are only raised.
void RaiseOutflowEdges(int i, int j, int bottom)
{
    const int a = TopCellAbove(bottom);
    const double u = Cu[a], v = Cv[a], speed = std::sqrt(u * u + v * v), g = 1.0 / (1e-20 + speed);
    const double top = Czcenter[a] + Ckdist[a], h = 2.0 * Ckdist[a], kst = StricklerCoefficient;
    const struct {
        int side, surface, ni, nj;
        double sign, halfWidth;
    } edges[] = {
        {West, Csurfw[a], i - 1, j, -1.0, Cidist[a]},
        {South, Csurfs[a], i, j - 1, -1.0, Cjdist[a]},
        {East, Csurfe[a], i + 1, j, 1.0, Cidist[a]},
        {North, Csurfn[a], i, j + 1, 1.0, Cjdist[a]},
    };
    for (const auto& k : edges) {
        if (BottomCellOfColumn(k.ni, k.nj) != 0) continue;
        const double c = NormalComponent(k.surface, u, v) * g;
        if (c * k.sign <= 0.5) continue;
        const double w = k.halfWidth;
        // s^2 / (kst^2 h^(4/3)) over the half width below the top of the column
        const double target = top - w / std::pow(g * kst * std::pow(h, 0.666667) + 1e-20, 2.0);
        const double f = std::min(1.0, speed * TimeStep / w) * std::fabs(c);
        const Side& e = Sides[k.side];
        for (const auto [ni, nj] : {std::array<int, 2>{i + e.di1, j + e.dj1}, std::array<int, 2>{i + e.di2, j + e.dj2}})
            if (const double* levels = NodeLevelsAt(ni, nj))
                if (const double rise = std::max(target - levels[NoLevels], 0.0) * f; rise > 0.0)
                    SetNodeSurface(ni, nj, levels[NoLevels] + rise);
    }
}

// F 229 2 at column (i, j): a supercritical column shallower than MinimumDepth whose flow leaves
// between two dry neighbours has its four corners raised, once for each pair that holds.
void RaiseShallowColumn(int i, int j, int a)
{
    const int bed = Cbedcell ? Cbedcell[a] : 0;
    if (!Bfroude || bed < 1 || Bfroude[bed] <= 0.1) return;
    const std::array<std::array<int, 2>, 4> corners = {{{i, j}, {i - 1, j}, {i - 1, j - 1}, {i, j - 1}}};
    double dmax = -1e30;
    for (const auto [ni, nj] : corners) dmax = std::max(dmax, ColumnLevels[ni][nj][NoLevels] - ColumnLevels[ni][nj][1]);
    if (!(MinimumDepth > dmax)) return;
    const double norm = std::sqrt(Cu[a] * Cu[a] + Cv[a] * Cv[a] + 1e-20);
    const auto leaves = [&](int s1, int s2) {
        return (NormalComponent(s1, Cu[a], Cv[a]) + NormalComponent(s2, Cu[a], Cv[a])) / norm > 0.5;
    };
    int raises = 0;
    if (!BottomCellOfColumn(i, j + 1) && !BottomCellOfColumn(i, j - 1) && leaves(Csurfn[a], Csurfs[a])) ++raises;
    if (!BottomCellOfColumn(i + 1, j) && !BottomCellOfColumn(i - 1, j) && leaves(Csurfe[a], Csurfw[a])) ++raises;
    if (raises == 0) return;
    for (const auto [ni, nj] : corners)
        SetNodeSurface(ni, nj, ColumnLevels[ni][nj][NoLevels] + raises * (MinimumDepth - dmax + 1e-5));
}

}  // namespace

void SetGroupWaterLevel()
{
    ForEachGroupColumn(SurfaceRefGroup, [](const GroupColumn& k) {
        for (int side : {East, West, North, South}) {
            if (!IsOpen(side, k.bottom)) continue;
            const Side& e = Sides[side];
            for (const auto [i, j] : {std::array<int, 2>{k.i + e.di1, k.j + e.dj1}, std::array<int, 2>{k.i + e.di2, k.j + e.dj2}})
                if (double* levels = NodeLevelsAt(i, j)) levels[NoLevels] = GlobZRef;
        }
    });
}

void SetBoundaryWaterLevels(double z)
{
    const int mode = BoundaryLevelMode;
    if (mode == 1) {
        for (int b = 1; b <= NoBlocks; ++b)
            if (IsFreeSurfaceBlock(b)) ZeroGradientAtEdges(BlockRecords[b]);
    } else if (mode >= 2) {
        if (ReferenceGroup <= 0) return;
        ForEachGroupColumn(ReferenceGroup, [&](const GroupColumn& k) {
            for (int side : {East, West, North, South})
                if (IsOpen(side, k.bottom)) RaiseBand(k, side, mode, z);
        });
    } else if (mode == -1) {
        if (SecondReferenceGroup <= 0) return;
        ForEachGroupColumn(SecondReferenceGroup, [](const GroupColumn& k) {
            for (int side : {East, West, North, South})
                if (IsOpen(side, k.bottom)) RaiseToMinimumDepth(k, side);
        });
    }
}

void SetOutflowWaterLevelsManning()
{
    if (ManningOutflowLevels == 1) ForEachInnerColumn(RaiseOutflowEdges);
    else if (ManningOutflowLevels == 2) ForEachInnerColumn(RaiseShallowColumn);
}
