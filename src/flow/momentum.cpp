// Momentum step of the flow drivers, once per inner iteration before the pressure correction:
// the convection-diffusion coefficients shared by U, V and W, then per component the sources,
// the neighbour sums with under-relaxation, the residual and the solve. Every cell loop threads
// itself on one path for every thread count, the coefficient part and the per-component assembly
// on one thread when their G 50 switches say so; the boundary conditions, TVD correction and
// steep-bed neighbours run sequentially.
#include "flow/momentum.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <omp.h>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/simplec_coefficient.h"
#include "flow/solver_setup.h"
#include "flow/thread_switches.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "physics/boundary_sources.h"
#include "physics/nested_blocks.h"
#include "physics/eddy_viscosity.h"
#include "physics/gravity_tvd.h"
#include "physics/pressure_gradient.h"
#include "physics/transient_terms.h"
#include "physics/wall_laws.h"
#include "solver/block_correction.h"
#include "solver/coefficient_checks.h"
#include "solver/debug_dumps.h"
#include "solver/convection_diffusion.h"
#include "solver/equation_system.h"
#include "solver/multigrid_correction.h"
#include "solver/residuals.h"
#include "solver/surface_fluxes.h"

namespace {

double* Component(int n) { return n == 1 ? Cu : n == 2 ? Cv : Cw; }
double* OldComponent(int n) { return n == 1 ? Cu_old : n == 2 ? Cv_old : Cw_old; }
double* TwoLevelsBack(int n) { return n == 1 ? Cu_old2 : n == 2 ? Cv_old2 : Cw_old2; }

bool Transient() { return TimeStep > 1e-8; }

bool SecondNeighbours() { return Caee && Caww && Cann && Cass && Catt && Cabb; }

// Neighbour coefficients of the range to 0 (with the second neighbours of a second-order U).
void ClearNeighbourCoefficients()
{
    const bool second = ConvectionScheme[1] == 1 && SecondNeighbours();
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0.0;
        if (second) Caee[c] = Caww[c] = Cann[c] = Cass[c] = Catt[c] = Cabb[c] = 0.0;
    }
}

// Eddy viscosity, face fluxes and convection-diffusion coefficients of U, shared by V and W.
void AssembleMomentumCoefficients()
{
    Equation = 1;
    {
        const StepTeam team(SwitchMomentumCoefficients);
        ComputeEddyViscosity(FirstCell, LastCell);
        ClearNeighbourCoefficients();
        if (CoefficientCheck > 0) MarkCoefficientsUnset(FirstCell, LastCell);
        if (FluxRefreshFlag == 1) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    }
    if (CornerCellMode >= 8 && CornerCellMode <= 23) {
        const StepTeam one(-1, false);   // always sequential
        SmoothCornerCellFluxes(FirstCell, LastCell);
    }
    {
        const StepTeam team(SwitchMomentumCoefficients);
        if (ConvectionScheme[1] == 1) AssembleSecondOrderUpwindCoefficients(FirstSurface, LastSurface);
        else AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    }
    TimingStamps[3] = omp_get_wtime();
    if (CoefficientCheck == 1) CheckCoefficients();
}

// Puts PressureGradientScheme back however the scope is left.
struct SchemeRestorer {
    int saved = PressureGradientScheme;
    ~SchemeRestorer() { PressureGradientScheme = saved; }
};

void AddPressureForceOfBlock(int block, int scheme)
{
    if (block > NoBlocks || block >= MaxBlockRecords) return;
    PressureGradientScheme = scheme;
    const BlockRecord& r = BlockRecords[block];
    AddPressureGradientSource(std::max(r.firstCell, 1), std::min(r.lastCell, NoCells));
}

// Pressure force by F 114; with porous blocks block 1 by scheme 5 and block 2 by scheme 6.
void AddMomentumPressureForce()
{
    if (PorousBlockMode == 0) {
        AddPressureGradientSource(FirstCell, LastCell);
        return;
    }
    const SchemeRestorer restore;
    AddPressureForceOfBlock(1, 5);
    AddPressureForceOfBlock(2, 6);
}

}  // namespace

void AddNeighbourSumsAndRelax(int n, const double* phi)
{
    const bool second = ConvectionScheme[n] == 1 && SecondNeighbours();
    const bool lists = MultiNeighbourCells > 0 && CnoE && CnoW && CnoN && CnoS && CaeList && CawList && CanList &&
                       CasList;
    const bool secondLists = lists && ConvectionScheme[n] == 1 && CaeeList && CawwList && CannList && CassList;
    const int slots = NoLevels;
    const double inverse = RelaxVelocityInverse, keep = 1.0 - RelaxVelocity;
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        double a = Cap[c] + Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
        if (second) a += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
        if (lists) {
            auto side = [&](int count, double* const* list, double* const* second) {
                for (int m = 0; m < std::min(count, slots); ++m) a += list[c][m] + (secondLists ? second[c][m] : 0.0);
            };
            side(CnoE[c], CaeList, CaeeList);
            side(CnoW[c], CawList, CawwList);
            side(CnoN[c], CanList, CannList);
            side(CnoS[c], CasList, CassList);
        }
        a *= inverse;
        Cap[c] = a;
        Csource[c] += keep * phi[c] * a;
    }
}

void SetInverseCentralCoefficient()
{
    int bad = INT_MAX;
    #pragma omp parallel for schedule(static) reduction(min : bad)
    for (int c = FirstCell; c <= LastCell; ++c) {
        const double a = Cap[c];
        if (a >= 1e-30 && a <= 1e20) CinvAp[c] = 1.0 / a;
        else bad = std::min(bad, c);
    }
    if (bad != INT_MAX) DumpCellCoefficientError(bad);
}

