// The column index: bed-cell numbering of the first call, the columns and cell bed cells of
// every call, the old column data of a regeneration, the hydrostatic column block, the group
// cell lists and the refusals of what this build cannot do yet.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "grid/grid_work_maps.h"
#include "helpers/reader_fixture.h"

namespace {

// A 4 x 4 structured grid (columns 1..5 in i and j, 48 bed cells at most) with a small,
// transient unstructured store, so that Cu_old, Bparent and BLevelCorrection exist.
class ColumnIndex : public StoreTest {
protected:
    void SetUp() override
    {
        // The control line must be read first, because it sets the structured grid that the
        // unstructured allocation below builds on.
        ASSERT_FALSE(ReadControl("G 1 4 4 5 1\n"));
        MaxCeller = 40;
        MaxFlater = 200;
        MaxPoints = 150;
        MaxNestLinks = 10;
        MaxConnectingSurfaces = 5;
        // These three settings go in before the allocation, as the optional arrays asserted below
        // are created there or not at all.
        TimeStep = 1.0;
        NestingOption = 1;
        WaterLevelChangeMode = 1;
        ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
        ASSERT_TRUE(Cu_old && Bparent && BLevelCorrection);
        GridRegenerated = 0;
    }
    // The flag is a global, so it is cleared again even when a test stops before the index has
    // consumed it.
    ~ColumnIndex() override { GridRegenerated = 0; }

    // Sets the column range and the two fields that decide whether a block is numbered. Other
    // fields, such as firstCell, lastCell and nestLevel, keep their values and are set by the
    // tests that need them. Taking the maximum lets blocks be given in any order.
    static void Block(int nb, int i1, int i2, int j1, int j2, int kind = 0, int mgLevel = 0)
    {
        BlockRecord& r = BlockRecords[nb];
        r.i1 = i1, r.i2 = i2, r.j1 = j1, r.j2 = j2, r.kind = kind, r.mgLevel = mgLevel;
        NoBlocks = std::max(NoBlocks, nb);
    }
    // Cells first.. on column (i, j) from the bed upward, linked through Ccellt and Ccellb.
    static void Column(int i, int j, int first, std::initializer_list<double> halfHeights)
    {
        // Level 0 of a column holds the number of its bottom cell instead of a height; 0 marks a
        // dry column, as Dry sets it.
        ColumnLevels[i][j][0] = first;
        int c = first;
        for (double h : halfHeights) {
            Ckdist[c] = h;
            Ccellb[c] = (c == first) ? 0 : c - 1;
            // The links end in 0 at the bed and at the surface: with first = 1 and three heights,
            // cell 3 gives 3 - 1 + 1 = 3 and has no cell above.
            Ccellt[c] = (c - first + 1 == int(halfHeights.size())) ? 0 : c + 1;
            ++c;
        }
        // The count can rise here but not fall, so a test that wants another number of cells
        // assigns NoCells afterwards.
        NoCells = std::max(NoCells, c - 1);
    }
    static void Dry(int i, int j) { ColumnLevels[i][j][0] = 0.0; }
};

TEST_F(ColumnIndex, FirstCallNumbersTheThreeDimensionalBlocksIOuterJInner)
{
    Block(1, 2, 3, 2, 3);
    Block(2, 2, 3, 2, 3, 1);        // column block
    Block(3, 1, 2, 1, 1, 0, 1);     // coarse multigrid level
    Block(4, 4, 4, 1, 2);
    // Each column gets an area that spells its own indices, 23 for (2, 3), so a bed cell tied to
    // the wrong column shows up in Barea.
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 5; ++j) m_armap[i][j] = 10.0 * i + j;
    // A leftover number in a column that belongs to the coarse block alone; the first call has to
    // clear it.
    pointbed[1][1] = 7;
    RebuildColumnIndex();

    EXPECT_EQ(6, NoBedCells);
    const struct { int i, j; } columns[] = {{2, 2}, {2, 3}, {3, 2}, {3, 3}, {4, 1}, {4, 2}};
    for (int b = 1; b <= 6; ++b) {
        SCOPED_TRACE(b);
        const int i = columns[b - 1].i, j = columns[b - 1].j;
        EXPECT_EQ(b, pointbed[i][j]);
        EXPECT_EQ(i, Bkooi[b]);
        EXPECT_EQ(j, Bkooj[b]);
        EXPECT_EQ(10.0 * i + j, Barea[b]);
    }
    EXPECT_EQ(0, pointbed[1][1]);
    // Blocks that get no bed cells receive an empty range, first = last + 1, so a loop from first
    // to last does nothing. Blocks 2 and 3 both stand at 5 to 4, and block 4 carries on with 5.
    const struct { int first, last; } ranges[] = {{1, 4}, {5, 4}, {5, 4}, {5, 6}};
    for (int nb = 1; nb <= 4; ++nb) {
        SCOPED_TRACE(nb);
        EXPECT_EQ(ranges[nb - 1].first, BlockRecords[nb].firstBedCell);
        EXPECT_EQ(ranges[nb - 1].last, BlockRecords[nb].lastBedCell);
    }
}

