// ApplyMultigridCorrection: the residual form of the momentum and turbulence equations and the
// source form of the pressure correction on the column level and the 2 x 2 levels, and
// Sweep2DGaussSeidel, the plane solver of those levels. Work arrays are the coarse cells' own
// entries of the equation arrays; nothing is allocated.
#include "solver/multigrid_correction.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/equation_system.h"
#include "solver/multigrid_levels.h"
#include "solver/point_solver.h"

namespace {

constexpr double NoCoefficient = 1e-15;   // a coarse cell whose coefficients sum below this
constexpr double IsolatedCap = 100.0;     // takes this Cap instead

bool PlaneSecondNeighbours() { return ConvectionScheme[Equation] == 1 && SecondNeighbourArrays(); }

// The in-place member: n forward and backward sweeps (one pair with multi-neighbour lists).
template <class V>
void SweepPlaneInPlace(int start, int end, int n, V f)
{
    if (end < start || n < 1) return;
    const EquationStencil k = CurrentStencil();
    const bool second = PlaneSecondNeighbours();
    if (MultiNeighbourCells != 0) {
        const ListStencil l = CurrentListStencil();
        const bool listSecond = ConvectionScheme[Equation] == 1;
        for (int c = start; c <= end; ++c) f.Set(c, (HorizontalListSum(k, l, listSecond, f, c) + k.src[c]) / k.ap[c]);
        for (int c = end; c >= start; --c) f.Set(c, (HorizontalListSum(k, l, listSecond, f, c) + k.src[c]) / k.ap[c]);
        return;
    }
    for (int i = 0; i < n; ++i) {
        for (int c = start; c <= end; ++c) f.Set(c, (HorizontalTermSum(k, f, c, second) + k.src[c]) / k.ap[c]);
        for (int c = end; c >= start; --c) f.Set(c, (HorizontalTermSum(k, f, c, second) + k.src[c]) / k.ap[c]);
    }
}

int JacobiThreads() { return std::max(NumThreads, 1); }

// F 164 27: n pairs of Jacobi half-steps (Cf to CfScratch and back) in one region; the implicit
// barrier of each shared loop separates the half-steps.
void JacobiOneRegion(int start, int end, int n)
{
    const EquationStencil k = CurrentStencil();
    const bool second = PlaneSecondNeighbours();
    const PlainValues f{Cf}, g{CfScratch};
    CfScratch[0] = 0.0;
    #pragma omp parallel num_threads(JacobiThreads())
    for (int i = 0; i < n; ++i) {
        #pragma omp for schedule(static)
        for (int c = start; c <= end; ++c) g.Set(c, (HorizontalTermSum(k, f, c, second) + k.src[c]) / k.ap[c]);
        #pragma omp for schedule(static)
        for (int c = start; c <= end; ++c) f.Set(c, (HorizontalTermSum(k, g, c, second) + k.src[c]) / k.ap[c]);
    }
}

// F 164 29, 30, 33: the same half-steps, each its own parallel region.
void JacobiRegionPerHalfStep(int start, int end, int n)
{
    const EquationStencil k = CurrentStencil();
    const PlainValues f{Cf}, g{CfScratch};
    CfScratch[0] = 0.0;
    for (int i = 0; i < n; ++i) {
        #pragma omp parallel for schedule(static) num_threads(JacobiThreads())
        for (int c = start; c <= end; ++c) g.Set(c, (HorizontalTermSum(k, f, c, false) + k.src[c]) / k.ap[c]);
        #pragma omp parallel for schedule(static) num_threads(JacobiThreads())
        for (int c = start; c <= end; ++c) f.Set(c, (HorizontalTermSum(k, g, c, false) + k.src[c]) / k.ap[c]);
    }
}

// The residual field of equations 1, 2, 3, 5, 6 (residual over Cap per cell, F 153).
double* ResidualFieldOfEquation()
{
    switch (Equation) {
    case 1: return Cu_res;
    case 2: return Cv_res;
    case 3: return Cw_res;
    case 5: return Ck_res;
    case 6: return Ceps_res;
    default: return nullptr;
    }
}

// Central coefficient of fine cell k beyond the sum of its six neighbour coefficients (the storage
// of a moving surface in p'); 0 with several neighbours on a side, whose lists Cap also holds.
double OwnCentralCoefficient(int k)
{
    if (MultiNeighbourCells != 0) return 0.0;
    return std::max(Cap[k] - (Cae[k] + Caw[k] + Can[k] + Cas[k] + Cat[k] + Cab[k]), 0.0);
}

// Column level: plain sums of the horizontal coefficients over each column; with a residual
// field the source is the column mean of the residual times Cap and Cap is doubled, otherwise
// the source is the plain sum of the sources and Cap also holds the sum of the cells' own central
// coefficients, so that the column keeps the storage that holds the fine p' (without it the
// column level over-corrects a transient surface by orders of magnitude).
void RestrictToColumns(const BlockRecord& r, const double* residual)
{
    double* f = Cf;
    #pragma omp parallel for schedule(static)
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
        const int bottom = Cmultigrid[c][1], top = Cmultigrid[c][2];
        double e = 0.0, w = 0.0, n = 0.0, s = 0.0, sum = 0.0, own = 0.0;
        for (int k = bottom; k <= top; ++k) {
            e += Cae[k];
            w += Caw[k];
            n += Can[k];
            s += Cas[k];
            sum += residual ? residual[k] : Csource[k];
            if (!residual) own += OwnCentralCoefficient(k);
        }
        Cae[c] = e, Caw[c] = w, Can[c] = n, Cas[c] = s;
        double ap = e + w + n + s + own;
        if (ap < NoCoefficient) ap = IsolatedCap;
        if (residual) {
            Csource[c] = sum / std::max(top - bottom + 1, 1) * ap;
            ap *= 2.0;
        } else {
            Csource[c] = sum;
        }
        Cap[c] = ap;
        f[c] = 0.0;
    }
}

