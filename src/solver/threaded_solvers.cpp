// Threaded equation solvers of F 164: each member runs a fixed number of iterations of the shared
// equation system in OpenMP regions with static shares or column-aligned chunks; members 27, 29
// and 31 to 33 read across threads only values that no thread writes in the same pass.
#include "solver/threaded_solvers.h"

#include <algorithm>
#include <omp.h>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "solver/column_chunks.h"
#include "solver/equation_system.h"
#include "solver/point_solver.h"

namespace {

constexpr int HybridChunks32 = 16;       // fixed chunk count of member 32

int RegionThreads() { return NumThreads > 0 ? NumThreads : 1; }

bool TwelveTerms() { return ConvectionScheme[Equation] == 1 && SecondNeighbourArrays(); }

// Static share t (0-based) of `threads` over start..end: ceil(N / threads) cells in thread order.
void Share(int start, int end, int threads, int t, int& lo, int& hi)
{
    const int q = (end - start + threads) / threads;
    lo = start + t * q;
    hi = std::min(end, lo + q - 1);
}

// The same share counted from `end` downwards: hi is its first cell of a backward sweep.
void MirroredShare(int start, int end, int threads, int t, int& lo, int& hi)
{
    const int q = (end - start + threads) / threads;
    hi = end - t * q;
    lo = std::max(start, hi - q + 1);
}

void FormReciprocals(int lo, int hi)
{
    const double* ap = Cap;
    double* inv = CinvCap;
    for (int c = lo; c <= hi; ++c) inv[c] = 1.0 / ap[c];
}

// One Jacobi half-step over lo..hi: to = (neighbour terms of `from` + Csource) / Cap.
template <bool Twelve>
void JacobiHalfStep(const EquationStencil& k, double* from, double* to, int lo, int hi)
{
    const PlainValues f{from};
    const double* inv = CinvCap;
    for (int c = lo; c <= hi; ++c) {
        double s = SixTermSum(k, f, c);
        if constexpr (Twelve) s = AddSecondNeighbours(k, f, c, s);
        to[c] = (s + k.src[c]) * inv[c];
    }
}

// Neighbour terms of the column hybrid: the horizontal neighbours (and second neighbours) from
// `h`, the cells above from `up`, the cells below from `down`, in the order of the point sweeps.
template <bool Twelve, class H, class U, class D>
inline double HybridSum(const EquationStencil& k, const H& h, const U& up, const D& down, int c)
{
    double s = k.ae[c] * h(k.e[c]);
    s += k.aw[c] * h(k.w[c]);
    s += k.an[c] * h(k.n[c]);
    s += k.as[c] * h(k.s[c]);
    s += k.at[c] * up(k.t[c]);
    s += k.ab[c] * down(k.b[c]);
    if constexpr (Twelve) {
        s += k.aee[c] * h(k.e[k.e[c]]);
        s += k.aww[c] * h(k.w[k.w[c]]);
        s += k.ann[c] * h(k.n[k.n[c]]);
        s += k.ass[c] * h(k.s[k.s[c]]);
        s += k.att[c] * up(k.t[k.t[c]]);
        s += k.abb[c] * down(k.b[k.b[c]]);
    }
    return s + k.src[c];
}

// Forward pass of the column hybrid over lo..hi: CfScratch from the horizontal and upper values
// of Cf and the lower values of CfScratch, just written further down the same column.
template <bool Twelve>
void HybridForward(const EquationStencil& k, int lo, int hi)
{
    const PlainValues f{Cf};
    const SharedValues g{CfScratch};
    const double* inv = CinvCap;
    for (int c = lo; c <= hi; ++c) g.Set(c, HybridSum<Twelve>(k, f, f, g, c) * inv[c]);
}

// Backward pass over hi..lo: Cf from the horizontal and lower values of CfScratch and the upper
// values of Cf, just written further up the same column.
template <bool Twelve>
void HybridBackward(const EquationStencil& k, int lo, int hi)
{
    const SharedValues f{Cf};
    const PlainValues g{CfScratch};
    const double* inv = CinvCap;
    for (int c = hi; c >= lo; --c) f.Set(c, HybridSum<Twelve>(k, g, f, g, c) * inv[c]);
}

// Member 27: one region, barriers between the half-steps and after each iteration.
template <bool Twelve>
void JacobiWithBarriers(int start, int end, int n)
{
    const EquationStencil k = CurrentStencil();
    #pragma omp parallel num_threads(RegionThreads())
    {
        int lo, hi;
        Share(start, end, omp_get_num_threads(), omp_get_thread_num(), lo, hi);
        FormReciprocals(lo, hi);
        for (int i = 0; i < n; ++i) {
            JacobiHalfStep<Twelve>(k, Cf, CfScratch, lo, hi);
            #pragma omp barrier
            JacobiHalfStep<Twelve>(k, CfScratch, Cf, lo, hi);
            #pragma omp barrier
        }
    }
}

// Member 29: the same half-steps, each in a region of its own.
template <bool Twelve>
void JacobiInRegions(int start, int end, int n)
{
    const EquationStencil k = CurrentStencil();
    #pragma omp parallel num_threads(RegionThreads())
    {
        int lo, hi;
        Share(start, end, omp_get_num_threads(), omp_get_thread_num(), lo, hi);
        FormReciprocals(lo, hi);
    }
    for (int i = 0; i < n; ++i)
        for (int half = 0; half < 2; ++half) {
            #pragma omp parallel num_threads(RegionThreads())
            {
                int lo, hi;
                Share(start, end, omp_get_num_threads(), omp_get_thread_num(), lo, hi);
                if (half == 0) JacobiHalfStep<Twelve>(k, Cf, CfScratch, lo, hi);
                else JacobiHalfStep<Twelve>(k, CfScratch, Cf, lo, hi);
            }
        }
}

// Member 28 (six terms): each thread sweeps its share forward and its mirrored share backward in
// place; values of other shares are read while their threads write them (relaxed atomics).
void GaussSeidelPerShare(int start, int end, int n)
{
    const EquationStencil k = CurrentStencil();
    #pragma omp parallel num_threads(RegionThreads())
    {
        const int threads = omp_get_num_threads(), t = omp_get_thread_num();
        int lo, hi, mlo, mhi;
        Share(start, end, threads, t, lo, hi);
        MirroredShare(start, end, threads, t, mlo, mhi);
        FormReciprocals(lo, hi);
        #pragma omp barrier
        const SharedValues f{Cf};
        const double* inv = CinvCap;
        for (int i = 0; i < n; ++i) {
            for (int c = lo; c <= hi; ++c) f.Set(c, (SixTermSum(k, f, c) + k.src[c]) * inv[c]);
            #pragma omp barrier
            for (int c = mhi; c >= mlo; --c) f.Set(c, (SixTermSum(k, f, c) + k.src[c]) * inv[c]);
            #pragma omp barrier
        }
    }
}

// Cf and CfScratch agree over the range before the first hybrid pass; 1/Cap formed alongside.
void PrepareHybrid(int start, int end)
{
    Cf[0] = CfScratch[0] = 0.0;
    const double* f = Cf;
    double* g = CfScratch;
    const double* ap = Cap;
    double* inv = CinvCap;
    #pragma omp parallel for schedule(static) num_threads(RegionThreads())
    for (int c = start; c <= end; ++c) {
        g[c] = f[c];
        inv[c] = 1.0 / ap[c];
    }
}

// Member 30: the column hybrid on static shares, backward over mirrored shares. A column cut by a
// share border reads a value another thread may be writing.
template <bool Twelve>
void HybridOnShares(int start, int end, int n)
{
    const EquationStencil k = CurrentStencil();
    for (int i = 0; i < n; ++i) {
        #pragma omp parallel num_threads(RegionThreads())
        {
            int lo, hi;
            Share(start, end, omp_get_num_threads(), omp_get_thread_num(), lo, hi);
            HybridForward<Twelve>(k, lo, hi);
        }
        #pragma omp parallel num_threads(RegionThreads())
        {
            int lo, hi;
            MirroredShare(start, end, omp_get_num_threads(), omp_get_thread_num(), lo, hi);
            HybridBackward<Twelve>(k, lo, hi);
        }
    }
}

template <bool Twelve>
void HybridChunks(int chunks, int n, int threads)
{
    const EquationStencil k = CurrentStencil();
    const int* bounds = ThreadCellBounds;
    for (int i = 0; i < n; ++i) {
        #pragma omp parallel num_threads(threads)
        {
            const int q = (chunks + omp_get_num_threads() - 1) / omp_get_num_threads(), t = omp_get_thread_num();
            for (int m = t * q + 1; m <= std::min(chunks, (t + 1) * q); ++m)
                HybridForward<Twelve>(k, bounds[m - 1] + 1, bounds[m]);
        }
        #pragma omp parallel num_threads(threads)
        {
            const int q = (chunks + omp_get_num_threads() - 1) / omp_get_num_threads(), t = omp_get_thread_num();
            for (int m = chunks - t * q; m >= std::max(1, chunks - (t + 1) * q + 1); --m)
                HybridBackward<Twelve>(k, bounds[m - 1] + 1, bounds[m]);
        }
    }
}

// The members that read neighbours from CfScratch read cells outside start..end there too: they
// get the current values of Cf, not those of an earlier solve.
void MirrorOutsideRange(int start, int end)
{
    const double* f = Cf;
    double* g = CfScratch;
    const int last = std::max(NoCells, end);
    #pragma omp parallel for schedule(static) num_threads(RegionThreads())
    for (int c = 1; c <= last; ++c)
        if (c < start || c > end) g[c] = f[c];
}

// Copies CfScratch back to Cf over the range.
void CopyBack(int start, int end)
{
    std::copy(CfScratch + start, CfScratch + end + 1, Cf + start);
}

// The sequential member: fresh reciprocals, then in-place Gauss-Seidel (six terms), Jacobi
// half-steps each copied back (twelve terms), or once two list half-steps (F 137).
void SequentialMember(int start, int end, int n)
{
    FormReciprocals(start, end);
    CfScratch[0] = 0.0;
    const EquationStencil k = CurrentStencil();
    const double* inv = CinvCap;
    const StencilKind kind = StencilInForce();
    if (kind == StencilKind::Lists || kind == StencilKind::ListsTwelve) {
        const ListStencil l = CurrentListStencil();
        const bool second = kind == StencilKind::ListsTwelve;
        const PlainValues f{Cf};
        for (int half = 0; half < 2; ++half) {
            for (int c = start; c <= end; ++c) CfScratch[c] = (ListTermSum(k, l, second, f, c) + k.src[c]) * inv[c];
            CopyBack(start, end);
        }
        return;
    }
    if (kind == StencilKind::Twelve) {
        for (int i = 0; i < n; ++i)
            for (int half = 0; half < 2; ++half) {
                JacobiHalfStep<true>(k, Cf, CfScratch, start, end);
                CopyBack(start, end);
            }
        return;
    }
    const PlainValues f{Cf};
    for (int i = 0; i < n; ++i) {
        for (int c = start; c <= end; ++c) f.Set(c, (SixTermSum(k, f, c) + k.src[c]) * inv[c]);
        for (int c = end; c >= start; --c) f.Set(c, (SixTermSum(k, f, c) + k.src[c]) * inv[c]);
    }
}

// Inner borders of member 32: border k at start - 1 + trunc(k N / 16), moved to its column top.
void SplitIntoSixteenChunks(int start, int end)
{
    const int cells = end - start + 1;
    ThreadCellBounds[0] = start - 1;
    for (int m = 1; m < HybridChunks32; ++m)
        ThreadCellBounds[m] = MoveBorderToColumnTop(start - 1 + int(m * double(cells) * 0.0625), end);
    ThreadCellBounds[HybridChunks32] = end;
}

template <bool Twelve>
void Dispatch(int start, int end, int n)
{
    switch (SolverType) {
    case 27: JacobiWithBarriers<Twelve>(start, end, n); return;
    case 29:
        CfScratch[0] = 0.0;
        JacobiInRegions<Twelve>(start, end, n);
        return;
    case 30:
        PrepareHybrid(start, end);
        HybridOnShares<Twelve>(start, end, n);
        return;
    case 31:
    case 33: {
        const int chunks = ColumnChunkCount();
        CutColumnChunks(start, end, chunks, ThreadCellBounds);
        PrepareHybrid(start, end);
        HybridChunks<Twelve>(chunks, n, RegionThreads());
        return;
    }
    case 32:
        SplitIntoSixteenChunks(start, end);
        PrepareHybrid(start, end);
        HybridChunks<Twelve>(HybridChunks32, n, RegionThreads());
        return;
    default: SequentialMember(start, end, n); return;
    }
}

}  // namespace

int MoveBorderToColumnTop(int b, int end)
{
    for (int step = 0; step < NoLevels && b > 0 && b < end && Ccellt[b] > 0; ++step) ++b;
    return b;
}

void ColumnHybridOnChunks(int chunks, int n, int threads)
{
    MirrorOutsideRange(ThreadCellBounds[0] + 1, ThreadCellBounds[chunks]);
    PrepareHybrid(ThreadCellBounds[0] + 1, ThreadCellBounds[chunks]);
    if (TwelveTerms()) HybridChunks<true>(chunks, n, threads);
    else HybridChunks<false>(chunks, n, threads);
}


void SolveWithThreads(int start, int end, int n)
{
    if (end < start || n < 1) return;
    Cf[0] = CfScratch[0] = 0.0;                          // a missing neighbour reads entry 0
    MirrorOutsideRange(start, end);
    const bool sequential = SolverType < 27 || SolverType > 33 || (SolverType == 28 && ConvectionScheme[Equation] == 1);
    if (sequential) SequentialMember(start, end, n);
    else if (SolverType == 28) GaussSeidelPerShare(start, end, n);
    else if (TwelveTerms()) Dispatch<true>(start, end, n);
    else Dispatch<false>(start, end, n);
}
