// Point solver speed on a box of about one million cells (100 x 100 x 100, columns numbered from
// the bed up): nanoseconds per cell per sweep through SolveEquation, on one thread and on slices.
#include <omp.h>

#include <cstdio>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/unstructured_store.h"
#include "solver/equation_system.h"
#include "solver/residuals.h"

namespace {

constexpr int Ni = 100, Nj = 100, Nk = 100;
constexpr int NoBoxCells = Ni * Nj * Nk;

int Cell(int i, int j, int k) { return 1 + k + Nk * (j + Nj * i); }

// The arrays that the solver reads, owned by the benchmark and lent to the shared pointers.
struct BoxSystem {
    std::vector<int> ce, cw, cn, cs, ct, cb;
    std::vector<double> ae, aw, an, as, at, ab, ap, src, f, inv, res;

    BoxSystem()
    {
        const std::size_t n = NoBoxCells + 1;
        for (auto* v : {&ce, &cw, &cn, &cs, &ct, &cb}) v->assign(n, 0);
        for (auto* v : {&ae, &aw, &an, &as, &at, &ab, &ap, &src, &f, &inv, &res}) v->assign(n, 0.0);
        for (int i = 0; i < Ni; ++i)
            for (int j = 0; j < Nj; ++j)
                for (int k = 0; k < Nk; ++k) {
                    const int c = Cell(i, j, k);
                    // thin cells: strong vertical coupling, a little convection towards east
                    if (i + 1 < Ni) { ce[c] = Cell(i + 1, j, k); ae[c] = 0.8; }
                    if (i > 0) { cw[c] = Cell(i - 1, j, k); aw[c] = 1.2; }
                    if (j + 1 < Nj) { cn[c] = Cell(i, j + 1, k); an[c] = 1.0; }
                    if (j > 0) { cs[c] = Cell(i, j - 1, k); as[c] = 1.0; }
                    if (k + 1 < Nk) { ct[c] = Cell(i, j, k + 1); at[c] = 10.0; }
                    if (k > 0) { cb[c] = Cell(i, j, k - 1); ab[c] = 10.0; }
                    ap[c] = ae[c] + aw[c] + an[c] + as[c] + at[c] + ab[c] + (i == 0 ? 5.0 : 0.0);
                    src[c] = i == 0 ? 5.0 : 0.0;
                }
        Ccelle = ce.data(); Ccellw = cw.data(); Ccelln = cn.data();
        Ccells = cs.data(); Ccellt = ct.data(); Ccellb = cb.data();
        Cae = ae.data(); Caw = aw.data(); Can = an.data(); Cas = as.data(); Cat = at.data(); Cab = ab.data();
        Cap = ap.data(); Csource = src.data(); Cf = f.data(); CinvCap = inv.data();
        Cu_res = res.data();
    }
    ~BoxSystem()
    {
        Ccelle = Ccellw = Ccelln = Ccells = Ccellt = Ccellb = nullptr;
        Cae = Caw = Can = Cas = Cat = Cab = Cap = Csource = Cf = CinvCap = Cu_res = nullptr;
    }
};

// Nanoseconds per cell per sweep (one forward and one backward pass) of SolveEquation.
double TimeSolve(int threads, int repeats)
{
    NumThreads = threads;
    SolveEquation();                                     // touch every array once
    const double start = omp_get_wtime();
    for (int r = 0; r < repeats; ++r) SolveEquation();
    const double seconds = omp_get_wtime() - start;
    const double sweeps = double(repeats) * 3 * SolverIterations[Equation];
    return seconds * 1e9 / (sweeps * NoBoxCells);
}

// Nanoseconds per cell of ComputeResidual with its residual field, on `threads` threads.
double TimeResidual(int threads, int repeats)
{
    omp_set_num_threads(threads);
    double sink = ComputeResidual(1, NoBoxCells);
    const double start = omp_get_wtime();
    for (int r = 0; r < repeats; ++r) sink += ComputeResidual(1, NoBoxCells);
    const double seconds = omp_get_wtime() - start;
    if (sink < 0) std::printf("negative residual\n");
    return seconds * 1e9 / (double(repeats) * NoBoxCells);
}

}  // namespace

int main()
{
    ResetStore();
    BoxSystem box;
    NoCells = NoBoxCells;
    FirstCell = 1;
    LastCell = NoBoxCells;
    Equation = 1;
    SolverIterations[1] = 2;                             // six sweeps per solve

    std::printf("Point Gauss-Seidel, %d x %d x %d = %d cells, %d sweeps per solve\n", Ni, Nj, Nk, NoBoxCells,
                3 * SolverIterations[1]);
    const int most = omp_get_max_threads();
    std::vector<int> counts = {0, 2, 4, 8};
    if (most != 8 && most > 1) counts.push_back(most);
    for (int threads : counts) {
        if (threads > most) continue;
        const double ns = TimeSolve(threads, 5);
        std::printf("threads %2d: %7.2f ns per cell per sweep (forward + backward), %7.1f M cell-sweeps/s\n",
                    threads == 0 ? 1 : threads, ns, 1e3 / ns);
    }
    ResidualNorm[1] = 1.0;
    for (int threads : {1, 8, most}) {
        if (threads > most) continue;
        std::printf("residual, threads %2d: %7.2f ns per cell\n", threads, TimeResidual(threads, 10));
    }
    return 0;
}
