// The coupled five-variable flow solver (F 170): U, V, W, k and epsilon solved together with one
// coefficient set.
#pragma once

// Explicit pressure-gradient sources of the U, V and W rows (CsourceSize[0..2]) of FirstCell..
// LastCell: central differences of Pres per index direction, one-sided where a neighbour is
// missing (second order for x and y with F 69 fifth value), 0 across a blocked or interface face
// (negative neighbour) or with no neighbour at all; weighted by the summed face area vectors.
void AddPressureGradientSources();

// Steps of one inner iteration up to the solve: the coefficients of Equation 1, the rows
// CfCoupled := U, V, W, k, epsilon, then over the active cells CapCoupled and CsourceSize from the
// turbulence sources, the segregated wall terms (of k and epsilon not for F 24 4 to 7), the
// deferred correction of the epsilon diffusion (k-epsilon models), the pressure gradient, the
// inflow rows, the block interfaces, the time term, the neighbour sums and the under-relaxation.
// The central coefficients are not yet inverted.
void AssembleCoupledRows();

// Task W with F 170: outer iterations of inner iterations, each one coefficient set (Equation 1)
// for U, V, W, k and epsilon, their sources and wall terms, the five-variable sweep, then the SIMPLE
// pressure correction and the water-quality components; the free-surface updates (F 36 0 with G 6,
// 2 to 10; method 6 returns right after its update), the driver's own log lines and its
// convergence, divergence (also a NaN residual) and continuity stops (StopFlag 1, the run then
// ends non-zero). On several processes or in block mode every stop is agreed, the convergence
// stop and the transient early end are off, and a steady run writes its results at the end.
// F 137 or F 152 with F 170 is refused (status 1), as are services this build does not hold.
int SolveFlowCoupled();

// F 170 together with F 137 1 or more or F 152 1 or more ends the run with status 1 and a message
// naming both data sets: the coupled rows leave the multi-neighbour lists out, and the driver
// solves no coarse level.
void RefuseCoupledSolverCombinations();
