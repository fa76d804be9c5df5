// Groundwater level of the porous block below the river (task G with F 262 1, and the bank check):
// horizontal conduction with storage, held at the river level under wet river columns.
#pragma once

// Advances Bgroundwater of the groundwater block's columns by the passes of F 262 (K 1 passes of
// one time step each with F 262 1, else 20 passes). The first call starts the levels from wlinit
// (1.1 m without it); without a groundwater block it ends the run after its error lines.
void ComputeGroundwater();
