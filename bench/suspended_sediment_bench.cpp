// Speed of one SolveSuspendedSedimentEquation call (five iterations of a forward and a backward
// sweep) on a channel of one million cells (100 x 100 x 100, columns numbered from the bed up):
// milliseconds for F 164 0 on 1 and 8 threads and for F 164 31 on 8 threads.
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "sediment/suspended_sediment_solver.h"

namespace {

constexpr int Ni = 100, Nj = 100, Nk = 100;
constexpr int NoChannelCells = Ni * Nj * Nk;

int Cell(int i, int j, int k) { return 1 + k + Nk * (j + Nj * i); }

// The equation of one size, owned by the benchmark and lent to the shared pointers: flow along
// the channel, settling and vertical mixing, a transient term and an inflow at the first section.
struct ChannelSystem {
    std::vector<int> ce, cw, cn, cs, ct, cb;
    std::vector<double> ae, aw, an, as, at, ab, ap, src, f, scratch;
    double *atRows[2], *abRows[2], *apRows[2], *srcRows[2];

    ChannelSystem()
    {
        const std::size_t n = NoChannelCells + 1;
        for (auto* v : {&ce, &cw, &cn, &cs, &ct, &cb}) v->assign(n, 0);
        for (auto* v : {&ae, &aw, &an, &as, &at, &ab, &ap, &src, &f, &scratch}) v->assign(n, 0.0);
        for (int i = 0; i < Ni; ++i)
            for (int j = 0; j < Nj; ++j)
                for (int k = 0; k < Nk; ++k) {
                    const int c = Cell(i, j, k);
                    if (i + 1 < Ni) { ce[c] = Cell(i + 1, j, k); ae[c] = 0.5; }
                    if (i > 0) { cw[c] = Cell(i - 1, j, k); aw[c] = 20.5; }
                    if (j + 1 < Nj) { cn[c] = Cell(i, j + 1, k); an[c] = 0.5; }
                    if (j > 0) { cs[c] = Cell(i, j - 1, k); as[c] = 0.5; }
                    if (k + 1 < Nk) { ct[c] = Cell(i, j, k + 1); at[c] = 12.0; }
                    if (k > 0) { cb[c] = Cell(i, j, k - 1); ab[c] = 2.0; }
                    const double storage = 50.0;
                    ap[c] = storage + ae[c] + aw[c] + an[c] + as[c] + at[c] + ab[c] + (i == 0 ? 20.0 : 0.0);
                    src[c] = storage * 0.001 + (i == 0 ? 20.0 * 0.002 : 0.0);
                    f[c] = 0.001;
                }
        atRows[0] = abRows[0] = apRows[0] = srcRows[0] = nullptr;
        atRows[1] = at.data(), abRows[1] = ab.data(), apRows[1] = ap.data(), srcRows[1] = src.data();
        Ccelle = ce.data(); Ccellw = cw.data(); Ccelln = cn.data();
        Ccells = cs.data(); Ccellt = ct.data(); Ccellb = cb.data();
        Cae = ae.data(); Caw = aw.data(); Can = an.data(); Cas = as.data();
        CatSize = atRows; CabSize = abRows; CapSize = apRows; CsourceSize = srcRows;
        Cf = f.data(); CfScratch = scratch.data();
    }
    ~ChannelSystem()
    {
        Ccelle = Ccellw = Ccelln = Ccells = Ccellt = Ccellb = nullptr;
        Cae = Caw = Can = Cas = Cf = CfScratch = nullptr;
        CatSize = CabSize = CapSize = CsourceSize = nullptr;
    }
};

// Best of five calls after one that touches every array, in milliseconds.
double TimeCall(int solver, int threads)
{
    SolverType = solver;
    NumThreads = threads;
    SolveSuspendedSedimentEquation(1);
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        const double start = omp_get_wtime();
        SolveSuspendedSedimentEquation(1);
        best = std::min(best, omp_get_wtime() - start);
    }
    return best * 1e3;
}

}  // namespace

int main()
{
    ResetStore();
    ChannelSystem channel;
    NoCells = NoChannelCells;
    FirstCell = 1;
    LastCell = NoChannelCells;
    NoSizes = 1;
    NoLevels = Nk + 1;
    std::printf("SolveSuspendedSedimentEquation, %d x %d x %d = %d cells, one call (5 forward and backward sweeps)\n",
                Ni, Nj, Nk, NoChannelCells);
    std::printf("%-8s %-8s %s\n", "F 164", "threads", "ms per call");
    const struct {
        int solver, threads;
    } runs[] = {{0, 1}, {0, 8}, {31, 8}};
    for (const auto& r : runs) std::printf("%-8d %-8d %.1f\n", r.solver, r.threads, TimeCall(r.solver, r.threads));
    return 0;
}
