// The pressure reset and the supercritical pressure raise after a free-surface update.
#include "surface/surface_pressure_adjustment.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "surface/column_quantities.h"

namespace {

// The faces of a column towards one neighbour column: the side surfaces and how their height is
// read from the corner points (east: 4 + 3 - 2 - 1, north: 2 + 3 - 4 - 1).
struct Face {
    int* const* surface;
    int plus1, plus2, minus1, minus2;    // 1..4: Fpoint1..Fpoint4
};
const Face EastFace = {&Csurfe, 4, 3, 2, 1};
const Face NorthFace = {&Csurfn, 2, 3, 4, 1};

int* const* const FacePoints[5] = {nullptr, &Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4};

double PointZ(int s, int corner) { return Pz[(*FacePoints[corner])[s]]; }

// Raises the pressure of the upstream column when the mean velocity through the faces of the
// column from top cell `top` towards the column of `next` is supercritical; bed1, bed2 the bed
// levels of the face's two nodes.
void RaiseUpstreamOfFace(const Face& face, int top, int next, double bed1, double bed2, double zRef, double presRef)
{
    double q = 0.0, area = 0.0, height = 0.0;   // kg/s, m2, m
    for (int c = top; c > 0; c = Ccellb[c]) {
        const int s = (*face.surface)[c];
        if (s < 1 || s > NoSurfaces) continue;
        q += Fflux[s];
        area += Farea[s];
        height += 0.5 * (PointZ(s, face.plus1) + PointZ(s, face.plus2) - PointZ(s, face.minus1) - PointZ(s, face.minus2));
    }
    const double wave = std::sqrt(9.81 * height + 1e-20), w = 0.001 * q / (area + 1e-20);
    if (std::fabs(w) / wave <= 1.0) return;
    const int upstream = w > 0.0 ? top : next;
    const double speed2 = Cu[upstream] * Cu[upstream] + Cv[upstream] * Cv[upstream];
    const double p = ((bed1 + bed2) * 0.5 + 1.5 * w * w / 9.81 - speed2 / 19.62 - zRef) * 9810.0 + presRef;
    for (int c = upstream; c > 0; c = Ccellb[c]) Pres[c] = std::max(Pres[c], p);
}

double BedAt(int i, int j)
{
    const double* levels = NodeLevelsAt(i, j);
    return levels ? levels[1] : 0.0;
}

}  // namespace

void AdjustSurfacePressuresF128(double zRef, double presRef)
{
    if (SurfacePressureMode == -1) {
        std::fill(Pres, Pres + NoCells + 1, 0.0);
        return;
    }
    if (SurfacePressureMode != 2) return;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                const int g = TopCellOfColumn(i, j);
                if (g == 0) continue;
                if (const int e = TopCellOfColumn(i + 1, j))
                    RaiseUpstreamOfFace(EastFace, g, e, BedAt(i, j), BedAt(i, j - 1), zRef, presRef);
                if (const int f = TopCellOfColumn(i, j + 1))
                    RaiseUpstreamOfFace(NorthFace, g, f, BedAt(i, j), BedAt(i - 1, j), zRef, presRef);
            }
    }
}
