// Readers of the auxiliary input files that kread takes after the control file: the level range
// of geodata, the cyclic and measured inflow profiles, and the inspace concentration polynomials.
#pragma once

// Without W 1: InitialWaterLevel and zdistrib 1..11 from the z range of the E records of geodata.
void ReadGeodataLevelRange();
// The cyclic inflow profiles of U, k and epsilon per level into CyclicU, CyclicK, CyclicEps.
void ReadCyclicFile();
// The measured inflow profiles per point and level into InflowU, InflowV, InflowThird, InflowK, InflowEps.
void ReadInflowFile();
// The inflow concentration polynomials: InspaceFlag, InspaceProfiles, InspaceTimes, InspaceConcentrations.
void ReadInspaceFile();
