// The equation being solved, its per-equation residual tables, the guard of the solved-variable
// pointers, and SolveEquation: porous blocks, the threaded family of F 164, the sequential point
// solver, thread slices swept at once (asynchronous block Gauss-Seidel) or the five-variable
// sweep, each with a fixed sweep count; the central coefficient from the neighbour coefficients.
#include "solver/equation_system.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/point_solver.h"
#include "solver/threaded_solvers.h"

int Equation = 0;
double ResidualNorm[EquationSlots];
double MaxResidual[EquationSlots];

void CutSlice(int first, int last, int count, int t, int& start, int& end)
{
    const int s = (last - first + 1) / count;
    start = first + s * (t - 1);
    end = t == count ? last : first + s * t - 1;
}

SolvedVariable::SolvedVariable(double* values, double* oldValues) : savedCf_(Cf), savedCfOld_(Cf_old)
{
    Cf = values;
    Cf_old = oldValues ? oldValues : CfOldOwn;
}

SolvedVariable::~SolvedVariable()
{
    Cf = savedCf_;
    Cf_old = savedCfOld_;
}

// Every slice of FirstCell..LastCell swept at once, in place, n sweeps each; a cell next to
// another slice reads that slice's values while its thread writes them (relaxed atomics).
static void SweepSlicesAtOnce(int n)
{
    const int slices = NumThreads;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static) num_threads(slices)
    for (int t = 1; t <= slices; ++t) {
        int start, end;
        CutSlice(first, last, slices, t, start, end);
        SweepGaussSeidelShared(start, end, n);
    }
}

void SolveEquation(bool coupledRows)
{
    if (Equation < 0 || Equation >= EquationSlots)
        FatalExit(1, " Solving equation", "Error in SolveEquation: equation %d, accepted 0 to %d\n", Equation,
                  EquationSlots - 1);
    const int n = 3 * SolverIterations[Equation];
    if (coupledRows) {
        for (int v = 0; v < 5; ++v) CfCoupled[v][0] = 0.0;
        SweepFiveVariables(FirstCell, LastCell, n);
        return;
    }
    if (Cf) Cf[0] = 0.0;                                 // a missing neighbour reads entry 0

    const BlockRecord& porous = BlockRecords[2];
    if (PorousBlockMode > 1 && porous.porousFlag > 0 && Equation >= 1 && Equation <= 3 && CwetStatus) {
        SweepGaussSeidel(porous.firstCell, porous.lastCell, n);
        SweepGaussSeidel(BlockRecords[1].firstCell, BlockRecords[1].lastCell, n);
        return;
    }
    if (PorousBlockMode == 1) {
        SweepGaussSeidel(BlockRecords[1].firstCell, BlockRecords[1].lastCell, n);
        return;
    }
    if (SolverType > 20) {
        SolveWithThreads(FirstCell, LastCell, n);
        return;
    }
    if (NumThreads == 0 || ThreadSwitches[8] == 1) {
        SweepGaussSeidel(FirstCell, LastCell, n);
        return;
    }
    if (NumThreads > 0) {
        // one slice is the whole range: the plain sweep gives the same result
        if (NumThreads == 1) SweepGaussSeidel(FirstCell, LastCell, n);
        else if (LastCell >= FirstCell && n >= 1) SweepSlicesAtOnce(n);
        return;
    }
    SweepGaussSeidel(FirstCell, LastCell, n);
}

double* FlowField(int equation)
{
    switch (equation) {
    case 1: return Cu;
    case 2: return Cv;
    case 3: return Cw;
    case 5: return Ck;
    case 6: return Ceps;
    default: return nullptr;
    }
}

void SetCentralFromNeighbours(int first, int last, bool secondOrder)
{
    const bool second = secondOrder && Caee && Caww && Cann && Cass && Catt && Cabb;
    const bool lists = MultiNeighbourCells > 0 && CnoE && CnoW && CnoN && CnoS && CaeList && CawList && CanList &&
                       CasList;
    const bool secondLists = lists && second && CaeeList && CawwList && CannList && CassList;
    const int slots = NoLevels;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        double a = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
        if (second) a += Caee[c] + Caww[c] + Cann[c] + Cass[c] + Catt[c] + Cabb[c];
        if (lists) {
            for (int m = 0; m < std::min(CnoE[c], slots); ++m) a += CaeList[c][m] + (secondLists ? CaeeList[c][m] : 0.0);
            for (int m = 0; m < std::min(CnoW[c], slots); ++m) a += CawList[c][m] + (secondLists ? CawwList[c][m] : 0.0);
            for (int m = 0; m < std::min(CnoN[c], slots); ++m) a += CanList[c][m] + (secondLists ? CannList[c][m] : 0.0);
            for (int m = 0; m < std::min(CnoS[c], slots); ++m) a += CasList[c][m] + (secondLists ? CassList[c][m] : 0.0);
        }
        Cap[c] = a;
        Csource[c] = 0.0;
    }
}
