// BuildMultigridLevels on boxes of unit cells: the level count and sizes, the links between the
// levels and within each level, dry columns, odd column counts, two blocks, a shallow
// CellIndexMap and the report when the cell arrays are too small.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "grid/grid_work_maps.h"
#include "helpers/text.h"
#include "multigrid_fixture.h"

namespace {

class MultigridLevels : public MultigridTest {
protected:
    // Every neighbour link of every level comes back, and every coarse cell stands alone vertically.
    static void ExpectReciprocalLinks()
    {
        for (int g = 2; g <= NoMultigridLevels; ++g) {
            SCOPED_TRACE(g);
            for (int c = Level(g).firstCell; c <= Level(g).lastCell; ++c) {
                EXPECT_EQ(1, Ckind[c]);
                EXPECT_EQ(0, Ccellt[c] + Ccellb[c]);
                EXPECT_TRUE(!Ccelle[c] || Ccellw[Ccelle[c]] == c) << c;
                EXPECT_TRUE(!Ccellw[c] || Ccelle[Ccellw[c]] == c) << c;
                EXPECT_TRUE(!Ccelln[c] || Ccells[Ccelln[c]] == c) << c;
                EXPECT_TRUE(!Ccells[c] || Ccelln[Ccells[c]] == c) << c;
                for (int side : {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]})
                    EXPECT_TRUE(!side || (side >= Level(g).firstCell && side <= Level(g).lastCell)) << c;
                for (int m = 1; g > 2 && m <= 4; ++m)
                    EXPECT_TRUE(!Cmultigrid[c][m] || Cmultigrid[Cmultigrid[c][m]][0] == c) << c;
            }
        }
    }
};

// 40 x 12 columns: D = 41, trunc(ln 41) + 3 = 6 levels; steps 1, 2, 4, 8, 16 give 480, 120, 30,
// 10 and 3 cells. Each column cell holds its column's bottom and top cell, every fine cell but
// the top one points back at it.
TEST_F(MultigridLevels, FortyByTwelveColumnsGiveSixLevels)
{
    Allocate(42, 14, 3);
    Block(40, 12, 2);
    BuildMultigridLevels();
    EXPECT_EQ(6, NoMultigridLevels);
    const int sizes[] = {480, 120, 30, 10, 3};
    int first = NoCells + 1;
    for (int g = 2; g <= 6; ++g) {
        EXPECT_EQ(2, Level(g).kind);
        EXPECT_EQ(g, Level(g).mgLevel);
        EXPECT_EQ(first, Level(g).firstCell);
        EXPECT_EQ(sizes[g - 2], LevelCells(g));
        first = Level(g).lastCell + 1;
    }
    EXPECT_EQ(NoSurfaces + 1, Level(2).firstSurface);
    EXPECT_EQ(NoSurfaces, Level(2).lastSurface);
    for (int i = 2; i <= 41; ++i)
        for (int j = 2; j <= 13; ++j) {
            const int c = CoarseAt(i, j, 2), bottom = int(ColumnLevels[i][j][0]);
            ASSERT_NE(0, c);
            EXPECT_EQ(bottom, Cmultigrid[c][1]);
            EXPECT_EQ(bottom + 1, Cmultigrid[c][2]);
            EXPECT_EQ(c, Cmultigrid[bottom][0]);
            EXPECT_EQ(i < 41 ? CoarseAt(i + 1, j, 2) : 0, Ccelle[c]);
            EXPECT_EQ(j > 2 ? CoarseAt(i, j - 1, 2) : 0, Ccells[c]);
        }
    // the (2, 2) cell of step 4 covers the step-2 cells at (2, 2), (2, 4), (4, 4), (4, 2)
    const int* kids = Cmultigrid[CoarseAt(2, 2, 4)] + 1;
    EXPECT_EQ(CoarseAt(2, 2, 3), kids[0]);
    EXPECT_EQ(CoarseAt(2, 4, 3), kids[1]);
    EXPECT_EQ(CoarseAt(4, 4, 3), kids[2]);
    EXPECT_EQ(CoarseAt(4, 2, 3), kids[3]);
    EXPECT_EQ(CoarseAt(6, 2, 4), Ccelle[CoarseAt(2, 2, 4)]);
    ExpectReciprocalLinks();
}

// A dry column has no column cell while its 2 x 2 parent exists; with 3 columns along i the cells
// of the last column line have no children beyond it; a last level of one cell is dropped.
TEST_F(MultigridLevels, DryColumnsOddCountsAndASingleCellLastLevel)
{
    Allocate(6, 6, 4);
    Block(3, 3, 3);                                      // columns 2..4 x 2..4
    ColumnLevels[3][3][0] = 0.0;                         // dry
    BuildMultigridLevels();
    EXPECT_EQ(8, LevelCells(2));
    EXPECT_EQ(0, CoarseAt(3, 3, 2));
    const int parent = CoarseAt(2, 2, 3);
    ASSERT_NE(0, parent);
    EXPECT_EQ(0, Cmultigrid[parent][3]);                 // the (3, 3) child
    EXPECT_EQ(CoarseAt(2, 3, 2), Cmultigrid[parent][2]);
    const int edge = CoarseAt(4, 2, 3);
    ASSERT_NE(0, edge);
    EXPECT_NE(0, Cmultigrid[edge][1] * Cmultigrid[edge][2]);
    EXPECT_EQ(0, Cmultigrid[edge][3] + Cmultigrid[edge][4]);
    EXPECT_EQ(4, LevelCells(3));
    // D = 4: trunc(ln 4) + 3 = 4 levels, but step 4 holds one cell: dropped
    EXPECT_EQ(3, NoMultigridLevels);
    EXPECT_EQ(0, Level(4).kind);
    EXPECT_EQ(0, Level(4).mgLevel);
    ExpectReciprocalLinks();
}

