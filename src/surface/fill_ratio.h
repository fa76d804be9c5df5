// F 236 above 1: the water surface of a porous block located inside the flow iteration. Every cell
// gets a fill ratio CfillRatio from the pressure field (1 at the surface, above 1 above it), every
// column a water level BwaterLevel and every cell a wet/dry status CwetStatus (2 or more: above the
// surface). Four variants, chosen by F 289. Sequential, in the process that owns the block.
#pragma once

// F 289 0: relaxed fill ratio with a velocity term, counted status, level from the status.
void UpdateWaterLevelFromPressureCounted(int block);
// F 289 1: the fill ratio solved as a transport-type equation (Cf on CfillRatio for the solve).
void ComputeFillRatio(int block);
// F 289 2: relaxed and smoothed fill ratio, level where it passes 1, status from the level.
void UpdateWaterLevelFromPressure(int block);
// F 289 3: fill ratio from integrated pressure differences, counted status.
void ClassifyWetCells(int block);
