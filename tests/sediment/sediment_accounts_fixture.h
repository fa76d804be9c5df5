// A small box channel for the sediment-account tests: 3 x 2 columns of 1 m x 1 m, two cells of
// 0.5 m in each, a transient run (timei tables, old values) with two sizes and nest links.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"

inline const BoxChannel SedimentBox{.ni = 3, .nj = 2, .nk = 2, .length = 3.0, .width = 2.0, .depth = 1.0};

class SedimentBoxTest : public StoreTest {
protected:
    // Builds the channel with `sizes` sizes and F 37 `flagTsc`; every range covers the grid.
    void Build(int sizes = 2, int flagTsc = 1, int bedLayers = 2)
    {
        NoSizes = sizes;
        FlagTSC = flagTsc;
        NoBedLayers = bedLayers;
        TimeStep = 10.0;
        MaxNestLinks = 4;
        BuildBoxChannel(SedimentBox);
        FirstCell = FirstSurface = FirstBedCell = 1;
        LastCell = NoCells, LastSurface = NoSurfaces, LastBedCell = NoBedCells;
    }
    static int Cell(int i, int j, int k) { return BoxCell(SedimentBox, i, j, k); }
    // Makes group g of type `type` and boundary kind `kind` from the east faces of the listed
    // cells; its area is the sum of their areas.
    static void EastFaceGroup(int g, int type, int kind, double discharge, std::initializer_list<int> cells)
    {
        DischargeGroup& d = DischargeGroups[g];
        d.type = type, d.bcKind = kind, d.discharge = discharge;
        d.noSurfaces = 0;
        d.area = 0.0;
        for (int c : cells) {
            d.surfaces[d.noSurfaces++] = Csurfe[c];
            d.area += Farea[Csurfe[c]];
        }
    }
};
