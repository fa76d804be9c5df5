// The ParaView file of the whole three-dimensional grid: a legacy VTK unstructured grid of
// hexahedra with the velocities and the G 24 quantities at the grid points.
#pragma once

#include <string>

// Writes every cell 1..NoCells and point 1..NoPoints to "ParaView3U.vtk" ("ParaView3U.mpi%d.dat"
// with F 308), or with P 10 or P 15 to the next free paru3_NNNNN.vtk (paru.mpi<block>.NNNNN.vtk).
// Point coordinates are doubles, attribute names carry no blanks and are unique in the file; a
// letter whose arrays this run does not hold writes 0 with one warning. A file that cannot be
// written ends the process with -3; a shared name is written by rank 0 alone.
void WriteParaViewUnstructured();

// The name of the next unstructured ParaView file of this process.
std::string ParaViewUnstructuredFileName();

// A value as a legacy VTK reader can read it into a float array: NaN becomes 0 and a magnitude
// beyond the float range the largest float of its sign; `replaced` counts the changed values.
double VtkFloatValue(double v, int& replaced);
