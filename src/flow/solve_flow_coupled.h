// The coupled five-variable flow solver (F 170): U, V, W, k and epsilon solved together with one
// coefficient set.
#pragma once

// Explicit pressure-gradient sources of the U, V and W rows (CsourceSize[0..2]) of FirstCell..
// LastCell: central differences of Pres per index direction, one-sided where a neighbour is
// missing (second order for x and y with F 69 fifth value), 0 across a blocked or interface face
// (negative neighbour) or with no neighbour at all; weighted by the summed face area vectors.
void AddPressureGradientSources();

// Task W with F 170: outer iterations of inner iterations, each one coefficient set (Equation 1)
// for U, V, W, k and epsilon, their sources and wall terms, the five-variable sweep, then the SIMPLE
// pressure correction; the driver's own log lines and its convergence, divergence (also a NaN
// residual, StopFlag 1) and continuity stops. F 137 or F 152 with F 170 is refused (status 1), as
// are the services the driver does not hold here (free surface, components, nesting links).
int SolveFlowCoupled();

// F 170 together with F 137 1 or more or F 152 1 or more ends the run with status 1 and a message
// naming both data sets: the coupled rows leave the multi-neighbour lists out, and the driver
// solves no coarse level.
void RefuseCoupledSolverCombinations();
