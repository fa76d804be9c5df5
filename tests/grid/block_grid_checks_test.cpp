// The grids of each special block type through the topology check over all cells, the corner
// positions of every side surface and metric: hydrostatic, shallow-water and second-type column
// blocks, multigrid levels, the refined block, the multi-neighbour grid and the groundwater block.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "geometry/column_index.h"
#include "grid/column_blocks.h"
#include "grid/groundwater_block.h"
#include "grid/layer_algorithm_fixture.h"

namespace {

using Failures = std::map<int, std::set<int>>;   // topology code -> cells

class BlockGridChecks : public LayerAlgorithms {
protected:
    BlockGridChecks() { GroundwaterBlockBuilt = 0; }
    ~BlockGridChecks() override { GroundwaterBlockBuilt = 0; }

    // The failed tests of the topology check over cells 1..NoCells.
    Failures TopologyFailures()
    {
        const int first = FirstCell, last = LastCell;
        FirstCell = 1, LastCell = NoCells;
        std::filesystem::remove(dir.Path() / "boogie");
        CheckGridTopology();
        FirstCell = first, LastCell = last;
        Failures failures;
        std::istringstream lines(dir.Exists("boogie") ? dir.Read("boogie") : "");
        for (std::string line; std::getline(lines, line);) {
            int code = 0, cell = 0;
            if (std::sscanf(line.c_str(), "Error %d in grid for cell %d", &code, &cell) == 2) failures[code].insert(cell);
        }
        return failures;
    }
    // No neighbour or surface-cell test fails (codes 1 to 12) except where `allowed`(code, cell);
    // surface corners (codes 13 to 36) may be other points at the same place; metric accepts
    // every cell.
    void ExpectCheckedGrid(const std::function<bool(int, int)>& allowed = nullptr, bool conforming = true)
    {
        for (const auto& [code, cells] : TopologyFailures())
            for (const int c : cells)
                if (code <= 12 && !(allowed && allowed(code, c))) ADD_FAILURE() << "topology code " << code << " for cell " << c;
        if (conforming) ExpectConformingFaces();
        EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
    }
};

bool InList(int* const* lists, const int* counts, int owner, int c)
{
    for (int q = 0; owner > 0 && q < counts[owner]; ++q)
        if (lists[owner][q] == c) return true;
    return false;
}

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

// The short top cell of the column of 3 faces three cells of the column of 5 through its list: only
// its list members miss the link back, and their faces are the short cell's, not their own.
TEST_F(BlockGridChecks, MultiNeighbourGrid)
{
    ReadFor(9, 6, "F 137 1\n");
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
    ExpectCheckedGrid(
        [](int code, int c) {
            return (code == 1 && InList(CnbListN, CnoN, Ccells[c], c)) ||
                   (code == 2 && InList(CnbListS, CnoS, Ccelln[c], c)) ||
                   (code == 3 && InList(CnbListE, CnoE, Ccellw[c], c)) ||
                   (code == 4 && InList(CnbListW, CnoW, Ccelle[c], c));
        },
        false);
}

// The groundwater block after its first build, a later build whose levels cut the upper zone from
// the lower one, a level below the bottom, and a regeneration: only the cut bottom surfaces of the
// upper zones miss their cell (code 12), as the cut intends.
TEST_F(BlockGridChecks, GroundwaterBlock)
{
    ASSERT_FALSE(ReadControl("G 1 12 14 11 1\nF 262 1 0.001\n").has_value()) << Log();
    MinimumDepth = 0.01;
    AddFlatBlock(2, 5, 2, 6, 4);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 6; ++j) {
            ColumnLevels[i][j][1] = 8.0;
            NodePlanes[3][i][j] = 5.0;
        }
    NodePlanes[3][5][6] = 9.0;
    const auto cut = [](int code, int c) {
        return code == 12 && Ccellb[c] == 0 && Fcell2[Csurfb[c]] == 0 && Ccellt[Fcell1[Csurfb[c]]] == c;
    };
    ASSERT_EQ(1, Unstructure());
    ExpectCheckedGrid();
    for (const double level : {7.0, 4.0}) {
        SCOPED_TRACE(level);
        int b = 0;
        for (int i = 0; i <= 6; ++i)
            for (int j = 8; j <= 14; ++j) pointbed[i][j] = ++b, BwaterLevel[b] = level, Bcellt[b] = 1;
        GenerateGroundwaterBlock(1);
        ExpectCheckedGrid(cut);
        RebuildColumnIndex();
        GenerateGroundwaterBlockAlt(1);      // after the cells of the standard block, which stay
        ExpectCheckedGrid(cut);
    }
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(2, NoBlocks);
    ExpectCheckedGrid(cut);

    Fresh();
    ASSERT_FALSE(ReadControl("G 1 12 14 11 1\nF 262 1 0.001\nF 289 0 1 0 0\n").has_value()) << Log();
    AddFlatBlock(2, 5, 2, 6, 4);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 6; ++j) ColumnLevels[i][j][1] = 8.0, NodePlanes[3][i][j] = 5.0 + 0.1 * i;
    ASSERT_EQ(1, Unstructure());
    ExpectCheckedGrid();
}
// F 130 over a block of uneven columns (F 64 8, which leaves blocked columns empty): the fine
// ring's openings are joined to the coarse cells and to the ring cells beside them across another
// side (a west side to a south side, say), so those links come back on that other side.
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
    ExpectCheckedGrid([&crossed](int code, int c) {
        const int* const side[5] = {nullptr, Ccells, Ccelln, Ccellw, Ccelle};
        const int u = code <= 4 ? side[code][c] : 0;
        const bool back = u > 0 && (Ccells[u] == c || Ccelln[u] == c || Ccellw[u] == c || Ccelle[u] == c);
        crossed += back;
        return back;
    });
    EXPECT_GT(crossed, 0);
}
