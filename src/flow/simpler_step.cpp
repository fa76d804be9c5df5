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
#include "physics/vertical_flux.h"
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
    const OlderLevelScope older(transient && ThreeLevelTime >= 1 ? TwoLevelsBack(n) : Cf_old2);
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

// Csource := the pressure force on component n over the active cells, N.
void SetPressureForce(int n)
{
    Equation = n;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) Csource[c] = 0.0;
    AddPressureGradientSource(first, last);
}

// Pseudo-velocity of each solved component += sign CinvAp times the force of the present
// pressure: the velocity that the momentum step would give with this pressure.
void AddPresentPressureForce(double sign)
{
    const int first = FirstCell, last = LastCell;
    for (int n = 1; n <= 3; ++n) {
        if (n == 3 && VerticalVelocityMode != 0) continue;
        SetPressureForce(n);
        double* pseudo = Pseudo(n);
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) pseudo[c] += sign * Csource[c] * CinvAp[c];
    }
}

// Net mass outflow of cell c (kg/s): east - west + north - south + top - bottom face flux.
inline double NetOutflow(int c)
{
    auto f = [](int s) { return s > 0 ? Fflux[s] : 0.0; };
    return f(Csurfe[c]) - f(Csurfw[c]) + f(Csurfn[c]) - f(Csurfs[c]) + f(Csurft[c]) - f(Csurfb[c]);
}

// F 171 5: u := the pressure force times CinvAp plus the pseudo-velocity, for U, V and W; then
// the continuity residual of their fluxes, with the inflow and outflow groups as the pressure
// correction counts them, into MaxResidual[4].
void SetExplicitVelocities()
{
    const int first = FirstCell, last = LastCell;
    for (int n = 1; n <= 3; ++n) {
        SetPressureForce(n);
        double* phi = Component(n);
        const double* pseudo = Pseudo(n);
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) phi[c] = Csource[c] * CinvAp[c] + pseudo[c];
    }
    Equation = 4;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    ComputeContinuityDefect();           // the discharges of the groups enter their cells
    MaxResidual[4] = 0.0;
    AccumulateResidual(first, last);
}

// F 171 4: no velocity correction follows, so the velocities of the momentum step answer the
// change of Pres with the neighbours' answers too, as in SIMPLE; Pres takes RelaxPressure of the
// change from `kept`, and `kept` (the p' array) then holds the change applied.
void RelaxPressureChange(double* kept)
{
    const double relax = RelaxPressure;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double change = relax * (Pres[c] - kept[c]);
        Pres[c] = kept[c] + change;
        kept[c] = change;
    }
}

}  // namespace

void ComputePseudoVelocityFluxes()
{
    AddPresentPressureForce(1.0);
    double *u = Cu, *v = Cv, *w = Cw;
    Cu = Cu_pseudo;
    Cv = Cv_pseudo;
    if (VerticalVelocityMode == 0) Cw = Cw_pseudo;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    Cu = u, Cv = v, Cw = w;
    AddPresentPressureForce(-1.0);
    if (VerticalVelocityMode != 0) {
        ComputeContinuityDefect();
        BalanceInnerVerticalFluxes();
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

    ComputePseudoVelocityFluxes();
    Equation = 4;
    double* kept = Cf;                   // F 171 4: the p' array keeps the pressure before the solve
    const bool relaxed = PressureCouplingMethod == 4;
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
    MaxResidual[4] = 0.0;                // the continuity residual of the fluxes at the present pressure
    AccumulateResidual(first, last);
    // The equation for the change of Pres with the defect of those fluxes, solved for Pres itself.
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        auto side = [](double coefficient, int nb) { return nb > 0 ? coefficient * Pres[nb] : 0.0; };
        Csource[c] += Cap[c] * Pres[c] - side(Can[c], Ccelln[c]) - side(Cas[c], Ccells[c]) - side(Cae[c], Ccelle[c]) -
                      side(Caw[c], Ccellw[c]) - side(Cat[c], Ccellt[c]) - side(Cab[c], Ccellb[c]);
        if (relaxed) kept[c] = Pres[c];
    }
    const int k = SolverAcceleration[4];
    if (k >= 1 && k <= 3 && Due(k - 1, inner)) ApplyBlockCorrection();
    SolveEquation();
    if (relaxed) RelaxPressureChange(kept);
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
