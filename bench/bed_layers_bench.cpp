// Bed-layer update speed over the water columns of the benchmark channel of scripts/bench.sh
// (500 x 100 columns of 20 cells, 1,000,000 cells) with three sizes: milliseconds per call of
// UpdateBedLayersDeposition (two layers) and of computeChangeThicknessBedlayers (three layers).
#include <chrono>
#include <cstdio>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "sediment/bed_layers.h"

namespace {

constexpr int Ni = 500, Nj = 100, Nk = 20, Sizes = 3, Layers = 3;
constexpr int Columns = Ni * Nj;
constexpr int Cells = Columns * Nk;

// The arrays the updates read, owned by the benchmark; the tables through the store's allocators.
struct BedColumns {
    std::vector<int> bottom, surfb, kooi, kooj, top;
    std::vector<double> fareaz, area, bedmove;

    BedColumns()
    {
        const std::size_t nb = Columns + 1;
        bottom.assign(nb, 0), kooi.assign(nb, 0), kooj.assign(nb, 0), top.assign(nb, Layers - 1);
        fareaz.assign(nb, 0.25), area.assign(nb, 0.25), bedmove.assign(nb, 0.0);
        surfb.assign(Cells + 1, 0);
        double bytes = 0.0;
        conc = AllocateTable2<double>(Sizes + 1, Cells + 1, bytes);
        Bpickup = AllocateTable2<double>(Sizes + 1, nb, bytes);
        Bdeposit = AllocateTable2<double>(Sizes + 1, nb, bytes);
        BsolidFraction = AllocateTable2<double>(Layers + 1, nb, bytes);
        BSedDistrib = AllocateTable3<double>(Layers + 1, Sizes + 1, nb, bytes);
        for (int b = 1; b <= Columns; ++b) {
            const int c = 1 + Nk * (b - 1);
            bottom[b] = c, surfb[c] = b, kooi[b] = 2 + (b - 1) / Nj, kooj[b] = 2 + (b - 1) % Nj;
            for (int s = 1; s <= Sizes; ++s) {
                // settling and pick-up of a few millimetres an hour, eroding in every third column
                conc[s][c] = 2e-4 / s;
                Bpickup[s][b] = (b % 3 == 0 ? 3.0 : 0.5) * 1000.0 * conc[s][c] * 0.25 * 0.01;
            }
        }
        Bcellt = bottom.data(), Csurfb = surfb.data(), Bkooi = kooi.data(), Bkooj = kooj.data();
        BtopLayer = top.data(), Fareaz = fareaz.data(), Barea = area.data(), Bedmove = bedmove.data();
    }
    ~BedColumns()
    {
        Bcellt = Csurfb = Bkooi = Bkooj = BtopLayer = nullptr;
        Fareaz = Barea = Bedmove = nullptr;
        ReleaseTable2(conc), ReleaseTable2(Bpickup), ReleaseTable2(Bdeposit), ReleaseTable2(BsolidFraction);
        ReleaseTable3(BSedDistrib);
    }

    // Every column: layer 0 of 1 m under active layers of 5 cm, a third of each size.
    static void ResetLayers()
    {
        for (int b = 1; b <= Columns; ++b)
            for (int l = 0; l < Layers; ++l) {
                BSedDistrib[l][0][b] = l == 0 ? 1.0 : 0.05;
                for (int s = 1; s <= Sizes; ++s) BSedDistrib[l][s][b] = 1.0 / Sizes;
                BsolidFraction[l][b] = SolidFraction;
            }
    }
};

template <class F>
double MillisecondsPerCall(F call, int repeats)
{
    BedColumns::ResetLayers();
    call();                              // warm-up
    BedColumns::ResetLayers();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) call();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / repeats;
}

}  // namespace

int main()
{
    ResetStore();
    NoSizes = Sizes;
    NoBedLayers = Layers;
    TimeStep = 10.0;
    ActiveLayerThickness = 0.05;
    FirstBedCell = 1, LastBedCell = Columns;
    for (int s = 1; s <= Sizes; ++s) GrainSize[s] = 0.002 / (1 << (s - 1)), FallVelocity[s] = 0.01 / s;
    BedColumns columns;
    FlagTSC = 2;
    const double two = MillisecondsPerCall([] { UpdateBedLayersDeposition(ActiveLayerThickness); }, 20);
    FlagTSC = 3;
    const double multi = MillisecondsPerCall([] { computeChangeThicknessBedlayers(); }, 20);
    std::printf("bed layers, %d columns, %d sizes: UpdateBedLayersDeposition %.3f ms/call, "
                "computeChangeThicknessBedlayers (%d layers) %.3f ms/call\n",
                Columns, Sizes, two, Layers, multi);
    return 0;
}
