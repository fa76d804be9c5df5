// An in-memory box channel for the flow tests: ni x nj x nk hexahedra built through the real grid
// routines (generator, geometry, column index), so the tests see the numbering of a real run.
#pragma once

struct BoxChannel {
    int ni = 10, nj = 4, nk = 5;         // cells along the channel, across it, and in each column
    double length = 10.0;                // m, along x (i)
    double width = 4.0;                  // m, along y (j)
    double depth = 1.0;                  // m, bed at z = 0, water surface at z = depth
    int extraCells = 0;                  // room in the cell arrays beyond the grid (coarse levels)
    double x0 = 0.0;                     // m, x of the first cross-section's upstream face
};

// Sizes the stores for the channel, builds it as one flat block of structured columns 2..ni + 1,
// 2..nj + 1 and computes its geometry and column index. Call in a working directory after
// ResetStore() (StoreTest does both); the grid routines log to boogie.mpi1 there.
void BuildBoxChannel(const BoxChannel& box = {});

// The cell of column (i, j), 1-based along and across the channel, and level k from the bed.
int BoxCell(const BoxChannel& box, int i, int j, int k);
