// Eddy viscosity of the cells times the water density, kg/(m s): Cnut for the faces between
// horizontal neighbours and CnutVertical for the faces to the cells above and below, by the
// turbulence model of F 24, for the equation `Equation` about to be assembled.
#pragma once

// Closure, epsilon factor and stratification damping on the cells start..end, the near-bed
// vertical viscosity and the added and scaling terms; then the porous block (F 236) on the whole
// block and the bedform and bed-slope terms (F 290, F 281, F 144) on FirstCell..LastCell.
// Column values (models 7 to 13, bedform terms) come from the whole column, but a call writes
// only cells of its range, apart from those whole-block and whole-range steps. Called from
// sequential code it threads its own cell loops. Called inside a parallel region (one thread's
// slice), it runs as ComputeEddyViscosityOfSlice.
void ComputeEddyViscosity(int start, int end);

// One slice of the active range in a driver's parallel region: as ComputeEddyViscosity, but the
// porous-block and whole-range steps act on the slice's own cells (the slice that reaches
// LastCell also sets porous cells outside the active range), so that slices covering the active
// range give each cell each term once, as one call over the active range does.
void ComputeEddyViscosityOfSlice(int start, int end);
