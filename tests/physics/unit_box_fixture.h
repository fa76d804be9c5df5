// Boxes of unit cells with their geometry for the flow-physics kernels: the small store, one or
// more boxes, then metric for the wall flags, normals and far cells.
#pragma once

#include <gtest/gtest.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"
#include "physics/transient_terms.h"
#include "solver/equation_system.h"

class UnitBoxTest : public StoreTest {
protected:
    UnitBoxTest() { Cf_old2 = nullptr; }
    ~UnitBoxTest() override { Cf_old2 = nullptr; }

    // The store with the settings in force (they decide the optional arrays); call before Box.
    static void Allocate() { AllocateSmallGrid(); }

    // Appends an nx x ny x nz box (after the earlier ones, placed at x0) and recomputes the geometry.
    void Box(int nx, int ny, int nz, double x0 = 0.0)
    {
        nx_ = nx;
        nz_ = nz;
        first_ = NoCells;
        BoxPlacement at;
        at.x0 = x0;
        at.i0 = x0 > 0.0 ? static_cast<int>(x0) : 0;
        AddBox(nx, ny, nz, at);
    }
    static void Geometry() { ASSERT_FALSE(ExitCodeOf([] { metric(); })); }

    // Cell (i, j, k) of the last box: columns with j outer and i inner, each from the bed up.
    int Cell(int i, int j, int k) const { return first_ + 1 + k + nz_ * (i + nx_ * j); }

    // The store with the rows of the coupled solver (F 170), walls on the bed and sides, and an
    // nx x ny x nz box as the active range.
    void CoupledBox(int nx, int ny, int nz)
    {
        CoupledSolverMode = 1;
        Allocate();
        WallMode = 0;
        Box(nx, ny, nz);
        Geometry();
        FirstCell = 1;
        LastCell = NoCells;
    }

    static void Fill(double* a, double v)
    {
        for (int c = 0; c <= NoCells; ++c) a[c] = v;
    }

private:
    int nx_ = 1, nz_ = 1, first_ = 0;
};
