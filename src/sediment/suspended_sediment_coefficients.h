// Convection-diffusion coefficients of the suspended-sediment concentration equation: the scalar
// transport coefficients with the fall velocity of the grain size in the flux of every horizontal
// surface, so that sediment settles through the water column.
#pragma once

// One grain size (FallVelocity[1]): Cae, Caw, Can, Cas, Cab, Cat of both cells of the surfaces
// first..last, then the transient scaling of F 61.
void AssembleSedimentCoefficients(int first, int last);

// Every size 1..NoSizes: the shared side coefficients Cae, Caw, Can, Cas and the rows CabSize[s],
// CatSize[s] of each size, then the transient scaling of F 61.
void AssembleSedimentCoefficientsMultiSize(int first, int last);

// Combinations of the sediment equations that task S does not book: cells with several
// neighbours on a side (F 137) with F 37 2 or 3 end the run naming both data sets.
void RefuseSedimentSchemesNotInThisBuild();
