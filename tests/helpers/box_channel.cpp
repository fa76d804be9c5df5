/*
 * Fills one block record and the node arrays of a flat box, then lets the grid routines derive
 * cells, geometry and column index from them. The size limits are set before the allocations, and
 * the node coordinates before Unstructure, since each step reads what the earlier ones left.
 */
#include "helpers/box_channel.h"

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
    // The exact face count of the box plus 10 to spare: 10 x 4 x 5 cells have 600 + 40 + 20 + 50 =
    // 710 faces.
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
    // Levels run fastest, then i, then j: in the default box (1, 2, 1) is 1 + 5 * 10 = 51.
    return k + box.nk * ((i - 1) + box.ni * (j - 1));
}