namespace {

// F 327: in a column whose bottom cell is flat (half height below 0.01 times the square root of
// its bottom face) every cell takes the column mean of CinvAp. Columns are disjoint, so a thread
// may write cells above its own share.
void AverageInvApOverFlatColumns()
{
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellb[c] != 0 || !(Ckdist[c] < 0.01 * std::sqrt(Fareaz[Csurfb[c]]))) continue;
        double sum = 0.0;
        int n = 0;
        for (int a = c; a > 0 && n < NoCells; a = Ccellt[a], ++n) sum += CinvAp[a];
        const double mean = sum / n;
        for (int a = c, m = 0; a > 0 && m < n; a = Ccellt[a], ++m) CinvAp[a] = mean;
    }
}

// K 5 of the equation: the multigrid (10 to 12, with F 168) and block corrections (1 to 3),
// every inner iteration, in the first, or in the first of the first outer iteration.
void AccelerateSolution(int n, int InnerIter)
{
    const int k = SolverAcceleration[n];
    auto due = [&](int schedule) {
        return schedule == 0 || (schedule == 1 && InnerIter == 1) || (schedule == 2 && InnerIter == 1 && Iter == 1);
    };
    if (k >= 10 && k <= 12 && MultigridMode > 0 && due(k - 10)) ApplyMultigridCorrection();
    if (k >= 1 && k <= 3 && due(k - 1)) ApplyBlockCorrection();
}

inline bool SteepBedCell(int c) { return Barea[Cbedcell[c]] > 1.1 * Fareaz[Csurfb[c]]; }

// Transient runs: corner cells (F 235 10) and steep-bed cells (F 291) keep part of the old value.
void BlendWithOldValues(double* phi, const double* old)
{
    const bool corners = CornerCellMode == 10 && Ctrekant;
    const int steep = SteepBedRelaxation;
    if (!corners && steep != 1 && steep != 2) return;
    const double r = CornerRelaxation;
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (corners && Ctrekant[c] > 0) phi[c] = (1.0 - r) * phi[c] + r * old[c];
        if (steep == 1 && SteepBedCell(c)) phi[c] = 0.5 * phi[c] + 0.5 * old[c];
        if (steep == 2 && Ccellb[c] == 0 && Ccellt[c] == 0 && SteepBedCell(c)) phi[c] = 0.2 * phi[c] + 0.8 * old[c];
    }
}

// Completion of component n after its sources, on one path for every thread count: the time
// term by F 74, the SIMPLEC coefficient, the neighbour sums with the relaxation, the doubled
// diagonals of the water-flow driver, CinvAp (with F 327) and the residual.
void CompleteComponent(int n, const double* phi, bool transient, MomentumCaller caller)
{
    const StepTeam team(SwitchMomentumAssembly);
    if (transient && TransientTermOrder == 0) AddTransientTerm(FirstCell, LastCell);
    const bool simplec = PressureCouplingMethod == 1 && n == 1 && CinvApSimplec;
    if (simplec) SetSimplecCoefficientBeforeSums();
    AddNeighbourSumsAndRelax(n, phi);
    if (simplec) SetSimplecCoefficientAfterSums();
    if (caller == MomentumCaller::WaterFlowDriver) DoubleCornerAndSteepCells(13);
    if (transient && TransientTermOrder != 0) AddTransientTerm(FirstCell, LastCell);
    if (n == 1) {
        SetInverseCentralCoefficient();
        if (ColumnAveragedInvAp == 1) AverageInvApOverFlatColumns();
    }
    MaxResidual[n] = 0.0;
    AccumulateResidual(FirstCell, LastCell);
    if (NestingOption >= 11 && NestingOption <= 19) TransferContinuityDefectToParent();
}

void SolveComponent(int n, int InnerIter, MomentumCaller caller)
{
    Equation = n;
    double* phi = Component(n);
    const bool transient = Transient();
    double* old = transient ? OldComponent(n) : nullptr;
    // Cf points at the component from here on: the doublings of the sources read it.
    const SolvedVariable solved(phi, old);
    const OlderLevelScope old2(transient && ThreeLevelTime > 0 ? TwoLevelsBack(n) : nullptr);

    if (n > 1 && ConvectionScheme[n] != ConvectionScheme[n - 1]) {
        const StepTeam team(SwitchMomentumCoefficients);
        AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    }
    TimingStamps[4] = omp_get_wtime();
    {
        const StepTeam team(SwitchMomentumAssembly);
        #pragma omp parallel for schedule(static)
        for (int c = FirstCell; c <= LastCell; ++c) Cap[c] = Csource[c] = 0.0;
        ApplyWallLaws(FirstCell, LastCell);
        AddMomentumPressureForce();
    }
    if (caller == MomentumCaller::Modular) ApplyBoundaryConditionsAndSources();
    else AddBoundaryTermsAndSources();
    TimingStamps[6] = omp_get_wtime();

    CompleteComponent(n, phi, transient, caller);
    TimingStamps[7] = omp_get_wtime();
    FluxRefreshFlag = 1;

    DumpBugtrapCellWhenDue(InnerIter);
    AccelerateSolution(n, InnerIter);
    TimingStamps[8] = omp_get_wtime();
    SolveEquation();
    if (old) BlendWithOldValues(phi, old);
    if (NestingOption >= 1 && NestingOption <= 9) RestrictNestedSolution();
}

}  // namespace

void SolveVelocityComponents(int InnerIter, MomentumCaller caller)
{
    TimingStamps[2] = omp_get_wtime();
    AssembleMomentumCoefficients();
    for (int n = 1; n <= 3; ++n) {
        if (n == 3 && VerticalVelocityMode != 0) {
            Equation = 3;                // W comes from continuity after the corrections
            return;
        }
        SolveComponent(n, InnerIter, caller);
    }
}
