// Source of the pressure-correction equation: the mass defect of every cell with the storage terms
// of a moving surface and the discharges of the inflow and outflow groups.
#pragma once

// Csource of FirstCell..LastCell := the negated net mass outflow of each cell (kg/s), then the
// level-change and surface-change sinks, the group discharges in force
// (GroupDischarge, NetGroupDischarge) and their corrections on the group cells, the coarse-level
// gathering and the hydrostatic outflow columns. One process only: the exchange of interface
// fluxes with neighbouring blocks is refused in this build.
void ComputeContinuityDefect();

// Storage of a moving surface on Cap of the columns (transient runs with F 36 above 0), added after
// the central coefficients are summed so that it stays in the equation: F 284 1 spreads
// Barea RelaxPressure InnerIterations / (9.81 dt) over the column, 2 puts Barea^2 1000 CinvAp on
// the top cell (the top-face flux that the top cell's velocity carries, p' 0 above it), 3 on
// every cell. F 36 50 takes 2 when F 284 is 0: its top faces carry the top cells' velocity fluxes.
void AddSurfaceStorage();

// F 271 above 0 divides by the time step: a steady run with it ends with a message.
void RefuseLevelChangeWithoutTimeStep();
