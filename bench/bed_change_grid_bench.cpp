// Benchmark of ApplyBedChangeToGridCorners: one pass over the 50,000 wet columns of the
// 1,000,000-cell benchmark channel (500 x 100 columns of 0.5 m, 20 layers), built in memory
// through the grid routines, with a uniform Bedmove, for F 205 0 and 4. Prints milliseconds per
// pass; run it in a scratch directory (the grid routines write their log there). Not a test.
#include <chrono>
#include <cstdio>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "sediment/bed_change_grid.h"
#include "sediment/sediment_accounts.h"

namespace {

constexpr int Passes = 20;

// One pass: every wet column of block 1 places its bed change on its corners.
void PlaceEveryColumn()
{
    const BlockRecord& r = BlockRecords[1];
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int c = int(ColumnLevels[i][j][0]);
            if (c > 0) ApplyBedChangeToGridCorners(i, j, Cbedcell[c], r.i1, r.i2, r.j1, r.j2);
        }
}

double MillisecondsPerPass()
{
    PlaceEveryColumn();                  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < Passes; ++k) PlaceEveryColumn();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / Passes;
}

}  // namespace

int main()
{
    ResetStore();
    NoSizes = 1;
    BuildBoxChannel({.ni = 500, .nj = 100, .nk = 20, .length = 250.0, .width = 50.0, .depth = 0.5});
    TopCellFlag = 0;
    for (int b = 1; b <= NoBedCells; ++b) Bedmove[b] = -1e-4;     // a uniform erosion of 0.1 mm
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j) NodePlanes[3][i][j] = -10.0;
    std::printf("%-10s %-10s %-8s %s\n", "cells", "columns", "F 205", "ms/pass");
    for (int weighting : {0, 4}) {
        BedCornerWeighting = weighting;
        std::printf("%-10d %-10d %-8d %.3f\n", NoCells, NoBedCells, weighting, MillisecondsPerPass());
    }
    return 0;
}