TEST_F(ColumnIndex, ColumnsGiveBottomCellCountDepthAndTheBedCellOfEveryCell)
{
    Block(1, 2, 3, 2, 3);
    Column(2, 2, 1, {0.5, 1.0, 1.5});
    Column(3, 3, 4, {0.25, 0.25});
    // Dry columns keep their bed-cell numbers, 2 and 3 here, with zero bottom cell, cell count and
    // depth.
    Dry(2, 3);
    Dry(3, 2);
    NoCells = 6;                    // cell 6 stands in no column of a numbered block
    // The value 9 is no bed cell of this grid, so entries that the call fails to reset are
    // visible, up to the end of the array.
    std::fill(Cbedcell, Cbedcell + MaxCeller, 9);
    RebuildColumnIndex();

    // Depth is twice the sum of the half heights: 2 x (0.5 + 1.0 + 1.5) = 6 for bed cell 1 and 2 x
    // (0.25 + 0.25) = 1 for bed cell 4.
    const struct { int b, bottom, cells; double depth; } expected[] = {
        {1, 1, 3, 6.0}, {2, 0, 0, 0.0}, {3, 0, 0, 0.0}, {4, 4, 2, 1.0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.b);
        EXPECT_EQ(e.bottom, Bcellt[e.b]);
        EXPECT_EQ(e.cells, Bnocells[e.b]);
        EXPECT_DOUBLE_EQ(e.depth, Bdepth[e.b]);
    }
    const int bedCell[] = {0, 1, 1, 1, 4, 4, 0};
    for (int c = 0; c <= 6; ++c) EXPECT_EQ(bedCell[c], Cbedcell[c]) << "cell " << c;
    EXPECT_EQ(0, Cbedcell[MaxCeller - 1]);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(Ckdist[c], Ckdist_old[c]) << "cell " << c;
}

TEST_F(ColumnIndex, LaterCallsKeepTheNumberingAndFollowTheCurrentCells)
{
    Block(1, 2, 3, 2, 3);
    m_armap[2][2] = 4.0;
    Column(2, 2, 1, {0.5, 1.0, 1.5});
    RebuildColumnIndex();
    EXPECT_EQ(0, Bnocells_old[1]);  // no regeneration flagged: no old copy

    // A regenerated grid at Iter 1: column (2, 2) lost a cell, column (3, 2) became wet.
    m_armap[2][2] = 8.0;
    BslideLabel[1] = 5;
    BLevelCorrection[1] = 2.0;
    Column(2, 2, 1, {0.5, 0.5});
    // Cell 3 was the top of column (2, 2) and is now the bottom of (3, 2), so its bed cell must
    // change from 1 to 3.
    Column(3, 2, 3, {1.0});
    NoCells = 3;
    GridRegenerated = 1;
    Iter = 1;
    RebuildColumnIndex();

    EXPECT_EQ(4, NoBedCells);
    // The area stays at the 4.0 of the first call although m_armap now holds 8.0; it is taken
    // along with the numbering.
    EXPECT_EQ(4.0, Barea[1]);
    EXPECT_EQ(3, Bkooi[3]);
    EXPECT_EQ(5, BslideLabel[1]);
    EXPECT_EQ(0.0, BLevelCorrection[1]);
    // The old arrays must be copied before the columns are indexed anew: they show the three cells
    // and depth 6 of the previous grid, while Bnocells and Bdepth already give two cells and depth
    // 2.
    EXPECT_EQ(1, Bcellt_old[1]);
    EXPECT_EQ(3, Bnocells_old[1]);
    EXPECT_DOUBLE_EQ(6.0, Bdepth_old[1]);
    EXPECT_EQ(0, Bcellt_old[3]);
    EXPECT_EQ(2, Bnocells[1]);
    EXPECT_DOUBLE_EQ(2.0, Bdepth[1]);
    EXPECT_EQ(3, Bcellt[3]);
    EXPECT_EQ(3, Cbedcell[3]);
    // The call consumes the flag, so the next one does not treat the grid as regenerated again.
    EXPECT_EQ(0, GridRegenerated);
}

TEST_F(ColumnIndex, WithoutThreeDimensionalBlocksEveryCallIsAFirstCall)
{
    Block(1, 2, 3, 2, 3, 1);
    RebuildColumnIndex();
    EXPECT_EQ(0, NoBedCells);
    EXPECT_EQ(1, BlockRecords[1].firstBedCell);
    EXPECT_EQ(0, BlockRecords[1].lastBedCell);

    // The first call left NoBedCells at 0, so once the block counts as three-dimensional its four
    // columns are numbered from 1, with (3, 3) last.
    BlockRecords[1].kind = 0;
    RebuildColumnIndex();
    EXPECT_EQ(4, NoBedCells);
    EXPECT_EQ(4, pointbed[3][3]);
}

