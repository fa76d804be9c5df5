// Water mass fluxes through the surfaces (Fflux, kg/s, positive from Fcell1 to Fcell2): the
// interpolated velocity flux with a Rhie-Chow pressure term of the collocated grid, for every
// flow driver and for the sediment, water-quality and free-surface routines.
#pragma once

// 1 over the under-relaxation factor of U, V and W in force; set by the flow drivers (1).
extern double RelaxVelocityInverse;

// Fflux of the surfaces first..last by the Rhie-Chow variant in force (F 113, F 69, F 36, F 235),
// then the nest-link surfaces (set to 0), the multi-neighbour sides, the F 203 limit and the
// top-surface rule. Threads its own surface loop; call it from sequential code. A range with last
// below first computes no surface but still runs the nest-link and multi-neighbour steps.
// An F 113 above 8 with an F 69 sixth value below 1 (or F 113 0 with a negative one) would compute
// no flux at all: it ends the process with status 1.
void ComputeSurfaceFluxes(int first, int last);

// The per-surface part for one thread's slice inside a driver's parallel region: the fluxes of
// first..last with the F 203 limit and the top-surface rule. After all slices the driver calls
// FinishSurfaceFluxes once.
void ComputeSurfaceFluxesOfSlice(int first, int last);
// The steps that write surfaces outside any range: the nest-link surfaces and the multi-neighbour
// sides (F 137).
void FinishSurfaceFluxes();
