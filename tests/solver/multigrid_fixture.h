// Boxes of unit cells on structured columns for the multigrid tests: a store with room for the
// coarse levels, blocks taking part in the pass, and a seven-point system with horizontal
// coefficient ax and vertical az between neighbours.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "helpers/reader_fixture.h"
#include "solver/equation_system.h"
#include "solver/multigrid_levels.h"

class MultigridTest : public StoreTest {
protected:
    // The stores for a structured grid of gridI x gridJ lines with `levels` node levels; F 168 in
    // force (1 unless set before) so that the multigrid links exist.
    static void Allocate(int gridI, int gridJ, int levels, int cells = 4000)
    {
        if (MultigridMode == 0) MultigridMode = 1;
        AllocateSmallGrid(gridI, gridJ, levels, {cells, 6 * cells, 4 * cells});
        for (double& r : ResidualNorm) r = 1.0;
    }

    // An nx x ny x nz box on columns i0 + 1.., j0 + 1.., active in the pass; its block number.
    static int Block(int nx, int ny, int nz, int i0 = 1, int j0 = 1)
    {
        BoxPlacement at;
        at.i0 = i0, at.j0 = j0, at.x0 = i0, at.y0 = j0;
        const int b = AddBox(nx, ny, nz, at);
        BlockRecords[b].active = 1;
        return b;
    }

    // Coefficient ax towards every horizontal neighbour, az towards the vertical ones, Cap their
    // sum plus `extra`, source 0, over cells 1..NoCells.
    static void Laplace(double ax, double az, double extra = 0.0)
    {
        for (int c = 1; c <= NoCells; ++c) {
            Cae[c] = Ccelle[c] ? ax : 0.0;
            Caw[c] = Ccellw[c] ? ax : 0.0;
            Can[c] = Ccelln[c] ? ax : 0.0;
            Cas[c] = Ccells[c] ? ax : 0.0;
            Cat[c] = Ccellt[c] ? az : 0.0;
            Cab[c] = Ccellb[c] ? az : 0.0;
            Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c] + extra;
            Csource[c] = 0.0;
        }
    }

    static void Impose(int c, double v)
    {
        Cap[c] += 1e20;
        Csource[c] += 1e20 * v;
    }

    static const BlockRecord& Level(int g) { return BlockRecords[ColumnLevelRecord() + g - 2]; }
    static int LevelCells(int g) { return Level(g).lastCell - Level(g).firstCell + 1; }
    // The coarse cell of level g anchored at column (i, j), 0 when none.
    static int CoarseAt(int i, int j, int g) { return CellIndexMap[i][j][g - 1]; }

    static std::vector<double> Values(const double* f, int first, int last)
    {
        return std::vector<double>(f + first, f + last + 1);
    }
};
