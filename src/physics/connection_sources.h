// Nest links: surfaces on the open edge of a nested block whose cell takes its inflow from four
// donor cells of the enclosing block.
#pragma once

// Refreshes BlockNested and, for Equation 1, 4, 5 and 8, the link weights (kg/s carried from each
// donor) and fluxes (m3/s into the nested cell); adds the donors' inflow to Cap and Csource of
// the link cells for equations 1, 2, 3, 5, 6 and the sediment sizes; for p' (Equation 4) balances
// each nested block's outflow against its inflow (F 280) and adds the link fluxes to Csource.
// Nothing beyond BlockNested with F 126 above 0.
void AddConnectionSources();

// Per-cell residual of the current equation for cells first..last into its residual field
// (Cu_res.. with F 153 1, Cpres_res takes Csource for p'), otherwise into `field`.
void StoreEquationResidualField(int first, int last, double* field);
