// Simplified wall laws (F 305 1: one u+ function for all faces, Cmu 0.09 fixed) and the wall terms
// of the coupled five-variable solver (F 170), which fill all five coefficient rows in one pass.
#pragma once

// u+ for the dimensionless wall distance yplus and r = y / ks, by WallLawType (F 15): 0 rough log
// law floored by WallUplusBed, 5 smooth law with its sublayer, 8 transitional, any other r itself.
double ComputeWallLawUplus(double yplus, double r);

// Wall laws of equation `Equation` for cells first..last (inclusive) when F 305 is 1: wall cells
// cleared, then per wall face the friction of U, V, W; k and epsilon once per face group (east or
// west, south or north, top or bottom). Stores no global; u* and the terms take k floored by
// MinimumK (and never 0) and the cell roughness floored at 1e-6, so no term divides by zero.
void ApplyWallLawsSimple(int first, int last);

// Friction of wall face faceOf[P] (distance dist[P]) added to Cap[P] and Csource[P].
void AddWallShearMomentum(int P, const int* faceOf, const double* dist);
// k wall sink and production with the distance dist[P].
void AddWallTermsTurbulentEnergy(int P, const double* dist);
// Epsilon wall value imposed with 1e30 with the distance dist[P] (TurbulenceModel up to 13 and 16).
void FixWallEpsilon(int P, const double* dist);

// Wall terms of the coupled rows 0..4 (U, V, W, k, epsilon) over FirstCell..LastCell: those of
// ApplyWallLaws for equations 1, 2, 3, 5 and 6, the rows of a wall cell replaced by them, those
// of any other cell added to; rows 3 and 4 untouched with TurbulenceModel 4 to 7. Leaves Cap and
// Csource changed and Equation as found.
void ApplyWallLawsAllEquations();
