// The box channel set up for the suspended-sediment tests: sizes, F 37 and a time step chosen
// before the store is allocated, and the per-size equation completed as the morphology loop does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"

class SuspendedSedimentTest : public StoreTest {
protected:
    // The store for `sizes` sizes with F 37 `flag` and time step dt (s), then the channel.
    void Build(const BoxChannel& box, int sizes = 2, int flag = 2, double dt = 10.0)
    {
        NoSizes = sizes;
        FlagTSC = flag;
        TimeStep = dt;
        BuildBoxChannel(box);
        box_ = box;
        FirstCell = 1, LastCell = NoCells, FirstSurface = 1, LastSurface = NoSurfaces;
        FirstBedCell = 1, LastBedCell = NoBedCells;
    }
    int Cell(int i, int j, int k) const { return BoxCell(box_, i, j, k); }

    // CapSize = 1000 Volume / dt + the six coefficients of size s, CsourceSize = 1000 Volume / dt x
    // conc_old (nothing of the transient term with dt 0).
    static void CompleteSizeEquation(int s, double dt)
    {
        for (int c = 1; c <= NoCells; ++c) {
            const double m = dt > 0.0 ? 1000.0 * Volume[c] / dt : 0.0;
            CapSize[s][c] = m + Cae[c] + Caw[c] + CabSize[s][c] + CatSize[s][c] + Can[c] + Cas[c];
            CsourceSize[s][c] = dt > 0.0 ? m * conc_old[s][c] : 0.0;
        }
    }
    static void Fill(double* a, double v)
    {
        for (int c = 1; c <= NoCells; ++c) a[c] = v;
    }
    static std::vector<double> Values(const double* f) { return std::vector<double>(f + 1, f + NoCells + 1); }

    BoxChannel box_;
};
