// WaterSolveModular: the water-flow driver's iterations with the equation steps called as
// separate routines. Without the SIMPLER variants, the method-6 surface update and the
// water-quality components of WaterSolve; the rest of the frame is WaterSolve's own.
#include "flow/water_solve_modular.h"

#include <omp.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "flow/turbulence_equations.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/metric.h"

ModularFlowSteps ModularSteps = BuiltInModularSteps();

ModularFlowSteps BuiltInModularSteps()
{
    ModularFlowSteps s{};
    s.solveVelocityComponents = [](int inner) { SolveVelocityComponents(inner, MomentumCaller::Modular); };
    s.solvePressureCorrection = [](int inner) { SolvePressureCorrection(inner, PressureStepCaller::Modular); };
    s.solveTurbulenceEquation = [](int eq) { SolveTurbulenceEquation(eq, TurbulenceCaller::Modular); };
    return s;
}

namespace {

// Settings that this driver has no step for are run without them; the log says so once, so that
// a user does not take the flow for one that holds them.
void WarnSettingsWithoutStep()
{
    if (NoComponents > 0)
        AppendToLog("Warning: the modular driver (F 328 1) solves no water-quality components: the %d "
                    "components of F 50 keep their values in task W\n",
                    NoComponents);
    if (PressureCouplingMethod > 0)
        AppendToLog("Warning: the modular driver (F 328 1) has no F 171 %d step: the pressure is coupled by "
                    "SIMPLE\n",
                    PressureCouplingMethod);
}

// One inner iteration; false when the monitor ended the run.
bool RunModularInnerIteration(int j)
{
    PrepareFlowInnerIteration(j);
    if (DebugLetter == 'A') Need(Steps.checkGridTopology, "CheckGridTopology")();
    TimingStamps[2] = omp_get_wtime();
    Need(ModularSteps.solveVelocityComponents, "SolveVelocityComponents")(j);
    TimingStamps[9] = omp_get_wtime();
    RestoreFlowVariable();               // the pressure step finds p' in Cf
    Need(ModularSteps.solvePressureCorrection, "SolvePressureCorrection")(j);
    TimingStamps[17] = omp_get_wtime();
    if (TurbulenceModel < 4 || TurbulenceModel > 7) {
        auto turbulence = Need(ModularSteps.solveTurbulenceEquation, "SolveTurbulenceEquation");
        turbulence(5);
        turbulence(6);
    }
    TimingStamps[25] = omp_get_wtime();
    return FinishFlowInnerIteration(j);
}

}  // namespace

int WaterSolveModular()
{
    StartFlowCall(FlowDriverKind::Modular);
    WarnSettingsWithoutStep();
    const int outer = OuterIterationCount();
    for (int i = 1; i <= outer; ++i) {
        StartFlowOuterIteration(i);
        int used = InnerIterations;      // all of them: InnerIterations, as WaterSolve counts
        for (int j = 1; j <= InnerIterations; ++j) {
            if (!RunModularInnerIteration(j)) return 0;
            if (TransientStepConverged()) {
                used = j;
                break;
            }
        }
        FinishFlowOuterIteration(used);
    }
    return EndFlowRun();
}
