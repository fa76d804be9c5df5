// The G 50 switches of the threaded flow steps: a step runs its loops on the F 206 team, or on
// one thread when its switch sends it back to sequential code.
#pragma once

// ThreadSwitches entries (G 50 values 1..10) of the flow steps.
enum ThreadSwitch : int {
    SwitchTurbulenceCoefficient1 = 0,   // non-zero: k and epsilon coefficients by one sequential coefficient1
    SwitchMomentumCoefficients = 1,     // eddy viscosity, cleared coefficients, fluxes, coefficients of U
    SwitchMomentumAssembly = 2,         // per component: sources and completion (threaded only when 0)
    SwitchPressureFluxes = 3,           // face fluxes before the pressure correction
    SwitchCorrections = 4,              // SIMPLE corrections
    SwitchKCellTerms = 5,               // k: eddy viscosity, sources, wall laws, coefficients
    SwitchEpsilonCellTerms = 6,         // epsilon: the same
    SwitchPressureAssembly = 7,         // p' diagonal and residual
    SwitchTurbulenceCompletion = 9,     // k and epsilon: time term, neighbour sums, relaxation, residual (only when 0)
};
constexpr int FlowThreadSwitches = 10;

// True when F 206 > 0 and the entry lets its step run threaded: entries 2 and 9 when they are 0,
// the others when they are not 1.
bool StepThreaded(int entry);

// Threads the last step of each entry ran its loops on (1 when sent back to sequential code).
extern int StepTeamSize[FlowThreadSwitches];

// For its scope the loops of the step of `entry` run on one thread unless the step is threaded;
// the team size in force before is given back at the end.
class StepTeam {
public:
    explicit StepTeam(int entry) : StepTeam(entry, StepThreaded(entry)) {}
    StepTeam(int entry, bool threaded);
    ~StepTeam();
    StepTeam(const StepTeam&) = delete;
    StepTeam& operator=(const StepTeam&) = delete;

private:
    int saved_;
};
