// Task L: the explicit two-dimensional shallow-water equations (depth, hu, hv) on the 2D block that
// the grid generator appends with F 311, with the built-in channel case fed at its west edge.
#pragma once

// The whole of task L: set-up checks (F 311, a finished 2D block as the last block record; either
// refusal keeps its lines in boogie and ends the run with status 1), the initial state and inflow
// values, then K 1 time steps of F 33 seconds. A depth at or below zero ends the run with a line
// naming the step and the cell, status 1.
void SolveShallowWaterEquations();

// One time step `step` (from 0) on the active range of the 2D block: face values, cell update with
// Manning-Strickler friction, top point heights, metric, and "Iter %d" in boogie.
void AdvanceShallowWater(int step);
