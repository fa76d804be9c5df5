// Turbulence step of the flow drivers, after the pressure correction of every inner iteration:
// the k equation, then the epsilon equation, each assembled from its sources, wall laws and
// convection-diffusion coefficients, under-relaxed, solved and floored. Every cell loop threads
// itself, the cell terms, coefficients and completion on one thread when their G 50 switches say
// so; the boundary conditions run sequentially.
#include "flow/turbulence_equations.h"

#include <algorithm>
#include <cstdio>
#include <omp.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/solver_setup.h"
#include "flow/thread_switches.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "frame/vegetation_data.h"
#include "geometry/metric.h"
#include "physics/boundary.h"
#include "physics/eddy_viscosity.h"
#include "physics/transient_terms.h"
#include "physics/turbulence_sources.h"
#include "physics/wall_laws.h"
#include "physics/wind_coriolis.h"
#include "solver/block_correction.h"
#include "solver/convection_diffusion.h"
#include "solver/debug_dumps.h"
#include "solver/equation_system.h"
#include "physics/connection_sources.h"
#include "physics/nested_blocks.h"
#include "solver/multi_neighbour_coefficients.h"
#include "solver/multigrid_correction.h"
#include "solver/residuals.h"

namespace {

constexpr double MinimumEpsilon = 1e-16;                 // m2/s3

bool Transient() { return TimeStep > 1e-8; }

bool SecondNeighbours() { return Caee && Caww && Cann && Cass && Catt && Cabb; }

// The water-flow driver's block correction of k and epsilon: K 5 1 every inner iteration, 2 in
// the first, 3 in the first of the first outer iteration.
bool BlockCorrectionDue(int acceleration)
{
    return acceleration == 1 || (acceleration == 2 && FirstInnerIteration == 1) ||
           (acceleration == 3 && FirstInnerIteration == 1 && Iter == 1);
}

// Neighbour coefficients of the range to 0, with the second neighbours of a second-order scheme.
void ClearNeighbourCoefficients(bool second)
{
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0.0;
        if (second) Caee[c] = Caww[c] = Cann[c] = Cass[c] = Catt[c] = Cabb[c] = 0.0;
    }
}

// F 96 1: dead-end cells get 1000 Volume (kg/s) more on the diagonal.
void AddDeadEndDiagonal()
{
    if (!Cdeadend) return;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c)
        if (Cdeadend[c] == 1) Cap[c] += 1000.0 * Volume[c];
}

// Cap := (Cap + the neighbour coefficients) / alpha, then the relaxation source
// (1 - alpha) phi Cap with the relaxed Cap.
void AddNeighbourSumsAndRelax(bool second, double alpha, const double* phi)
{
    const double inverse = 1.0 / alpha, keep = 1.0 - alpha;
    const int first = FirstCell, last = LastCell;
    const bool lists = MultiNeighbourListsPresent();
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        double a = Cap[c] + Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
        if (second) a += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
        if (lists) a += MultiNeighbourListSum(c, second);
        a *= inverse;
        Cap[c] = a;
        Csource[c] += keep * phi[c] * a;
    }
}

// Every value of the range raised to at least `floor`.
void RaiseTo(double* phi, double floor)
{
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) phi[c] = std::max(phi[c], floor);
}

// The convection-diffusion coefficients of k or epsilon. With threads and the first G 50 value
// non-zero coefficient1 runs in one sequential call; the water-flow driver's threaded k branch
// runs coefficient1 on the surfaces of its team; otherwise the general assembly under the switch
// of the cell terms. coefficient1 stands only for the power law (K 6 of the equation not 1), and
// the transient scaling of F 61 follows it as it follows the general assembly.
void AssembleTurbulenceCoefficients(bool k, TurbulenceCaller caller, int cellTerms)
{
    const bool powerLaw = ConvectionScheme[k ? 5 : 6] != 1;
    if (NumThreads > 0 && ThreadSwitches[SwitchTurbulenceCoefficient1] != 0 && powerLaw) {
        const StepTeam one(-1, false);
        coefficient1(FirstSurface, LastSurface);
        FinishConvectionDiffusionCoefficients();
        return;
    }
    const StepTeam team(cellTerms);
    if (k && caller == TurbulenceCaller::WaterFlowDriver && StepThreaded(cellTerms) && powerLaw) {
        coefficient1(FirstSurface, LastSurface);
        FinishConvectionDiffusionCoefficients();
        return;
    }
    AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
}

}  // namespace

void SolveTurbulenceEquation(int equation, TurbulenceCaller caller)
{
    const bool k = equation == 5;
    const int stamp = k ? 18 : 27;                       // first of the seven timing slots
    TimingStamps[stamp] = omp_get_wtime();

    Equation = equation;
    const double alpha = caller == TurbulenceCaller::WaterFlowDriver ? (k ? RelaxK : RelaxEpsilon)
                                                                      : WorkingRelaxation[equation];
    double* phi = k ? Ck : Ceps;
    double* old = Transient() ? (k ? Ck_old : Ceps_old) : nullptr;
    const SolvedVariable solved(phi, old);
    const OlderLevelScope older(ThreeLevelTime > 0 ? Cf_old : Cf_old2);
    Cu[0] = Cv[0] = Cw[0] = 0.0;

    // cell terms: eddy viscosity, cleared coefficients, sources, wall laws
    const bool second = ConvectionScheme[equation] == 1 && SecondNeighbours();
    const int cellTerms = k ? SwitchKCellTerms : SwitchEpsilonCellTerms;
    {
        const StepTeam team(cellTerms);
        ComputeEddyViscosity(FirstCell, LastCell);
        ClearNeighbourCoefficients(second);
        ComputeTurbulenceSources(FirstCell, LastCell);
        ApplyWallLaws(FirstCell, LastCell);
    }

    Cidist[0] = Cjdist[0] = Fflux[0] = 0.0;
    AssembleTurbulenceCoefficients(k, caller, cellTerms);
    TimingStamps[stamp + 1] = omp_get_wtime();
    boundary();
    if (VegetationMode > 0) ReadVegetationData();   // reads vegdata once; no term for k and epsilon
    TimingStamps[stamp + 2] = omp_get_wtime();
    if (NoNestLinks > 0) AddConnectionSources();
    if (ExtraDiagonalFlag == 1) AddDeadEndDiagonal();
    if (Wind[0] > 1e-10) AddWindStress(equation);
    TimingStamps[stamp + 3] = omp_get_wtime();

    {
        const StepTeam team(SwitchTurbulenceCompletion);
        if (Transient()) AddTransientTerm(FirstCell, LastCell);
        AddNeighbourSumsAndRelax(second, alpha, phi);
        MaxResidual[equation] = 0.0;
        AccumulateResidual(FirstCell, LastCell);
    }

    const bool driver = caller == TurbulenceCaller::WaterFlowDriver;
    if (driver && BlockCorrectionDue(SolverAcceleration[equation])) ApplyBlockCorrection();
    TimingStamps[stamp + 4] = omp_get_wtime();
    // only K 5 10 acts here: 11 and 12 are schedules of the momentum and pressure steps
    if (SolverAcceleration[equation] == 10 && MultigridMode > 0) ApplyMultigridCorrection();
    if (driver && !k && EpsilonVerticalLines == 1) SolveVerticalLines();
    else SolveEquation();
    DumpBugtrapCellWhenDue(CurrentInnerIteration);
    TimingStamps[stamp + 5] = omp_get_wtime();
    if (NestingOption == 3) RestrictNestedSolution();
    RaiseTo(phi, k ? MinimumK : MinimumEpsilon);
    TimingStamps[stamp + 6] = omp_get_wtime();
}
