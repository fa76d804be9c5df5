// Speed of the sand slide (task N with F 248 2): ComputeSandSlide on a porous block of 500 x 200
// square 1 m columns (100,000 columns of two cells) with a surface inclined at 0.8 along x, built
// in memory through the grid generator, geometry and column index. Prints seconds per call.
// Usage: flumo_bench_sand_slide dir (the grid routines and the slide log there)
#include <omp.h>

#include <cstdio>

#include "bench_dir.h"
#include "common/bed_stability_state.h"
#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "sediment/sand_slide.h"

int main(int argc, char** argv)
{
    if (const int status = EnterBenchDir(argc, argv, "flumo_bench_sand_slide")) return status;
    ResetStore();
    BedStabilityMode = 2;
    FillRatioThreshold = 0.6;
    const BoxChannel box{.ni = 500, .nj = 200, .nk = 2, .length = 500.0, .width = 200.0, .depth = 2.0};
    BuildBoxChannel(box);
    BlockRecords[1].porousFlag = 1;
    for (int p = 1; p <= NoPoints; ++p) Pz[p] += 0.8 * Px[p];
    metric();
    RebuildColumnIndex();
    const int calls = 3;
    const double start = omp_get_wtime();
    for (int n = 0; n < calls; ++n) ComputeSandSlide();
    const double seconds = (omp_get_wtime() - start) / calls;
    std::printf("ComputeSandSlide: %d columns of the porous block, %d bodies, safety factor %.4f: %.3f s per call\n",
                NoBedCells, BVal[0] > 0 ? 1 : 0, ComputeSlideSafetyFactor(0), seconds);
    return BVal[0] > 0 ? 0 : 1;
}
