// F 36 50: the level change of the columns from the flux into their top cells, the upwind weight
// and the distribution of the column changes to the grid nodes.
#include <gtest/gtest.h>

#include "common/grid_records.h"
#include "surface/free_surface_update.h"
#include "surface/level_change_distribution.h"
#include "surface/water_level_box.h"

namespace {

class LevelChangeDistribution : public WaterLevelBox {
protected:
    LevelChangeDistribution() { FreeSurfaceMethod = 50; }   // the store holds BLevelCorrection
    ~LevelChangeDistribution() override { SurfaceSteps = BuiltInSurfaceSteps(); }
};

TEST_F(LevelChangeDistribution, FluxBelowTheTopCellAddsToTheColumnChange)
{
    TimeStep = 2.0;
    Build(1, 1, 2);
    const int bottom = Bottom(2, 2), beta = Cbedcell[bottom];
    ASSERT_EQ(Top(2, 2), Ccellt[bottom]);
    Fflux[Csurft[bottom]] = 5.0;               // kg/s upward into the top cell
    AssembleWaterLevelEquation();
    EXPECT_NEAR(5.0 * 0.001 * 2.0 / Barea[beta], BLevelCorrection[beta], 1e-15);
    EXPECT_NEAR(5.0 * 0.001 * 2.0 / Barea[beta], WaterLevelChangeFromFlux(beta, 5.0), 1e-15);
    AssembleWaterLevelEquation();
    EXPECT_NEAR(2.0 * 5.0 * 0.001 * 2.0 / Barea[beta], BLevelCorrection[beta], 1e-15);

    ResetStore();
    FreeSurfaceMethod = 50;
    Build(1, 1, 1);                            // a single cell: nothing
    Fflux[Csurft[Bottom(2, 2)]] = 5.0;
    Fflux[Csurfb[Bottom(2, 2)]] = 5.0;
    AssembleWaterLevelEquation();
    EXPECT_EQ(0.0, BLevelCorrection[Cbedcell[Bottom(2, 2)]]);
}

TEST_F(LevelChangeDistribution, UpwindWeightByDirectionAndFroudeNumber)
{
    Build(1, 1, 1);
    const int c = Bottom(2, 2);
    Cu[c] = 1.0, Cv[c] = 0.0;
    const struct { double froude; double dx; double weight; } cases[] = {
        {0.3, -1.0, 1.0}, {0.3, 1.0, 0.0},        // upstream, downstream of a slow cell
        {1.0, -1.0, 0.5}, {1.0, 1.0, 0.5},        // Fr 1: a half whatever the direction
        {2.0, -1.0, 0.0}, {2.0, 1.0, 1.0},        // roles exchanged above 1.5
        {0.75, -1.0, 0.75},                       // the blend
    };
    for (const auto& k : cases) {
        Bfroude[Cbedcell[c]] = k.froude;
        Cxcenter[c] = GridX[2][2] - k.dx, Cycenter[c] = GridY[2][2];
        EXPECT_NEAR(k.weight, FroudeUpwindWeight(c, 2, 2), 1e-9) << k.froude << " " << k.dx;
    }
}

TEST_F(LevelChangeDistribution, NodesTakeTheMeanOrTheWeightedChange)
{
    const struct { int mode; double interior; } modes[] = {{1, 0.01}, {2, 0.0025}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        ResetStore();
        FreeSurfaceMethod = 50;
        Build(2, 2, 1);
        SetAllLevels(1.0);
        FlagTSC = 1;                           // the levels move, the grid stays
        RegenerateAfterSurface = 0;
        GridChangedFlag = 0;
        SurfaceCornerInterpolation = m.mode;
        for (int b = 1; b <= NoBedCells; ++b) BLevelCorrection[b] = 0.01;
        UpdateSurfaceLevels();
        EXPECT_NEAR(1.0 + m.interior, Level(2, 2), 1e-12);   // four equal changes
        EXPECT_NEAR(1.01, Level(1, 1), 1e-12);               // one wet column: its full change
        EXPECT_NEAR(1.0 + m.interior, Copy(2, 2), 1e-12);
        EXPECT_EQ(0.01, BLevelCorrection[1]);                // kept without a regeneration
        EXPECT_EQ(1, GridChangedFlag);
    }
}

}  // namespace
