// The bed result file: node levels of the three-dimensional blocks and, per bed cell, the
// roughness, bedform height and bed-layer thicknesses and fractions; written with the results,
// read back for a restart by task R.
#pragma once

// Writes "bedres.t" ("bedres.mpi%d.t" with F 308), or the next free bedres.NNNN
// (bedres.mpi<block>.NNNN) with P 10 or P 15. Writes nothing while there are no bed cells or the
// bed arrays do not exist. A file that cannot be written ends the process with -3 and leaves an
// earlier file of the same name as it was.
void WriteBedresFile();

// Reads `bedres` ("bedres.mpi%d" with F 308): checks its counts against the control file, stores
// the node levels, rebuilds the grid from them (Unstructure, metric, RebuildColumnIndex) and then
// reads the bed cells. False, with "Have not used 'bedres' file" in the log, when it is missing;
// a refused file ends the process.
bool ReadBedresFile();
