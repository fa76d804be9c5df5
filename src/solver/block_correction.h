// Accelerators run before the point sweeps: the additive block correction (one correction per grid
// plane of the structured blocks, a tridiagonal system along the grid index), the vertical line
// solver (each water column exact with its horizontal neighbours at their current values), and
// the column and multigrid-level summation of the coefficients, which no task calls.
#pragma once

#include "solver/equation_system.h"   // EquationSlots

// Corrections applied per equation since the store was set up (K 5 1 to 3 schedules).
extern long BlockCorrectionCalls[EquationSlots];

// Sums of one plane (or grid line) of an additive correction: the diagonal with the couplings
// that leave it, the couplings to the previous and the next plane, the summed residual.
struct CorrectionSums {
    double diagonal, lower, upper, rhs;
};

// Solves the tridiagonal chain sums[1..count] of additive corrections into correction[1..count]
// (a plane whose pivot vanishes beside its diagonal takes none); p is work space of count + 1.
void SolveCorrectionChain(const CorrectionSums* sums, int count, double* p, double* correction);

// Corrects Cf of the active 3D blocks for `Equation`: planes of constant j, then of constant i,
// each block alone (F 98 0) or chained across the blocks (F 98 1). Nothing with K 6 1 (and the
// second-neighbour arrays), with F 137, or with another F 98 value.
void ApplyBlockCorrection();

// One tridiagonal pass along the cell numbering over FirstCell..LastCell (1..NoCells with K 6 1):
// every column solved in the vertical, horizontal neighbours at their current values.
void SolveVerticalLines();

// Column cells after NoCells with the summed Csource, Cae, Caw, Can, Cas and Cap of each column
// of the 3D blocks, the coarse cells of the multigrid levels up to min(F 168, highestLevel) with
// the sums of their children, then the lateral coefficients added to the Cap of each of them.
void SumColumnCoefficients(int highestLevel, double spare);
