// Point-in-polygon tests and cell gradients: points on edges and corners are outside, the
// orientation each test demands, gradients of a linear field and of an isolated cell.
#include <cmath>

#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/geodata.h"
#include "geometry/geometric_kernels.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"

namespace {

TEST(GeometryKernels, PointTestsDemandTheirOrientationAndLeaveEdgesOutside)
{
    const struct { double x, y; int triangle, quadrilateral; } cases[] = {
        {0.25, 0.25, 1, 1}, {0.5, 0.5, 0, 1},  // inside the square; beyond the triangle's diagonal
        {0.0, 0.5, 0, 0},   {0.5, 0.0, 0, 0},  // on edges
        {0.0, 0.0, 0, 0},   {1.0, 1.0, 0, 0},  // on corners
        {1.5, 0.5, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
        // clockwise corners as these two tests demand
        EXPECT_EQ(k.triangle, IsPointInTriangle(k.x, k.y, 0, 0, 0, 1, 1, 0));
        EXPECT_EQ(k.quadrilateral, IsPointInQuadrilateral(k.x, k.y, 0, 0, 0, 1, 1, 1, 1, 0));
    }
    EXPECT_EQ(0, IsPointInTriangle(0.25, 0.25, 0, 0, 1, 0, 0, 1));
    EXPECT_EQ(0, IsPointInQuadrilateral(0.5, 0.5, 0, 0, 1, 0, 1, 1, 0, 1));
}

class GeometryKernelsOnCells : public StoreTest {
protected:
    void SetUp() override { AllocateSmallGrid(); }
    ~GeometryKernelsOnCells() override { GeodataX = GeodataY = nullptr; }
};

TEST_F(GeometryKernelsOnCells, CellBottomContainsItsInteriorOnlyWithCounterClockwiseCorners)
{
    AddBox(1, 1, 1);                     // bottom corners (0,0) (1,0) (1,1) (0,1)
    double x[] = {0.5, 0.0, 0.5, 1.0, 1.5}, y[] = {0.5, 0.5, 0.0, 1.0, 0.5};
    GeodataX = x, GeodataY = y;
    const int inside[] = {1, 0, 0, 0, 0};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(inside[p], IsPointInCellBottom(p, 1)) << p;
    std::swap(Cpoint2[1], Cpoint4[1]);   // clockwise
    EXPECT_EQ(0, IsPointInCellBottom(0, 1));
}

TEST_F(GeometryKernelsOnCells, GradientsOfALinearFieldAndOfAnIsolatedCell)
{
    AddBox(3, 3, 3);
    for (int p = 1; p <= NoPoints; ++p) { Px[p] *= 2.0; Py[p] *= 2.0; Pz[p] *= 2.0; }   // cells of 2 m, volume 8
    metric();
    double f[64];
    for (int c = 1; c <= NoCells; ++c) f[c] = 1.0 * Cxcenter[c] + 2.0 * Cycenter[c] + 3.0 * Czcenter[c];
    // the middle cell and a corner cell with one-sided differences
    for (int c : {14, 1}) {
        SCOPED_TRACE(c);
        for (int d = 1; d <= 3; ++d) {
            EXPECT_NEAR(8.0 * d, ComputeCellGradient(f, d, c), 1e-12) << d;
            EXPECT_NEAR(double(d), ComputeCellGradientVariant(f, d, c), 1e-12) << d;
            EXPECT_NEAR(double(d), ComputeCellGradientByAreas(f, d, c), 1e-12) << d;
        }
        EXPECT_EQ(0.0, ComputeCellGradient(f, 4, c));
    }
    EXPECT_DOUBLE_EQ(std::sqrt(8.0), HorizontalCellDistance(1, 14));

    for (int c = 1; c <= NoCells; ++c) Ccells[c] = Ccelle[c] = Ccelln[c] = Ccellw[c] = Ccellb[c] = Ccellt[c] = 0;
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(0.0, ComputeCellGradient(f, d, 14));
        EXPECT_EQ(0.0, ComputeCellGradientVariant(f, d, 14));
        EXPECT_EQ(0.0, ComputeCellGradientByAreas(f, d, 14));
    }
}

}  // namespace
