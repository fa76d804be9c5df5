// The porous groundwater block under the river bed of a source block (F 236 2 or more, F 262):
// a lower zone from the non-erodible level to the groundwater level, layered cells above it.
#pragma once

// 0 until the groundwater block has been built once in the process, then 1.
extern int GroundwaterBlockBuilt;

// Rebuilds block s + 1 under block s, discarding the cells, surfaces and points after block s,
// and ends with the active ranges of G 25. A structured grid too small in j ends the run.
void GenerateGroundwaterBlock(int s);
