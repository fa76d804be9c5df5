// Bank stability of F 266 1, called by the bed-level grid update after a bed change: the weight of
// a bank column's sloping bed against its friction and cohesion; a failing bank is flattened.
#include "sediment/bank_stability.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "sediment/groundwater.h"

namespace {

int BottomCellAt(int i, int j)
{
    if (i < 0 || i > NoGridLinesI + 1 || j < 0 || j > NoGridLinesJ + 1) return 0;
    return int(ColumnLevels[i][j][0]);
}

bool HasDryNeighbour(int i, int j)
{
    return BottomCellAt(i, j - 1) == 0 || BottomCellAt(i, j + 1) == 0 || BottomCellAt(i - 1, j) == 0 ||
           BottomCellAt(i + 1, j) == 0;
}

// Groundwater level of the column beyond side `neighbour` of c; a missing neighbour counts as c.
double NeighbourGroundwater(int c, int neighbour)
{
    return Bgroundwater[Cbedcell[neighbour > 0 ? neighbour : c]];
}

// Checks wet column (i, j) with bottom cell c and flattens it when its bank fails.
void CheckBankColumn(int i, int j, int c)
{
    const int b = Cbedcell[c];
    const double z[4] = {Pz[Cpoint1[c]], Pz[Cpoint2[c]], Pz[Cpoint3[c]], Pz[Cpoint4[c]]};
    const double a = 0.4 * Barea[b];
    const double sx = (z[1] - z[0] + z[2] - z[3]) / 2.0, sy = (z[2] + z[3] - z[0] - z[1]) / 2.0;
    const double v = std::hypot(sx, sy) * a;                       // m3 of the sloping bank
    const double weight = SedimentDensity * 9810.0 * SolidFraction * v;
    double driving = 0.0;
    if (GroundwaterMode == 0) {
        driving = std::tan(std::acos(std::clamp(Fnormalz[Csurfb[c]], -1.0, 1.0))) * weight;
    } else {
        const double f = a * sx * 1000.0 * 9.81 * SedimentDensity;
        const double gx = (NeighbourGroundwater(c, Ccellw[c]) - NeighbourGroundwater(c, Ccelle[c])) * 0.5 * sx;
        const double gy = (NeighbourGroundwater(c, Ccelln[c]) - NeighbourGroundwater(c, Ccells[c])) * 0.5 * sy;
        const double dx = f * sx / (2.0 * Cidist[c] + 1e-20) + 2.0 * gx * Cjdist[c] * 9810.0;
        const double dy = sy * f / (2.0 * Cjdist[c] + 1e-20) + 2.0 * gy * Cidist[c] * 9810.0;
        driving = std::hypot(dx, dy);
    }
    const double resisting = weight * BankStabilityFactor, cohesion = Barea[b] * BankStabilityCoef;
    if (!(resisting < driving - cohesion)) return;

    // The column flattens: low corners rise and high corners sink by shares of delta.
    const double delta = (cohesion / (std::max(cohesion, resisting) + 1e-30) + 0.02) * v / Barea[b];
    const double mean = (z[0] + z[1] + z[2] + z[3]) / 4.0;
    double spread = 0.0;
    for (double zk : z) spread += std::fabs(mean - zk);
    const int ni[4] = {i - 1, i, i, i - 1}, nj[4] = {j - 1, j - 1, j, j};
    for (int k = 0; k < 4; ++k) {
        double& level = ColumnLevels[ni[k]][nj[k]][1];
        const double before = level;
        level = std::max(level + delta * (mean - z[k]) / (spread + 1e-20), NodePlanes[3][ni[k]][nj[k]]);
        NodePlanes[1][ni[k]][nj[k]] += level - before;
    }
}

}  // namespace

void ComputeBankStability()
{
    if (BankStabilityMode != 1) return;
    if (GroundwaterMode > 0) ComputeGroundwater();
    for (int n = 1; n <= NoBlocks && n < MaxBlockRecords; ++n) {
        const BlockRecord& r = BlockRecords[n];
        if (r.kind != 0 || r.mgLevel != 0 || r.active != 1) continue;
        // Sequential: neighbouring columns share corner nodes.
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                const int c = BottomCellAt(i, j);
                if (c > 0 && HasDryNeighbour(i, j)) CheckBankColumn(i, j, c);
            }
    }
}
