// Solvers of the suspended-sediment equations of the morphology loop: per size, five iterations
// of a forward and a backward point sweep, sequential, on column chunks with two buffers, or on
// per-thread blocks in place (neighbour values of other blocks read as relaxed atomics).
#include "sediment/suspended_sediment_solver.h"

#include <algorithm>
#include <atomic>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/column_chunks.h"

namespace {

constexpr int Iterations = 5;

// The equation of one size, its pointers taken once per call.
struct SizeSystem {
    const int *e, *w, *n, *s, *t, *b;             // Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb
    const double *ae, *aw, *an, *as;              // shared side coefficients
    const double *at, *ab, *ap, *src;             // CatSize, CabSize, CapSize, CsourceSize of the size
};

SizeSystem SystemOfSize(int s)
{
    return {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb, Cae, Caw, Can, Cas,
            CatSize[s], CabSize[s], CapSize[s], CsourceSize[s]};
}

struct Plain {
    double* f;
    double operator()(int i) const { return f[i]; }
    void Set(int i, double v) const { f[i] = v; }
};
struct Shared {
    double* f;
    double operator()(int i) const { return std::atomic_ref<double>(f[i]).load(std::memory_order_relaxed); }
    void Set(int i, double v) const { std::atomic_ref<double>(f[i]).store(v, std::memory_order_relaxed); }
};

// New value of cell c: horizontal neighbours from h, the cell above from up, the cell below from
// down, plus the source and an extra term x. One summation order for every variant.
template <class H, class U, class D>
inline double NewValue(const SizeSystem& k, const H& h, const U& up, const D& down, int c, double x)
{
    double sum = k.ae[c] * h(k.e[c]);
    sum += k.aw[c] * h(k.w[c]);
    sum += k.an[c] * h(k.n[c]);
    sum += k.as[c] * h(k.s[c]);
    sum += k.at[c] * up(k.t[c]);
    sum += k.ab[c] * down(k.b[c]);
    return (sum + k.src[c] + x) / k.ap[c];
}

// Bottom-cell value from the four horizontal neighbours alone.
template <class H>
inline double NewBedCellValue(const SizeSystem& k, const H& h, int c)
{
    double sum = k.ae[c] * h(k.e[c]);
    sum += k.aw[c] * h(k.w[c]);
    sum += k.an[c] * h(k.n[c]);
    sum += k.as[c] * h(k.s[c]);
    return (sum + k.src[c]) / k.ap[c];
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

// Column chunks: the forward region writes CfScratch from the previous values (the cell below from
// CfScratch, its own column), the backward region writes Cf from CfScratch (the cell above from Cf).
void SolveOnColumnChunks(const SizeSystem& k, int first, int last)
{
    const int m = ColumnChunkCount();
    int* bounds = ThreadCellBounds;
    CutColumnChunks(first, last, m, bounds);
    const Plain f{Cf}, g{CfScratch};
    Cf[0] = 0.0;
    CfScratch[0] = 0.0;
    const int threads = std::min(m, std::max(1, NumThreads));
    #pragma omp parallel for schedule(static) num_threads(threads)
    for (int q = 1; q <= m; ++q)
        for (int c = bounds[q - 1] + 1; c <= bounds[q]; ++c) g.f[c] = f.f[c];
    for (int it = 0; it < Iterations; ++it) {
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int q = 1; q <= m; ++q)
            for (int c = bounds[q - 1] + 1; c <= bounds[q]; ++c) g.Set(c, NewValue(k, f, f, g, c, 0.0));
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int q = 1; q <= m; ++q)
            for (int c = bounds[q]; c > bounds[q - 1]; --c) f.Set(c, NewValue(k, g, f, g, c, 0.0));
    }
}

// Per-thread blocks of ceil(n / threads) cells swept in place, upward in one region and downward
// in the next; a neighbour in another block is read while its thread may write it.
void SolveOnThreadBlocks(const SizeSystem& k, int first, int last)
{
    const int threads = std::max(1, NumThreads);
    const int q = (last - first + threads) / threads;
    const Shared f{Cf};
    for (int it = 0; it < Iterations; ++it) {
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int t = 0; t < threads; ++t)
            SweepUp(k, f, first + t * q, std::min(last, first + (t + 1) * q - 1));
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int t = 0; t < threads; ++t)
            SweepDown(k, f, first + t * q, std::min(last, first + (t + 1) * q - 1));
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
    if (ImplicitBedExchange == 1) {
        Cf[0] = 0.0;
        SolveWithBedExchange(k, s, first, last);
    } else if (SolverType == 31 || SolverType == 33) {
        SolveOnColumnChunks(k, first, last);
    } else if (SolverType >= 21 && SolverType <= 29) {
        Cf[0] = 0.0;
        const Plain f{Cf};
        for (int it = 0; it < Iterations; ++it) {
            SweepUp(k, f, first, last);
            SweepDown(k, f, first, last);
        }
    } else {
        Cf[0] = 0.0;
        SolveOnThreadBlocks(k, first, last);
    }
}

void SolveBedCellSizeEquation(int s)
{
    const int first = FirstCell, last = LastCell;
    if (last < first) return;
    RequireSizeRows("SolveBedCellSizeEquation", s);
    const SizeSystem k = SystemOfSize(s);
    Cf[0] = 0.0;
    if (SolverType == 31 || SolverType == 33) {
        const int m = ColumnChunkCount();
        int* bounds = ThreadCellBounds;
        CutColumnChunks(first, last, m, bounds);
        CfScratch[0] = 0.0;
        const Plain f{Cf}, g{CfScratch};
        const int threads = std::min(m, std::max(1, NumThreads));
        #pragma omp parallel for schedule(static) num_threads(threads)
        for (int q = 1; q <= m; ++q)
            for (int c = bounds[q - 1] + 1; c <= bounds[q]; ++c) g.f[c] = f.f[c];
        for (int it = 0; it < Iterations; ++it) {
            #pragma omp parallel for schedule(static) num_threads(threads)
            for (int q = 1; q <= m; ++q)
                for (int c = bounds[q - 1] + 1; c <= bounds[q]; ++c)
                    if (k.b[c] == 0) g.Set(c, NewBedCellValue(k, f, c));
            #pragma omp parallel for schedule(static) num_threads(threads)
            for (int q = 1; q <= m; ++q)
                for (int c = bounds[q]; c > bounds[q - 1]; --c)
                    if (k.b[c] == 0) f.Set(c, NewBedCellValue(k, g, c));
        }
    } else if (NumThreads >= 20 && NumThreads <= 30) {
        const int threads = NumThreads;
        const int q = (last - first + threads) / threads;
        const Shared f{Cf};
        for (int it = 0; it < Iterations; ++it) {
            #pragma omp parallel for schedule(static) num_threads(threads)
            for (int t = 0; t < threads; ++t)
                SweepBedCellsUp(k, f, first + t * q, std::min(last, first + (t + 1) * q - 1));
            #pragma omp parallel for schedule(static) num_threads(threads)
            for (int t = 0; t < threads; ++t)
                SweepBedCellsDown(k, f, first + t * q, std::min(last, first + (t + 1) * q - 1));
        }
    } else {
        const Plain f{Cf};
        for (int it = 0; it < Iterations; ++it) {
            SweepBedCellsUp(k, f, first, last);
            SweepBedCellsDown(k, f, first, last);
        }
    }
}
