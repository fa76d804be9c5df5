// Transport of the water-quality components Ccomp[k], each by its own equation 8 + k on the
// coefficients assembled once under equation 8: task C in a frozen flow field, steady or through
// time steps, and one solve of every component inside a flow driver's loop.
#pragma once

// Task C: set-up (geometry, solver parameters, the fluxes of a grid without flow), coefficients
// once, then one steady pass or K 1 time steps from zero concentrations, each of F 33 inner
// iterations that solve every component in turn. Creates an empty timeo in a transient run with
// O events. Results stay in Ccomp.
void ComputeComponents();

// One solve of every component on the current flow: fluxes and coefficients under equation 8,
// then per component the transient term, the connection and water-quality sources and two solves
// over FirstCell..LastCell.
void SolveComponentTransport();
