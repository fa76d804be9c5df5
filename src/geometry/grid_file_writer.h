// The writer of the unstruc grid file (task H, and the grid dump after a divergence).
#pragma once

// Writes the grid of the three-dimensional blocks as an unstruc file of the F 297 version:
// unstruc.dbg with F 257 above 1, unstruc.dry when a version-2 file leaves columns dry, else
// unstruc or "unstruc.mpi%d"; then the node files koomin.bed, koordina.t, the hand-over file
// "koordina.mpi%d.m" for the next block, koordina.si1 and koordina.si2. Returns the number of dry
// columns, -4 when the grid file cannot be created, 1 when a node file cannot be.
int WriteUnstructFile();
