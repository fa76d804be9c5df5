// Drivers that run the water-flow driver on a part of the grid: the porous block alone (task D)
// and grid sequencing over the coarse column levels of F 152 (task W).
#pragma once

// Task D: the flow of the highest-numbered porous block with the F 326 time step and outer
// iterations; TimeStep is given back afterwards. Without a porous block nothing is computed.
void SolveFlowSingleBlock();

// F 152: the flow restricted onto the coarse column levels, then one pass from the coarsest level
// to the finest, each level (at most 300 outer iterations) carrying its correction to the next finer
// one, and the finest level solved to its own convergence within K 1 (20 passes of the driver in
// the sediment loop). Ends on level 1 (the active range of the 3D grid, CurrentGridLevel 1).
void SolveFlowGridLevels();
