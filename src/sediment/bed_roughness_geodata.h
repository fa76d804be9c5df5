// Task K: the bed roughness of every water column of block 1 from the scatter of the geodata
// points about the column's bottom face, spread into the columns without points, written to
// bedrough.new for a later run to read with the grid.
#pragma once

// 0 when there are no geodata points (nothing is changed or written), else 1. Sets Croughness of
// the bottom cells of block 1, GridRoughness and Broughness, and writes bedrough.new (with F 308
// bedrough.mpi<block>.new; without it only rank 0 writes); a file that cannot be created or
// written ends the process with -3.
int ComputeBedRoughness();
