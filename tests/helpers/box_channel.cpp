#include "helpers/box_channel.h"

#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"

void BuildBoxChannel(const BoxChannel& box)
{
    const long cells = long(box.ni) * box.nj * box.nk;
    const long points = long(box.ni + 1) * (box.nj + 1) * (box.nk + 1);
    MaxCeller = int(cells + 2 + box.extraCells);
    MaxFlater = int(3 * cells + box.ni * box.nj + box.nj * box.nk + box.ni * box.nk + 10);
    MaxPoints = int(points + 10);
    NoGridLinesI = box.ni + 2;
    NoGridLinesJ = box.nj + 2;
    NoLevels = box.nk + 1;
    AllocateStructuredArrays();
    AllocateUnstructuredArrays();

    // One flat block: its nodes run from i1 - 1 to i2 and j1 - 1 to j2.
    NoBlocks = 1;
    BlockRecord& r = BlockRecords[1];
    r.i1 = 2, r.i2 = box.ni + 1, r.j1 = 2, r.j2 = box.nj + 1;
    r.layered = 0;
    r.levels = box.nk;
    r.fileReal1 = box.depth;
    r.fileReal2 = box.depth;
    r.active = 1;
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            GridX[i][j] = box.x0 + box.length * (i - 1) / box.ni;
            GridY[i][j] = box.width * (j - 1) / box.nj;
            ColumnLevels[i][j][1] = 0.0;
            ColumnLevels[i][j][NoLevels] = box.depth;
        }
    Unstructure();
    metric();
    RebuildColumnIndex();
}

int BoxCell(const BoxChannel& box, int i, int j, int k)
{
    return k + box.nk * ((i - 1) + box.ni * (j - 1));
}

int FollowSurfaceLevels()
{
    const BlockRecord& r = BlockRecords[1];
    int* const* corners[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
    const int di[4] = {-1, 0, 0, -1}, dj[4] = {-1, -1, 0, 0};
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            int c = int(ColumnLevels[i][j][0]);
            int n = 0;
            for (int k = c; k > 0; k = Ccellt[k]) ++n;
            for (int layer = 0; c > 0; c = Ccellt[c], ++layer)
                for (int m = 1; m <= 8; ++m) {
                    const int p = (*corners[m])[c];
                    // the corner node of the column under the point
                    int best = 0;
                    double nearest = 1e300;
                    for (int q = 0; q < 4; ++q) {
                        const double d = std::hypot(Px[p] - GridX[i + di[q]][j + dj[q]], Py[p] - GridY[i + di[q]][j + dj[q]]);
                        if (d < nearest) nearest = d, best = q;
                    }
                    const double* levels = ColumnLevels[i + di[best]][j + dj[best]];
                    const double f = double(layer + (m >= 5 ? 1 : 0)) / n;
                    Pz[p] = levels[1] + f * (levels[NoLevels] - levels[1]);
                }
        }
    return NoCells;
}
