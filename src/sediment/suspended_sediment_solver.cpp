// Solvers of the suspended-sediment equations of the morphology loop: per size, five iterations
// of a forward and a backward point sweep, sequential, on column chunks with two buffers, or on
// per-thread blocks in place (neighbour values of other blocks read as relaxed atomics).
#include "sediment/suspended_sediment_solver.h"

#include <algorithm>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/column_chunks.h"
#include "solver/multi_neighbour_coefficients.h"
#include "solver/point_solver.h"

namespace {

constexpr int Iterations = 5;

// The equation of one size, its pointers taken once per call.
struct SizeSystem {
    const int *e, *w, *n, *s, *t, *b;             // Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb
    const double *ae, *aw, *an, *as;              // shared side coefficients
    const double *at, *ab, *ap, *src;             // CatSize, CabSize, CapSize, CsourceSize of the size
    bool lists = false;                           // F 137: sides facing several cells
    const int* count[4] = {};                     // CnoE, CnoW, CnoN, CnoS
    int* const* firstListed[4] = {};              // CnbListE.. (entry 0: the first of consecutive cells)
    double* const* listed[4] = {};                // CaeList..
};

SizeSystem SystemOfSize(int s)
{
    SizeSystem k{Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb, Cae, Caw, Can, Cas,
                 CatSize[s], CabSize[s], CapSize[s], CsourceSize[s]};
    k.lists = MultiNeighbourListsPresent();
    if (k.lists) {
        const int* counts[4] = {CnoE, CnoW, CnoN, CnoS};
        int* const* firsts[4] = {CnbListE, CnbListW, CnbListN, CnbListS};
        double* const* lists[4] = {CaeList, CawList, CanList, CasList};
        for (int m = 0; m < 4; ++m) k.count[m] = counts[m], k.firstListed[m] = firsts[m], k.listed[m] = lists[m];
    }
    return k;
}

using Plain = PlainValues;
using Shared = SharedValues;

// East, west, north and south terms, in this order; a side facing several cells adds its list
// (its own coefficient is 0).
template <class H>
inline double HorizontalSum(const SizeSystem& k, const H& h, int c)
{
    double sum = k.ae[c] * h(k.e[c]);
    sum += k.aw[c] * h(k.w[c]);
    sum += k.an[c] * h(k.n[c]);
    sum += k.as[c] * h(k.s[c]);
    if (k.lists)
        for (int m = 0; m < 4; ++m) {
            const int n = std::min(k.count[m][c], NoLevels);
            for (int j = 0; j < n; ++j) sum += k.listed[m][c][j] * h(k.firstListed[m][c][0] + j);
        }
    return sum;
}

// New value of cell c: horizontal neighbours from h, the cell above from up, the cell below from
// down, plus the source and an extra term x. One summation order for every variant.
template <class H, class U, class D>
inline double NewValue(const SizeSystem& k, const H& h, const U& up, const D& down, int c, double x)
{
    double sum = HorizontalSum(k, h, c);
    sum += k.at[c] * up(k.t[c]);
    sum += k.ab[c] * down(k.b[c]);
    return (sum + k.src[c] + x) / k.ap[c];
}

// Bottom-cell value from the four horizontal neighbours alone.
template <class H>
inline double NewBedCellValue(const SizeSystem& k, const H& h, int c)
{
    return (HorizontalSum(k, h, c) + k.src[c]) / k.ap[c];
}

// In-place sweeps of start..end upward, then downward (3D equation).
template <class V>
inline void SweepUp(const SizeSystem& k, const V& f, int start, int end)
{
    for (int c = start; c <= end; ++c) f.Set(c, NewValue(k, f, f, f, c, 0.0));
}
template <class V>
inline void SweepDown(const SizeSystem& k, const V& f, int start, int end)
{
    for (int c = end; c >= start; --c) f.Set(c, NewValue(k, f, f, f, c, 0.0));
}

// Bed exchange X (flux units, 1000 m3/s of sediment) of bottom cell c of bed cell b with concentration
// value v: deposition plus the material of the size in the active layer per step, at most the
// equilibrium pick-up 1000 A w f Bconc.
struct BedExchange {
    int size;
    double w, perStep;                            // fall velocity, SolidFraction / TimeStep
    double operator()(int b, double v) const
    {
        const double a = Barea[b], f = BSedDistrib[1][size][b], t = BSedDistrib[1][0][b];
        return std::min(1000.0 * w * v * a + perStep * 1000.0 * a * f * t, 1000.0 * a * w * f * Bconc[size][b]);
    }
};

// Variant of F 253 1: sequential sweeps with X at the bottom cells, X from the value before the
// update; the backward sweep keeps X in Bpickup.
void SolveWithBedExchange(const SizeSystem& k, int s, int first, int last)
{
    const Plain f{Cf};
    const BedExchange x{s, FallVelocity[s], SolidFraction / TimeStep};
    double* pickup = Bpickup[s];
    for (int it = 0; it < Iterations; ++it) {
        for (int c = first; c <= last; ++c) {
            const int b = Cbedcell[c];
            const double e = (k.b[c] == 0 && b > 0) ? x(b, f(c)) : 0.0;
            f.Set(c, NewValue(k, f, f, f, c, e));
        }
        for (int c = last; c >= first; --c) {
            const int b = Cbedcell[c];
            double e = 0.0;
            if (k.b[c] == 0 && b > 0) {
                e = x(b, f(c));
                pickup[b] = e;
            }
            f.Set(c, NewValue(k, f, f, f, c, e));
        }
    }
}

// Five iterations on column chunks: CfScratch takes Cf first; then `forward` over each chunk in
// ascending order in one region and `backward` in descending order in the next.
template <class Forward, class Backward>
void OnColumnChunks(int first, int last, Forward forward, Backward backward)
{
    const int m = ColumnChunkCount();
    int* bounds = ThreadCellBounds;
    CutColumnChunks(first, last, m, bounds);
    Cf[0] = 0.0;
    CfScratch[0] = 0.0;
    const int threads = std::min(m, std::max(1, NumThreads));
    #pragma omp parallel for schedule(static) num_threads(threads)
    for (int q = 1; q <= m; ++q)
        for (int c = bounds[q - 1] + 1; c <= bounds[q]; ++c) CfScratch[c] = Cf[c];
    for (int it = 0; it < Iterations; ++it) {
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int q = 1; q <= m; ++q)
            for (int c = bounds[q - 1] + 1; c <= bounds[q]; ++c) forward(c);
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int q = 1; q <= m; ++q)
            for (int c = bounds[q]; c > bounds[q - 1]; --c) backward(c);
    }
}

