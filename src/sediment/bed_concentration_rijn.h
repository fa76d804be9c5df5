// The bed concentration by van Rijn's method (task I and the morphology loop with F 10 R): per
// wet water column of the active blocks and per size the concentration at the bed, Bconc, with
// the column's d90, bedform height and bed roughness.
#pragma once

// Refuses (status 1) an F 84 value that names no van Rijn formula and an F 251 value that names no
// Shields curve; task I and the morphology loop call it before their first concRijn.
void CheckBedConcentrationSettings();

// Refuses (status 1) a size whose diameter is below 1e-30 m: every formula divides by it.
void CheckGrainDiameters();

// Bconc[1..NoSizes], Bd90, Bedform and Broughness of every wet column of every block whose
// `active` is 1; the fraction checks of the top layer are logged to the shared boogie.
void concRijn();

// F 320: k of the inflow cells on the bed is copied from the cell behind them (1) or the one
// behind that (2 and 12).
void CopyInflowTurbulentEnergy();

// Task I: the settings check, then concRijn.
int RunBedConcentrationTask();
