// Wind stress on the top cells, the Coriolis force on U and V, and the Froude-number weighting of
// the free-surface methods.
#pragma once

// Wind of F 52 (or timei) for component 1 U, 2 V (shear on the top faces), 5 k and 6 epsilon
// (imposed in the top cells); nothing for 3 W. Top cells of FirstCell..LastCell.
void AddWindStress(int component);

// Coriolis force 1000 f (v, -u) V for Equation 1 and 2, with the F 80 implicit diagonal share.
void AddCoriolisAndF80Sources();

// Share of coefficient a by the Froude number Fr: the positive part above Fr 1, the negative part
// below, ramped to zero towards Fr 0.5 and 1.5, plus 0.05 |a|.
double WeightByFroude(double a, double fr);
