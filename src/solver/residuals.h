// Residuals of the assembled equation: the normalised sum over a cell range that the iteration
// monitor compares with its limits, the per-cell residual fields of the graphics output, and the
// log dumps of cells with a large residual.
#pragma once

// Normalised residual of first..last for `Equation` (1..6): the sum of the cell residuals over
// ResidualNorm[Equation]; cells whose Cap is 1e15 or more are skipped. 0 for an empty range.
double ComputeResidual(int first, int last);
// The same, added to MaxResidual[Equation]; calls on different slices that run at once add safely.
// With residual fields the equation-4 sum is reduced by NetGroupDischarge before it is normalised.
void AccumulateResidual(int first, int last);
// Residuals of the five coupled rows over FirstCell..LastCell from the unknowns CfCoupled[0..4]
// as they are (left unchanged): the residual fields of U, V, W, k and epsilon, and MaxResidual[1,
// 2, 3, 5, 6] := the sum of |row residual| over ResidualNorm of that equation (cells whose
// inverted central coefficient is 1e-14 or less skipped).
void ComputeResidualFields();
