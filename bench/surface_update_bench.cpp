// Speed of one free-surface update (F 36 2: the node rule, then the regeneration of the grid:
// Unstructure, metric, the column index with the transfer of the flow values, the surface
// fluxes) on the 200,000-cell channel (500 x 20 columns of 20 cells), built in memory, of one
// transient surface update (surface_tfs, F 36 16, the regeneration included) and of one
// regenerating update with method 9 (F 323 1, F 36 9: the conveyance equation swept by
// SweepBedCells 4, the node levels, the regeneration) and of one depth-averaged surface update
// (surface2DLL, F 116 1 with F 36 4, the regeneration included). Prints seconds per update and the share of
// the regeneration, and for method 9 the seconds of the SweepBedCells sweeps.
// Usage: flumo_bench_surface_update dir (the grid routines log there)
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "helpers/box_channel.h"
#include "solver/surface_fluxes.h"
#include "solver/bed_cell_solver.h"
#include "surface/depth_averaged_levels.h"
#include "surface/free_surface_update.h"
#include "surface/regenerating_update.h"
#include "surface/transient_surface.h"

namespace {

double Regeneration = 0.0;               // s spent in the regeneration steps
double Sweeps = 0.0;                     // s spent in SweepBedCells

template <class Step>
void Timed(Step step)
{
    const double start = omp_get_wtime();
    step();
    Regeneration += omp_get_wtime() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: flumo_bench_surface_update dir\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "flumo_bench_surface_update: cannot work in %s\n", argv[1]);
        return 1;
    }
    ResetStore();
    TimeStep = 1.0;                                      // transient: the old-value arrays exist
    const BoxChannel box{.ni = 500, .nj = 20, .nk = 20, .length = 250.0, .width = 10.0, .depth = 0.5};
    BuildBoxChannel(box);
    FreeSurfaceMethod = 2;
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.5 + 1e-6 * c;
        Cv[c] = 0.01;
        Pres[c] = 2.5 * (250.0 - Cxcenter[c]);           // 0.25 mm of head per m upstream
        Ck[c] = 1e-4;
        Ceps[c] = 1e-5;
    }
    SurfaceSteps.unstructure = [] {
        int n = 0;
        Timed([&n] { n = Unstructure(); });
        return n;
    };
    SurfaceSteps.metric = [] { Timed(metric); };
    SurfaceSteps.rebuildColumnIndex = [] { Timed(RebuildColumnIndex); };
    SurfaceSteps.computeSurfaceFluxes = [](int first, int last) { Timed([=] { ComputeSurfaceFluxes(first, last); }); };
    const int updates = 5;
    double total = 0.0;
    for (int n = 0; n < updates; ++n) {
        Iter = 10 * (n + 1);
        const double start = omp_get_wtime();
        UpdateFreeSurface();
        total += omp_get_wtime() - start;
    }
    std::printf("%-22s %-10s %-8s %-14s %s\n", "update", "cells", "updates", "s/update", "regeneration share");
    std::printf("%-22s %-10d %-8d %-14.4f %.1f %%\n", "F 36 2 node rule", NoCells, updates, total / updates,
                100.0 * Regeneration / total);

    FreeSurfaceMethod = 16;
    SurfaceTfsOption1 = 0;
    Regeneration = 0.0;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    double tfs = 0.0;
    for (int n = 0; n < updates; ++n) {
        Iter = 10 * (n + 1);
        const double start = omp_get_wtime();
        surface_tfs(0, 1);
        tfs += omp_get_wtime() - start;
    }
    std::printf("%-22s %-10d %-8d %-14.4f %.1f %%\n", "F 36 16 surface_tfs", NoCells, updates, tfs / updates,
                100.0 * Regeneration / tfs);

    SurfaceRegenerateVariant = 1;
    FreeSurfaceMethod = 9;
    RegeneratingSteps.sweepBedCells = [](int mode) {
        const double start = omp_get_wtime();
        SweepBedCells(mode);
        Sweeps += omp_get_wtime() - start;
    };
    Regeneration = total = 0.0;
    for (int n = 0; n < updates; ++n) {
        Iter = 100 + 10 * n;
        const double start = omp_get_wtime();
        UpdateFreeSurface();
        total += omp_get_wtime() - start;
    }
    std::printf("%-22s %-10d %-8d %-14.4f %.1f %%  (SweepBedCells %.4f s/update)\n", "F 323 1, F 36 9", NoCells,
                updates, total / updates, 100.0 * Regeneration / total, Sweeps / updates);

    SurfaceRegenerateVariant = 0;
    Surface2DMethod = 1;
    FreeSurfaceMethod = 4;
    iPres = 501, jPres = 11;
    Regeneration = total = 0.0;
    for (int n = 0; n < updates; ++n) {
        Iter = 200 + 10 * n;
        const double start = omp_get_wtime();
        surface2DLL();
        total += omp_get_wtime() - start;
    }
    std::printf("%-22s %-10d %-8d %-14.4f %.1f %%\n", "F 116 1 surface2DLL", NoCells, updates, total / updates,
                100.0 * Regeneration / total);
    return 0;
}
