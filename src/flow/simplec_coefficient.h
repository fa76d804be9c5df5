// The SIMPLEC coefficient of F 171 1 (CinvApSimplec), which the pressure-correction step uses in
// place of CinvAp, from the U equation of the momentum step.
#pragma once

// Before the neighbour sums of U: CinvApSimplec keeps the diagonal S_P (walls, sources, time term).
void SetSimplecCoefficientBeforeSums();

// After the sums and the relaxation (Cap = (S_P + sum a_nb) / alpha): CinvApSimplec := alpha /
// (S_P + (1 - alpha) sum a_nb) in every cell, 1 / Cap where that denominator is not above 1e-30
// (alpha 1 in a cell without wall, source or time term).
void SetSimplecCoefficientAfterSums();
