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

// The k and epsilon rows 3 and 4 of the coupled solver (F 170) over FirstCell..LastCell, after
// the solver zeroed them: CsourceSize[3] := the standard production (left at 0 in wall cells),
// CapCoupled[3] := 1000 V eps / k, CsourceSize[4] := 1.44 x 1.3 P eps / k, CapCoupled[4] :=
// 1920 V eps / k; TurbulenceModel 1 scales row 3 by 0.719 after row 4 is formed, 2 to 7 write
// nothing. Sets entry 0 of Cu, Cv and Cw to 0.
void ComputeCoupledTurbulenceSources();
