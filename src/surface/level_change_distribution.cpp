// AssembleWaterLevelEquation and UpdateSurfaceLevels of F 36 50.
#include "surface/level_change_distribution.h"

#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "frame/log.h"
#include "surface/column_quantities.h"
#include "surface/free_surface_update.h"
#include "surface/transient_surface.h"

double WaterLevelChangeFromFlux(int beta, double q) { return q * 0.001 * TimeStep / Barea[beta]; }

namespace {

// Water that stays in the column from bed cell c up, kg/s: the continuity defect (Csource) of its
// cells, which holds the flux through their sides and the discharges of the groups, with the flux
// out through the top face of its top cell added back; the faces inside the column cancel, so the
// columns together gain the inflow less the outflow of the grid.
double ColumnGain(int c)
{
    double q = 0.0;
    int top = c;
    for (int n = 0; c > 0 && n < NoCells; top = c, c = Ccellt[c], ++n) q += Csource[c];
    return top > 0 && Csurft[top] > 0 ? q + Fflux[Csurft[top]] : q;
}

}  // namespace

void AssembleWaterLevelEquation()
{
    if (!BLevelCorrection) return;
    BLevelCorrection[0] = 0.0;
    const BlockRecord& r = BlockRecords[1];
    for (int i = r.firstCell; i <= r.lastCell && i <= NoCells; ++i) {
        if (i < 1 || Ccellb[i] != 0) continue;
        const int beta = Cbedcell[i];
        if (beta < 1 || beta > NoBedCells) continue;
        BLevelCorrection[beta] += WaterLevelChangeFromFlux(beta, ColumnGain(Bcellt[beta]));
    }
}

double FroudeUpwindWeight(int c, int i, int j)
{
    const double fr = Bfroude[Cbedcell[c]];
    const double dx = GridX[i][j] - Cxcenter[c], dy = GridY[i][j] - Cycenter[c];
    const double u = Cu[c], v = Cv[c];
    const double cosine = (dx * u + dy * v) / (std::hypot(dx, dy) * std::sqrt(u * u + v * v + 1e-20));
    const double b = 0.5 * (1.0 - cosine);
    if (fr < 0.5) return b;
    if (fr > 1.5) return 1.0 - b;
    return b + (1.0 - 2.0 * b) * (fr - 0.5);
}

namespace {

double Change(int x) { return BLevelCorrection[x != 0 ? Cbedcell[x] : 0]; }

void MoveNodes(const BlockRecord& r)
{
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            if (!NodeInGrid(i, j)) continue;
            int c[4] = {BottomCellOfColumn(i, j), BottomCellOfColumn(i, j + 1), BottomCellOfColumn(i + 1, j + 1),
                        BottomCellOfColumn(i + 1, j)};
            if (c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0) continue;
            CompleteCornerCells(c, 1);
            int n = 0;
            for (int x : c) n += x != 0;
            double& z = ColumnLevels[i][j][NoLevels];
            if (SurfaceCornerInterpolation < 2) {
                z += (Change(c[0]) + Change(c[1]) + Change(c[2]) + Change(c[3])) / n;
            } else if (SurfaceCornerInterpolation == 2) {
                double sum = 0.0, weights = 0.0;
                for (int x : c) {
                    if (x == 0) continue;
                    const double w = FroudeUpwindWeight(x, i, j);
                    sum += w * Change(x), weights += w;
                }
                if (weights == 0.0) continue;          // 0/0: the node keeps its level
                z += sum / (n * weights);
            } else {
                continue;
            }
            ColumnLevels[i][j][NoLevels + 1] = z;
        }
}

}  // namespace

void UpdateSurfaceLevels()
{
    if (!BLevelCorrection) NotAvailableInThisBuild("UpdateSurfaceLevels without its level corrections (F 36 50)");
    BLevelCorrection[0] = 0.0;
    Ccells[0] = Ccelle[0] = Ccelln[0] = Ccellw[0] = 0;
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.mgLevel != 0) continue;
        if (SurfaceCornerInterpolation == 2)
            Need(SurfaceSteps.computeFroudeAndDepth, "ComputeFroudeAndDepth")(r.firstBedCell, r.lastBedCell);
        MoveNodes(r);
    }
    if (PointLevelSmoothing == 1) Need(SurfaceSteps.smoothPointWaterLevels, "SmoothPointWaterLevels")();
    if (FlagTSC == 0 || RegenerateAfterSurface == 1) RegenerateUnderMovedLevels(FirstCell, LastCell, false, false, true);
    GridChangedFlag = 1;
}
