// What kread does after its first pass: summary lines, combination checks, the structured store,
// the default structured grid and the auxiliary input files.
#pragma once

// From the level range of geodata to the sum of the bed fractions, with the structured store.
void CompleteSettingsAfterFirstPass();
// The default structured grid and the auxiliary input files cyclic, inflow and inspace.
void CompleteSettingsAfterSecondPass();
