// The porous groundwater block under the river bed of a source block (F 236 2 or more, F 262):
// a lower zone from the non-erodible level to the groundwater level, layered cells above it.
#pragma once

// 0 until the groundwater block has been built once in the process, then 1.
extern int GroundwaterBlockBuilt;

// Rebuilds block s + 1 under block s, discarding the cells, surfaces and points after block s,
// and ends with the active ranges of G 25. A structured grid too small in j ends the run.
void GenerateGroundwaterBlock(int s);
// F 289 second value: block s + 1 appended after the current counts, as one layered zone from the
// non-erodible level to the bed; the groundwater level is stored but shapes no cell.
void GenerateGroundwaterBlockVariant(int s);
// The standard block appended after the current counts, with a layered lower zone joined to the
// upper one and levels from the wet columns only; no caller.
void GenerateGroundwaterBlockAlt(int s);
