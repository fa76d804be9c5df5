// The Tecplot brick file: the three-dimensional grid, or the part of it that F 268 selects, as one
// finite-element zone of bricks with the velocities and the G 24 quantities at the grid points.
#pragma once

#include <string>

// Writes "tecplfe.dat" ("tecplfe.mpi%d.dat" with F 308), or with P 10 or P 15 the next free
// tec3_NNNNN.dat, which carries no block number. F 268 0 writes the whole grid, 1 the grid up to
// the last block of nesting level 0, 2 the nested blocks after the last one that follows a block
// of level 0; any other value, or 2 without such a block, writes the whole grid with a warning.
// Cell values are averaged over the cells around each point, node letters interpolated between
// the two nearest structured nodes. A file that cannot be written ends the process with -3; a
// shared name is written by rank 0 alone.
void WriteTecplotFE();

// The name of the next brick file of this process.
std::string TecplotBrickFileName();