// Two blocks side by side along i (8 columns each) are linked at their join on every level; two
// blocks with a gap between their column lines are linked at the column level through the
// neighbours of their bottom cells.
TEST_F(MultigridLevels, TwoBlocksAreLinkedAtTheirJoin)
{
    Allocate(20, 6, 3);
    Block(8, 4, 2, 1, 1);
    Block(8, 4, 2, 9, 1);
    BuildMultigridLevels();
    EXPECT_EQ(5, NoMultigridLevels);                     // D = 10
    for (int g = 2; g <= 5; ++g) {
        SCOPED_TRACE(g);
        const int h = 1 << (g - 2);
        const int west = CoarseAt(10 - h, 2, g), east = CoarseAt(10, 2, g);
        ASSERT_NE(0, west * east);
        EXPECT_EQ(east, Ccelle[west]);
        EXPECT_EQ(west, Ccellw[east]);
    }
    ExpectReciprocalLinks();

    ResetStore();
    Allocate(20, 6, 3);
    Block(4, 2, 2, 1, 1);                                // columns 2..5
    Block(4, 2, 2, 7, 1);                                // columns 8..11, column line 6 between
    for (int j = 2; j <= 3; ++j)
        for (int k = 0; k < 2; ++k) {
            const int w = int(ColumnLevels[5][j][0]) + k, e = int(ColumnLevels[8][j][0]) + k;
            Ccelle[w] = e;
            Ccellw[e] = w;
        }
    BuildMultigridLevels();
    for (int j = 2; j <= 3; ++j) {
        EXPECT_EQ(CoarseAt(8, j, 2), Ccelle[CoarseAt(5, j, 2)]);
        EXPECT_EQ(CoarseAt(5, j, 2), Ccellw[CoarseAt(8, j, 2)]);
    }
}

// Two layers and 200 columns along i need 8 levels: the map is enlarged beyond the
// max(NoLevels, F 168) + 2 entries it was allocated with, and holds the coarsest level.
TEST_F(MultigridLevels, ShallowGridsGetADeeperCellIndexMap)
{
    Allocate(202, 3, 3);
    Block(200, 1, 2);
    ASSERT_EQ(5, CellIndexMapDepth);
    BuildMultigridLevels();
    EXPECT_EQ(8, NoMultigridLevels);
    EXPECT_EQ(10, CellIndexMapDepth);
    EXPECT_EQ(Level(8).firstCell, CoarseAt(2, 2, 8));
    EXPECT_EQ(int(ColumnLevels[201][2][0]), Cmultigrid[CoarseAt(201, 2, 2)][1]);
    ExpectReciprocalLinks();
}

// A column join (a connecting surface between the bottom cells of two blocks) links the
// parents of its two cells on every level by the surface's side codes.
TEST_F(MultigridLevels, ColumnJoinsLinkTheirParentsOnEveryLevel)
{
    Allocate(9, 5, 3);
    Block(2, 2, 2, 1, 1);                                // columns 2..3
    Block(2, 2, 2, 5, 1);                                // columns 6..7
    const int a = int(ColumnLevels[3][2][0]), b = int(ColumnLevels[6][2][0]), s = Csurfe[a];
    Fcell1[s] = a, Fcell2[s] = b, Ftype1[s] = 2, Ftype2[s] = 4;
    NoConnectingSurfaces = 1;
    ConnectingSurfaces[1][0] = s;
    BuildMultigridLevels();
    ASSERT_EQ(4, NoMultigridLevels);
    const int anchors[5][2] = {{0, 0}, {0, 0}, {3, 6}, {2, 6}, {2, 6}};
    for (int g = 2; g <= 4; ++g) {
        SCOPED_TRACE(g);
        const int west = CoarseAt(anchors[g][0], 2, g), east = CoarseAt(anchors[g][1], 2, g);
        ASSERT_NE(0, west * east);
        EXPECT_EQ(east, Ccelle[west]);
        EXPECT_EQ(west, Ccellw[east]);
    }
    NoConnectingSurfaces = 0;
}

// Cell arrays too small for the levels: four lines in boogie and exit -1; a boogie that cannot
// be opened ends with -3 and the status line says so.
TEST_F(MultigridLevels, TooFewCellsForTheLevelsIsReportedInBoogie)
{
    Allocate(8, 6, 3, 40);
    Block(5, 4, 1);
    EXPECT_EQ(-1, ExitCodeOf([] { BuildMultigridLevels(); }));
    EXPECT_EQ("Error: Number of cells in the unstructured arrays are too small\n"
              "when using the multi-grid solver, as it needs extra arrays. \n"
              "Increase the array sizes on the F 65 data set.\n"
              "Current value that needs increase: 40\n",
              dir.Read("boogie"));
    std::filesystem::remove(dir.Path() / "boogie");
    std::filesystem::create_directory(dir.Path() / "boogie");
    EXPECT_EQ(-3, ExitCodeOf([] { BuildMultigridLevels(); }));
    EXPECT_EQ("cannot open file 'boogie' ", std::string(StatusLine));
}

}  // namespace
