// Slope and bank terms of the van Rijn bed concentration: the transport and shear factors and
// the bank-erosion source at bank cells (F 214 to F 217), and the eight bed-slope variants of the
// critical shear stress (F 182 or F 7 B, F 109, F 274, F 204).
#pragma once

// Angle between the plane of normal (a, b, c) and the horizontal along the horizontal direction
// (f, -e), rad; (e, f) = (v, -u) gives the slope along the flow, (u, v) across it.
double ComputeBedSlopeAngle(double a, double b, double c, double e, double f);

// The bank terms of one column: transport factor, shear factor and bank source (1, 1, 0 without).
struct BankTerms {
    double transport = 1.0;              // f_T
    double shear = 1.0;                  // f_S
    double source = 0.0;                 // q_B, volume fraction
};

// True when any of F 214, F 215, F 216 and F 217 asks for bank terms.
bool BankTermsInUse();

// Bank terms of the column with bottom cell c, depth h and `dryNeighbours` dry structured
// neighbour columns inside its block (none: not a bank cell, no terms).
BankTerms ComputeBankTerms(int c, double h, int dryNeighbours);

// The F 109 parameters in force for a column: the global settings, or with F 274 above 1 the
// column's own values from the bedangle file.
struct SlopeParameters {
    double p1, p2, p3;
};
SlopeParameters SlopeParametersOf(int b);

// Critical shear stress of one size after the bed-slope variant ConcRijnVariant (1 to 8) at bed
// cell b with bottom cell c: max(t, SlopeParam3) theta (s - 1) 9810 d H + 1e-20, Pa. `evaluated`
// tells whether the variant applied; otherwise tauC is returned unchanged.
double SlopedCriticalShear(int b, int c, double tauC, double theta, double d, double hiding, bool bank,
                           const SlopeParameters& params, bool& evaluated);

// The factor t of variant v (1 to 8) for the bottom-face normal (nx, ny, nz), the bottom velocity
// (u, v) and the averaged nz of variants 1 and 2.
double SlopeVariantFactor(int variant, double nx, double ny, double nz, double nzMean, double u, double v,
                          const SlopeParameters& params);

// The nz of the bottom faces averaged along i and j over F 204's length around bottom cell c.
double AveragedBedNormalZ(int c);
