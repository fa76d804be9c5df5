// SweepBedCells and its multigrid start SolveBedCellMultigrid for the one-unknown-per-column
// equations at the bottom cells, and the two older column-multigrid forms that no task calls.
// All of it runs in the calling thread, except the slices of the column-level sweep.
#include "solver/bed_cell_solver.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/equation_system.h"
#include "solver/multigrid_correction.h"
#include "solver/multigrid_levels.h"

namespace {

constexpr double FixedCap = 1e15;        // a child at or above keeps its weight in the parent

bool TakesPart(int b)
{
    return BlockRecords[b].mgLevel == 0 && b < MaxFreeSurfaceBlockEntries && FreeSurfaceBlocks[b] == 1;
}

// Bottom cell of structured column (i, j), 0 for a dry column or one outside the grid.
int BottomCellAt(int i, int j)
{
    if (i < 0 || i > NoGridLinesI + 1 || j < 0 || j > NoGridLinesJ + 1) return 0;
    const int c = int(ColumnLevels[i][j][0]);
    return c >= 1 && c <= NoCells ? c : 0;
}

inline double At(const double* a, int c) { return a ? a[c] : 0.0; }

// Five-point update of bottom cell c.
inline void UpdateFivePoint(double* f, int c)
{
    f[c] = (Cae[c] * f[Ccelle[c]] + Caw[c] * f[Ccellw[c]] + Can[c] * f[Ccelln[c]] + Cas[c] * f[Ccells[c]] +
            Csource[c]) /
           Cap[c];
}

// Nine-point update: the five points plus the diagonal neighbours, found through the side
// neighbours (Caee north-east, Cass south-east, Cann north-west, Caww south-west).
inline void UpdateNinePoint(double* f, int c)
{
    const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
    const int se = Ccelle[s] ? Ccelle[s] : Ccells[e];
    const int sw = Ccellw[s] ? Ccellw[s] : Ccells[w];
    const int ne = Ccelle[n] ? Ccelle[n] : Ccelln[e];
    const int nw = Ccellw[n] ? Ccellw[n] : Ccelln[w];
    double sum = Cae[c] * f[e] + Caw[c] * f[w] + Can[c] * f[n] + Cas[c] * f[s] + Csource[c];
    sum += At(Caee, c) * f[ne] + At(Cass, c) * f[se] + At(Cann, c) * f[nw] + At(Caww, c) * f[sw];
    f[c] = sum / Cap[c];
}

// Mode 8: four passes over the wet columns of every block, i the outer loop, in the directions
// (i up, j up), (i up, j down), (i down, j up), (i down, j down).
void SweepNinePoint()
{
    double* f = Cf;
    for (int it = 0; it < BedSweeps; ++it)
        for (int pass = 0; pass < 4; ++pass)
            for (int b = 1; b <= NoBlocks; ++b) {
                if (!TakesPart(b)) continue;
                const BlockRecord& r = BlockRecords[b];
                const bool iUp = pass < 2, jUp = pass % 2 == 0;
                for (int i = iUp ? r.i1 : r.i2; iUp ? i <= r.i2 : i >= r.i1; i += iUp ? 1 : -1)
                    for (int j = jUp ? r.j1 : r.j2; jUp ? j <= r.j2 : j >= r.j1; j += jUp ? 1 : -1)
                        if (const int c = BottomCellAt(i, j)) UpdateNinePoint(f, c);
            }
}

// Mode 42: three iterations; per block i from i2 down to i1, and for each i j up and back down.
void SweepStructured()
{
    double* f = Cf;
    for (int it = 0; it < 3; ++it)
        for (int b = 1; b <= NoBlocks; ++b) {
            if (!TakesPart(b)) continue;
            const BlockRecord& r = BlockRecords[b];
            for (int i = r.i2; i >= r.i1; --i) {
                for (int j = r.j1; j <= r.j2; ++j)
                    if (const int c = BottomCellAt(i, j)) UpdateFivePoint(f, c);
                for (int j = r.j2; j >= r.j1; --j)
                    if (const int c = BottomCellAt(i, j)) UpdateFivePoint(f, c);
            }
        }
}

// `update` on every bottom cell of the taking blocks, forward (blocks and cells rising) or backward.
template <class Update>
void PassOverBottomCells(bool forward, const Update& update)
{
    for (int k = 1; k <= NoBlocks; ++k) {
        const int b = forward ? k : NoBlocks + 1 - k;
        if (!TakesPart(b)) continue;
        const int first = std::max(BlockRecords[b].firstCell, 1), last = std::min(BlockRecords[b].lastCell, NoCells);
        if (forward) {
            for (int c = first; c <= last; ++c)
                if (Ccellb[c] == 0) update(c);
        } else {
            for (int c = last; c >= first; --c)
                if (Ccellb[c] == 0) update(c);
        }
    }
}

// Mode 4: optional multigrid start, then BedLaplaceSweeps forward and backward passes.
void SweepBottomCells()
{
    if (MultigridMode > 0 && BedLaplaceSweeps <= 9) SolveBedCellMultigrid();
    double* f = Cf;
    for (int it = 0; it < BedLaplaceSweeps; ++it) {
        PassOverBottomCells(true, [f](int c) { UpdateFivePoint(f, c); });
        PassOverBottomCells(false, [f](int c) { UpdateFivePoint(f, c); });
    }
}

// Mode 41: the same passes on the per-column level correction, neighbours read at their bed
// cells; the forward pass flushes results below 1e-80 to 0.
void SweepLevelCorrection()
{
    if (!BLevelCorrection || !BLevelSource || !Cbedcell)
        FatalExit(1, nullptr, "Error in SweepBedCells: mode 41 needs the bed-cell level correction arrays\n");
    double* v = BLevelCorrection;
    auto update = [v](int c, bool flush) {
        const double x = (Cae[c] * v[Cbedcell[Ccelle[c]]] + Caw[c] * v[Cbedcell[Ccellw[c]]] +
                          Can[c] * v[Cbedcell[Ccelln[c]]] + Cas[c] * v[Cbedcell[Ccells[c]]] +
                          BLevelSource[Cbedcell[c]]) /
                         Cap[c];
        v[Cbedcell[c]] = flush && std::fabs(x) < 1e-80 ? 0.0 : x;
    };
    for (int it = 0; it < BedSweeps; ++it) {
        PassOverBottomCells(true, [&](int c) { update(c, true); });
        PassOverBottomCells(false, [&](int c) { update(c, false); });
    }
}

// Levels from the coarsest record `top` down to the first 2 x 2 level whose number is at least
// `lowest`: `sweeps` plane iterations each, then every child takes the parent's value (or, with
// `blend`, the mean of its own and the parent's).
void SolveDownToColumns(int top, int lowest, int sweeps, bool blend)
{
    double* f = Cf;
    for (int l = top; l > ColumnLevelRecord(); --l) {
        const BlockRecord& r = BlockRecords[l];
        if (r.mgLevel < lowest) continue;
        Sweep2DGaussSeidel(r.firstCell, r.lastCell, sweeps);
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            for (int m = 1; m <= 4; ++m)
                if (const int kid = Cmultigrid[c][m]) f[kid] = blend ? 0.5 * f[kid] + 0.5 * f[c] : f[c];
    }
}

// The column level built afresh from the kind-0 blocks' cells: a bottom cell opens the next
// column cell at NoCells + 1 on, `visit`(column cell, cell, opens) for every cell. Returns the
// last column cell.
template <class Visit>
int WalkColumns(const Visit& visit)
{
    int j = NoCells;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind != 0) continue;
        const int first = std::max(r.firstCell, 1), last = std::min(r.lastCell, NoCells);
        for (int c = first; c <= last; ++c) {
            const bool opens = Ccellb[c] == 0;
            if (opens && ++j >= MaxCeller)
                FatalExit(-1, nullptr, "Error: Number of cells in the unstructured arrays are too small for the "
                                       "column multigrid (F 65 %d)\n", MaxCeller);
            if (j > NoCells) visit(j, c, opens);
        }
    }
    return j;
}

