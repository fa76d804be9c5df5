// The momentum step of the hydrostatic and 2D-spread drivers: U and V on the active range with
// the eddy viscosity and convection-diffusion coefficients the caller has assembled (Equation 1).
#pragma once

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/unstructured_store.h"

// Mode 2: the range is the 2D block (one cell per water column); the wall laws, pressure force and
// boundary terms of each 3D column are summed into its 2D cell. Mode 3: the 3D blocks under the
// pressure carried over from the 2D block. Adds Coriolis (F 51), wind (F 52) and the baroclinic
// force (F 67 1 with F 40), relaxes, sets CinvAp = 1/Cap of U, the residuals and solves. A U
// diagonal below 1e-30 writes the cell's report to boogie, sets StopFlag and returns false at once.
bool SolveMomentumEquation(int mode);

// The first cell of the last block record of kind 1 (the 2D block), 0 when there is none.
int FirstColumnBlockCell();

// Calls f(top) for the top cell of every water column of the 3D blocks (records 1..NoBlocks - 1
// of nesting level 0 and kind 0), block by block and by increasing cell number: the order of the
// cells of the 2D block.
template <class F>
void ForEachColumnTop(F&& f)
{
    for (int r = 1; r <= NoBlocks - 1 && r < MaxBlockRecords; ++r) {
        const BlockRecord& k = BlockRecords[r];
        if (k.nestLevel != 0 || k.kind != 0) continue;
        for (int c = std::max(k.firstCell, 1); c <= std::min(k.lastCell, NoCells); ++c)
            if (Ccellt[c] == 0) f(c);
    }
}
