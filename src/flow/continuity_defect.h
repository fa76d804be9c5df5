// Source of the pressure-correction equation: the mass defect of every cell with the storage terms
// of a moving surface and the discharges of the inflow and outflow groups.
#pragma once

// Csource of FirstCell..LastCell := the negated net mass outflow of each cell (kg/s), then the
// level-change and surface-change sinks, the storage terms on Cap, the group discharges in force
// (GroupDischarge, NetGroupDischarge) and their corrections on the group cells, the coarse-level
// gathering and the hydrostatic outflow columns. One process only: the exchange of interface
// fluxes with neighbouring blocks is refused in this build.
void ComputeContinuityDefect();

// F 271 above 0 divides by the time step: a steady run with it ends with a message.
void RefuseLevelChangeWithoutTimeStep();
