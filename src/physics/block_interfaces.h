// Exchanges across the shared cross-sections of neighbouring blocks besides the equation
// coupling of boundary: the water levels of the shared node lines and the pressure coupling of
// F 316 (1 grid-line pressure source, 2 interface pressure source, 3 pressure relaxation).
// Every process of the chain makes the same calls in the same order; with one process they
// send nothing and change nothing.
#pragma once

// Tags 70, 71: the node lines i1 - 1 and i2 of block 1 take the surface levels (ColumnLevels at
// NoLevels) of the neighbours' nodes i1 and i2 - 1 beside them, for j = j1 - 1..j2.
void ExchangeBlockWaterLevels();

// F 316 3, tag 44: the first cross-section takes 0.2 of the upstream block's pressure there and
// keeps 0.8 of its own; the last one is sent downstream.
void RelaxInterfacePressure();

// F 316 2, tag 44: for Equation 1 and 2, the difference between the pressures of a shared cell
// in the two blocks drives a source on the interface cells; other equations only exchange.
void AddInterfacePressureSource();

// F 316 1, tag 41: the pressures beyond the interface on the far side of each block's shared
// cross-section give the x and y pressure gradient of the interface cells in first..last
// (Equation 1 and 2; other equations only exchange).
void AddGridLinePressureSource(int first, int last);
