// Nested blocks on a hand fixture: block 1 (cells 1..3, volume 2 each) encloses block 2 (cells
// 4..6); cells 4 and 5 (volume 1, values 1 and 3) are children of cell 1, cell 6 (volume 3,
// value 5) of cell 2, cell 3 has no children. Block 3 (cells 7, 8) has no parents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "helpers/reader_fixture.h"
#include "physics/nested_blocks.h"
#include "solver/equation_system.h"

namespace {

class NestedBlocks : public StoreTest {
protected:
    void Build(int childLevel = 1)
    {
        NestingOption = 19;   // the per-parent sums in the store
        AllocateSmallGrid();
        NoBlocks = 3;
        NoCells = 8;
        Block(1, 0, 1, 3);
        Block(2, childLevel, 4, 6);
        Block(3, 1, 7, 8);
        const double volume[9] = {0, 2, 2, 2, 1, 1, 3, 1, 1};
        const double value[9] = {0, 0, 1, 7, 1, 3, 5, 0, 0};
        const int parent[9] = {0, 0, 0, 0, 1, 1, 2, 0, 0};
        for (int c = 1; c <= 8; ++c) Volume[c] = volume[c], Cf[c] = value[c], Cparent[c] = parent[c];
        NestingParentRelaxation = 0.5;
    }
    static void Block(int b, int level, int first, int last)
    {
        BlockRecords[b].nestLevel = level;
        BlockRecords[b].firstCell = first;
        BlockRecords[b].lastCell = last;
    }
};

TEST_F(NestedBlocks, RestrictionTakesTheVolumeWeightedMeanOfChildrenAndParent)
{
    Build();
    RestrictNestedSolution();
    EXPECT_NEAR(1.0, Cf[1], 1e-12);                        // children cover it exactly: mean 2, relaxed
    EXPECT_NEAR(0.5 * 5.0 + 0.5 * 1.0, Cf[2], 1e-12);     // children cover more: its own value left out
    EXPECT_EQ(7.0, Cf[3]);                                 // no children
    EXPECT_EQ(1.0, Cf[4]);                                 // the finest level is not restricted
}

TEST_F(NestedBlocks, PressuresOfANestedBlockMoveToTheLevelOfTheirParents)
{
    Build();
    const double pres[9] = {0, 10, 20, 30, 1, 3, 5, 4, 6};
    for (int c = 1; c <= 8; ++c) Pres[c] = pres[c];
    AverageNestedPressures();
    const double shift = ((10 + 10 + 20) - (1 + 3 + 5)) / 3.0;
    EXPECT_NEAR(1 + shift, Pres[4], 1e-12);
    EXPECT_NEAR(5 + shift, Pres[6], 1e-12);
    EXPECT_EQ(10.0, Pres[1]);
    EXPECT_EQ(4.0, Pres[7]);   // a block without parents keeps its pressures
    EXPECT_EQ(6.0, Pres[8]);
}

TEST_F(NestedBlocks, ContinuityDefectFormsByHand)
{
    const struct {
        const char* name;
        int form, childLevel;
        double cap1, source1, source2, source3;
    } cases[] = {
        // each child adds a = Cap[p] V[c] / V[p] from the running Cap (cell 1: 4 -> 6 -> 9; cell 2: a = 7.5)
        {"16", 16, 1, 9.0, 6.0 + 2.0 * 1.0 * 0.5 + 3.0 * 3.0 * 0.5, 10.0 + 7.5 * 5.0 * 0.5, 14.0},
        {"17 leaves children of level 1 out", 17, 1, 4.0, 6.0, 10.0, 14.0},
        {"17 with children of level 2", 17, 2, 9.0, 6.0 + 1.0 + 4.5, 10.0 + 7.5 * 5.0 * 0.5, 14.0},
        // own defect times the uncovered fraction plus the children's defects
        {"19", 19, 2, 4.0, 6.0 * 0.0 + (1.0 + 2.0), 0.0 + 3.0, 14.0},
        // the other form with r 0.5 doubles Cap once per child: 4 -> 8 -> 16
        {"11", 11, 1, 16.0, 6.0 + 8.0 * 1.0 * 0.5 + 16.0 * 3.0 * 0.5, 10.0 + 10.0 * 5.0 * 0.5, 14.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Build(k.childLevel);
        NestingOption = k.form;
        const double cap[9] = {0, 4, 5, 6, 1, 1, 1, 1, 1}, source[9] = {0, 6, 10, 14, 1, 2, 3, 0, 0};
        for (int c = 1; c <= 8; ++c) Cap[c] = cap[c], Csource[c] = source[c];
        TransferContinuityDefectToParent();
        EXPECT_NEAR(k.cap1, Cap[1], 1e-12);
        EXPECT_NEAR(k.source1, Csource[1], 1e-12);
        EXPECT_NEAR(k.source2, Csource[2], 1e-12);
        EXPECT_NEAR(k.source3, Csource[3], 1e-12);
    }
}

TEST_F(NestedBlocks, LinkDonorsPullTowardTheirNestedCellsInForm18)
{
    Build();
    NestingOption = 18;
    NoNestLinks = 2;
    NestLinkCell[1] = 4, NestLinkDonors[1][0] = 1, NestLinkWeights[1][0] = -1.0;
    NestLinkCell[2] = 5, NestLinkDonors[2][0] = 1, NestLinkWeights[2][0] = 0.0;   // not marked: left out
    Cap[1] = 4.0, Csource[1] = 6.0, Cf[1] = 0.5;
    TransferContinuityDefectToParent();
    EXPECT_NEAR(6.0 + (1.0 - 0.5) * 0.5 * 4.0, Csource[1], 1e-12);
    EXPECT_EQ(4.0, Cap[1]);
}

TEST_F(NestedBlocks, DividingFormsRefuseARelaxationOfOneOrMore)
{
    Build();
    for (int form : {11, 15}) {
        NestingOption = form;
        NestingParentRelaxation = 1.0;
        EXPECT_EQ(1, ExitCodeOf([] { CheckNestingParentRelaxation(); }));
        EXPECT_NE(std::string::npos, Log().find("F 261 " + std::to_string(form))) << Log();
        EXPECT_NE(std::string::npos, Log().find("given 1\n")) << Log();
    }
    NestingParentRelaxation = 0.99;
    EXPECT_FALSE(ExitCodeOf([] { CheckNestingParentRelaxation(); }));
    NestingOption = 16, NestingParentRelaxation = 1.0;   // form 16 does not divide
    EXPECT_FALSE(ExitCodeOf([] { CheckNestingParentRelaxation(); }));
}

}  // namespace
