// Task N with F 248 1: the bed material as an elastic solid under its own weight. The
// displacements are solved as equations 3, 2 and 1 in Cw, Cv and Cu with the flow's equation
// machinery; the normal stresses follow, and every cell is classed by the ratio of its horizontal
// to its vertical normal stress (CfillRatio, CwetStatus).
#pragma once

// K 1 passes of the displacement equations, stresses and classification over the whole grid; 0.
// An F 259 other than 2, 5 or 9, or elastic constants of F 247 that give no solid, end the run
// with status 1 before anything is changed.
int ComputeBedStresses();

// Neighbour coefficients of displacement equation n (1 u, 2 v, 3 w) on the surfaces
// firstSurface..lastSurface by F 259 (9, 2 or 5); the six coefficients of every cell are cleared
// first, the second-neighbour ones too.
void SetStressCoefficients(int n, int firstSurface, int lastSurface);

// sigma_x (Cstress row 0) and sigma_z (row 2) of every cell from the displacements, by the
// variant (9, 4, or any other); variant 9 also sets row 4 = row 6 / row 2 and row 1 = row 5 /
// row 2 (0 where row 2 is 0).
void ComputeNormalStresses(int variant);

// r = |(sigma_x - sigma_z) / (sigma_x + sigma_z + 1e-20)| into CfillRatio and its class into
// CwetStatus: 2 above 1.1, 1 from 0.9 to 1.1, 0 below 0.9.
void ClassifyStressRatios();

// F 324 1 or 2: divergence terms of the displacements added to Csource of equation Equation
// over the cells first..last. No task calls it.
void AddDivergenceStressSources(int first, int last);
