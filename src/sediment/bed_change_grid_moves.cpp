// Moves of bed material between grid nodes with the size fractions of the two-layer bed (called
// by the bed-slope limiting of the grid update), and the repair of the bed at the edges of the
// active blocks where sediment leaves (F 222, called by the bed-level grid updates).
#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "sediment/bed_change_grid.h"
#include "sediment/bed_change_grid_nodes.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_accounts.h"

double BedMoveVolume[MaxSizeSlots];

void RemoveBedMaterial(int b, double x)
{
    double& t1 = LayerThickness(1, b);
    double& t0 = LayerThickness(0, b);
    const double taken = std::min(x, t1);
    for (int s = 1; s <= NoSizes; ++s) BedMoveVolume[s] += taken * LayerFraction(1, s, b) * Barea[b];
    // layer 0 refills the active layer while it lasts; what it lacks leaves the active layer thinner
    const double m = std::min(taken, t0);
    const double d = taken - m;
    const double left = t1 - d;
    if (left > 0.0)
        for (int s = 1; s <= NoSizes; ++s)
            LayerFraction(1, s, b) = ((t1 - taken) * LayerFraction(1, s, b) + m * LayerFraction(0, s, b)) / left;
    t0 -= m;
    t1 = left;
}

void AddBedMaterial(int b, double X)
{
    double& t1 = LayerThickness(1, b);
    double& t0 = LayerThickness(0, b);
    const double L = ActiveLayerThicknessInUse();
    const double a = std::min(X, L - t1);        // taken into the active layer; negative when t1 > L
    const double e = a + t1;
    const double f = e + 1e-20;
    const double g = std::min(std::max(f - X, 0.0), t1);   // old active material that stays on top
    const double n = std::min(X, f);             // new material in the active layer
    const double h = std::max(X - f, 0.0);       // new material that goes below
    const double below = t0 + X - a;
    for (int s = 1; s <= NoSizes; ++s) {
        const double V = BedMoveVolume[s];
        const double f1 = LayerFraction(1, s, b);
        LayerFraction(1, s, b) = (n * V + g * f1) / f;
        if (below > 0.0) LayerFraction(0, s, b) = (t0 * LayerFraction(0, s, b) + f1 * (t1 - g) + h * V) / below;
    }
    t1 = e;
    t0 = below;
}

void MoveBedMaterial(int b1, int b2, int b3, int b4, int r3, int r4, double x, int i, int j, int i2, int j2)
{
    if (b1 == 0)
        FatalExit(1, " Bed-slope limiting",
                  "Error in MoveBedMaterial: nodes %d %d and %d %d share no bed cell\n", i, j, i2, j2);
    ColumnLevels[i][j][1] -= x;
    for (int s = 0; s <= NoSizes; ++s) BedMoveVolume[s] = 0.0;
    const int giving[4] = {b1, b2, b3, b4}, receiving[4] = {b1, b2, r3, r4};
    for (int b : giving)
        if (b != 0) RemoveBedMaterial(b, 0.25 * x);
    double total = 0.0, A = 0.0;
    for (int s = 1; s <= NoSizes; ++s) total += BedMoveVolume[s];
    BedMoveVolume[0] = total;
    for (int b : receiving)
        if (b != 0) A += Barea[b];
    if (A > 0.0) ColumnLevels[i2][j2][1] += 4.0 * total / A;
    if (!(total > 0.0)) return;                  // empty active layers: nothing to give
    // the receiving cells take the mix of what was removed
    for (int s = 1; s <= NoSizes; ++s) BedMoveVolume[s] /= total;
    for (int b : receiving)
        if (b != 0) AddBedMaterial(b, 0.25 * x);
}

namespace {

// Mode 1: a node whose bed lies above the column's bottom (water level less the column height)
// is lowered to it, and the removed sediment is booked as leaving the block.
void LowerNodeToColumnBottom(int i, int j, double H, int b)
{
    double* z = ColumnLevels[i][j];
    const double G = z[NoLevels] - H - z[1];
    if (G >= 0.0) return;
    z[1] += G;
    BedOutflowDefect += -1000.0 * 0.25 * G * Barea[b] * SedimentDensity * SolidFraction;
}

void RestoreNode(int i, int j) { ColumnLevels[i][j][1] = NodePlanes[0][i][j]; }

void LowerEdgeColumn(int i, int j, int c, int b, const BlockRecord& r)
{
    const double flux = BboundaryFlux[b];
    const bool e = Ccelle[c] != 0, w = Ccellw[c] != 0, n = Ccelln[c] != 0, s = Ccells[c] != 0;
    if (LowerEdgeBed == 1) {
        if (flux >= -1e-10 || (i != r.i1 && i != r.i2 && j != r.j1 && j != r.j2)) return;
        const double H = ColumnHeight(c);
        if (!e && w && n && s) LowerNodeToColumnBottom(i, j, H, b), LowerNodeToColumnBottom(i, j - 1, H, b);
        if (!w && e && n && s) LowerNodeToColumnBottom(i - 1, j, H, b), LowerNodeToColumnBottom(i - 1, j - 1, H, b);
        if (!s && e && w && n) LowerNodeToColumnBottom(i - 1, j - 1, H, b), LowerNodeToColumnBottom(i, j - 1, H, b);
        if (!n && e && w && s) LowerNodeToColumnBottom(i, j, H, b), LowerNodeToColumnBottom(i - 1, j, H, b);
    } else if (LowerEdgeBed == 2) {
        if (std::fabs(flux) <= 1e-10) return;
        if (i == r.i2 && !e && w) RestoreNode(i, j), RestoreNode(i, j - 1);
        if (i == r.i1 && !w && e) RestoreNode(i - 1, j), RestoreNode(i - 1, j - 1);
        if (j == r.j1 && !s && n) RestoreNode(i - 1, j - 1), RestoreNode(i, j - 1);
        if (j == r.j2 && !n && s) RestoreNode(i, j), RestoreNode(i - 1, j);
    } else if (LowerEdgeBed == 3) {
        if (flux >= -1e-10) return;
        RestoreNode(i, j), RestoreNode(i, j - 1), RestoreNode(i - 1, j), RestoreNode(i - 1, j - 1);
    }
}

}  // namespace

void LowerBedAtBlockEdges()
{
    if (LowerEdgeBed < 1 || LowerEdgeBed > 3) return;
    for (int k = 1; k <= NoBlocks; ++k) {
        const BlockRecord& r = BlockRecords[k];
        if (r.kind != 0 || r.mgLevel != 0 || r.active != 1) continue;
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                const int c = ColumnBottomCell(i, j);
                if (c != 0) LowerEdgeColumn(i, j, c, Cbedcell[c], r);
            }
    }
}