// One 2 x 2 level; the residual form averages the children's corrections (Csource / Cap) and
// doubles Cap, the source form sums the children's sources and their own central coefficients.
void RestrictToSquares(const BlockRecord& r, bool residualForm)
{
    double* f = Cf;
    #pragma omp parallel for schedule(static)
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
        const int* kids = Cmultigrid[c] + 1;
        double sum = 0.0, own = 0.0;
        int count = 0;
        for (int m = 0; m < 4; ++m) {
            const int k = kids[m];
            if (k == 0) continue;
            sum += residualForm ? Csource[k] / Cap[k] : Csource[k];
            const double sides = Cae[k] + Caw[k] + Can[k] + Cas[k];
            const bool isolated = sides < NoCoefficient && Cap[k] == IsolatedCap;   // no own coefficient
            if (!residualForm && !isolated) own += std::max(Cap[k] - sides, 0.0);
            ++count;
        }
        double ap = RestrictSquareCoefficients(c, kids) + own;
        if (ap < NoCoefficient) ap = IsolatedCap;
        if (residualForm) {
            Csource[c] = ap / (count + 1e-20) * sum;
            ap *= 2.0;
        } else {
            Csource[c] = sum;
        }
        Cap[c] = ap;
        f[c] = 0.0;
    }
}

// Levels from the coarsest down to level 3: 3 plane iterations each, then every child takes
// its parent's value.
void SolveSquareLevels()
{
    double* f = Cf;
    for (int l = CoarsestLevelRecord(); l > ColumnLevelRecord(); --l) {
        const BlockRecord& r = BlockRecords[l];
        if (r.mgLevel < 3) continue;
        Sweep2DGaussSeidel(r.firstCell, r.lastCell, 3);
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            for (int m = 1; m <= 4; ++m)
                if (Cmultigrid[c][m]) f[Cmultigrid[c][m]] = f[c];
    }
}

// Every fine cell of each column gets the column's value, added or in place of its own.
void ProlongFromColumns(const BlockRecord& r, bool add)
{
    double* f = Cf;
    #pragma omp parallel for schedule(static)
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
        const double v = f[c];
        for (int k = Cmultigrid[c][1]; k <= Cmultigrid[c][2]; ++k) f[k] = add ? f[k] + v : v;
    }
}

}  // namespace

double RestrictSquareCoefficients(int cell, const int* kids)
{
    auto at = [](const double* a, int c) { return c ? a[c] : 0.0; };
    Caw[cell] = at(Caw, kids[0]) + at(Caw, kids[1]);
    Cas[cell] = at(Cas, kids[0]) + at(Cas, kids[3]);
    Can[cell] = at(Can, kids[1]) + at(Can, kids[2]);
    Cae[cell] = at(Cae, kids[2]) + at(Cae, kids[3]);
    return Caw[cell] + Cas[cell] + Can[cell] + Cae[cell];
}

void Sweep2DGaussSeidel(int start, int end, int n)
{
    if (end < start || n < 1) return;
    if (SolverType == 27) {
        JacobiOneRegion(start, end, n);
        return;
    }
    const bool jacobi = SolverType == 29 || SolverType == 30 || SolverType == 33;
    if (jacobi && ConvectionScheme[Equation] != 1 && end - start > 300) {
        JacobiRegionPerHalfStep(start, end, n);
        return;
    }
    SweepPlaneInPlace(start, end, n, PlainValues{Cf});
}

void SweepPlaneOnSlices(int first, int last)
{
    if (NumThreads <= 1 || ThreadSwitches[8] == 1 || SolverType > 26 || last < first) {
        Sweep2DGaussSeidel(first, last, 1);
        return;
    }
    const int slices = NumThreads;
    #pragma omp parallel for schedule(static) num_threads(slices)
    for (int t = 1; t <= slices; ++t) {
        int start, end;
        CutSlice(first, last, slices, t, start, end);
        SweepPlaneInPlace(start, end, 1, SharedValues{Cf});
    }
}

void ApplyMultigridCorrection()
{
    if (Equation < 1 || Equation > 6)
        FatalExit(1, nullptr, "Error in ApplyMultigridCorrection: equation %d, accepted 1 to 6\n", Equation);
    const bool pressure = Equation == 4;
    double* residual = pressure ? nullptr : ResidualFieldOfEquation();
    if (!pressure && !residual)
        FatalExit(1, nullptr,
                  "Error: the multigrid correction of equation %d (K 5 with F 168 %d) needs the residual fields "
                  "of F 153 1\n",
                  Equation, MultigridMode);
    if (!MultigridLevelsBuilt()) BuildMultigridLevels();
    Cf[0] = 0.0;                                         // a missing neighbour reads entry 0

    const BlockRecord& columns = BlockRecords[ColumnLevelRecord()];
    RestrictToColumns(columns, residual);
    if (pressure || MultigridMode > 1)
        for (int l = ColumnLevelRecord() + 1; l <= CoarsestLevelRecord(); ++l)
            RestrictToSquares(BlockRecords[l], !pressure);
    if (MultigridMode > 1) SolveSquareLevels();
    if (pressure) SweepPlaneOnSlices(columns.firstCell, columns.lastCell);
    else Sweep2DGaussSeidel(columns.firstCell, columns.lastCell, 1);
    ProlongFromColumns(columns, !pressure);
}
