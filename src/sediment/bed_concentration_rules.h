// Rules of the bed-concentration formulas that every formula of the bed shares: the top bed layer,
// grain-size quantiles of a layer, the critical Shields curves, hiding, the normal distribution,
// the Rouse carry-down, the bedform height and the bed roughness of a water column.
#pragma once

// The bed layer whose fractions and thickness the formulas use: 1 in the two-layer bed of a
// run without F 37 3, otherwise BtopLayer[b].
int TopBedLayer(int b);

// Copies the fractions f[1..NoSizes] of layer `layer` of bed cell b into f (f[0] unused).
void LayerFractions(int layer, int b, double* f);

// Diameter of the grain-size curve of fractions f[1..NoSizes] (coarsest first) at passing
// fraction p (0.9 gives d90, 0.5 d50), interpolated between class centres, m.
double GrainSizeQuantile(const double* f, double p);

// Critical Shields parameter of curve `variant` (F 251: 0 to 3) at particle Reynolds number r.
double CriticalShieldsCurve(int variant, double r);

// Hiding factor of size n (F 169: mode 2 by d50, mode 4 by the fractions f); 1 otherwise and
// with one size.
double HidingFactor(int n, double d50, const double* f);

// Standard normal distribution function by the rational approximation 26.2.17 of Abramowitz and
// Stegun (absolute error below 7.5e-8), for y >= 0.
double StandardNormalDistribution(double y);

// Rouse factor carrying a concentration from reference level a to the centre z of the bottom
// cell in a column of depth h with exponent Z (already capped): the factor to multiply by,
// within F 110's RouseFactorMin..1 for z above a, its inverse for z below a, 1 within 1e-5.
double RouseCarryDown(double z, double a, double h, double Z);

// Bed shear stress of the column's bottom cell c by F 279, Pa.
double BedShearStress(int b, int c);

// Bedform contraction factor of the bed shear by F 172 for depth h, d90 and the bedform height
// of the previous call; finite where the bedform reaches the surface.
double BedformShearFactor(double h, double d90, double bedform);

// Grain-shear factor min(1, 3 d90 / ks)^0.25 of bottom cell c.
double GrainShearFactor(double d90, int c);

// Equilibrium bedform height of a column of depth h with mean grain size dm and mean transport
// stage tm, at most `thicknessLimit` and 3 h, m; 0 above stage 25.
double BedformHeight(double h, double dm, double tm, double thicknessLimit);

// Roughness of a bed with bedforms: 3 d90 + 1.1 B (1 - e^(-25 B / (7.3 h))), m.
double BedformRoughness(double d90, double bedform, double h);

// Roughness of the column by F 90 and F 103 from d90, the thickness of the two upper layers, the
// bedform height B and depth h; `current` where the settings name no formula, m.
double BedRoughness(double d90, double layers, double bedform, double h, double current);

// The same by the table of the transport formulas: F 103 0 and 1 only, and on a thin bed with
// F 103 0 max(Roughness, 3 L) in place of van Rijn's max(min(d90, Roughness), 3 L), m.
double FormulaBedRoughness(double d90, double layers, double bedform, double h, double current);
