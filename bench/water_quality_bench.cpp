// Speed of task C (ComputeComponents) with five water-quality components on the 200,000-cell
// channel (500 x 20 columns of 20 cells) in a frozen plug flow, built in memory: a few time steps
// of F 33 5 inner iterations with growth, uptake, reaction, surface exchange and migration
// records. Prints seconds per time step on one thread and on eight.
// Usage: flumo_bench_water_quality dir (the grid routines log there)
#include <omp.h>

#include <cstdio>
#include <filesystem>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/q_records.h"
#include "sediment/water_quality_transport.h"
#include "solver/equation_system.h"

namespace {

// The channel with its flow, inflow group and records; the grid stays for every run.
void BuildCase()
{
    ResetStore();
    NoComponents = 5;
    TimeStep = 60.0;
    const BoxChannel box{.ni = 500, .nj = 20, .nk = 20, .length = 250.0, .width = 10.0, .depth = 0.5};
    BuildBoxChannel(box);
    FlowInitialised = 1;                 // a flow read back
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.5;
        Ck[c] = 1e-4;
        Ceps[c] = 1e-5;
    }
    DischargeGroup& in = DischargeGroups[1];
    in.type = 1, in.component = 1, in.value = 8.0, in.discharge = 2500.0;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellw[c] == 0) in.surfaces[in.noSurfaces++] = Csurfw[c];
        if (Ccelle[c] != 0) Fflux[Csurfe[c]] = 2500.0 / (box.nj * box.nk);   // kg/s per face
    }
    NoTimeiSteps = 1;
    TimeiTimes[0] = 0.0, TimeiIrradiance[0] = 300.0;
    AddQProcess(42, 2, {}, {0.1, 0.5, 1.5, 50.0});                                // algae growth
    AddQProcess(261, 3, {4, 0}, {1.0, 50.0, 1.5, 0.05, 1.05, 0.1});              // nutrient uptake
    AddQProcess(1, 0, {}, {0.01});                                                 // decay
    AddQProcess(1102, 1, {}, {9.0, 0.0001});                                       // reaeration
    AddQProcess(11, 2, {}, {-1e-5});                                               // sinking
    for (double& r : ResidualNorm) r = 1.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: flumo_bench_water_quality dir\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "flumo_bench_water_quality: cannot work in %s\n", argv[1]);
        return 1;
    }
    BuildCase();
    const int steps = 3;
    InnerIterations = 5;
    iterGlobalMax = steps;
    std::printf("%-10s %-11s %-8s %-8s %-14s %s\n", "cells", "components", "threads", "steps", "inner/step", "s/step");
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        const double start = omp_get_wtime();
        ComputeComponents();
        const double t = omp_get_wtime() - start;
        std::printf("%-10d %-11d %-8d %-8d %-14d %.4f\n", NoCells, NoComponents, threads, steps, InnerIterations, t / steps);
    }
    return 0;
}
