// Task S: the transient morphology loop. Each time step computes the water flow (or holds it),
// transports every grain size with its exchange with the bed, changes the bed layers and levels,
// moves the grid or accumulates the bed change, and keeps the sediment mass accounts.
#pragma once

// The whole task: entry checks, initial bed, iterGlobalMax steps and the end of the run. Fatal
// input errors end the process with the codes of the checks.
void morphology_tsc();

// The refusals of task S before any step: settings whose service this build does not hold, named
// by data set, and combinations the loop does not define.
void RefuseMorphologyServicesNotInThisBuild();
