// Donor columns and nodes of nested blocks and the water levels they take from the enclosing
// block. Block 1 (level 0): 3 x 2 columns of two unit cells, nodes at x = i, y = j. Block 2
// (level 1): 2 x 2 columns on structured columns 5..6, 1..2, nodes at x = 1 + 0.5 (i - 4),
// y = 0.5 j over block 1. Block 3 (level 0): one column (8, 4) whose node lies near node (6, 2).
#include <gtest/gtest.h>

#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"
#include "surface/nested_levels.h"

namespace {

class NestedLevels : public StoreTest {
protected:
    void SetUp() override
    {
        NestingMode = 3;
        AllocateSmallGrid(8, 6, 5);
        ASSERT_TRUE(Bparent && NestChildNode);
        AddBox(3, 2, 2);
        AddBox(2, 2, 1, {.x0 = 10.0, .i0 = 4, .nestLevel = 1});
        AddBox(1, 1, 1, {.x0 = 20.0, .i0 = 7, .j0 = 3});
        metric();
        PlaceNodes(0.0);
        for (int i = 0; i <= 9; ++i)
            for (int j = 0; j <= 7; ++j) {
                m_armap[i][j] = 1.0;
                NestChildNode[i][j][0] = NestChildNode[i][j][1] = 7;   // stale
            }
        NoBedCells = 0;                  // the first column index numbers the bed cells again
        NoNestLinks = 2;
    }
    // Node positions; the nested block shifted by `shift` in x.
    static void PlaceNodes(double shift)
    {
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 2; ++j) GridX[i][j] = i, GridY[i][j] = j;
        for (int i = 4; i <= 6; ++i)
            for (int j = 0; j <= 2; ++j) GridX[i][j] = 1.0 + 0.5 * (i - 4) + shift, GridY[i][j] = 0.5 * j;
        for (int i = 7; i <= 8; ++i)
            for (int j = 3; j <= 4; ++j) GridX[i][j] = 10.0 + i, GridY[i][j] = 10.0 + j;
        GridX[8][4] = 2.6, GridY[8][4] = 1.6;   // 0.85 m from node (2, 1)
    }
    static int Bed(int i, int j) { return pointbed[i][j]; }
    static double& Level(int i, int j) { return ColumnLevels[i][j][NoLevels]; }
    // Top of the enclosing column (m, v) of block 1, made distinct per column.
    static double Top(int m, int v) { return 2.0 + 0.1 * m + 0.01 * v; }
    static void SetParentTops()
    {
        for (int m = 1; m <= 3; ++m)
            for (int v = 1; v <= 2; ++v) {
                const int top = int(ColumnLevels[m][v][0]) + 1;
                Czcenter[top] = Top(m, v) - Ckdist[top];
            }
    }
};

TEST_F(NestedLevels, ColumnIndexFindsParentColumnsAndChildNodes)
{
    RebuildColumnIndex();                // nest links: runs the donor search
    ASSERT_EQ(11, NoBedCells);
    const struct { int i, j, pi, pj; } parents[] = {
        {5, 1, 1, 1},                    // (1.5, 0.5): (1, 1) and (2, 1) tie, the first wins
        {5, 2, 1, 1},                    // (1.5, 1.0): (1, 1) and (2, 1) tie
        {6, 1, 2, 1},                    // (2.0, 0.5)
        {6, 2, 8, 4},                    // (2.0, 1.0): on node (2, 1), but block 3 comes later
    };
    for (const auto& k : parents) {
        SCOPED_TRACE(testing::Message() << "column " << k.i << " " << k.j);
        EXPECT_EQ(Bed(k.pi, k.pj), Bparent[Bed(k.i, k.j)]);
    }
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(0, Bparent[Bed(i, 1)]) << "level-0 column " << i;

    const struct { int l, a, ci, cj; } children[] = {
        {1, 0, 4, 0},                    // same place
        {2, 1, 6, 2},                    // same place
        {0, 0, 0, 0},                    // nearest is 1 m away: not below the radius of 1 m
        {3, 2, 0, 0},
        {8, 4, 6, 2},                    // block 3's node, 0.85 m from node (6, 2)
        {5, 1, 0, 0},                    // level 1: no level-2 block, cleared
        {7, 3, 0, 0},
    };
    for (const auto& k : children) {
        SCOPED_TRACE(testing::Message() << "node " << k.l << " " << k.a);
        EXPECT_EQ(k.ci, NestChildNode[k.l][k.a][0]);
        EXPECT_EQ(k.cj, NestChildNode[k.l][k.a][1]);
    }
}

TEST_F(NestedLevels, NodesTakeTheTopOfTheParentColumnThenTheInnerNodeIsSmoothed)
{
    RebuildColumnIndex();
    SetParentTops();
    std::fill(Bparent, Bparent + NoBedCells + 1, 0);
    Bparent[Bed(5, 2)] = Bed(1, 2);
    Bparent[Bed(6, 1)] = Bed(3, 1);      // (5, 1) has none: (6, 1) comes before (5, 2)
    Bparent[Bed(6, 2)] = Bed(2, 2);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) Level(i, j) = 1.0, ColumnLevels[i][j][NoLevels + 1] = 9.0;

    TransferNestedWaterLevels();

    const struct { int i, j; double level; } nodes[] = {
        {4, 0, Top(3, 1)}, {5, 0, Top(3, 1)}, {4, 1, Top(3, 1)}, {6, 0, Top(3, 1)}, {6, 1, Top(3, 1)},
        {4, 2, Top(1, 2)}, {5, 2, Top(1, 2)}, {6, 2, Top(2, 2)},
        // the one inner node, 2.31 with neighbours 2.31, 2.31, 2.12, 2.31: forward
        // 0.5 * 2.31 + 0.125 * 9.05 = 2.28625, backward 0.5 * 2.28625 + 1.13125
        {5, 1, 2.274375},
        {2, 1, 1.0}, {8, 4, 1.0},        // blocks of level 0 keep their levels
    };
    for (const auto& k : nodes) EXPECT_NEAR(k.level, Level(k.i, k.j), 1e-12) << "node " << k.i << " " << k.j;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) EXPECT_EQ(9.0, ColumnLevels[i][j][NoLevels + 1]) << "copy slot " << i << " " << j;
}

TEST_F(NestedLevels, ABlockFarFromItsEnclosingBlockIsOnlySmoothed)
{
    RebuildColumnIndex();
    NestingMode = 5;                     // the transfer searches the parents again
    PlaceNodes(100.0);
    for (int i = 4; i <= 6; ++i)
        for (int j = 0; j <= 2; ++j) Level(i, j) = 1.0;
    Level(5, 1) = 2.0;

    TransferNestedWaterLevels();

    for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(0, Bparent[b]) << "bed cell " << b;
    // forward 0.5 * 2 + 0.125 * 4 = 1.5, backward 0.75 + 0.5
    EXPECT_DOUBLE_EQ(1.25, Level(5, 1));
    for (int i = 4; i <= 6; ++i)
        for (int j = 0; j <= 2; ++j)
            if (i != 5 || j != 1) {
                EXPECT_EQ(1.0, Level(i, j)) << "node " << i << " " << j;
            }
}

}  // namespace
