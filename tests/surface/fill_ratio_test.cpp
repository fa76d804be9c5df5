// The fill-ratio routines of F 289 on small box channels (1 m columns, depth 1 m).
#include <gtest/gtest.h>

#include "common/grid_records.h"
#include "flow/flow_steps.h"
#include "surface/fill_ratio.h"
#include "surface/water_level_box.h"

namespace {

class FillRatio : public WaterLevelBox {
protected:
    FillRatio() { PorousBlockMode = 1; }      // the store holds the fill-ratio arrays
    ~FillRatio() override { Steps = BuiltInFlowSteps(); }
    void Make(int ni, int nj, int nk)
    {
        Build(ni, nj, nk);
        PorousBlockMode = 2;
        ASSERT_EQ(1, BlockRecords[1].firstCell);
        ASSERT_EQ(NoCells, BlockRecords[1].lastCell);
    }
};

TEST_F(FillRatio, LoneColumnDecaysAndItsLevelRelaxesTowardsItsTop)
{
    Make(1, 1, 2);
    for (int c = 1; c <= NoCells; ++c) CfillRatio[c] = 0.8, Pres[c] = 1000.0;
    const int beta = Cbedcell[Bottom(2, 2)];
    BwaterLevel[beta] = 0.0;
    UpdateWaterLevelFromPressure(1);
    EXPECT_NEAR(0.95 * 0.8, CfillRatio[Bottom(2, 2)], 1e-12);   // no side neighbours: R = 0
    EXPECT_NEAR(0.95 * 0.8, CfillRatio[Top(2, 2)], 1e-12);
    EXPECT_NEAR(0.1 * 1.0, BwaterLevel[beta], 1e-12);           // 10 % towards the top at 1 m
    UpdateWaterLevelFromPressure(1);
    EXPECT_NEAR(0.95 * 0.95 * 0.8, CfillRatio[Top(2, 2)], 1e-12);
    EXPECT_NEAR(0.19, BwaterLevel[beta], 1e-12);
    EXPECT_EQ(2, CwetStatus[Top(2, 2)]);                        // above the level
}

TEST_F(FillRatio, LevelLimitsHoldAColumnBetweenItsNumberingNeighbours)
{
    Make(3, 1, 1);
    const struct { double middle; double limited; } cases[] = {
        {5.0, 1.2},                            // never above the higher neighbour
        {-5.0, 1.0 - 2.0 * 0.5},               // at most one bottom-cell height below the lower
        {1.1, 1.1},
    };
    for (const auto& k : cases) {
        for (int c = 1; c <= NoCells; ++c) CfillRatio[c] = 10.0;   // full: no level rule applies
        BwaterLevel[1] = 1.0, BwaterLevel[2] = k.middle, BwaterLevel[3] = 1.2;
        UpdateWaterLevelFromPressure(1);
        EXPECT_NEAR(k.limited, BwaterLevel[2], 1e-12) << k.middle;
    }
}

TEST_F(FillRatio, SolvedFillRatioHasNoTimeTerm)
{
    Make(1, 1, 3);
    Steps.assembleConvectionDiffusionCoefficients = [](int, int) {
        for (int c = 1; c <= NoCells; ++c)
            Cae[c] = 0.1 * c, Caw[c] = 0.2, Can[c] = 0.3, Cas[c] = 0.4, Cab[c] = 0.5, Cat[c] = 0.6;
    };
    ComputeFillRatio(1);
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(0.1 * c + 2.0, Cap[c], 1e-12) << c;
}

TEST_F(FillRatio, ClassifiedRatioOfTwoAndAHalfRaisesTheStatusByTwo)
{
    TimeStep = 1.0;                            // the old velocities exist
    Make(1, 1, 2);
    for (int c = 1; c <= NoCells; ++c) Pres[c] = 1000.0, Cu_old[c] = 4.0, CwetStatus[c] = 0;
    // (2 Cu_old Ckdist 1000 / TimeStep + 0) / (0.8 Pres) = 2000 / 800
    ClassifyWetCells(1);
    EXPECT_NEAR(2.5, CfillRatio[Top(2, 2)], 1e-12);
    EXPECT_EQ(2, CwetStatus[Top(2, 2)]);
    // the bottom cell counts 0, then lies above the new level 0.05 (0.05 times the two centres)
    EXPECT_NEAR(0.05, BwaterLevel[Cbedcell[Bottom(2, 2)]], 1e-12);
    EXPECT_EQ(1, CwetStatus[Bottom(2, 2)]);
}

}  // namespace
