// The small result files of the dispatcher: the point dump, the bed points, the wall outline, the
// depth and speed classes of habitat, and the two checks written to boogie.spe.
#pragma once

// KetroPkt.dat (the next free ketro_NNNNN.dat with P 10 or P 15): per cell its centre, u v w,
// p, k, eps, eddy viscosity and total concentration. A file that cannot be written ends the
// process with -3.
void WritePointDump();

// beddata.sim: x, y and the bottom-face level of every bottom cell; skipped silently when it
// cannot be written.
void WriteBedData();

// pelkor: the midpoint of the bottom edge of every side of a bottom cell without a neighbour,
// south, east, north, west; skipped silently when it cannot be written.
void WriteWallOutline();

// The files below return false, with a warning in the log, when they cannot be written; the
// dispatcher then stops its call.

// habitat: the bed area in 20 depth classes and 20 depth-averaged speed classes over the columns
// of FirstCell..LastCell. While the largest depth or speed is 0 every column goes to class 0.
bool WriteHabitat();

// boogie.spe: the fraction of the bed area of FirstCell..LastCell sloping more than 17 degrees
// in the direction of the surface flow.
bool WriteSlopingAreaFraction();

// boogie.spe: mass flux and 1000 u A through the east faces of a column line of block record 1,
// starting near the middle of the block.
bool WriteDischargeCheck();
