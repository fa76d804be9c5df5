// Convection-diffusion coefficients of the equation being assembled: from the surface mass fluxes
// (kg/s) and the eddy viscosity (kg/(m s)) the neighbour coefficients Cas..Cat (kg/s) of both
// cells of every surface, by the power-law scheme or, with K 6 = 1, the second-order upwind one.
#pragma once

// The coefficients of the surfaces first..last for `Equation`, then the transient scaling of F 61
// and, last, the lists of the cells with several neighbours on a side (F 137). Threads its own
// surface loops; call it once per assembly from sequential code. A second-order scheme without
// second-neighbour arrays is refused.
void AssembleConvectionDiffusionCoefficients(int first, int last);

// Second-order upwind (face value 1.5 U - 0.5 UU) for grids of regular orientation, surfaces
// first..last, with the second-neighbour coefficients; threads its own loop. The first surface
// whose Fcell1 sees it as a south, west or bottom side ends the process with -77, one whose
// Fcell2 sees it as a north, east or top side with -78, after one log line; the surfaces before it
// keep their coefficients. No transient scaling and no multi-neighbour step.
void AssembleSecondOrderUpwindCoefficients(int first, int last);

// Power-law weight A = max(0, (1 - 0.1 P)^5) of the Peclet number P = |flux| / (1e-20 + d).
double PowerLawWeight(double flux, double d);

// The per-surface part alone, for one thread's slice of the surfaces inside a driver's parallel
// region; power-law scheme only (the second-order convection pass adds across surfaces, and is
// refused here). After all slices the driver calls FinishConvectionDiffusionCoefficients once.
void AssembleConvectionDiffusionSurfaces(int first, int last);
// The step of the power-law scheme that is not per surface: in a transient run with F 61 above
// 1e-8 the six neighbour coefficients of every cell 1..NoCells times (1 - F 61).
void FinishConvectionDiffusionCoefficients();

// Power law for grids of regular orientation on the surfaces first..last (a whole range or one
// slice): the coefficients of the general power-law scheme without its transient scaling; a cell
// that sees a surface on an irregular side gets nothing for it and a line in the shared log
// boogie. No convective part enters through a surface with one cell.
void coefficient1(int first, int last);

// Damping of the vertical exchange through the horizontal surface s between the lower cell c1 and
// the upper cell c2 by the Richardson number of the temperature stratification (Ccomp[0]):
// ((1 + 10 F40 Ri)^-1.5)^(F 76 third value); exactly 1 when that exponent is 0.
double StratificationDampingFactor(int s, int c1, int c2);

// Extra exchange through the side surface s (kg/s) of F 176 modes 1 to 4; 0 on horizontal
// surfaces and for other modes.
double ExtraHorizontalExchange(int s, int c1, int c2);

// Reduced power-law pass: Cnut on every surface, the diffusion never below that of MinGamma, no
// damping, extra exchange or transient scaling.
void SetPowerLawCoefficients(int first, int last);

// Multiplier of the face diffusivity for the current `Equation` and F 24 (Prandtl-Schmidt factors).
double DiffusivityMultiplier();
