// Additive block correction by grid planes, the vertical tridiagonal line solver, and the column
// summation of the coefficients. All three run on the calling thread: each is one pass over the
// cells, small beside the sweeps it accelerates.
#include "solver/block_correction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/point_solver.h"

long BlockCorrectionCalls[EquationSlots];

namespace {

constexpr double ImposedCap = 1e15;      // cells with a larger Cap carry an imposed value

// Planes of constant j (the tridiagonal system runs along j) or of constant i (along i).
enum class Along { J, I };

// One plane of a chained system: grid line `line` of block `block`, or of every active 3D block
// that holds the line when `block` is 0.
struct Plane {
    int line;
    int block;
};

// Work space of the tridiagonal systems, grown to the longest chain met (no cell loop allocates).
std::vector<Plane> Planes;
std::vector<CorrectionSums> Sums;
std::vector<double> LineP, LineQ;

int ActiveBlocks[MaxBlockRecords];
int NoActiveBlocks = 0;

void CollectActiveBlocks()
{
    NoActiveBlocks = 0;
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b)
        if (BlockRecords[b].kind == 0 && BlockRecords[b].active == 1) ActiveBlocks[NoActiveBlocks++] = b;
}

// The bottom cell of structured column (i, j), 0 when dry or outside the structured arrays.
int BottomCell(int i, int j)
{
    if (i < 0 || i > NoGridLinesI + 1 || j < 0 || j > NoGridLinesJ + 1) return 0;
    const double slot = ColumnLevels[i][j][0];
    return slot >= 1.0 && slot <= NoCells ? int(slot) : 0;
}

// Calls f(cell, first, last) for every cell of the plane, each column from its bottom cell up;
// first and last mark the block's first and last column of the plane.
template <class F>
void ForEachCellOfPlane(Along along, const Plane& p, F f)
{
    for (int n = 0; n < NoActiveBlocks; ++n) {
        const int b = ActiveBlocks[n];
        if (p.block != 0 && b != p.block) continue;
        const BlockRecord& r = BlockRecords[b];
        const bool alongJ = along == Along::J;
        const int lo = alongJ ? r.j1 : r.i1, hi = alongJ ? r.j2 : r.i2;
        if (p.line < lo || p.line > hi) continue;
        const int from = alongJ ? r.i1 : r.j1, to = alongJ ? r.i2 : r.j2;
        for (int m = from; m <= to; ++m) {
            int c = alongJ ? BottomCell(m, p.line) : BottomCell(p.line, m);
            for (int steps = 0; c > 0 && c <= NoCells && steps < NoCells; ++steps) {
                f(c, m == from, m == to);
                c = Ccellt[c];
            }
        }
    }
}

// Plane sums: the diagonal keeps only the couplings that leave the plane, lower and upper the
// couplings to the previous and the next plane, rhs the summed residual; imposed cells skipped.
CorrectionSums SumPlane(Along along, const Plane& p, const EquationStencil& k)
{
    const PlainValues f{Cf};
    CorrectionSums s{0.0, 0.0, 0.0, 0.0};
    const bool alongJ = along == Along::J;
    ForEachCellOfPlane(along, p, [&](int c, bool first, bool last) {
        if (k.ap[c] >= ImposedCap) return;
        double d = k.ap[c] - k.at[c] - k.ab[c];
        if (!last) d -= alongJ ? k.ae[c] : k.an[c];
        if (!first) d -= alongJ ? k.aw[c] : k.as[c];
        s.diagonal += d;
        s.lower += alongJ ? k.as[c] : k.aw[c];
        s.upper += alongJ ? k.an[c] : k.ae[c];
        s.rhs += k.src[c] - k.ap[c] * f(c) + SixTermSum(k, f, c);
    });
    return s;
}

