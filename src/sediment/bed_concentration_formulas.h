// The bed concentration by the classical transport formulas that F 10 names (A Ackers-White,
// E Engelund-Hansen, I Einstein-Brown bed load, M Meyer-Peter-Mueller, S Shen-Hung, Y Yang), the
// start-up routine suspinit, and the choice between them and van Rijn's method in a sediment step.
#pragma once

// True for the six letters of F 10 that name a transport formula.
bool IsTransportFormula(char letter);

// Bconc[1..NoSizes], Bd90, Bedform and Broughness of every wet column of the bed cells
// FirstBedCell..LastBedCell by the formula of F 10; the process log is held open during the call.
// Returns 0; Einstein's formula on a bottom cell at rest under moving water ends the run (status 1).
int ComputeBedConcentrationFormulas();

// The bed concentration of one sediment step: nothing with F 111 1, concRijn for F 10 R, the
// transport formulas for their letters, nothing for another letter.
void ComputeBedConcentration();

// Refuses (status 1) at the start of task S what the formula of F 10 cannot compute: a size
// without diameter, and for S and Y, which divide by it, a size whose fall velocity is not above 0.
void CheckSedimentFormulaSettings();

// Start-up of the bed concentration: logs the formula of F 10 (an unknown letter ends the run),
// checks the diameters (a missing one is logged and nothing is computed), then computes Bconc
// unless F 111 is 1. Returns 0.
int suspinit();
