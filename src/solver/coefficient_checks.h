// Report of a cell whose central coefficient makes the equation system unusable.
#pragma once

// Writes cell c's coefficients, neighbours, fluxes, areas, viscosities and its column's bed and
// water levels to the process log, sets StopFlag and ends the process with status 1 ("Error,
// Cap(c) = ..." in the status line). Called by the momentum steps for a U central coefficient
// below 1e-30 or above 1e20.
[[noreturn]] void DumpCellCoefficientError(int c);
