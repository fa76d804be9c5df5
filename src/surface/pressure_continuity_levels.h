// Node water levels moved without the column corrections of the pressure-difference equations:
// toward the level of the mean pressure around each node (method 2 of the regenerating update),
// from a zero-pressure level per column with critical depth in supercritical columns (method 10),
// and from the level change of each column's mass balance (methods 5, 6). Main thread only.
#pragma once

// Method 0, 2 of the regenerating update: every node toward the level its four columns' mean
// pressure gives against GlobZRef and GlobPresRef (weighted with a second reference cell), with
// the Froude raise of F 132 and the slope limit of F 148.
void ComputeFreeSurfaceOption2();

// Method 10: zero-pressure levels per column (downstream coupling, supercritical columns at bed
// plus critical depth, never below x, the column of `ref` held at x) by SweepBedCells 42, then
// every node relaxed toward the mean of level plus pressure head of its columns.
void ComputeWaterLevelsFromPressure(int ref, double x);

// Methods 5, 6: the level change of every column from the net horizontal inflow into its top cell
// (upwind column equation solved by SolveEquation), the plain mean added to each node.
void ComputeWaterLevelChangeFromContinuity();

// Methods 5 and 6 change the levels by the continuity of a time step. In a steady run (time step
// at most 1e-8) they are refused, naming F 36 and the methods for a steady run: without a time
// term the change follows every mass defect of an unconverged flow without bound, and vanishes
// for any surface once the flow is converged.
void RefuseSteadyContinuityLevels();
