// Post-processing of a generated grid: nest links of a nested block and their capacity, dead-end
// marks, and the cells of the timei monitoring events with their range check.
#include <gtest/gtest.h>

#include <string>

#include "common/reader_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "grid/grid_fixture.h"
#include "grid/grid_generator.h"

namespace {

using GridPostProcess = GridFixture;

}  // namespace

// The 8 x 3 block of 4 levels nested once: 2 x (8 + 3) edge columns of 4 cells give 88 links,
// columns i outer, j inner, each cell east, south, west, north.
TEST_F(GridPostProcess, NestedBlockLinksItsOpenEdgeSides)
{
    const struct { const char* control; int exitCode; } cases[] = {{"F 65 1000 1000 1000 89 10\n", 0},
                                                                   {"F 65 1000 1000 1000 50 10\n", 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        Fresh();
        Read(k.control);
        AddFlatBlock(2, 9, 2, 4, 4).nestLevel = 1;
        EXPECT_EQ(k.exitCode, ExitCodeOf([] { Unstructure(); }).value_or(0));
        if (k.exitCode != 0) {
            EXPECT_NE(std::string::npos, Log().find("NoNestLinks=50, MaxNestLinks=50")) << Log();
            continue;
        }
        EXPECT_EQ(88, NoNestLinks);
        for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(2, Ckind[c]);
        // column (2, 2), cell 1: south then west; the last link is the top cell of column (9, 4), north
        EXPECT_EQ(1, NestLinkCell[1]);
        EXPECT_EQ(Csurfs[1], NestLinkSurface[1]);
        EXPECT_EQ(Csurfw[1], NestLinkSurface[2]);
        EXPECT_EQ(1, NestLinkBlock[88]);
        EXPECT_EQ(96, NestLinkCell[88]);
        EXPECT_EQ(Csurfn[96], NestLinkSurface[88]);
    }
}

// A row of three single cells: without discharge groups it dies back from its ends; with an
// inflow and an outflow cell at the ends nothing is a dead end.
TEST_F(GridPostProcess, DeadEndsAreMarkedUnlessTheyCarryAGroup)
{
    const struct { int groupFirst, groupLast, marked; } cases[] = {{0, 0, 3}, {1, -1, 0}, {1, 0, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.groupFirst << " " << k.groupLast);
        Fresh();
        Read("F 65 100 200 200 10 10\n");
        ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
        Cgroup[1] = k.groupFirst;
        Cgroup[3] = k.groupLast;
        AddFlatBlock(2, 4, 2, 2, 1);
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(3, NoCells);
        EXPECT_EQ(k.marked, Cdeadend[1] + Cdeadend[2] + Cdeadend[3]);
    }
}

// Column items of the timei O data sets name the cell `reserved` cells above the second cell of
// their column, the bottom cell for a negative value; a column outside the grid is refused.
TEST_F(GridPostProcess, MonitoringItemsNameCellsOfTheirColumn)
{
    Read();
    AddFlatBlock(2, 9, 2, 4, 4);
    NoOutputEvents = 1;
    TimeiOutputEvent& ev = TimeiOutputEvents[0];
    const int reserved[4] = {0, -1, 1, 10}, expected[4] = {10, 9, 11, 12};
    ev.count = 5;
    for (int q = 0; q < 4; ++q) {
        ev.gridI[q] = 4;                                   // column (4, 2) holds cells 9..12
        ev.gridJ[q] = 2;
        ev.reserved[q] = reserved[q];
    }
    ev.gridI[4] = 0;                                       // not a column item
    ev.number[4] = 77;
    ASSERT_EQ(1, Unstructure());
    for (int q = 0; q < 4; ++q) EXPECT_EQ(expected[q], ev.number[q]) << q;
    EXPECT_EQ(77, ev.number[4]);

    ev.gridI[1] = 14;                                      // the grid has 12 lines in i
    EXPECT_EQ(1, ExitCodeOf([] { Unstructure(); }).value_or(0));
    EXPECT_NE(std::string::npos, Log().find("Error in timei: O data set 1, item 2 names column i = 14, j = 2"));
}
