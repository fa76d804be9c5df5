// Checks of the assembled coefficients: neighbour coefficients that no assembly step set, and the
// report of a cell whose central coefficient makes the equation system unusable.
#pragma once

// Writes cell c's coefficients, neighbours, fluxes, areas, viscosities and its column's bed and
// water levels to the process log, sets StopFlag and ends the process with status 1 ("Error,
// Cap(c) = ..." in the status line). Called by the momentum steps for a U central coefficient
// below 1e-30 or above 1e20.
[[noreturn]] void DumpCellCoefficientError(int c);

// F 223 1: every neighbour coefficient of FirstCell..LastCell below -0.01 (still at the -10 of
// MarkCoefficientsUnset) gets one line "Error in setting coefficients: ..." in the process log;
// the run goes on.
void CheckCoefficients();