// Solves the chain Planes[0..count - 1] by the tridiagonal algorithm and adds each plane's
// correction to every cell of the plane, imposed cells included.
void CorrectChain(Along along, int count)
{
    if (count < 1) return;
    if (int(Sums.size()) < count + 1) {
        Sums.resize(count + 1);
        LineP.resize(count + 1);
        LineQ.resize(count + 1);
    }
    const EquationStencil k = CurrentStencil();
    for (int n = 1; n <= count; ++n) Sums[n] = SumPlane(along, Planes[n - 1], k);
    SolveCorrectionChain(Sums.data(), count, LineP.data(), LineQ.data());
    for (int n = 1; n <= count; ++n) {
        const double correction = LineQ[n];
        ForEachCellOfPlane(along, Planes[n - 1], [&](int c, bool, bool) { Cf[c] += correction; });
    }
}

}  // namespace

void SolveCorrectionChain(const CorrectionSums* sums, int count, double* p, double* correction)
{
    p[0] = correction[0] = 0.0;
    for (int n = 1; n <= count; ++n) {
        const CorrectionSums& s = sums[n];
        double d = s.diagonal - s.lower * p[n - 1];
        if (std::fabs(d / (s.diagonal + 1e-20)) < 1e-10) d = 1e30;
        p[n] = s.upper / d;
        correction[n] = (s.lower * correction[n - 1] + s.rhs) / d;
    }
    for (int n = count - 1; n >= 1; --n) correction[n] += p[n] * correction[n + 1];
}

namespace {

void AddPlane(int& count, int line, int block)
{
    if (count >= int(Planes.size())) Planes.resize(std::max<std::size_t>(64, 2 * Planes.size()));
    Planes[count++] = Plane{line, block};
}

// Planes of constant j, then of constant i, of one block.
void CorrectBlock(int b)
{
    const BlockRecord& r = BlockRecords[b];
    int count = 0;
    for (int j = r.j1; j <= r.j2; ++j) AddPlane(count, j, b);
    CorrectChain(Along::J, count);
    count = 0;
    for (int i = r.i1; i <= r.i2; ++i) AddPlane(count, i, b);
    CorrectChain(Along::I, count);
}

// F 98 1: the planes of constant j of all active blocks in block order as one system, then the
// grid lines of constant i from the smallest i1 to the largest i2, each across every block.
void CorrectChainedBlocks()
{
    int count = 0, firstI = 0, lastI = -1;
    for (int n = 0; n < NoActiveBlocks; ++n) {
        const BlockRecord& r = BlockRecords[ActiveBlocks[n]];
        for (int j = r.j1; j <= r.j2; ++j) AddPlane(count, j, ActiveBlocks[n]);
        firstI = n == 0 ? r.i1 : std::min(firstI, r.i1);
        lastI = n == 0 ? r.i2 : std::max(lastI, r.i2);
    }
    CorrectChain(Along::J, count);
    count = 0;
    for (int i = firstI; i <= lastI; ++i) AddPlane(count, i, 0);
    CorrectChain(Along::I, count);
}

}  // namespace

void ApplyBlockCorrection()
{
    if (Equation >= 0 && Equation < EquationSlots) ++BlockCorrectionCalls[Equation];
    if (ConvectionScheme[Equation] == 1 && SecondNeighbourArrays()) return;
    if (MultiNeighbourCells != 0) return;
    if (BlockCorrectionFlag != 0 && BlockCorrectionFlag != 1) return;
    if (!ColumnLevels) return;
    Cf[0] = 0.0;
    CollectActiveBlocks();
    if (BlockCorrectionFlag == 1) {
        CorrectChainedBlocks();
        return;
    }
    for (int n = 0; n < NoActiveBlocks; ++n) CorrectBlock(ActiveBlocks[n]);
}

