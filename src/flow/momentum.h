// The momentum step of an inner iteration: assembly and solution of U, V and W, and the inverse
// central coefficient of U that the face fluxes and the SIMPLE corrections use.
#pragma once

// The callers of the step differ in one point: the water-flow driver doubles the diagonal of
// corner cells (F 235 11 to 13) and steep-bed cells (F 291) after the under-relaxation, the
// modular driver doubles it (F 235 11 only) with the other sources, before the neighbour sums.
enum class MomentumCaller { Modular, WaterFlowDriver };

// U, V and W (W skipped with the fourth F 69 value) over FirstCell..LastCell and
// FirstSurface..LastSurface: coefficients once, then per component the wall laws, the pressure
// force, the boundary conditions and sources, the time term, the neighbour sums, the
// under-relaxation, the residual into MaxResidual and the solve. Leaves CinvAp = 1/Cap of U (a
// Cap of U outside 1e-30..1e20 ends the run with the cell's report) and Cf, Cf_old as found.
// `InnerIter` counts the inner iterations of the outer one from 1.
void SolveVelocityComponents(int InnerIter, MomentumCaller caller = MomentumCaller::Modular);

// Cap := (Cap + the neighbour coefficients of equation n, with the second neighbours of its
// second-order scheme and the lists of F 137) / RelaxVelocity over FirstCell..LastCell, and the
// relaxation source (1 - RelaxVelocity) phi Cap with the relaxed Cap, kg m/s2.
void AddNeighbourSumsAndRelax(int n, const double* phi);

// CinvAp := 1/Cap of U over FirstCell..LastCell; a Cap below 1e-30, above 1e20 or not a number
// ends the run with the report of the first such cell (after the loop, on the calling thread).
void SetInverseCentralCoefficient();
