// The turbulence step of an inner iteration: assembly, under-relaxation and solution of the k and
// epsilon equations of the k-epsilon family.
#pragma once

// The callers differ in their relaxation factors: the water-flow driver takes RelaxK and
// RelaxEpsilon, which the monitor's flushes halve; the other drivers take the K 3 factors as the
// set-up accepted them (WorkingRelaxation). The water-flow driver alone also runs the block
// correction of K 5 1 to 3 before the solve and solves epsilon by vertical lines with F 186 1.
enum class TurbulenceCaller { Modular, WaterFlowDriver };

// Equation `equation` (5 k, 6 epsilon) over FirstCell..LastCell and FirstSurface..LastSurface:
// eddy viscosity, cleared neighbour coefficients, production and dissipation, wall laws,
// convection-diffusion coefficients, boundary conditions, the vegetation read and interpolation
// (F 115, no term for k and epsilon), the extra diagonal of dead-end cells
// (F 96 1), the time term, the neighbour sums, the under-relaxation, the residual into
// MaxResidual[equation] and the solve in place in Ck or Ceps. Afterwards k is at least MinimumK
// (F 138) and epsilon at least 1e-16 in every cell of the range. Leaves Equation = equation, Cnut
// as computed for that equation, and Cf, Cf_old and Cf_old2 as found. Nest links, wind stress
// (F 52) and the restriction of nested solutions (F 261 3) are not in this build and end the run.
// K 5 10 with F 168 applies the multigrid correction before the solve. With F 206 > 0 the
// power-law coefficients come from coefficient1 in one sequential call when the first G 50 value
// is non-zero, and for the water-flow driver's k on the threads of its cell terms; both give the
// coefficients of the general assembly on grids of regular orientation.
void SolveTurbulenceEquation(int equation, TurbulenceCaller caller = TurbulenceCaller::Modular);
