// F 36 50: the level change of the columns from the water their sides bring in, the upwind weight
// and the distribution of the column changes to the grid nodes.
#include <gtest/gtest.h>

#include "common/grid_records.h"
#include "flow/continuity_defect.h"
#include "surface/free_surface_update.h"
#include "surface/level_change_distribution.h"
#include "surface/water_level_box.h"

namespace {

class LevelChangeDistribution : public WaterLevelBox {
protected:
    LevelChangeDistribution() { FreeSurfaceMethod = 50; }   // the store holds BLevelCorrection
    ~LevelChangeDistribution() override { SurfaceSteps = BuiltInSurfaceSteps(); }
};

// Two columns of two cells: 5 kg/s through the face between their bottom cells and 3 kg/s up out
// of the top of the first. The first column loses what the second gains, whatever crosses the top
// face or the face inside a column; calls without a regeneration add up.
TEST_F(LevelChangeDistribution, ColumnsKeepTheWaterTheirSidesBringIn)
{
    TimeStep = 2.0;
    Build(2, 1, 2);
    const int a = Bottom(2, 2), b = Bottom(3, 2), betaA = Cbedcell[a], betaB = Cbedcell[b];
    ASSERT_EQ(Csurfw[b], Csurfe[a]);
    Fflux[Csurfe[a]] = 5.0;                    // kg/s from column a into column b
    Fflux[Csurft[a]] = 7.0;                    // inside column a
    Fflux[Csurft[Top(2, 2)]] = 3.0;            // out through the top of column a
    ComputeContinuityDefect();
    AssembleWaterLevelEquation();
    const double change = 5.0 * 0.001 * 2.0 / Barea[betaA];
    EXPECT_NEAR(-change, BLevelCorrection[betaA], 1e-15);
    EXPECT_NEAR(change * Barea[betaA] / Barea[betaB], BLevelCorrection[betaB], 1e-15);
    EXPECT_NEAR(0.0, BLevelCorrection[betaA] * Barea[betaA] + BLevelCorrection[betaB] * Barea[betaB], 1e-15);
    EXPECT_NEAR(5.0 * 0.001 * 2.0 / Barea[betaA], WaterLevelChangeFromFlux(betaA, 5.0), 1e-15);
    AssembleWaterLevelEquation();
    EXPECT_NEAR(-2.0 * change, BLevelCorrection[betaA], 1e-15);

    ResetStore();
    FreeSurfaceMethod = 50;
    TimeStep = 2.0;
    Build(1, 1, 1);                            // a single cell: its sides alone
    Fflux[Csurft[Bottom(2, 2)]] = 5.0;
    Fflux[Csurfw[Bottom(2, 2)]] = 2.0;
    ComputeContinuityDefect();
    AssembleWaterLevelEquation();
    EXPECT_NEAR(2.0 * 0.001 * 2.0 / Barea[Cbedcell[Bottom(2, 2)]], BLevelCorrection[Cbedcell[Bottom(2, 2)]], 1e-15);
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
