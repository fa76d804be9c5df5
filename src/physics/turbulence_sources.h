// Production and dissipation of the k and epsilon equations, the source terms that the
// turbulence step assembles after the eddy viscosity and before the wall laws.
#pragma once

// For the equation `Equation` (5 k, 6 epsilon) and the cells first..last: Csource := the
// production P = Cnut (2 A + B) / Volume (W) from the Green-Gauss velocity gradients (F 272 1: the
// alternative Cnut sqrt(|(2A - B)(2A + B)|) / Volume), 0 in cells with a wall face; Cap := the
// implicit dissipation 1000 V eps / k (kg/s), and for epsilon Csource := 1.3 C1 P eps / k with
// Cap := 1000 C2 V eps / k (F 275), the RNG form for TurbulenceModel 1 and the k-omega-type
// constants for 15 and 16. Cap is assigned, not added to. TurbulenceModel 2 to 7 write nothing.
// F 272 above 1 and F 121 above 0, which would leave a term unwritten, are refused.
void ComputeTurbulenceSources(int first, int last);

// The k and epsilon rows 3 and 4 of the coupled solver (F 170) over FirstCell..LastCell: the terms
// of ComputeTurbulenceSources for equations 5 and 6 (Cap into CapCoupled, Csource into
// CsourceSize), the epsilon production scaled by 0.7692 where the segregated epsilon step reduces
// the viscosity by it, since the coupled rows share the momentum's Cnut. TurbulenceModel 2 to 7
// write nothing. Leaves Cap and Csource changed and Equation as found; sets entry 0 of Cu, Cv and
// Cw to 0.
void ComputeCoupledTurbulenceSources();
