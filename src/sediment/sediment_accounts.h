// Sediment mass accounts of the morphology loop: the run totals that the loop, the inflow
// conditions and the bed updates add to, the bed and suspended masses of each step, the group
// discharges and outflow mass of each step and the bed volume change since the start.
#pragma once

#include "common/sediment_totals.h"

// Sizes the accounts cover: NoSizes, bounded by the per-size tables.
int AccountedSizes();

// Start of the loop: every total reset at the start is 0 and SuspendedVolume[s] is 1e-30 plus the
// suspended volume of size s over cells 1..NoCells. BedOutflowDefect keeps its value.
void ResetSedimentAccounts();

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
