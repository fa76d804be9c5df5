// Dumps of single cells for whoever hunts a fault in a run: the shoreline corner cell with the
// largest continuity defect, the cells whose pressure correction runs away, and one cell chosen in
// the control file (F 218). Each appends its lines to the process log and changes no field.
#pragma once

// F 235 with F 1 'D': geometry, fluxes, pressures, velocities and residuals of corner cell c at
// inner iteration `inner`.
void DumpBugtrapTrekant(int c, int inner);

// F 183 1..99, after the p' solve (Cf points at p'): every cell of the active range with
// |Cf| > 100000 or Cap < 0.001. With F 183 1 the mode becomes 99 after the first such cell, so
// that the monitor stops the run with "Stopped for debug info".
void DumpPressureCorrectionDebug();

// F 218: the equation just solved (Cf points at its variable) at cell BugtrapCell.
void DumpBugtrapCell(int inner);

// DumpBugtrapCell when Iter is BugtrapIteration + 1, BugtrapCell is set and `inner` is 1 or 2
// (0, an inner iteration no driver numbered, never dumps).
void DumpBugtrapCellWhenDue(int inner);
