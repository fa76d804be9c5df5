// Speed of one bed-level grid update with a rebuild (F 99 1) on the 200,000-cell channel
// (500 x 20 columns of 20 cells), built in memory: the corner distribution, Unstructure, metric,
// the column index with the transfer of the flow values and concentrations, and the surface
// fluxes. Prints seconds per update and the share of the transfer (InterpolateGrid).
// Usage: flumo_bench_bed_grid_update dir (the grid routines log there)
#include <omp.h>

#include <cmath>
#include <cstdio>

#include "bench_dir.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/bed_grid_update.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "sediment/sediment_accounts.h"

int main(int argc, char** argv)
{
    if (const int status = EnterBenchDir(argc, argv, "flumo_bench_bed_grid_update")) return status;
    ResetStore();
    TimeStep = 1.0;                                      // transient: the old-value arrays exist
    const BoxChannel box{.ni = 500, .nj = 20, .nk = 20, .length = 250.0, .width = 10.0, .depth = 0.5};
    BuildBoxChannel(box);
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = Cu_old[c] = 0.5 + 1e-6 * c;
        Cv[c] = Cv_old[c] = 0.01;
        Pres[c] = Pres_old[c] = 1000.0;
        Ck[c] = Ck_old[c] = 1e-4;
        Ceps[c] = Ceps_old[c] = 1e-5;
        conc[1][c] = conc_old[1][c] = 1e-4;
    }
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j) NodePlanes[3][i][j] = -10.0;
    LowerEdgeBed = 0;
    GridRegenerationInterval = 1;
    const int updates = 5;
    double total = 0.0, transfer = 0.0;
    for (int n = 0; n < updates; ++n) {
        Iter = 2 + n;
        for (int b = 1; b <= NoBedCells; ++b) Bedmove[b] = 1e-4 * std::sin(0.01 * b + n);
        SuspendedVolume[1] = 0.0;
        for (int c = 1; c <= NoCells; ++c) SuspendedVolume[1] += conc[1][c] * Volume[c];
        const double start = omp_get_wtime();
        UpdateBedGridPoints();
        total += omp_get_wtime() - start;
        transfer += TimingStamps[50] - TimingStamps[49];
    }
    std::printf("%-10s %-8s %-14s %s\n", "cells", "updates", "s/update", "transfer share");
    std::printf("%-10d %-8d %-14.4f %.1f %%\n", NoCells, updates, total / updates, 100.0 * transfer / total);
    return 0;
}