// Five iterations on per-thread blocks of ceil(n / threads) cells: `up` sweeps each block in one
// region, `down` in the next; a neighbour in another block is read while its thread may write it.
template <class Up, class Down>
void OnThreadBlocks(int first, int last, int threads, Up up, Down down)
{
    const int q = (last - first + threads) / threads;
    for (int it = 0; it < Iterations; ++it) {
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int t = 0; t < threads; ++t) up(first + t * q, std::min(last, first + (t + 1) * q - 1));
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int t = 0; t < threads; ++t) down(first + t * q, std::min(last, first + (t + 1) * q - 1));
    }
}

// The per-size rows of size s must exist; Cf must point at the variable.
void RequireSizeRows(const char* routine, int s)
{
    if (s < 1 || s > NoSizes)
        FatalExit(1, " Sediment solver", "Error in %s: size %d, accepted 1 to %d (G 1, F 79)\n", routine, s, NoSizes);
    if (!CapSize || !CsourceSize || !CatSize || !CabSize || !Cf)
        FatalExit(1, " Sediment solver",
                  "Error in %s: the per-size coefficient rows do not exist (they need more than one size or F 37 3)\n",
                  routine);
}

// Bed-cell equation, in-place sweeps of the bottom cells of start..end.
template <class V>
inline void SweepBedCellsUp(const SizeSystem& k, const V& f, int start, int end)
{
    for (int c = start; c <= end; ++c)
        if (k.b[c] == 0) f.Set(c, NewBedCellValue(k, f, c));
}
template <class V>
inline void SweepBedCellsDown(const SizeSystem& k, const V& f, int start, int end)
{
    for (int c = end; c >= start; --c)
        if (k.b[c] == 0) f.Set(c, NewBedCellValue(k, f, c));
}

}  // namespace

void SolveSuspendedSedimentEquation(int s)
{
    const int first = FirstCell, last = LastCell;
    if (last < first) return;
    RequireSizeRows("SolveSuspendedSedimentEquation", s);
    const SizeSystem k = SystemOfSize(s);
    const Plain f{Cf}, g{CfScratch};
    if (ImplicitBedExchange == 1) {
        Cf[0] = 0.0;
        SolveWithBedExchange(k, s, first, last);
    } else if (SolverType == 31 || SolverType == 33) {
        // vertical neighbours from the running sweep, horizontal ones from the previous half-iteration
        OnColumnChunks(
            first, last, [&](int c) { g.Set(c, NewValue(k, f, f, g, c, 0.0)); },
            [&](int c) { f.Set(c, NewValue(k, g, f, g, c, 0.0)); });
    } else if (SolverType >= 21 && SolverType <= 29) {
        Cf[0] = 0.0;
        for (int it = 0; it < Iterations; ++it) {
            SweepUp(k, f, first, last);
            SweepDown(k, f, first, last);
        }
    } else {
        Cf[0] = 0.0;
        const Shared h{Cf};
        OnThreadBlocks(
            first, last, std::max(1, NumThreads), [&](int a, int b) { SweepUp(k, h, a, b); },
            [&](int a, int b) { SweepDown(k, h, a, b); });
    }
}

void SolveBedCellSizeEquation(int s)
{
    const int first = FirstCell, last = LastCell;
    if (last < first) return;
    RequireSizeRows("SolveBedCellSizeEquation", s);
    const SizeSystem k = SystemOfSize(s);
    Cf[0] = 0.0;
    const Plain f{Cf}, g{CfScratch};
    if (SolverType == 31 || SolverType == 33) {
        // a pair of Jacobi sweeps: each region reads only the array it does not write
        OnColumnChunks(
            first, last, [&](int c) { if (k.b[c] == 0) g.Set(c, NewBedCellValue(k, f, c)); },
            [&](int c) { if (k.b[c] == 0) f.Set(c, NewBedCellValue(k, g, c)); });
    } else if (NumThreads >= 20 && NumThreads <= 30) {
        const Shared h{Cf};
        OnThreadBlocks(
            first, last, NumThreads, [&](int a, int b) { SweepBedCellsUp(k, h, a, b); },
            [&](int a, int b) { SweepBedCellsDown(k, h, a, b); });
    } else {
        for (int it = 0; it < Iterations; ++it) {
            SweepBedCellsUp(k, f, first, last);
            SweepBedCellsDown(k, f, first, last);
        }
    }
}
