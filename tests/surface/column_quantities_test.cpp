// Depth, Froude number and mean pressure of the water columns, and the summed column pressures,
// on hand-linked columns of a small store.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "helpers/reader_fixture.h"
#include "surface/column_quantities.h"

namespace {

struct CellValues {
    double halfHeight, u, v, p;
};

class ColumnQuantities : public StoreTest {
protected:
    void SetUp() override
    {
        ReferencePressureMode = 6;
        AllocateSmallGrid();
        ASSERT_TRUE(BmeanPressure);
    }
    // Bed cell b as a column of consecutive cells from `first` upward; no cells leaves it dry.
    static void Column(int b, int first, std::initializer_list<CellValues> cells)
    {
        Bcellt[b] = cells.size() ? first : 0;
        int c = first;
        for (const CellValues& k : cells) {
            Ckdist[c] = k.halfHeight, Cu[c] = k.u, Cv[c] = k.v, Pres[c] = k.p;
            Ccellb[c] = c == first ? 0 : c - 1;
            Ccellt[c] = c - first + 1 == int(cells.size()) ? 0 : c + 1;
            ++c;
        }
        NoCells = std::max(NoCells, c - 1);
    }
};

TEST_F(ColumnQuantities, DepthFroudeNumberAndMeanPressurePerColumn)
{
    Column(1, 1, {{0.3, -1.2, 0.0, 500.0}});
    Column(2, 2, {{0.1, 0.5, 0.0, 900.0}, {0.2, 1.0, 0.2, 600.0}, {0.2, 1.5, -0.3, 0.0}});
    Column(3, 0, {});
    for (double* a : {Bdepth, Bfroude, BmeanPressure}) a[3] = 7.0;   // stale values of a dry column
    ComputeFroudeAndDepth(1, 3);

    EXPECT_DOUBLE_EQ(0.6, Bdepth[1]);
    EXPECT_NEAR(1.2 / std::sqrt(9.81 * 0.6), Bfroude[1], 1e-14);
    EXPECT_DOUBLE_EQ(500.0, BmeanPressure[1]);
    // S0 = 0.5, S1 = 0.1 * 0.25 + 0.2 * 1.04 + 0.2 * 2.34 = 0.701
    EXPECT_DOUBLE_EQ(1.0, Bdepth[2]);
    EXPECT_NEAR(std::sqrt(0.701 / 0.5) / std::sqrt(9.81 * 1.0), Bfroude[2], 1e-14);
    EXPECT_DOUBLE_EQ(500.0, BmeanPressure[2]);
    EXPECT_EQ(0.0, Bdepth[3]);
    EXPECT_EQ(0.0, Bfroude[3]);
    EXPECT_EQ(0.0, BmeanPressure[3]);
}

TEST_F(ColumnQuantities, MeanPressureOnlyWithItsMode)
{
    Column(1, 1, {{0.5, 1.0, 0.0, 500.0}});
    BmeanPressure[1] = -1.0;
    ReferencePressureMode = 0;
    ComputeFroudeAndDepth(1, 1);
    EXPECT_EQ(-1.0, BmeanPressure[1]);
    ReferencePressureMode = 7;
    ComputeFroudeAndDepth(1, 1);
    EXPECT_EQ(500.0, BmeanPressure[1]);
}

TEST_F(ColumnQuantities, AverageColumnPressuresSumsTheMeansBelowEachCell)
{
    Column(1, 1, {{0.1, 0, 0, 900.0}, {0.2, 0, 0, 600.0}, {0.2, 0, 0, 0.0}});
    Column(2, 4, {{0.5, 0, 0, 40.0}});
    // cell 3: mean of 900, 600, 0; cell 2: of 900, 600; cell 0 adds nothing
    EXPECT_DOUBLE_EQ(500.0 + 750.0 + 40.0, AverageColumnPressures(3, 2, 0, 4));
    EXPECT_EQ(0.0, AverageColumnPressures(0, 0, 0, 0));
}

}  // namespace
