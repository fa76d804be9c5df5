// SIMPLER pressure step and second corrector of the water-flow driver.
#include "flow/simpler_step.h"

#include <algorithm>
#include <omp.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/continuity_defect.h"
#include "flow/flow_steps.h"
#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "flow/solver_setup.h"
#include "frame/log.h"
#include "physics/boundary_sources.h"
#include "physics/eddy_viscosity.h"
#include "physics/pressure_gradient.h"
#include "physics/transient_terms.h"
#include "physics/wall_laws.h"
#include "solver/block_correction.h"
#include "solver/convection_diffusion.h"
#include "solver/equation_system.h"
#include "solver/multigrid_correction.h"
#include "solver/residuals.h"
#include "solver/surface_fluxes.h"

namespace {

double* Component(int n) { return n == 1 ? Cu : n == 2 ? Cv : Cw; }
double* OldComponent(int n) { return n == 1 ? Cu_old : n == 2 ? Cv_old : Cw_old; }
double* TwoLevelsBack(int n) { return n == 1 ? Cu_old2 : n == 2 ? Cv_old2 : Cw_old2; }
double* Pseudo(int n) { return n == 1 ? Cu_pseudo : n == 2 ? Cv_pseudo : Cw_pseudo; }

bool Transient() { return TimeStep > 1e-8; }
bool SecondOrder(int n) { return ConvectionScheme[n] == 1 && Caee && Caww && Cann && Cass && Catt && Cabb; }

// Schedules of K 5: 1 (10) every inner iteration, 2 (11) in the first, 3 (12) in the first of
// the first outer iteration.
bool Due(int schedule, int inner)
{
    return schedule == 0 || (schedule == 1 && inner == 1) || (schedule == 2 && inner == 1 && Iter == 1);
}

// Cf_old2 of the component for the three-level time term, given back when the scope ends.
struct OlderLevel {
    double* saved = Cf_old2;
    explicit OlderLevel(double* values) { Cf_old2 = values; }
    ~OlderLevel() { Cf_old2 = saved; }
};

// Cu, Cv, Cw point at the pseudo-velocities and the Rhie-Chow factor is 0 for the scope.
struct PseudoVelocitiesInForce {
    double *u = Cu, *v = Cv, *w = Cw;
    double rhieChow = RhieChowRelaxation;
    PseudoVelocitiesInForce()
    {
        Cu = Cu_pseudo;
        Cv = Cv_pseudo;
        Cw = Cw_pseudo;
        RhieChowRelaxation = 0.0;
    }
    ~PseudoVelocitiesInForce()
    {
        Cu = u;
        Cv = v;
        Cw = w;
        RhieChowRelaxation = rhieChow;
    }
    PseudoVelocitiesInForce(const PseudoVelocitiesInForce&) = delete;
    PseudoVelocitiesInForce& operator=(const PseudoVelocitiesInForce&) = delete;
};

// Pseudo-velocity of component n: (sum of a_nb phi_nb + b) CinvAp, m/s.
void SetPseudoVelocity(int n, const double* phi, double* pseudo)
{
    const bool second = SecondOrder(n);
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const int e = Ccelle[c], w = Ccellw[c], nn = Ccelln[c], s = Ccells[c], t = Ccellt[c], b = Ccellb[c];
        double sum = Cae[c] * phi[e] + Caw[c] * phi[w] + Can[c] * phi[nn] + Cas[c] * phi[s] + Cat[c] * phi[t] +
                     Cab[c] * phi[b];
        if (second)
            sum += Caee[c] * phi[Ccelle[e]] + Caww[c] * phi[Ccellw[w]] + Cann[c] * phi[Ccelln[nn]] +
                   Cass[c] * phi[Ccells[s]] + Catt[c] * phi[Ccellt[t]] + Cabb[c] * phi[Ccellb[b]];
        pseudo[c] = (sum + Csource[c]) * CinvAp[c];
    }
}

// Equation n (1 U, 2 V, 3 W) assembled as the driver's momentum step does, but without the
// pressure force, then its pseudo-velocity.
void AssemblePseudoVelocity(int n)
{
    Equation = n;
    double* phi = Component(n);
    const bool transient = Transient();
    const SolvedVariable solved(phi, transient ? OldComponent(n) : nullptr);
    const OlderLevel older(transient && ThreeLevelTime >= 1 ? TwoLevelsBack(n) : Cf_old2);
    if (n > 1 && ConvectionScheme[n] != ConvectionScheme[n - 1])
        AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0.0;
    ApplyWallLaws(first, last);
    AddBoundaryTermsAndSources();
    if (transient && TransientTermOrder == 0) AddTransientTerm(first, last);
    AddNeighbourSumsAndRelax(n, phi);
    if (n == 1) SetInverseCentralCoefficient();
    if (transient && TransientTermOrder == 1) AddTransientTerm(first, last);
    SetPseudoVelocity(n, phi, Pseudo(n));
}

