// Speed of the column quantities of the free surface: ComputeFroudeAndDepth over every water
// column of the benchmark channel (500 x 100 columns of 20 cells, 1,000,000 cells), built in
// memory through the grid generator, geometry and column index, and the point update of the node
// levels followed by their smoothing (F 154 mode 2) over its nodes. Prints milliseconds per call.
// Usage: flumo_bench_surface_columns dir (the grid routines log there)
#include <omp.h>

#include <cstdio>

#include "bench_dir.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "surface/column_quantities.h"
#include "surface/point_water_levels.h"

int main(int argc, char** argv)
{
    if (const int status = EnterBenchDir(argc, argv, "flumo_bench_surface_columns")) return status;
    ResetStore();
    const BoxChannel box{.ni = 500, .nj = 100, .nk = 20, .length = 250.0, .width = 50.0, .depth = 0.5};
    BuildBoxChannel(box);
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.5 + 1e-6 * c;
        Cv[c] = 0.01;
        Pres[c] = 1000.0;
    }
    ComputeFroudeAndDepth(1, NoBedCells);                // touch every array once
    const int calls = 20;
    const double start = omp_get_wtime();
    for (int n = 0; n < calls; ++n) ComputeFroudeAndDepth(1, NoBedCells);
    const double ms = (omp_get_wtime() - start) * 1e3 / calls;
    std::printf("ComputeFroudeAndDepth: %d columns, %d cells, main thread: %.3f ms per call (%.2f ns per cell)\n",
                NoBedCells, NoCells, ms, ms * 1e6 / NoCells);

    for (int c = 1; c <= NoCells; ++c) Cf[c] = 1e-3 * ((c * 7919) % 13);   // uneven corrections
    PointLevelSmoothing = 2;
    PointLevelSmoothingFactor = 0.2;
    const int nodes = (box.ni + 1) * (box.nj + 1);
    UpdatePointWaterLevels();
    SmoothPointWaterLevels();
    const double nodeStart = omp_get_wtime();
    for (int n = 0; n < calls; ++n) {
        UpdatePointWaterLevels();
        SmoothPointWaterLevels();
    }
    const double nodeMs = (omp_get_wtime() - nodeStart) * 1e3 / calls;
    std::printf("UpdatePointWaterLevels + SmoothPointWaterLevels mode 2: %d nodes, main thread: %.3f ms per call "
                "(%.2f ns per node)\n",
                nodes, nodeMs, nodeMs * 1e6 / nodes);
    return Bfroude[NoBedCells / 2] > 0.0 ? 0 : 1;
}