void EnsureLevels()
{
    if (!MultigridLevelsBuilt()) BuildMultigridLevels();
}

}  // namespace

void SweepBedCells(int mode)
{
    switch (mode) {
    case 8: SweepNinePoint(); break;
    case 4: SweepBottomCells(); break;
    case 41: SweepLevelCorrection(); break;
    case 42: SweepStructured(); break;
    default: break;
    }
}

void SolveBedCellMultigrid()
{
    EnsureLevels();
    double* f = Cf;
    f[0] = 0.0;
    const BlockRecord& columns = BlockRecords[ColumnLevelRecord()];
    // the levels solve for the correction of the bottom cells' start values, so that a start
    // other than 0 (levels, roughness) is kept and improved; from a start of 0 the residual is
    // the source itself
    for (int c = columns.firstCell; c <= columns.lastCell; ++c) {
        const int bottom = Cmultigrid[c][1];
        Csource[c] = Csource[bottom] + Cae[bottom] * f[Ccelle[bottom]] + Caw[bottom] * f[Ccellw[bottom]] +
                     Can[bottom] * f[Ccelln[bottom]] + Cas[bottom] * f[Ccells[bottom]] - Cap[bottom] * f[bottom];
        Cae[c] = Cae[bottom], Caw[c] = Caw[bottom], Can[c] = Can[bottom], Cas[c] = Cas[bottom];
        Cap[c] = Cap[bottom];
        f[c] = 0.0;
    }
    for (int l = ColumnLevelRecord() + 1; l <= CoarsestLevelRecord(); ++l) {
        const BlockRecord& r = BlockRecords[l];
        for (int c = r.firstCell; c <= r.lastCell; ++c) {
            const int* kids = Cmultigrid[c] + 1;
            double sum = 0.0, fixed = 0.0;
            for (int m = 0; m < 4; ++m) {
                if (!kids[m]) continue;
                sum += Csource[kids[m]];
                if (Cap[kids[m]] > FixedCap) fixed += Cap[kids[m]];
            }
            double ap = RestrictSquareCoefficients(c, kids) + fixed;
            if (ap < 1e-15) ap = 100.0;
            Csource[c] = sum;
            Cap[c] = ap;
            f[c] = 0.0;
        }
    }
    if (MultigridMode > 1) SolveDownToColumns(CoarsestLevelRecord(), 3, 3, false);
    SweepPlaneOnSlices(columns.firstCell, columns.lastCell);
    for (int c = columns.firstCell; c <= columns.lastCell; ++c) f[Cmultigrid[c][1]] += f[c];
}