// Net mass outflow of cell c (kg/s): east - west + north - south + top - bottom face flux.
inline double NetOutflow(int c)
{
    auto f = [](int s) { return s > 0 ? Fflux[s] : 0.0; };
    return f(Csurfe[c]) - f(Csurfw[c]) + f(Csurfn[c]) - f(Csurfs[c]) + f(Csurft[c]) - f(Csurfb[c]);
}

// F 171 5: u := the pressure force times CinvAp plus the pseudo-velocity, for U, V and W; then
// the continuity residual of these velocities into MaxResidual[4].
void SetExplicitVelocities()
{
    const int first = FirstCell, last = LastCell;
    for (int n = 1; n <= 3; ++n) {
        Equation = n;
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) Csource[c] = 0.0;
        AddPressureGradientSource(first, last);
        double* phi = Component(n);
        const double* pseudo = Pseudo(n);
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) phi[c] = Csource[c] * CinvAp[c] + pseudo[c];
    }
    Equation = 4;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) Csource[c] = -NetOutflow(c);
    MaxResidual[4] = 0.0;
    AccumulateResidual(first, last);
}

}  // namespace

void ComputePseudoVelocityFluxes()
{
    if (FluxRefreshFlag == 1) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    const int first = FirstSurface, last = LastSurface;
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s], f1 = Ffarcell1[s], f2 = Ffarcell2[s];
        if (c1 <= 0 || c2 <= 0 || (f1 > 0) == (f2 > 0)) continue;
        const int near = f1 > 0 ? c1 : c2, other = f1 > 0 ? c2 : c1, far = f1 > 0 ? f1 : f2;
        auto face = [&](const double* u) { return 0.75 * u[near] + 0.375 * u[other] - 0.125 * u[far]; };
        Fflux[s] = 1000.0 * (Fareax[s] * face(Cu) + Fareay[s] * face(Cv) + Fareaz[s] * face(Cw));
    }
}

void SolveSimplerPressureStep(int inner)
{
    if (!Cu_pseudo || !Cv_pseudo || !Cw_pseudo)
        FatalExit(1, nullptr, "Error in the SIMPLER step (F 171 %d): the pseudo-velocity arrays were not allocated\n",
                  PressureCouplingMethod);
    Equation = 1;
    ComputeEddyViscosity(FirstCell, LastCell);
    AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    for (int n = 1; n <= 3; ++n)
        if (n < 3 || VerticalVelocityMode == 0) AssemblePseudoVelocity(n);

    Equation = 4;
    {
        const PseudoVelocitiesInForce pseudo;
        ComputePseudoVelocityFluxes();
    }
    const SolvedVariable pressure(Pres);
    SetPressureCorrectionCoefficients();
    ComputeContinuityDefect();
    if (NoNestLinks > 0) Need(Steps.addConnectionSources, "AddConnectionSources")();
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double a = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
        Cap[c] = a > 1e-20 ? a : 1e-20;
    }
    const int k = SolverAcceleration[4];
    if (k >= 1 && k <= 3 && Due(k - 1, inner)) ApplyBlockCorrection();
    SolveEquation();
    if (PressureCouplingMethod == 5) SetExplicitVelocities();
}

void ApplySecondCorrector(int inner)
{
    double* p = Cf;
    const int first = FirstCell, last = LastCell;
    const double relax = RelaxPressure;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) Pres[c] += relax * p[c];

    Equation = 1;
    AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    Equation = 4;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        Csource[c] = -NetOutflow(c);
        p[c] = 0.0;
    }
    SetPressureCorrectionCoefficients();
    ComputeContinuityDefect();

    const int k = SolverAcceleration[4];
    if (k >= 10 && k <= 12 && MultigridMode > 0 && Due(k - 10, inner)) ApplyMultigridCorrection();
    if (k >= 1 && k <= 3 && Due(k - 1, inner)) ApplyBlockCorrection();
    SolveEquation();

    ApplySimpleCorrections(inner, FirstSurface, LastSurface, first, last);
    LimitSingleLayerPressures();
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) Pres[c] += relax * p[c];
}
