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

// Wall terms of U, V, W, k and epsilon of every wall cell of FirstCell..LastCell into rows 0..4 of
// CapCoupled and CsourceSize (rows of wall cells cleared first); k and epsilon once per wall face.
// Stores Kappa 0.4 and Roughness floored at 1e-4.
void ApplyWallLawsAllEquations();
