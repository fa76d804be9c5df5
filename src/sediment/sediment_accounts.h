// Sediment mass accounts of the morphology loop: the run totals that the loop, the inflow
// conditions and the bed updates add to, the bed and suspended masses of each step, the group
// discharges and outflow mass of each step and the bed volume change since the start.
#pragma once

#include "common/settings_letters.h"   // MaxSizeSlots

// Run totals in kg (volumes in m3); per-size tables hold sizes 1..NoSizes, slot 0 unused.
extern double InflowMass;                            // entered through the inflow groups
extern double InflowMassSize[MaxSizeSlots];
extern double OutflowMass;                           // left through the outflow groups
extern double OutflowMassSize[MaxSizeSlots];
extern double BedChangeMass;                         // bed change, Bedmove x area x 1000 x s x SolidFraction
extern double BedChangeSize[MaxSizeSlots];           // bed change per size over SedimentDensity
extern double BedLayerMassStart[MaxSizeSlots];       // bed mass of each size in all layers at the start
extern double BedLayerMassChange[MaxSizeSlots];      // bed mass now minus at the start
extern double SuspendedVolume[MaxSizeSlots];         // sum of conc x Volume, m3
extern double SuspendedMass1[MaxSizeSlots];          // suspended mass after the bed change
extern double SuspendedMass2[MaxSizeSlots];          // the same after the grid update
extern double NonErodibleDefect;                     // erosion the two-layer updates found no material for
extern double BedMoveDefAbs;                         // absolute mass the grid-corner distribution left unplaced
extern double BedMoveDef;                            // the same, signed
extern double SuspVolumeDefect;                      // change of the suspended mass by the grid updates
extern double BedOutflowDefect;                      // mass removed at outflow edge columns (never reset here)
extern double BedVolumeChange;                       // V_bed: bed volume change since the start, m3

// Sizes the accounts cover: NoSizes, bounded by the per-size tables.
int AccountedSizes();

// Start of the loop: every total reset at the start is 0 and SuspendedVolume[s] is 1e-30 plus the
// suspended volume of size s over cells 1..NoCells. BedOutflowDefect keeps its value.
void ResetSedimentAccounts();
// Every total that ResetSedimentAccounts resets set to 0, SuspendedVolume included.
void ClearSedimentTotals();

// Bed mass of size s (kg) over the active bed cells: the two layers with SolidFraction for
// FlagTSC 1 and 2, every layer with its BsolidFraction for FlagTSC 3.
double BedMassOfSize(int s);

// After the initial bed: BedLayerMassStart[s] := the bed mass of every size.
void RecordBedLayerMassStart();

// After the bed change of a step: SuspendedVolume and SuspendedMass1 over the active cells.
void AccountSuspensionAfterBedChange();

// GroupDischarge of the step (timei weight not capped, so that a series starting after the
// present time is extrapolated), then the mass that each outflow group carried out in the step
// added to OutflowMass and OutflowMassSize.
void AccountGroupDischargesAndOutflow();

// After the grid update: BedChangeMass (FlagTSC 1 and 2), BedLayerMassChange, SuspendedMass2
// and BedVolumeChange from NodePlanes[1] and m_armap.
void AccountBedAndSuspensionAfterGridUpdate();
