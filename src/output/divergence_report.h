// What the run leaves when the flow solution diverges, and the numbered grid snapshots of the
// morphology loop.
#pragma once

// The iteration monitor's divergence stop: the diagnosis of the cell of the largest continuity
// defect in the process log; with F 257 above 0 the grid dump unstruc.dbg and the result dump
// result.csh (F 257 is 2 afterwards); then the G 24 default list when none is given and, with
// F 48 = 91 from now on, the results with the numbered ParaView plan view of the whole grid.
void ReportDivergence();

// Writes the grid in the version-1 unstruc layout to the first free "unstruc.%d" (unpadded; a
// process of rank above 0 "unstruc.mpi<block>.%d") when Iter is a multiple of the first F 101
// integer (0: at every call). A snapshot that cannot be written ends the process with -3.
void WriteNumberedUnstruc();
