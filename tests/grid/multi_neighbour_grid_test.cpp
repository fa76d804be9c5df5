// The multi-neighbour generator of F 137: shared-node level fractions, the non-conforming face of
// a short column beside a tall one with its list, shared faces of equal columns, dry corners, and
// the topology check and metric over the grid.
#include <gtest/gtest.h>

#include "grid/layer_algorithm_fixture.h"
#include "grid/multi_neighbour_grid.h"

namespace {

using MultiNeighbourGrid = LayerAlgorithms;

bool InList(int* const* lists, const int* counts, int owner, int c)
{
    for (int q = 0; owner > 0 && q < counts[owner]; ++q)
        if (lists[owner][q] == c) return true;
    return false;
}

}  // namespace

// Columns (2, 2) of 3 and (3, 2) of 5 cells: nodes i = 1, 2 of depth 6, i = 3 of depth 10, surface
// 10, exponent 1 and 6 levels; node (1, 1) is dry.
TEST_F(MultiNeighbourGrid, ShortColumnFacesTheTallOneThroughItsList)
{
    ReadFor(9, 6, "F 137 1\n");           // F 64 9 is not used: this generator takes over
    VerticalDistributionExponent = 1.0;
    Spacing(5.0, 4, 3);
    AddBlock(2, 3, 2, 2).layered = 1;
    for (int j = 1; j <= 2; ++j) {
        Node(1, j, 4.0);
        Node(2, j, 4.0);
        Node(3, j, 0.0);
    }
    Node(1, 1, 10.0);
    ASSERT_EQ(1, Unstructure());

    ASSERT_EQ(3, ColumnCellCount[2][2]);
    ASSERT_EQ(5, ColumnCellCount[3][2]);
    EXPECT_EQ(3, NodeMinCellCount[2][1]);
    EXPECT_EQ(5, NodeMaxCellCount[2][1]);
    EXPECT_EQ(8, NoCells);
    EXPECT_EQ(4, int(ColumnLevels[3][2][0]));
    // levels at the shared node (2, 1): 0, 1/3, 2/3 of the depth for both, 7/9, 8/9 for the taller
    const double tall[6] = {4.0, 6.0, 8.0, 4.0 + 6.0 * 7 / 9, 4.0 + 6.0 * 8 / 9, 10.0};
    for (int m = 0; m < 5; ++m) {
        EXPECT_NEAR(tall[m], Pz[Cpoint1[4 + m]], Tol) << m;
        EXPECT_NEAR(tall[m + 1], Pz[Cpoint5[4 + m]], Tol) << m;
    }
    const double shortColumn[4] = {4.0, 6.0, 8.0, 10.0};
    for (int m = 0; m < 3; ++m) {
        EXPECT_NEAR(shortColumn[m], Pz[Cpoint2[1 + m]], Tol) << m;
        EXPECT_NEAR(shortColumn[m + 1], Pz[Cpoint6[1 + m]], Tol) << m;
        EXPECT_NEAR(10.0, Pz[Cpoint1[1 + m]], Tol) << m;        // the dry corner lies at the surface
    }
    // the lower layers share their faces; the short top cell lists layers 3..5 of the tall column
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(4 + m, Ccelle[1 + m]);
        EXPECT_EQ(Csurfe[1 + m], Csurfw[4 + m]);
        EXPECT_EQ(0, CnoE[1 + m]);
    }
    ASSERT_EQ(3, CnoE[3]);
    for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(6 + q, CnbListE[3][q]);
        EXPECT_EQ(3, Fcell1[Csurfw[6 + q]]);
        EXPECT_EQ(3, Ccellw[6 + q]);
    }
    EXPECT_EQ(1, Fmulti[Csurfe[3]]);
    EXPECT_EQ(7, Fcell2[Csurfe[3]]);
    EXPECT_EQ(3, Fcell1[Csurfe[3]]);
    EXPECT_EQ(0, Fmulti[Csurfw[6]]);
    for (int c = 4; c <= 8; ++c) EXPECT_EQ(0, CnoW[c]);     // the tall column holds no list
    // over the whole grid only the list members miss the link back; their faces are the short
    // cell's, not their own, so the corner positions are not compared
    ExpectCheckedGrid(
        [](int code, int c) {
            return (code == 1 && InList(CnbListN, CnoN, Ccells[c], c)) ||
                   (code == 2 && InList(CnbListS, CnoS, Ccelln[c], c)) ||
                   (code == 3 && InList(CnbListE, CnoE, Ccellw[c], c)) ||
                   (code == 4 && InList(CnbListW, CnoW, Ccelle[c], c));
        },
        false);
}

// Equal columns of one block share every side face and fill no list; a sound grid.
TEST_F(MultiNeighbourGrid, EqualColumnsShareAllFaces)
{
    ReadFor(0, 6, "F 137 1\n");
    Spacing(5.0, 5, 4);
    AddBlock(2, 4, 2, 3).layered = 1;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) Node(i, j, 2.0);
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(6 * 5, NoCells);
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_EQ(0, CnoS[c] + CnoE[c] + CnoN[c] + CnoW[c]);
        EXPECT_EQ(0, Fmulti[Csurfe[c]] + Fmulti[Csurfn[c]]);
        if (Ccelle[c] != 0) {
            EXPECT_EQ(Csurfe[c], Csurfw[Ccelle[c]]);
        }
        if (Ccelln[c] != 0) {
            EXPECT_EQ(Csurfn[c], Csurfs[Ccelln[c]]);
        }
    }
    ExpectSoundGrid();
}

// GenerationMaxDepth 0 (no block of kind and multigrid level 0): every wet node gets one layer.
TEST_F(MultiNeighbourGrid, NoReferenceDepthGivesOneLayer)
{
    ReadFor(0, 6, "F 137 1\n");
    Spacing(5.0, 3, 3);
    AddBlock(2, 3, 2, 2).layered = 1;
    BlockRecords[1].mgLevel = 1;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) Node(i, j, 4.0 - i);
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(0.0, GenerationMaxDepth);
    EXPECT_EQ(2, NoCells);
    EXPECT_EQ(1, ColumnCellCount[2][2]);
    EXPECT_EQ(1, ColumnCellCount[3][2]);
}
