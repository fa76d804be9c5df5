// Pass ranges, bottom-cell outflow of the discharge groups and the near-bed scalar coefficients
// of the morphology loop: what each flow pass computes, and what each step drains.
#pragma once

// The blocks and the cell, surface and bed-cell ranges of flow pass `pass` of the G 25 block
// passes: without G 25 the whole grid with every block of multigrid level 0 active; with G 25
// the blocks whose entry names the pass, the first bounds from the first of them and the last
// bounds from the last. False, with ranges and flags unchanged, when no entry names the pass.
bool SetActiveRangeForGroup(int pass);

// GroupDischarge of the step (timei weight capped at 1, so the first row holds before its
// time), then the outflow of every outflow group through the faces of bottom cells added to
// Boutflow[size] of their bed cells (by area for bcKind 0; for bcKind 1 the F 252 share by
// outward normal velocity and the rest by area) and, for size 1, taken from BboundaryFlux;
// nest links with inflow into a bottom cell add 1000 |flux|.
void UpdateInflowDischarges(int size);

// First-order upwind convection plus diffusion coefficients Cae, Caw, Can, Cas on the side
// faces first..last, for the near-bed velocity correction; a face with one cell gets only its
// upwind part, top and bottom faces nothing.
void SetScalarTransportCoefficients(int first, int last);
