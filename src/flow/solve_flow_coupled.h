// The coupled five-variable flow solver (F 170): U, V, W, k and epsilon solved together with one
// coefficient set.
#pragma once

// Explicit pressure-gradient sources of the U, V and W rows (CsourceSize[0..2]) of FirstCell..
// LastCell: central differences of Pres per index direction, one-sided where a neighbour is
// missing (second order for x and y with F 69 fifth value), 0 across a blocked or interface face
// (negative neighbour) or with no neighbour at all; weighted by the summed face area vectors.
void AddPressureGradientSources();
