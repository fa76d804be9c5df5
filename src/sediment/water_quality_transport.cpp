// Water-quality transport: task C transports the components in a frozen flow field, steady or
// transient, and SolveComponentTransport solves each once inside a flow driver's main loop. Both
// solve equation 8 + k with the coefficients of equation 8 and the sources of the component.
#include "sediment/water_quality_transport.h"

#include <algorithm>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/solver_setup.h"
#include "frame/log.h"
#include "output/timeo_monitor.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

bool Transient() { return TimeStep > 1e-8; }

// The solves of component k use the convection scheme the coefficients were assembled under
// (equation 8), so that Cap, the sum of the neighbour coefficients, matches the stencil swept.
class SchemeOfAssembly {
public:
    explicit SchemeOfAssembly(int equation) : slot_(equation), saved_(ConvectionScheme[equation])
    {
        ConvectionScheme[equation] = ConvectionScheme[8];
    }
    ~SchemeOfAssembly() { ConvectionScheme[slot_] = saved_; }
    SchemeOfAssembly(const SchemeOfAssembly&) = delete;
    SchemeOfAssembly& operator=(const SchemeOfAssembly&) = delete;

private:
    int slot_, saved_;
};

bool SecondOrderComponents() { return ConvectionScheme[8] == 1; }

// Transient term of component k on first..last: 1000 V / dt on Cap, 1000 V / dt x Ccomp_old on Csource.
void AddTimeTerm(int k, int first, int last)
{
    const double perVolume = 1000.0 / TimeStep;   // kg/(m3 s)
    const double* old = Ccomp_old[k];
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double d = perVolume * Volume[c];
        Cap[c] += d;
        Csource[c] += d * old[c];
    }
}

// Two solves of the assembled equation of component k in place in Ccomp[k].
void SolveComponent(int k, bool transient)
{
    const SchemeOfAssembly scheme(Equation);
    const SolvedVariable variable(Ccomp[k], transient ? Ccomp_old[k] : nullptr);
    SolveEquation();
    SolveEquation();
}

// Task C without a computed or read flow: the boundary conditions of the velocities and the
// fluxes that carry the inflow discharges.
void PrepareFlowField()
{
    if (FlowInitialised == 0) {
        for (int e = 1; e <= 3; ++e) {
            Equation = e;
            Need(Steps.boundary, "boundary")();
        }
        Need(Steps.computeSurfaceFluxes, "ComputeSurfaceFluxes")(FirstSurface, LastSurface);
    }
    FlowInitialised = 1;
}

// One inner iteration of task C for component k, from the old time level in a transient run.
void SolveTaskComponent(int k, bool transient)
{
    Equation = 8 + k;
    SetCentralFromNeighbours(1, NoCells, SecondOrderComponents());
    if (transient) AddTimeTerm(k, 1, NoCells);
    Need(Steps.addWaterQualitySources, "AddWaterQualitySources")();
    if (NoNestLinks > 0) Need(Steps.addConnectionSources, "AddConnectionSources")();
    SolveComponent(k, transient);
}

// A new time step starts from the concentrations of the last one.
void StartTimeStep()
{
    for (int k = 0; k < NoComponents && Ccomp_old; ++k)
        std::copy(Ccomp[k] + 1, Ccomp[k] + NoCells + 1, Ccomp_old[k] + 1);
    stime += TimeStep;
}

}  // namespace

void ComputeComponents()
{
    AppendToLog("Started components\n");
    Need(Steps.metric, "metric")();
    InitializeSolverParameters();
    PrepareFlowField();

    Equation = 8;
    Need(Steps.computeEddyViscosity, "ComputeEddyViscosity")(FirstCell, LastCell);
    if (LastCell >= FirstCell) std::fill(Cap + FirstCell, Cap + LastCell + 1, 0.0);
    stime = 0.0;
    Need(Steps.assembleConvectionDiffusionCoefficients, "AssembleConvectionDiffusionCoefficients")(FirstSurface,
                                                                                                   LastSurface);
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellt[c] == 0) Cat[c] = 0.0;

    const bool transient = Transient() && Ccomp_old;
    if (Transient()) {
        for (int k = 0; k < NoComponents; ++k) std::fill(Ccomp[k] + 1, Ccomp[k] + NoCells + 1, 0.0);
        if (NoOutputEvents > 0) CreateEmptyTimeo();
    }
    const int steps = Transient() ? iterGlobalMax : 1;
    for (int step = 1; step <= steps; ++step) {
        if (Transient()) StartTimeStep();
        for (int j = 1; j <= InnerIterations; ++j)
            for (int k = 0; k < NoComponents; ++k) SolveTaskComponent(k, transient);
    }
}

void SolveComponentTransport()
{
    Equation = 8;
    Need(Steps.computeEddyViscosity, "ComputeEddyViscosity")(FirstCell, LastCell);
    Need(Steps.computeSurfaceFluxes, "ComputeSurfaceFluxes")(FirstSurface, LastSurface);
    Need(Steps.assembleConvectionDiffusionCoefficients, "AssembleConvectionDiffusionCoefficients")(FirstSurface,
                                                                                                   LastSurface);
    const bool transient = Transient() && Ccomp_old;
    for (int k = 0; k < NoComponents; ++k) {
        SetCentralFromNeighbours(FirstCell, LastCell, SecondOrderComponents());
        Equation = 8 + k;
        if (transient) AddTimeTerm(k, FirstCell, LastCell);
        if (NoNestLinks > 0) Need(Steps.addConnectionSources, "AddConnectionSources")();
        Need(Steps.addWaterQualitySources, "AddWaterQualitySources")();
        SolveComponent(k, transient);
    }
}