void SolveColumnMultigridSum()
{
    EnsureLevels();
    double* f = Cf;
    f[0] = 0.0;
    const int last = WalkColumns([f](int j, int c, bool opens) {
        if (opens) {
            Csource[j] = Csource[c], Cae[j] = Cae[c], Caw[j] = Caw[c], Can[j] = Can[c], Cas[j] = Cas[c];
            f[j] = 0.0;
        } else {
            Csource[j] += Csource[c], Cae[j] += Cae[c], Caw[j] += Caw[c], Can[j] += Can[c], Cas[j] += Cas[c];
        }
        if (Ccellt[c] == 0) {
            const double ap = Cae[j] + Caw[j] + Can[j] + Cas[j];
            Cap[j] = ap < 1e-15 ? 100.0 : ap;
        }
    });
    if (MultigridMode > 1) {
        const int top = std::min(NoBlocks + MultigridMode, CoarsestLevelRecord());
        for (int l = ColumnLevelRecord() + 1; l <= top; ++l) {
            const BlockRecord& r = BlockRecords[l];
            for (int c = r.firstCell; c <= r.lastCell; ++c) {
                const int* kids = Cmultigrid[c] + 1;
                double sum = 0.0;
                for (int m = 0; m < 4; ++m)
                    if (kids[m]) sum += Csource[kids[m]];
                const double ap = RestrictSquareCoefficients(c, kids);
                Csource[c] = sum;
                Cap[c] = ap < 1e-15 ? 1e20 : ap;
                f[c] = 0.0;
            }
        }
        SolveDownToColumns(top, 1, 1, false);
    }
    Sweep2DGaussSeidel(NoCells + 1, last, 1);
    WalkColumns([f](int j, int c, bool) { f[c] = f[j]; });
}

void SolveColumnMultigridResidual(int limit)
{
    double* field = nullptr;
    double* variable = nullptr;
    switch (Equation) {
    case 1: field = Cu_res, variable = Cu; break;
    case 2: field = Cv_res, variable = Cv; break;
    case 3: field = Cw_res, variable = Cw; break;
    case 5: field = Ck_res, variable = Ck; break;
    case 6: field = Ceps_res, variable = Ceps; break;
    default: break;
    }
    if (!field || !variable)
        FatalExit(1, nullptr, "Error in SolveColumnMultigridResidual: equation %d has no residual field\n", Equation);
    EnsureLevels();
    const int levels = std::min(MultigridMode, limit);
    const SolvedVariable solved(field);                  // the coarse values live in the residual field
    field[0] = 0.0;
    int count = 0;
    const int last = WalkColumns([&](int j, int c, bool opens) {
        if (opens) field[j] = 0.0, count = 0;
        field[j] += field[c];
        ++count;
        if (Ccellt[c] == 0) field[j] /= count;
    });
    const int top = std::min(NoBlocks + levels, CoarsestLevelRecord());
    for (int l = ColumnLevelRecord() + 1; l <= top; ++l) {
        const BlockRecord& r = BlockRecords[l];
        for (int c = r.firstCell; c <= r.lastCell; ++c) {
            double sum = 0.0;
            int n = 0;
            for (int m = 1; m <= 4; ++m)
                if (const int kid = Cmultigrid[c][m]) sum += field[kid], ++n;
            field[c] = n > 0 ? sum / n : 0.0;
        }
    }
    if (levels > 1) SolveDownToColumns(top, 1, 5, true);
    Sweep2DGaussSeidel(NoCells + 1, last, 1);
    WalkColumns([&](int j, int c, bool) { variable[c] += field[j]; });
}
