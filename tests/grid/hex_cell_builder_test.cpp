// The cell builder on its own: numbering of new surfaces and points, corners taken from given
// surfaces, the point collapse of F 299, the free slot of a given surface, and the edge test.
#include <gtest/gtest.h>

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "grid/grid_fixture.h"
#include "grid/grid_work_maps.h"
#include "grid/hex_cell_builder.h"

namespace {

class GridCellBuilder : public GridFixture {
protected:
    void SetUp() override
    {
        Read("F 65 100 200 200 10 10\n");
        ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
    }
    // A 10 x 5 box with its south-west bottom corner at (x0, 0, z0) and height h.
    static void Box(double x0, double z0, double h)
    {
        ClearNewCellRecord();
        const double x[4] = {x0, x0 + 10, x0 + 10, x0}, y[4] = {0, 0, 5, 5};
        for (int m = 0; m < 4; ++m) {
            NewCellRecord.x[m + 1] = NewCellRecord.x[m + 5] = x[m];
            NewCellRecord.y[m + 1] = NewCellRecord.y[m + 5] = y[m];
            NewCellRecord.z[m + 1] = z0;
            NewCellRecord.z[m + 5] = z0 + h;
        }
    }
    static void Corners(int c, int out[9])
    {
        const int* const p[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
        for (int m = 1; m <= 8; ++m) out[m] = p[m][c];
    }
};

}  // namespace

// A lone cell: surfaces 1..6 south to top, points created side by side in ascending corner order.
TEST_F(GridCellBuilder, LoneCellNumbersItsSurfacesAndPointsInSideOrder)
{
    Box(0, 0, 2);
    NewCellRecord.nb[2] = 7;
    EXPECT_EQ(0, AddHexCell(1));
    EXPECT_EQ(6, NoSurfaces);
    EXPECT_EQ(8, NoPoints);
    int c[9];
    Corners(1, c);
    const int expected[9] = {0, 1, 2, 5, 7, 3, 4, 6, 8};   // south 1 2 5 6, east 3 7, north 4 8
    for (int m = 1; m <= 8; ++m) {
        EXPECT_EQ(expected[m], c[m]) << m;
        EXPECT_DOUBLE_EQ(NewCellRecord.z[m], Pz[c[m]]);
    }
    const int surfaces[6] = {Csurfs[1], Csurfe[1], Csurfn[1], Csurfw[1], Csurfb[1], Csurft[1]};
    for (int side = 0; side < 6; ++side) EXPECT_EQ(side + 1, surfaces[side]);
    EXPECT_EQ(7, Ccelle[1]);
    EXPECT_EQ(0, Fcell1[Csurfs[1]]);                       // south, west, bottom: the cell is Fcell2
    EXPECT_EQ(1, Fcell2[Csurfw[1]]);
    EXPECT_EQ(1, Fcell1[Csurft[1]]);
    EXPECT_EQ(0, Fcell2[Csurfe[1]]);
}

// A cell given the east surface of its west neighbour reuses its four points and fills its free slot.
TEST_F(GridCellBuilder, GivenSurfaceSuppliesCornersAndTakesTheCell)
{
    Box(0, 0, 2);
    AddHexCell(1);
    Box(10, 0, 2);
    NewCellRecord.surf[4] = Csurfe[1];
    NewCellRecord.nb[4] = 1;
    AddHexCell(2);
    EXPECT_EQ(11, NoSurfaces);
    EXPECT_EQ(12, NoPoints);
    EXPECT_EQ(Csurfe[1], Csurfw[2]);
    EXPECT_EQ(1, Fcell1[Csurfw[2]]);
    EXPECT_EQ(2, Fcell2[Csurfw[2]]);
    EXPECT_EQ(Cpoint2[1], Cpoint1[2]);
    EXPECT_EQ(Cpoint7[1], Cpoint8[2]);
}

// A cell of zero height on a given bottom: with F 299 its top corners are its bottom points.
TEST_F(GridCellBuilder, PointCollapseMergesCornersOfFlatEdges)
{
    const struct { int flag; int newPoints; } cases[] = {{0, 4}, {1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flag);
        NoSurfaces = NoPoints = 0;
        PointCollapseFlag = k.flag;
        Box(0, 0, 2);
        AddHexCell(1);
        Box(0, 2, 0);
        NewCellRecord.surf[5] = Csurft[1];
        AddHexCell(2);
        EXPECT_EQ(8 + k.newPoints, NoPoints);
        EXPECT_EQ(k.flag == 1, Cpoint5[2] == Cpoint1[2] && Cpoint8[2] == Cpoint4[2]);
    }
}

// A cell at level 3 of column (3, 2) without a west surface takes its top corners 5 and 8 from the
// bottom corners of the west column's lowest cell at level 4 where they lie at its own top levels;
// a top held lower gets points of its own.
TEST_F(GridCellBuilder, TopCornersFromAShallowerWestColumnOnlyAtTheirLevels)
{
    for (const double top : {2.0, 1.5}) {
        SCOPED_TRACE(top);
        NoSurfaces = NoPoints = 0;
        Box(0, 2, 1);
        AddHexCellStructured(1, 2, 2, 4);
        CellIndexMap[2][2][4] = 1;
        Box(10, 0, top);
        AddHexCellStructured(2, 3, 2, 3);
        const bool borrowed = Cpoint5[2] == Cpoint2[1] && Cpoint8[2] == Cpoint3[1];
        EXPECT_EQ(top == 2.0, borrowed);
        EXPECT_DOUBLE_EQ(top, Pz[Cpoint5[2]]);
        EXPECT_DOUBLE_EQ(top, Pz[Cpoint8[2]]);
        CellIndexMap[2][2][4] = 0;
    }
}

TEST_F(GridCellBuilder, SegmentsMeetWithinTheToleranceInEitherOrder)
{
    const struct { double xc, yc, xd, yd; int result; } cases[] = {
        {0, 0, 10, 5, 1}, {10, 5, 0, 0, 2}, {0.5e-5, 0, 10, 5, 1}, {1e-5, 0, 10, 5, 0}, {0, 1e-5, 10, 5, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.xc << " " << k.yc << " " << k.xd << " " << k.yd);
        EXPECT_EQ(k.result, CompareSegments2D(0, 10, k.xc, k.xd, 0, 5, k.yc, k.yd));
    }
}
