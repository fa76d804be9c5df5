// The grid topology check on a hand-built box: a correct grid gives no line, each fault its
// codes in order, and only the active cells are checked.
#include <string>
#include <utility>

#include "common/run_state.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/topology_check.h"
#include "helpers/reader_fixture.h"

namespace {

// A 3 x 2 x 2 box: cell 1 at the south-west bed corner, cell 3 east of it, cell 5 east of that.
class GeometryTopology : public StoreTest {
protected:
    void SetUp() override
    {
        AllocateSmallGrid();
        AddBox(3, 2, 2);
    }
    std::string Boogie() const { return dir.Read("boogie"); }
};

TEST_F(GeometryTopology, BoxBuiltInTheBuilderOrderGivesNoLine)
{
    CheckGridTopology();
    EXPECT_FALSE(dir.Exists("boogie"));
}

TEST_F(GeometryTopology, SwappedCellsOfAnInnerEastSurfaceFailTheirSideTests)
{
    const int s = Csurfe[1];
    std::swap(Fcell1[s], Fcell2[s]);
    CheckGridTopology();
    EXPECT_EQ("Error 7 in grid for cell 1\nError 10 in grid for cell 3\n", Boogie());

    FirstCell = 2;                       // only the active cells are checked
    dir.Write("boogie", "");
    CheckGridTopology();
    EXPECT_EQ("Error 10 in grid for cell 3\n", Boogie());
}

TEST_F(GeometryTopology, EveryFailedTestOfACellHasItsLineInCodeOrder)
{
    const int s = Csurfe[1];
    std::swap(Fpoint1[s], Fpoint2[s]);   // corners 1 and 2 of the east surface of cell 1
    Ccelle[1] = 5;                       // a one-way link past cell 3
    CheckGridTopology();
    EXPECT_EQ("Error 4 in grid for cell 1\nError 13 in grid for cell 1\nError 14 in grid for cell 1\n"
              "Error 3 in grid for cell 3\nError 21 in grid for cell 3\nError 22 in grid for cell 3\n",
              Boogie());
}

// A second point at the position of a cell corner passes (as where columns of different cell
// counts meet); one moved by 1e-6 m does not.
TEST_F(GeometryTopology, CoincidentPointOfASurfaceCountsAsTheCorner)
{
    const int s = Csurfe[1];
    const int copy = ++NoPoints;
    Px[copy] = Px[Fpoint2[s]], Py[copy] = Py[Fpoint2[s]], Pz[copy] = Pz[Fpoint2[s]];
    Fpoint2[s] = copy;
    CheckGridTopology();
    EXPECT_FALSE(dir.Exists("boogie"));

    Pz[copy] += 1e-6;
    CheckGridTopology();
    EXPECT_EQ("Error 14 in grid for cell 1\nError 22 in grid for cell 3\n", Boogie());
}

}  // namespace
