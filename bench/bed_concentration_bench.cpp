// Benchmark of concRijn and of the transport formulas of F 10 (letters E and Y): one call over the
// 50,000 bed cells of the 1,000,000-cell benchmark channel (500 x 100 columns of 0.5 m, 20 layers,
// 0.5 m deep), built in memory through the grid routines, with one and with three sizes, on one
// thread and on eight. Prints milliseconds per call; run it in a scratch directory (the grid
// routines write their log there). Not a test.
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "sediment/bed_concentration_formulas.h"
#include "sediment/bed_concentration_rijn.h"

namespace {

constexpr int Calls = 20;

// A plausible field: bed shear 0.5 to 1.5 Pa varying along the channel, 0.5 m/s, sand of three
// sizes (1, 0.4, 0.2 mm).
void FillChannel()
{
    for (int c = 1; c <= NoCells; ++c) {
        Ck[c] = (0.5 + std::fmod(Cxcenter[c], 10.0) / 10.0) / 300.0;
        Cu[c] = 0.5;
        Cv[c] = 0.02;
        Croughness[c] = 0.02;
    }
    const double d[4] = {0.0, 1e-3, 4e-4, 2e-4};
    for (int n = 1; n <= 3; ++n) GrainSize[n] = d[n], FallVelocity[n] = 10.0 * d[n];
}

// Two thick layers whose fractions sum to 1 over the sizes in use (the arrays hold three).
void FillBed(int sizes)
{
    const double three[4] = {0.0, 0.2, 0.5, 0.3}, one[4] = {0.0, 1.0, 0.0, 0.0};
    const double* f = sizes == 1 ? one : three;
    for (int b = 1; b <= NoBedCells; ++b)
        for (int layer = 0; layer <= 1; ++layer) {
            BSedDistrib[layer][0][b] = 1.0;
            for (int n = 1; n <= 3; ++n) BSedDistrib[layer][n][b] = f[n];
        }
}

// The routine of a sediment step for the F 10 letter: concRijn for R, the formulas otherwise.
double MillisecondsPerCall(char letter)
{
    SedimentFormula = letter;
    ComputeBedConcentration();           // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < Calls; ++k) ComputeBedConcentration();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / Calls;
}

}  // namespace

int main()
{
    ResetStore();
    NoSizes = 3;
    BuildBoxChannel({.ni = 500, .nj = 100, .nk = 20, .length = 250.0, .width = 50.0, .depth = 0.5});
    FillChannel();
    RijnMode = 2;
    RoughnessMode = 3;
    FirstBedCell = 1, LastBedCell = NoBedCells;
    std::printf("%-8s %-10s %-10s %-6s %-8s %s\n", "F 10", "cells", "bed cells", "sizes", "threads", "ms/call");
    for (char letter : {'R', 'E', 'Y'})
        for (int sizes : {1, 3})
            for (int threads : {1, 8}) {
                NoSizes = sizes;
                FillBed(sizes);
                omp_set_num_threads(threads);
                std::printf("%-8c %-10d %-10d %-6d %-8d %.3f\n", letter, NoCells, NoBedCells, sizes, threads,
                            MillisecondsPerCall(letter));
            }
    return 0;
}
