// Coefficients of the sides on which a cell faces several cells of a finer column (non-conforming
// block interfaces, F 137): one list entry per neighbour, in kg/s like every coefficient.
#pragma once

// For the cells FirstCell..LastCell and the current `Equation`: with the power law the list
// entries and the neighbours' own coefficients toward the cell, with scheme 1 (K 6) the list and
// second-neighbour list entries alone; the cell's single coefficient on such a side becomes 0.
// Nothing with F 137 0.
void SetMultiNeighbourCoefficients();

// The p' coefficients of the multi-neighbour sides: 1000 A^2 CinvAp interpolated over each
// neighbour's surface toward the cell, into the cell's list entry and the neighbour's opposite
// coefficient; the cell's single coefficient on that side becomes 0. Nothing with F 137 0.
void SetMultiNeighbourPressureCoefficients();

// Whether F 137 is set and the lists exist, and the sum of cell c's list entries on its four sides
// (with `second` also of its second-neighbour lists), for the central coefficient.
bool MultiNeighbourListsPresent();
double MultiNeighbourListSum(int c, bool second);
