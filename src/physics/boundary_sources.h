// Boundary conditions and sources of one momentum equation that are not convection-diffusion
// coefficients: inflow and outflow, gravity, the weight of a porous block, temperature buoyancy,
// the deferred TVD correction and the diagonal reinforcements of dead-end, corner and steep cells.
#pragma once

// Everything of `Equation` (1 U, 2 V, 3 W) in its order, added to Cap and Csource of
// FirstCell..LastCell; the corner-cell (F 235 11) and steep-bed (F 291) doublings come last and
// double the diagonal assembled so far. Cf must point at the component (the doublings read it).
void ApplyBoundaryConditionsAndSources();

// The same without the two doublings, for the water-flow driver, which doubles the relaxed
// diagonal instead (DoubleCornerAndSteepCells after the under-relaxation).
void AddBoundaryTermsAndSources();

// Doubling of a cell: Cap := 2 Cap and Csource += Cap_before Cf. Corner cells (Ctrekant > 0)
// with CornerCellMode 11..lastCornerMode, then the steep-bed cells of SteepBedDiagonal 1, 2, 3.
void DoubleCornerAndSteepCells(int lastCornerMode);
