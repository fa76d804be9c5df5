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
// Residuals of the five coupled variables over FirstCell..LastCell into CfCoupled[0..4] and the
// residual fields of U, V, W, k and epsilon.
void ComputeResidualFields();
