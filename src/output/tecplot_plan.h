// The Tecplot plan view: one ordered two-dimensional zone with one point per water column of a
// block rectangle of the structured grid, holding the column centre, a level, the horizontal
// velocity of one cell of the column and the G 24 quantities.
#pragma once

#include <string>

// Writes the plan view of block record F 268 (record 1 unless F 268 names a record of at least two
// cells) as a zone of (i2 - i1 + 3) x (j2 - j1 + 3) points: the mean of the column's four corner
// nodes, the water level (P 3 level NoLevels + 1), the centre of the P 3 cell or the bed level,
// and the velocity of the P 3 cell; each item at its own level. `series` is not read,
// `block` only names the file (0: the whole grid). A file that cannot be written ends the process
// with -3; a shared name is written by rank 0 alone.
void WriteTecplot2D(int series, int block);

// The name of the next plan-view file: with P 10 or P 15 the next free tec2_NNNNN.dat
// (tec2.mpi<n>.NNNNN.dat with F 308), per block tec2_n<b>_NNNNN.dat; otherwise tecplot2.dat
// (tecplot2.mpi<n>.dat).
std::string TecplotPlanFileName(int block);
