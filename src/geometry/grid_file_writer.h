// The writer of the unstruc grid file (task H, and the grid dump after a divergence).
#pragma once

#include <cstdio>

// Writes the grid of the three-dimensional blocks as an unstruc file of the F 297 version:
// unstruc.dbg with F 257 above 1, unstruc.dry when a version-2 file leaves columns dry, else
// unstruc or "unstruc.mpi%d"; then the node files koomin.bed, koordina.t, the hand-over file
// "koordina.mpi%d.m" for the next block, koordina.si1 and koordina.si2. Each replaces an earlier
// file only once written completely; one that may not be written (read-only) ends the run with -3
// and stays as it was. Returns the number of dry columns.
int WriteUnstructFile();

// Writes the whole grid in the unstruc layout of `version` (1 to 4): the header, and for all but
// version 4 the points, cells and surfaces; the block records, connections, connecting surfaces,
// the nine discharge groups and ten releases; the column data (versions 1 and 2 rows of bottom
// cells); and for all but version 4 the nest links.
void WriteUnstrucLayout(std::FILE* f, int version);

// The block number of this process's own files: F 308's, or without it, in a run of several
// processes, the rank plus one for every process but the first; 0 for none.
int OwnFileNumber();
