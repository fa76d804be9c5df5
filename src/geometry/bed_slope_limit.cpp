// Bed-slope limiting on the structured node levels: plane tilting of each column back to the
// critical angle, or sweeps along the column edges that move height from the higher node to the
// lower one (by levels alone with one size, as bed material with several).
#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/bed_grid_neighbours.h"
#include "geometry/bed_grid_update.h"
#include "geometry/bed_update_services.h"
#include "geometry/geometric_kernels.h"

namespace {

// Tilts the bed plane of column (i, j) to the angle whose cosine is x when it is steeper and every
// corner has the erodible depth the tilt needs; the column keeps its mean bed level.
void TiltColumn(int i, int j, double x)
{
    double px[4], py[4], pz[4];
    for (int k = 0; k < 4; ++k) {
        const int ni = i + CornerDi[k], nj = j + CornerDj[k];
        px[k] = GridX[ni][nj], py[k] = GridY[ni][nj], pz[k] = ColumnLevels[ni][nj][1];
    }
    const double d1[3] = {px[1] - px[3], py[1] - py[3], pz[1] - pz[3]};   // SE - NW
    const double d2[3] = {px[0] - px[2], py[0] - py[2], pz[0] - pz[2]};   // NE - SW
    const double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
    const double L = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double M = std::sqrt(L);
    const double cz = n[2] / (L + 1e-20);
    if (!(x > cz)) return;
    const double a = std::acos(std::clamp(cz, -1.0, 1.0)), ac = std::acos(x);
    double depth = 1e300;
    for (int k = 0; k < 4; ++k) depth = std::min(depth, pz[k] - NodePlanes[3][i + CornerDi[k]][j + CornerDj[k]]);
    if (!(depth > 2.0 * std::tan(a - ac) * M)) return;

    const double g = std::sqrt((1.0 - x * x) / (1.0 - cz * cz));
    const double nx = n[0] * g / (L + 1e-20), ny = n[1] * g / (L + 1e-20), nz = x;
    const double xm = (px[0] + px[1] + px[2] + px[3]) / 4.0, ym = (py[0] + py[1] + py[2] + py[3]) / 4.0;
    const double w = (pz[0] + pz[1] + pz[2] + pz[3]) / 4.0;
    double level[4], mean = 0.0;
    for (int k = 0; k < 4; ++k) {
        const int ni = i + CornerDi[k], nj = j + CornerDj[k];
        level[k] = std::max(w - (nx * (px[k] - xm) + ny * (py[k] - ym)) / nz, NodePlanes[3][ni][nj]);
        mean += level[k] / 4.0;
    }
    for (int k = 0; k < 4; ++k) {
        const int ni = i + CornerDi[k], nj = j + CornerDj[k];
        const double z = level[k] + (w - mean);
        NodePlanes[1][ni][nj] += z - ColumnLevels[ni][nj][1];
        ColumnLevels[ni][nj][1] = z;
    }
}

double CosineOfSlope(double tangent) { return std::cos(std::atan(tangent)); }

void TiltColumns(bool byFlowDirection)
{
    const double fixed = CosineOfSlope(CriticalBedSlope);
    ForEachTreatedColumn([&](const BlockRecord&, int i, int j, int c) {
        double x = fixed;
        if (byFlowDirection) {
            const int bottom = Csurfb[c];
            const double k = CosineBetweenVectors2D(Fnormalx[bottom], Fnormaly[bottom], Cu[c], Cv[c]);
            const double b = (k + 1.0) / 2.0;
            x = CosineOfSlope((1.0 - b) * CriticalBedSlope2 + b * CriticalBedSlope);
        } else if (BedangleMode > 1 && BcriticalSlope && Cbedcell[c] > 0) {
            x = CosineOfSlope(BcriticalSlope[Cbedcell[c]]);   // the column's own critical slope
        }
        TiltColumn(i, j, x);
    });
}

// Area of node (p, q) of the block: the four columns around it, and where the node lies on a
// block edge the bed cells across that edge (the side neighbours and, at a corner of the block,
// the diagonal one) of the column's bottom cell c.
double NodeArea(const BlockRecord& r, int p, int q, const ColumnNeighbours& n, int corner)
{
    double area = 0.0;
    for (int di = 0; di <= 1; ++di)
        for (int dj = 0; dj <= 1; ++dj)
            if (OnStructuredMap(p + di, q + dj)) area += m_armap[p + di][q + dj];
    const bool east = p == r.i2, west = p == r.i1 - 1, north = q == r.j2, south = q == r.j1 - 1;
    auto across = [](int cell) { return cell > 0 ? Barea[Cbedcell[cell]] : 0.0; };
    const bool eastSide = corner == 0 || corner == 1, northSide = corner == 0 || corner == 3;
    if (eastSide && east) area += across(n.e);
    if (!eastSide && west) area += across(n.w);
    if (northSide && north) area += across(n.n);
    if (!northSide && south) area += across(n.s);
    if ((eastSide ? east : west) && (northSide ? north : south))
        area += across(corner == 0 ? n.ne : corner == 1 ? n.se : corner == 2 ? n.sw : n.nw);
    return area;
}

// The four edges of a column as corner pairs (first, second) with their half width along i or j.
struct Edge {
    int first, second;
    bool alongI;
};
constexpr Edge Edges[4] = {{0, 3, true}, {1, 2, true}, {3, 2, false}, {0, 1, false}};

void SweepOneSize(const BlockRecord& r, int i, int j, int c)
{
    const ColumnNeighbours n = NeighboursOf(c);
    for (const Edge& e : Edges) {
        const int i1 = i + CornerDi[e.first], j1 = j + CornerDj[e.first];
        const int i2 = i + CornerDi[e.second], j2 = j + CornerDj[e.second];
        double& z1 = ColumnLevels[i1][j1][1];
        double& z2 = ColumnLevels[i2][j2][1];
        const double h = e.alongI ? Cidist[c] : Cjdist[c];
        const double P = std::fabs(z1 - z2) - 2.0 * h * CriticalBedSlope;
        if (!(P > 0.0)) continue;
        const double A1 = NodeArea(r, i1, j1, n, e.first), A2 = NodeArea(r, i2, j2, n, e.second);
        const double S = A1 + A2 > 0.0 ? P * A2 / (A1 + A2) : 0.5 * P;
        const double sign = z1 > z2 ? -1.0 : 1.0;   // the higher node goes down
        z1 += sign * S;
        z2 -= sign * (P - S);
    }
}

int BedCellOf(int cell) { return cell > 0 ? Cbedcell[cell] : 0; }

// Several sizes: bed material from the higher node of each edge to the lower one, by the bed
// cells around the two nodes (the column's and the one across the edge first).
void SweepSeveralSizes(int i, int j, int c)
{
    const ColumnNeighbours n = NeighboursOf(c);
    const int own = Cbedcell[c];
    // Per edge: the neighbour across it, then the side neighbour and diagonal of the first node,
    // then those of the second node.
    const int cells[4][5] = {{n.n, n.e, n.ne, n.w, n.nw},
                             {n.s, n.e, n.se, n.w, n.sw},
                             {n.w, n.n, n.nw, n.s, n.sw},
                             {n.e, n.n, n.ne, n.s, n.se}};
    for (int k = 0; k < 4; ++k) {
        const Edge& e = Edges[k];
        const int i1 = i + CornerDi[e.first], j1 = j + CornerDj[e.first];
        const int i2 = i + CornerDi[e.second], j2 = j + CornerDj[e.second];
        const double z1 = ColumnLevels[i1][j1][1], z2 = ColumnLevels[i2][j2][1];
        const double h = e.alongI ? Cidist[c] : Cjdist[c];
        const double excess = (std::fabs(z1 - z2) - 2.0 * h * CriticalBedSlope) / 2.0;
        if (!(excess > 0.0)) continue;
        const bool firstGives = z1 > z2;
        const int gi = firstGives ? i1 : i2, gj = firstGives ? j1 : j2;
        const int ri = firstGives ? i2 : i1, rj = firstGives ? j2 : j1;
        const double x = std::min(excess, ColumnLevels[gi][gj][1] - NodePlanes[3][gi][gj]);
        if (!(x > 1e-12)) continue;
        const int across = BedCellOf(cells[k][0]);
        const int giveSide = BedCellOf(cells[k][firstGives ? 1 : 3]), giveDiag = BedCellOf(cells[k][firstGives ? 2 : 4]);
        const int takeSide = BedCellOf(cells[k][firstGives ? 3 : 1]), takeDiag = BedCellOf(cells[k][firstGives ? 4 : 2]);
        CallMoveBedMaterial(own, across, giveSide, giveDiag, takeSide, takeDiag, x, gi, gj, ri, rj);
    }
}

}  // namespace

void LimitBedSlopes()
{
    if (BedSlopePasses == 200 || BedSlopePasses == 201) {
        TiltColumns(BedSlopePasses == 201);
        return;
    }
    if (BedSlopePasses < 1 || NoSizes < 1) return;
    for (int sweep = 0; sweep < BedSlopePasses; ++sweep)
        ForEachTreatedColumn([](const BlockRecord& r, int i, int j, int c) {
            if (NoSizes == 1) SweepOneSize(r, i, j, c);
            else SweepSeveralSizes(i, j, c);
        });
}