TEST_F(ColumnIndex, HydrostaticColumnCellsTakeTheBedCellOfTheirColumn)
{
    // Five wet single-cell columns; the column block holds one cell per wet column, j outer.
    Hydrostatic = 1;
    Block(1, 2, 4, 2, 3);
    Column(2, 2, 1, {0.5});
    Dry(3, 2);
    Column(4, 2, 2, {0.5});
    Column(2, 3, 3, {0.5});
    Column(3, 3, 4, {0.5});
    Column(4, 3, 5, {0.5});
    Block(2, 2, 4, 2, 3, 1);
    // Block does not set the cell range. The five cells 6 to 10 match the five wet columns, the
    // dry (3, 2) having none.
    BlockRecords[2].firstCell = 6;
    BlockRecords[2].lastCell = 10;
    NoCells = 10;
    RebuildColumnIndex();

    // Bed cells run with i outer, but the column cells with j outer, so the numbers are not in
    // sequence: (4, 2) is the second wet column met, yet it has bed cell 5.
    const int bedCell[] = {1, 5, 2, 4, 6};   // bed cells of (2,2) (4,2) (2,3) (3,3) (4,3)
    for (int c = 6; c <= 10; ++c) EXPECT_EQ(bedCell[c - 6], Cbedcell[c]) << "cell " << c;
}

TEST_F(ColumnIndex, GroupsWithoutDischargeOrPointsKeepTheirListsButLoseTheirCells)
{
    Block(1, 2, 3, 2, 3);
    Column(2, 2, 1, {0.5, 0.5});
    // One group has points but no discharge, one has discharge but no points, and the third has a
    // discharge so small that it counts as none.
    const struct { int g; double discharge; int xyno; } groups[] = {{1, 0.0, 2}, {2, 5.0, 0}, {3, 1e-21, 1}};
    for (const auto& k : groups) {
        DischargeGroups[k.g].discharge = k.discharge;
        DischargeGroups[k.g].xyno = k.xyno;
        DischargeGroups[k.g].noSurfaces = 3;
    }
    // Both signs of a group mark have to be cleared.
    Cgroup[1] = 1;
    Cgroup[2] = -2;
    GridRegenerated = 1;
    RebuildColumnIndex();

    EXPECT_EQ(0, Cgroup[1]);
    EXPECT_EQ(0, Cgroup[2]);
    for (const auto& k : groups) EXPECT_EQ(3, DischargeGroups[k.g].noSurfaces) << "group " << k.g;
    EXPECT_EQ(0, GridRegenerated);
}

TEST_F(ColumnIndex, RefusesWhatItCannotIndexOrThisBuildCannotDoYet)
{
    // Some cases set these pointers to null, so the originals are kept here to be put back before
    // each case and after the last one.
    int* parent = Bparent;
    double* oldU = Cu_old;
    // Each change is applied to a valid grid of one 2 x 2 block with one wet cell. In the first
    // case the blocks add up to 4 + 25 + 25 = 54 columns; in the third, bottom cell 7 lies beyond
    // NoCells = 1.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* message;        // nullptr: the call passes
    } cases[] = {
        {"more columns than bed cells", [] { Block(2, 1, 5, 1, 5); Block(3, 1, 5, 1, 5); },
         "the grid blocks hold 54 water columns, the bed-cell arrays at most 48"},
        {"block beyond the grid", [] { BlockRecords[1].i2 = 6; }, "block 1 covers columns i 2 to 6"},
        {"bottom cell beyond the grid", [] { ColumnLevels[3][3][0] = 7; }, "column (3, 3) of block 1 has bottom cell 7"},
        {"nested block", [] { NoNestLinks = 2; BlockRecords[1].nestLevel = 1; }, nullptr},
        {"nested block, one link", [] { NoNestLinks = 1; BlockRecords[1].nestLevel = 1; }, nullptr},
        {"nested block, no Bparent", [] { NoNestLinks = 2; BlockRecords[1].nestLevel = 1; Bparent = nullptr; }, nullptr},
        {"regenerated, Iter 2", [] { GridRegenerated = 1; Iter = 2; }, nullptr},
        {"regenerated, steady", [] { GridRegenerated = 1; Iter = 2; Cu_old = nullptr; }, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::fill(BlockRecords, BlockRecords + MaxBlockRecords, BlockRecord{});
        // NoBedCells must return to 0 so that each case numbers its blocks afresh, and NoBlocks
        // because Block can only raise it.
        NoBlocks = NoBedCells = NoCells = NoNestLinks = Iter = GridRegenerated = 0;
        for (int g = 1; g < MaxDischargeGroups; ++g) DischargeGroups[g].discharge = 0.0;
        for (int i = 0; i <= 5; ++i)
            for (int j = 0; j <= 5; ++j) ColumnLevels[i][j][0] = 0.0;
        Bparent = parent;
        Cu_old = oldU;
        Block(1, 2, 3, 2, 3);
        Column(2, 2, 1, {0.5});
        k.change();
        // The log keeps the messages of earlier cases, so the search starts where this case
        // begins.
        const std::size_t logged = Log().size();
        const std::optional<int> code = ExitCodeOf([] { RebuildColumnIndex(); });
        if (!k.message) {
            EXPECT_FALSE(code);
            continue;
        }
        EXPECT_EQ(1, code.value_or(0));
        EXPECT_NE(std::string::npos, Log().find(k.message, logged)) << Log().substr(logged);
    }
    Bparent = parent;
    Cu_old = oldU;
}

}  // namespace
