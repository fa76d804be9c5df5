// The grids of the column blocks, the multigrid levels and the refined block through the topology
// check over all cells, the corner positions of every side surface and metric (the multi-neighbour
// grid and the groundwater block have theirs beside their other tests).
#include <gtest/gtest.h>

#include "grid/column_blocks.h"
#include "grid/layer_algorithm_fixture.h"

namespace {

using BlockGridChecks = LayerAlgorithms;

}  // namespace

// Column blocks over a flat grid with a blocked column, each with the 3D cells it spans. The
// coarse cells of the second type over a group with a missing child take that corner from another
// child, so their faces towards full groups do not conform.
TEST_F(BlockGridChecks, ColumnBlocks)
{
    const struct { const char* name; const char* control; void (*build)(); bool conforming; } cases[] = {
        {"hydrostatic", "F 68 1\n", nullptr, true},
        {"shallow water", "F 311 1\n", nullptr, true},
        {"second type with 3 levels", "F 168 3\n", AddColumnBlockType2, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        ReadFor(0, 11, k.control);
        AddFlatBlock(2, 6, 2, 5, 4);
        BlockedColumn[3][3] = 1;
        for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 5; ++j) Node(i, j, 1.0, 3.0);
        ASSERT_EQ(1, Unstructure());
        if (k.build) k.build();
        EXPECT_GT(NoBlocks, 1);
        ExpectCheckedGrid(nullptr, k.conforming);
    }
}

TEST_F(BlockGridChecks, MultigridLevels)
{
    ASSERT_FALSE(ReadControl("G 1 12 12 11 1\nF 152 4\n").has_value()) << Log();
    AddFlatBlock(2, 9, 2, 9, 4);
    BlockedColumn[9][9] = 1;
    ASSERT_EQ(1, Unstructure());
    RebuildColumnBlock();
    ASSERT_EQ(4, NoBlocks);
    ExpectCheckedGrid();
}

// F 130 over a block of uneven columns (F 64 8, which leaves blocked columns empty): the fine
// ring's openings are joined to the coarse cells and to the ring cells beside them across another
// side (a west side to a south side, say); the topology check takes those links, which come back on
// that other side through surfaces naming both cells, as mutual and writes no line.
TEST_F(BlockGridChecks, RefinedBlock)
{
    ASSERT_FALSE(ReadControl("G 1 20 40 11 1\nF 64 8\nF 130 5 7 3 4\n").has_value()) << Log();
    AddBlock(2, 10, 2, 20).layered = 1;
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 20; ++j) {
            GridX[i][j] = 10.0 * i + 0.5 * j;
            GridY[i][j] = 5.0 * j;
            ColumnLevels[i][j][1] = 0.1 * i + 0.01 * j;
            ColumnLevels[i][j][NoLevels] = 9.0;
        }
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(2, NoBlocks);
    int crossed = 0;
    const int* const side[4] = {Ccells, Ccelln, Ccellw, Ccelle};
    for (int c = 1; c <= NoCells; ++c)
        for (int h = 0; h < 4; ++h) {
            const int u = side[h][c];
            const int opposite = h ^ 1;
            if (u > 0 && side[opposite][u] != c && (Ccells[u] == c || Ccelln[u] == c || Ccellw[u] == c || Ccelle[u] == c))
                ++crossed;
        }
    EXPECT_GT(crossed, 0);
    EXPECT_TRUE(TopologyFailures().empty());
    ExpectCheckedGrid();
}
