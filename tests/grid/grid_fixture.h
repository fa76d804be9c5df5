// A fixture for the grid generator: a control file with a 12 x 6 structured grid of 11 levels,
// blocks placed on nodes x = 10 (i - 1) + dx, y = 5 (j - 1), and a clean generator state.
#pragma once

#include <string>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/structured_store.h"
#include "grid/grid_work_maps.h"
#include "helpers/reader_fixture.h"

class GridFixture : public StoreTest {
protected:
    GridFixture() { ResetGridWorkState(); }
    ~GridFixture() override { ResetGridWorkState(); }

    // A new store and generator state for the next case of a table.
    static void Fresh()
    {
        ResetStore();
        ResetGridWorkState();
    }
    // Reads `control` holding the grid size (`levels` grid levels) and the extra data sets.
    void Read(const std::string& extra = "", int levels = 11)
    {
        const auto code = ReadControl("G 1 12 6 " + std::to_string(levels) + " 1\n" + extra);
        ASSERT_FALSE(code.has_value()) << "kread ended with " << *code << "\n" << Log();
    }

    // Appends a block over columns i1..i2, j1..j2 and places its nodes.
    static BlockRecord& AddBlock(int i1, int i2, int j1, int j2, double dx = 0.0)
    {
        BlockRecord& r = BlockRecords[++NoBlocks];
        r.i1 = i1, r.i2 = i2, r.j1 = j1, r.j2 = j2;
        for (int i = i1 - 1; i <= i2; ++i)
            for (int j = j1 - 1; j <= j2; ++j) {
                GridX[i][j] = 10.0 * (i - 1) + dx;
                GridY[i][j] = 5.0 * (j - 1);
            }
        return r;
    }
    // A flat block of `levels` cells per column spanning `height` below the level `top`.
    static BlockRecord& AddFlatBlock(int i1, int i2, int j1, int j2, int levels, double dx = 0.0)
    {
        BlockRecord& r = AddBlock(i1, i2, j1, j2, dx);
        r.layered = 0;
        r.levels = levels;
        r.fileReal1 = 2.0;
        r.fileReal2 = 10.0;
        return r;
    }
};
