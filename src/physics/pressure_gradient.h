// Pressure force of the momentum equations by the F 114 schemes, the inlet pressure cap of a block
// and the pressure integral of a water column below a level.
#pragma once

// Subtracts the pressure differences across each cell of start..end times its face areas from
// Csource of equation `Equation` (1 U, 2 V, any other value W), by PressureGradientScheme (F 114).
// Schemes 6 and 7 are refused in this build; 8 and negative values add nothing. Writes only the
// cells of its range, so threads may call it on their own slices.
void AddPressureGradientSource(int start, int end);

// F 317: every cell of FirstCell..LastCell whose pressure exceeds P0 + 9810 Pa is set to P0, the
// pressure of the bottom cell of the block's inlet column. Sequential.
void CapBlockPressure();

// Pressure integrated from level z (m) up to the top of `cell`, walking down its column, Pa m;
// 0 for a cell number below 1.
double IntegratePressureBelowLevel(int cell, double z);
