// The hydrostatic (F 68 1) and 2D-spread (F 68 3) water-flow drivers: each outer iteration solves
// the flow of the 2D block (the last block record, one cell per water column) and carries it onto
// the columns of the 3D blocks; the hydrostatic driver then solves U and V of the 3D blocks under
// the carried pressure and takes the vertical velocity from continuity.
#pragma once

// Both end with "Solution converged" once the residuals of the 2D stage are below 0.001 and U and V
// of the 3D blocks change by less than 1e-5 of the largest speed in an outer iteration (steady
// runs, or F 221 1, of one block), else after K 1 outer iterations. Each column of the hydrostatic
// driver carries the unit discharge of its 2D cell, and its net inflow enters it over its depth, so
// that W from continuity puts nothing through the bed.
// Both return 1 after their outer iterations, 0 when they stopped (divergence, a continuity error
// or a bad U diagonal; StopFlag is then 1). A grid whose 2D block does not hold one cell per water
// column of the 3D blocks is refused before anything is computed (status 1).
int SolveFlowHydrostatic();
int SolveFlow2DSpread();

// Refuses the run unless the last block record is the 2D block with exactly one cell per water
// column of the 3D blocks; the message gives both counts.
void CheckColumnBlockMap();

// Every cell of each 3D column takes Pres of its 2D cell, with `all` also Cu, Cv, Ck, Ceps and
// Cnut, and then Cw = 0.
void TransferColumnBlockToColumns(bool all);

// Vertical face fluxes and W of the columns of FirstCell..LastCell from Csource, the horizontal
// net inflow of each cell (kg/s), by VerticalVelocityMode 0..4; one-cell columns are untouched.
void SetVerticalVelocityFromContinuity(int mode);
