// Nested blocks: restriction of a solved variable onto the parent cells, the nested cells'
// contribution to their parents' equations, and the pressure level of each nested block.
#include "physics/nested_blocks.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/equation_system.h"

namespace {

int LastBlock() { return std::min(NoBlocks, MaxBlockRecords - 1); }

// Calls f(c) for the cells of block b that lie in 1..NoCells.
template <typename F>
void ForCellsOf(int b, F f)
{
    const BlockRecord& r = BlockRecords[b];
    const int first = std::max(r.firstCell, 1), last = std::min(r.lastCell, NoCells);
    for (int c = first; c <= last; ++c) f(c);
}

// Calls f(c, p) for the cells c of block b whose parent p is a cell.
template <typename F>
void ForChildrenOf(int b, F f)
{
    if (!Cparent) return;
    ForCellsOf(b, [&](int c) {
        const int p = Cparent[c];
        if (p >= 1 && p <= NoCells) f(c, p);
    });
}

// Forms 16 and 17: each child adds a = Cap[p] Volume[c] / Volume[p] (from the current Cap[p]) to
// its parent's Cap and a Cf[c] r to its Csource, children in cell order.
void AddScaledChildren(int fromLevel, double r)
{
    for (int b = 1; b <= LastBlock(); ++b) {
        if (BlockRecords[b].nestLevel < fromLevel) continue;
        ForChildrenOf(b, [&](int c, int p) {
            const double a = Cap[p] * Volume[c] / Volume[p];
            Cap[p] += a;
            Csource[p] += a * Cf[c] * r;
        });
    }
}

void RefuseMissingSums()
{
    if (!CtdmaP || !CtdmaQ)
        FatalExit(1, nullptr, "Error: F 261 %d needs the per-parent sums, which this run has not allocated\n",
                  NestingOption);
}

// Blocks 1..NoBlocks - 1 that pass `test` on their nesting level.
template <typename Test, typename F>
void ForBaseBlocks(Test test, F f)
{
    for (int b = 1; b <= std::min(NoBlocks - 1, MaxBlockRecords - 1); ++b)
        if (test(BlockRecords[b].nestLevel)) ForCellsOf(b, f);
}

// Form 19: each parent keeps its own defect reduced by the fraction its children cover and gains
// their defects: Csource := Csource max(0, 1 - CtdmaQ / Volume) + CtdmaP.
void TransferChildDefects()
{
    RefuseMissingSums();
    const auto base = [](int level) { return level <= 0; };
    ForBaseBlocks(base, [](int c) { CtdmaP[c] = CtdmaQ[c] = 0.0; });
    for (int b = 1; b <= LastBlock(); ++b) {
        if (BlockRecords[b].nestLevel < 2) continue;
        ForChildrenOf(b, [](int c, int p) {
            CtdmaP[p] += Csource[c];
            CtdmaQ[p] += Volume[c];
        });
    }
    ForBaseBlocks(base, [](int c) { Csource[c] = Csource[c] * std::max(0.0, 1.0 - CtdmaQ[c] / Volume[c]) + CtdmaP[c]; });
}

// Form 18: the donor cells of the links pull toward the mean value of the nested cells they feed.
void PullDonorsTowardLinkCells(double r)
{
    RefuseMissingSums();
    const int top = MaxNestingLevel();
    const auto parents = [top](int level) { return level < top; };
    ForBaseBlocks(parents, [](int c) { CtdmaP[c] = CtdmaQ[c] = 0.0; });
    for (int n = 1; n <= NoNestLinks; ++n) {
        const int d = NestLinkDonors[n][0], cell = NestLinkCell[n];
        if (!(NestLinkWeights[n][0] < -1e-20) || d <= 0 || cell <= 0 || d > NoCells || cell > NoCells) continue;
        CtdmaP[d] += Cf[cell];
        CtdmaQ[d] += 1.0;
    }
    ForBaseBlocks(parents, [r](int c) {
        if (CtdmaQ[c] > 0.5) Csource[c] += (CtdmaP[c] / CtdmaQ[c] - Cf[c]) * r * Cap[c];
    });
}

}  // namespace

int MaxNestingLevel()
{
    int top = 0;
    for (int b = 1; b <= LastBlock(); ++b) top = std::max(top, BlockRecords[b].nestLevel);
    return top;
}

void RestrictNestedSolution()
{
    const int top = MaxNestingLevel();
    const double r = NestingParentRelaxation;
    for (int b = 1; b <= LastBlock(); ++b)
        if (BlockRecords[b].nestLevel < top) ForCellsOf(b, [](int c) { Cap[c] = Csource[c] = 0.0; });
    for (int b = 1; b <= LastBlock(); ++b) {
        if (BlockRecords[b].nestLevel <= 0) continue;
        ForChildrenOf(b, [](int c, int p) {
            Csource[p] += Cf[c] * Volume[c];
            Cap[p] += Volume[c];
        });
    }
    for (int b = 1; b <= LastBlock(); ++b) {
        if (BlockRecords[b].nestLevel >= top) continue;
        ForCellsOf(b, [r](int c) {
            const double e = std::max(0.0, Volume[c] - Cap[c]);   // part not covered by children, m3
            Cap[c] += e;
            Csource[c] += e * Cf[c];
            if (Cap[c] > 0.0) Cf[c] = r * Csource[c] / Cap[c] + (1.0 - r) * Cf[c];
        });
    }
}

void TransferContinuityDefectToParent()
{
    const double r = NestingParentRelaxation;
    switch (NestingOption) {
    case 19: TransferChildDefects(); return;
    case 18: PullDonorsTowardLinkCells(r); return;
    case 17: AddScaledChildren(2, r); return;
    case 16: AddScaledChildren(1, r); return;
    default: break;
    }
    for (int b = 1; b <= LastBlock(); ++b) {
        if (BlockRecords[b].nestLevel < 1) continue;
        ForChildrenOf(b, [r](int c, int p) {
            Cap[p] /= 1.0 - r;
            Csource[p] += Cap[p] * Cf[c] * r;
        });
    }
}

void AverageNestedPressures()
{
    for (int b = 1; b <= LastBlock(); ++b) {
        if (BlockRecords[b].nestLevel <= 0) continue;
        int m = 0;
        double sp = 0.0, sc = 0.0;
        ForChildrenOf(b, [&](int c, int p) {
            ++m;
            sp += Pres[p];
            sc += Pres[c];
        });
        if (m == 0) continue;
        const double shift = (sp - sc) / m;   // Pa
        ForCellsOf(b, [shift](int c) { Pres[c] += shift; });
    }
}

void CheckNestingParentRelaxation()
{
    if (NestingOption >= 11 && NestingOption <= 15 && !(NestingParentRelaxation < 1.0))
        FatalExit(1, nullptr,
                  "Error: F 261 %d divides the parent coefficients by 1 - r, so its relaxation r must be below 1; "
                  "given %g\n",
                  NestingOption, NestingParentRelaxation);
}
