// The SIMPLEC coefficient of F 171 1 (CinvApSimplec), which the pressure-correction step uses in
// place of CinvAp, from the U equation of the momentum step.
#pragma once

// Before the neighbour sums of U: CinvApSimplec := RelaxVelocity / Cap where Cap (walls, sources,
// time term) is above 1e-30; the other cells are marked for the step after the sums.
void SetSimplecCoefficientBeforeSums();

// After the sums and the relaxation: a marked cell takes 1 / (Cap - the sum of its neighbour
// coefficients), the standard SIMPLEC form, finite for a relaxation factor below 1 (1 / Cap when
// that difference is not above 1e-30).
void SetSimplecCoefficientAfterSums();
