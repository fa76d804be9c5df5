// Sources of the water-quality component being solved: point releases, inflow loads of the
// discharge groups and M data sets, surface and bed fluxes, volume reactions, the process terms,
// bed erosion, the surface heat balance and the vertical transfers.
#pragma once

// Adds to Cap and Csource of cells 1..NoCells, for the component e = Equation - 8, everything of
// its equation that is not transport, in a fixed order of steps. The caller has set the transport
// coefficients and the transient term and solves afterwards. Refuses (status 1) type 2149 and,
// without timei rows, the types that read irradiance, air temperature or wind. A steady run
// applies no release (one warning in the log).
void AddWaterQualitySources();