void SolveVerticalLines()
{
    const bool whole = ConvectionScheme[Equation] == 1;
    const int first = whole ? 1 : FirstCell, last = whole ? NoCells : LastCell;
    if (last < first) return;
    if (!CtdmaP || !CtdmaQ)
        FatalExit(1, " Vertical-line solver",
                  "Error in SolveVerticalLines: its work arrays were not allocated (F 186 was not set when the "
                  "arrays were allocated)\n");
    const EquationStencil k = CurrentStencil();
    double* f = Cf;
    double* p = CtdmaP;
    double* q = CtdmaQ;
    f[0] = 0.0;
    double pBelow = 0.0, qBelow = 0.0;
    for (int c = first; c <= last; ++c) {
        const double d = k.ap[c] - pBelow * k.ab[c] + 1e-20;
        p[c] = k.at[c] / d;
        q[c] = (k.ab[c] * qBelow + k.an[c] * f[k.n[c]] + k.as[c] * f[k.s[c]] + k.ae[c] * f[k.e[c]] +
                k.aw[c] * f[k.w[c]] + k.src[c]) / d;
        pBelow = p[c];
        qBelow = q[c];
    }
    f[last] = p[last] * f[k.t[last]] + q[last];          // the cell above the range keeps its value
    for (int c = last - 1; c >= first; --c) f[c] = p[c] * f[c + 1] + q[c];
}

void SumColumnCoefficients(int highestLevel, double)
{
    // 1. one column cell after NoCells per water column of the 3D blocks
    int next = NoCells, current = 0;
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind != 0) continue;
        for (int c = std::max(r.firstCell, 1); c <= r.lastCell && c <= NoCells; ++c) {
            if (Ccellb[c] == 0) {
                if (++next >= MaxCeller)
                    FatalExit(-1, " Column coefficients",
                              "Error in SumColumnCoefficients: column cell %d does not fit the cell arrays (F 65 "
                              "first value %d)\n", next, MaxCeller);
                current = next;
                Csource[current] = Csource[c], Cae[current] = Cae[c], Caw[current] = Caw[c];
                Can[current] = Can[c], Cas[current] = Cas[c], Cap[current] = Cap[c];
            } else if (current > 0) {
                Csource[current] += Csource[c], Cae[current] += Cae[c], Caw[current] += Caw[c];
                Can[current] += Can[c], Cas[current] += Cas[c], Cap[current] += Cap[c];
            }
        }
    }
    // 2. the multigrid levels after the first record that is no 3D block, from their children
    const int limit = std::min(MultigridMode, highestLevel);
    int r = 1;
    while (r < MaxBlockRecords && BlockRecords[r].kind == 0) ++r;
    const int firstLevel = r + 1;
    int endLevel = firstLevel;
    for (; Cmultigrid && endLevel < MaxBlockRecords && BlockRecords[endLevel].kind == 2 &&
           BlockRecords[endLevel].mgLevel <= limit;
         ++endLevel) {
        const BlockRecord& level = BlockRecords[endLevel];
        for (int c = std::max(level.firstCell, 1); c <= level.lastCell && c < MaxCeller; ++c) {
            const int* child = Cmultigrid[c];
            double sums[6] = {0, 0, 0, 0, 0, 0};     // Csource, Cap, Caw, Cas, Can, Cae
            for (int m = 1; m <= 4; ++m) {
                const int h = child[m];
                if (h < 1 || h >= MaxCeller) continue;
                sums[0] += Csource[h];
                sums[1] += Cap[h];
                if (m == 1 || m == 2) sums[2] += Caw[h];
                if (m == 1 || m == 4) sums[3] += Cas[h];
                if (m == 2 || m == 3) sums[4] += Can[h];
                if (m == 3 || m == 4) sums[5] += Cae[h];
            }
            Csource[c] = sums[0], Cap[c] = sums[1], Caw[c] = sums[2];
            Cas[c] = sums[3], Can[c] = sums[4], Cae[c] = sums[5];
        }
    }

    // 3. the lateral coefficients of every column cell and coarse cell on its diagonal
    auto addLaterals = [](int c) { Cap[c] += Cae[c] + Caw[c] + Can[c] + Cas[c]; };
    for (int c = NoCells + 1; c <= next; ++c) addLaterals(c);
    for (int l = firstLevel; l < endLevel; ++l)
        for (int c = std::max(BlockRecords[l].firstCell, 1); c <= BlockRecords[l].lastCell && c < MaxCeller; ++c)
            addLaterals(c);
}
