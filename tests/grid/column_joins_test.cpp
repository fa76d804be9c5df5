// Column joins: two columns of separate blocks that meet along a vertical face are linked cell
// by cell from the top; for F 64 = 30 the shorter column's lowest cell meets the longer one's bottom.
#include <gtest/gtest.h>

#include <string>

#include "common/reader_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "grid/column_joins.h"
#include "grid/grid_fixture.h"
#include "grid/grid_generator.h"

namespace {

using GridColumnJoins = GridFixture;

}  // namespace

// Block 1 column (2, 2) and block 2 column (5, 2) share the edge x = 10 without being neighbours.
TEST_F(GridColumnJoins, ColumnsOfEqualLengthAreLinkedAllTheWayDown)
{
    const struct { bool reversed; double dx; int result; } cases[] = {{false, 0, 1}, {true, 0, 1}, {false, 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.reversed << " " << k.dx);
        Fresh();
        Read();
        AddFlatBlock(2, 2, 2, 2, 3);
        AddFlatBlock(5, 5, 2, 2, 3, -20.0 + k.dx);
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(6, NoCells);
        ASSERT_EQ(0, Ccellw[6]);
        const int pa = k.reversed ? Cpoint1[6] : Cpoint4[6], pb = k.reversed ? Cpoint4[6] : Cpoint1[6];
        EXPECT_EQ(k.result, ConnectColumnCell(pa, pb, 6, 4));
        EXPECT_EQ(3 * k.result, NoConnectingSurfaces);
        for (int m = 1; m <= 3; ++m) {
            EXPECT_EQ(k.result ? m + 3 : 0, Ccelle[m]);
            EXPECT_EQ(k.result ? m : 0, Ccellw[m + 3]);
            if (k.result == 0) continue;
            EXPECT_EQ(Csurfe[m], ConnectingSurfaces[4 - m][0]);   // rows from the top down, west cell first
            EXPECT_EQ(Csurfw[m + 3], ConnectingSurfaces[4 - m][1]);
            for (int s : {Csurfe[m], Csurfw[m + 3]}) {
                EXPECT_EQ(m, Fcell1[s]);
                EXPECT_EQ(m + 3, Fcell2[s]);
            }
        }
    }
}

// Columns of 5 and 3 cells: F 64 = 0 stops the walk at the shorter column's end; F 64 = 30 moves
// the last link of the shorter column to the bottom cell of the longer one.
TEST_F(GridColumnJoins, ShorterColumnEndsOnTheBottomOfTheLongerOne)
{
    for (const int algorithm : {0, 30}) {
        SCOPED_TRACE(algorithm);
        Fresh();
        Read("F 64 " + std::to_string(algorithm) + "\n");
        AddFlatBlock(2, 2, 2, 2, 5);
        AddFlatBlock(5, 5, 2, 2, 3, -20.0);
        NoConnections = 1;                                 // the post-processing joins them
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(8, NoCells);
        EXPECT_EQ(3, NoConnectingSurfaces);
        EXPECT_EQ(8, Ccelle[5]);
        EXPECT_EQ(7, Ccelle[4]);
        const int lowestPartner = algorithm == 30 ? 1 : 3;
        EXPECT_EQ(lowestPartner, Ccellw[6]);
        EXPECT_EQ(algorithm == 30 ? 6 : 0, Ccelle[1]);
        EXPECT_EQ(algorithm == 30 ? 0 : 6, Ccelle[3]);
        EXPECT_EQ(algorithm == 30 ? 0 : 6, Fcell2[Csurfe[3]]);
        EXPECT_EQ(Csurfe[lowestPartner], ConnectingSurfaces[3][0]);
        EXPECT_EQ(Csurfw[6], ConnectingSurfaces[3][1]);
    }
}
