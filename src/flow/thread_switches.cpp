// The G 50 switches of the threaded flow steps and the scoped team size that applies them.
#include "flow/thread_switches.h"

#include <omp.h>

#include "common/settings.h"

int StepTeamSize[FlowThreadSwitches];

bool StepThreaded(int entry)
{
    if (NumThreads <= 0 || entry < 0 || entry >= FlowThreadSwitches) return false;
    const int v = ThreadSwitches[entry];
    return entry == SwitchMomentumAssembly || entry == SwitchTurbulenceCompletion ? v == 0 : v != 1;
}

StepTeam::StepTeam(int entry, bool threaded) : saved_(omp_get_max_threads())
{
    if (!threaded) omp_set_num_threads(1);
    if (entry >= 0 && entry < FlowThreadSwitches) StepTeamSize[entry] = omp_get_max_threads();
}

StepTeam::~StepTeam() { omp_set_num_threads(saved_); }
