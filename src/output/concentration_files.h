// The files that carry the sediment and water-quality state from one run to the next: con2res
// (suspended sediment per cell), compres (water-quality components per cell) and fracres (bed
// layers per grid column), their writers (tasks F and E) and their reader (task O).
#pragma once

// Task F, and the end of the morphology loop: refreshes the totals conc[0] and writes
// "con2res.new" ("con2res.mpi%d.new" with F 308, and without it for a process of rank above 0;
// with P 9 the next con2res.NNN or con2res.mpi<block>.NNN). 0 written, 1 not written (status
// "cannot open file '<name>' ").
int WriteCon2resFile();

// Task E, and every P 9 steps of a transient flow run: compres ("compres.mpi%d" with F 308;
// with P 9 the next compres.NNN or compres.mpi<block>.NNN). -1 without components (nothing
// written), 0 written, 1 not written (status "cannot open file 'compres' ").
int WriteCompresFile();

// "fracres.new": the bed layers of every column of every block record. 0 written, 2 not
// written (status "cannot open file 'fracres' ").
int WriteFracresFile();

// Task O: compres when there are components, con2res in a sediment run, then fracres unless
// F 306 gives the layers. 0 done, 2 fracres missing, 88 a column index outside the grid. A file
// that does not fit the grid or ends early ends the process: con2res and compres with -1,
// fracres (a layer whose fractions do not sum to 1, an unreadable value) with -3.
int ReadResultFractionFiles();
