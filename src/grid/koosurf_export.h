// Export of the structured grid nodes with bed and water levels to the koosurf files of the grid editor.
#pragma once

// Writes the nodes of the last block (NoBlocks) to koosurf; called when the grid arrays overflow.
void WriteKoosurf();
// Task A: block 1 cut along i into one piece per process; process r writes piece r + 1 to koosurf.mpi%d.
void WriteKoosurfPerProcess();
