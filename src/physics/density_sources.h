// Density-gradient sources of a water body whose density follows its temperature (component 0 of
// Ccomp) and the weight of suspended sediment, added to the momentum equation `Equation`.
#pragma once

// With F 67 1 and F 40 above 0: for U and V the baroclinic force of one variant (1 depth-matched,
// 2 depth-mean, 3 and 4 level; the level variants also leave CdensPresI, CdensPresJ, FdensPres),
// for W the stratification term (variant 5). Acts on the columns of FirstCell..LastCell.
void AddDensityGradientSources();

// Variant of the U and V force that the settings choose: 1 to 4, or 0 for none.
int DensityGradientVariant();

// Weight of the suspended sediment for W: Csource -= 1000 V 9.81 F 11 F 18 conc[0].
void AddSedimentBuoyancySource();
