// Small structured grids for the sand slide, the groundwater and the bank check: flat blocks of
// square columns (side dx) built through the real generator, geometry and column index, with an
// optional tilt of every point along x (z += slope x) to make an inclined surface.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/bed_stability_state.h"
#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "helpers/reader_fixture.h"

struct StabilityBlock {
    int i1, i2, j1, j2;                  // structured columns
    int cells = 1;                       // cells per column
    double top = 1.0, height = 1.0;      // m
    int porous = 0;
};

class BedStabilityTest : public StoreTest {
protected:
    // Builds the blocks on columns of side dx; the settings that size the arrays are set first.
    void Build(const std::vector<StabilityBlock>& blocks, double dx = 1.0)
    {
        int ni = 0, nj = 0, nk = 1;
        long cells = 0;
        for (const auto& k : blocks) {
            ni = std::max(ni, k.i2), nj = std::max(nj, k.j2), nk = std::max(nk, k.cells);
            cells += long(k.i2 - k.i1 + 1) * (k.j2 - k.j1 + 1) * k.cells;
        }
        MaxCeller = int(cells + 2);
        MaxFlater = int(7 * cells + 10);
        MaxPoints = int(8 * cells + 10);
        NoGridLinesI = ni + 1;
        NoGridLinesJ = nj + 1;
        NoLevels = nk + 1;
        AllocateStructuredArrays();
        AllocateUnstructuredArrays();
        NoBlocks = int(blocks.size());
        for (int n = 1; n <= NoBlocks; ++n) {
            const StabilityBlock& k = blocks[n - 1];
            BlockRecord& r = BlockRecords[n];
            r.i1 = k.i1, r.i2 = k.i2, r.j1 = k.j1, r.j2 = k.j2;
            r.layered = 0, r.levels = k.cells, r.fileReal1 = k.height, r.fileReal2 = k.top, r.active = 1;
            for (int i = r.i1 - 1; i <= r.i2; ++i)
                for (int j = r.j1 - 1; j <= r.j2; ++j) {
                    GridX[i][j] = dx * (i - 1), GridY[i][j] = dx * (j - 1);
                    ColumnLevels[i][j][1] = k.top - k.height;
                    ColumnLevels[i][j][NoLevels] = k.top;
                }
        }
        const int groundwater = GroundwaterMode;   // the generator itself would add a groundwater block
        GroundwaterMode = 0;
        Unstructure();
        GroundwaterMode = groundwater;
        for (int n = 1; n <= NoBlocks; ++n) BlockRecords[n].porousFlag = blocks[n - 1].porous;
        metric();
        RebuildColumnIndex();
        logStart = Log().size();
    }
    // Inclines every point: z += slope x, then the geometry again.
    static void Tilt(double slope)
    {
        for (int p = 1; p <= NoPoints; ++p) Pz[p] += slope * Px[p];
        metric();
        RebuildColumnIndex();
    }
    static int Bed(int i, int j) { return pointbed[i][j]; }
    static int Bottom(int i, int j) { return int(ColumnLevels[i][j][0]); }
    static double ColumnTop(int b)
    {
        int c = Bcellt[b];
        while (Ccellt[c] > 0) c = Ccellt[c];
        return Czcenter[c] + Ckdist[c];
    }
    static double ColumnBottom(int b) { return Czcenter[Bcellt[b]] - Ckdist[Bcellt[b]]; }
    std::string NewLog() const { return Log().substr(logStart); }
    std::string SharedLogText() const { return dir.Exists("boogie") ? dir.Read("boogie") : std::string(); }

    std::size_t logStart = 0;
};
