// A box channel for the node-level tests of the free surface: structured columns 2..ni + 1 and
// 2..nj + 1, nodes 1..ni + 1 and 1..nj + 1, optionally with dry (blocked) columns.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "surface/column_quantities.h"

class WaterLevelBox : public StoreTest {
protected:
    // Builds the box (depth 1 m, cells 1 m wide) and regenerates it with the columns `dry` blocked.
    void Build(int ni, int nj, int nk, std::initializer_list<std::array<int, 2>> dry = {})
    {
        BuildBoxChannel({.ni = ni, .nj = nj, .nk = nk, .length = double(ni), .width = double(nj), .depth = 1.0});
        if (dry.size() == 0) return;
        for (const auto [i, j] : dry) BlockedColumn[i][j] = 1;
        Unstructure();
        metric();
        RebuildColumnIndex();
    }
    static int Bottom(int i, int j) { return BottomCellOfColumn(i, j); }
    static int Top(int i, int j) { return TopCellOfColumn(i, j); }
    static double Level(int i, int j) { return ColumnLevels[i][j][NoLevels]; }
    static double Copy(int i, int j) { return ColumnLevels[i][j][NoLevels + 1]; }
    static void SetLevel(int i, int j, double z) { ColumnLevels[i][j][NoLevels] = ColumnLevels[i][j][NoLevels + 1] = z; }
    // Every node of the arrays at surface level z.
    static void SetAllLevels(double z)
    {
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) SetLevel(i, j, z);
    }
};
