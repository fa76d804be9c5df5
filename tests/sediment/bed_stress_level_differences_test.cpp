// The level differences of the bed stresses on a box channel whose bed rises along x, so that
// neighbouring columns hold their cells at unequal levels: interpolation, and the exact
// derivatives of a linear field, one-sided at the top, bottom and edges.
#include <gtest/gtest.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "sediment/bed_stress_level_differences.h"

namespace {

constexpr double A = 0.3, B = -0.7, G = 1.9;     // the linear field a x + b y + g z

class LevelDifferenceTest : public StoreTest {
protected:
    // ni x 3 columns of nk cells, 1 m wide each; the bed rises by `slope` along x under a flat top.
    void Build(int ni, int nk, double slope)
    {
        box_ = {.ni = ni, .nj = 3, .nk = nk, .length = double(ni), .width = 3.0, .depth = 2.0};
        BuildBoxChannel(box_);
        for (int p = 1; p <= NoPoints; ++p) {   // the levels of each node line spread over its depth
            const double bed = slope * Px[p];
            Pz[p] = bed + Pz[p] * (box_.depth - bed) / box_.depth;
        }
        metric();
        RebuildColumnIndex();
        for (int c = 1; c <= NoCells; ++c) field_[c] = A * Cxcenter[c] + B * Cycenter[c] + G * Czcenter[c];
    }
    int Cell(int i, int j, int k) const { return BoxCell(box_, i, j, k); }
    BoxChannel box_;
    double field_[200] = {};
};

TEST_F(LevelDifferenceTest, InterpolatesAtTheLevelOfAnotherColumn)
{
    Build(4, 4, 0.1);
    const int c = Cell(2, 2, 1), east = Cell(3, 2, 1), north = Cell(2, 3, 1);
    ASSERT_NE(Czcenter[c], Czcenter[east]);
    EXPECT_EQ(field_[north], InterpolateInColumnAtLevel(field_, c, north));    // equal levels
    for (int k = 1; k <= 4; ++k) {
        const int m = Cell(2, 2, k);
        const double expected = A * Cxcenter[Cell(3, 2, k)] + B * Cycenter[m] + G * Czcenter[m];
        for (int x : {Cell(3, 2, 1), Cell(3, 2, 4)})   // walked up and down, beyond the ends too
            EXPECT_NEAR(expected, InterpolateInColumnAtLevel(field_, m, x), 1e-12) << k << " " << x;
    }
}

// Every cell, inner, top, bottom and edge, gets the exact gradient of the linear field.
TEST_F(LevelDifferenceTest, LinearFieldGivesItsGradientEverywhere)
{
    Build(4, 4, 0.1);
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_NEAR(A, ComputeLevelDerivative(field_, 1, c), 1e-10) << c;
        EXPECT_NEAR(B, ComputeLevelDerivative(field_, 2, c), 1e-10) << c;
        EXPECT_NEAR(G, ComputeLevelDerivative(field_, 3, c), 1e-10) << c;
        EXPECT_NEAR(A * Volume[c], ComputeLevelGradientTimesArea(field_, 1, c), 1e-10) << c;
    }
    // the difference forms: central over two inside, one-sided at the top and the west edge
    const int inner = Cell(2, 2, 2), top = Cell(2, 2, 4), west = Cell(1, 2, 2);
    EXPECT_NEAR(G * (Czcenter[Ccellt[inner]] - Czcenter[Ccellb[inner]]) / 2, ComputeLevelDifference(field_, 3, inner), 1e-12);
    EXPECT_NEAR(G * (Czcenter[top] - Czcenter[Ccellb[top]]), ComputeLevelDifference(field_, 3, top), 1e-12);
    const double nx = Fnormalx[Csurfe[west]] + Fnormalx[Csurfw[west]];
    EXPECT_NEAR(0.5 * nx * A * (Cxcenter[Ccelle[west]] - Cxcenter[west]), ComputeLevelDifference(field_, 1, west), 1e-12);
}

TEST_F(LevelDifferenceTest, SingleCellColumnHasNoVerticalDifference)
{
    Build(3, 1, 0.1);
    const int c = Cell(2, 2, 1);
    EXPECT_EQ(0.0, ComputeLevelDerivative(field_, 3, c));
    EXPECT_EQ(0.0, ComputeLevelGradientTimesArea(field_, 3, c));
    EXPECT_EQ(field_[Ccelle[c]], InterpolateInColumnAtLevel(field_, c, Ccelle[c]));
    // no level to interpolate at: the horizontal derivative is that of the cell values
    const int e = Ccelle[c], w = Ccellw[c];
    const double dzdx = (Czcenter[e] - Czcenter[w]) / (Cxcenter[e] - Cxcenter[w]);
    EXPECT_NEAR(A + G * dzdx, ComputeLevelDerivative(field_, 1, c), 1e-10);
}

// x z on a flat bed: the east column's vertical difference less the west one's, over two.
TEST_F(LevelDifferenceTest, BoundaryDerivativeDiffersTheNeighbourColumns)
{
    Build(3, 3, 0.0);
    for (int c = 1; c <= NoCells; ++c) field_[c] = Cxcenter[c] * Czcenter[c];
    const int c = Cell(2, 2, 2);
    const double h = 2.0 / 3.0;
    EXPECT_NEAR(2.0 * h, ComputeBoundaryDerivative(field_, 1, c), 1e-12);
    EXPECT_NEAR(0.0, ComputeBoundaryDerivative(field_, 2, c), 1e-12);
    EXPECT_EQ(0.0, ComputeBoundaryDerivative(field_, 1, Cell(2, 2, 3)));   // no cell above
}

}  // namespace
