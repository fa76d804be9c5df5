// The water-flow driver on a 2 x 2 x 2 box of unit cells with every flow step replaced by a
// double: the momentum double puts the next residual of a script into MaxResidual[1..6] and
// records the iteration it was called in, the output doubles count their calls.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/iteration_monitor.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
#include "frame/task_driver.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

// One momentum call: the outer iteration as the driver numbered it, Iter, QuietIteration, inner.
struct FlowCall {
    int outer, iter, quiet, inner;
};

struct FlowScript {
    // Residual of every flow equation for call n (from 0) at outer iteration `outer`.
    std::function<double(int n, int outer, int inner)> residual = [](int, int, int) { return 0.5; };
    std::vector<FlowCall> calls;
    int fluxes = 0, writes = 0, reports = 0, metrics = 0;

    int OuterIterations() const
    {
        int n = 0;
        for (const FlowCall& c : calls) n += c.inner == 1;
        return n;
    }
};
inline FlowScript Script;

// Every step the driver reaches on a fixed-lid grid, as doubles; the rest stay null.
inline void InstallFlowDoubles()
{
    Script = FlowScript{};
    Steps = BuiltInFlowSteps();
    Steps.metric = [] { ++Script.metrics; };
    Steps.setActiveRangeFromG25 = [] {};
    Steps.computeSurfaceFluxes = [](int, int) { ++Script.fluxes; };
    Steps.boundary = [] {};
    Steps.solveVelocityComponents = [](int inner) {
        const int n = int(Script.calls.size());
        Script.calls.push_back({OuterIteration, Iter, QuietIteration, inner});
        const double r = Script.residual(n, OuterIteration, inner);
        for (int e = 1; e <= 6; ++e) MaxResidual[e] = r;
    };
    Steps.solvePressureCorrection = [](int) {};
    Steps.solveTurbulenceEquation = [](int) {};
    Steps.writeResults = [] { ++Script.writes; };
    Steps.reportDivergence = [] { ++Script.reports; };
}

// Small capacities and a 2 x 2 x 2 box of unit cells with its geometry; the settings in force
// decide which optional arrays exist (the old-value fields only in a transient run).
inline void BuildFlowBox()
{
    AllocateSmallGrid(4, 4, 3);
    AddBox(2, 2, 2);
    metric();
    for (double& r : MaxResidual) r = 0.0;
    for (double& r : ResidualNorm) r = 1.0;
}

// Clears what the driver and the steps keep between calls.
inline void ResetFlowState()
{
    Steps = BuiltInFlowSteps();
    ResetFlowDriverState();
    Equation = 0;
    for (double& r : MaxResidual) r = 0.0;
    stime = 0.0;
}
