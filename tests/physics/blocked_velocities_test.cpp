// Velocities of the cells of a porous block by F 289 fourth value, on a row of three unit cells
// with given wet status, fill ratios and water level.
#include <gtest/gtest.h>

#include <cmath>

#include "common/grid_records.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/blocked_velocities.h"
#include "physics/unit_box_fixture.h"

namespace {

class BlockedVelocities : public UnitBoxTest {
protected:
    BlockedVelocities()
    {
        PorousBlockMode = 1;                 // the fill-ratio arrays exist
        Allocate();
        Box(3, 1, 1);
        Geometry();
        BlockRecords[1].porousFlag = 1;
        const int wet[3] = {1, 0, -1};
        const double fill[3] = {1.5, 0.5, -0.2};
        for (int i = 0; i < 3; ++i) {
            CwetStatus[Cell(i, 0, 0)] = wet[i];
            CfillRatio[Cell(i, 0, 0)] = fill[i];
        }
    }
    ~BlockedVelocities() override { PorousBlockMode = VelocityBlanking = 0; }

    // Every cell moving at (1, 2, 3) m/s, then the reduction; the factor left on each cell.
    void Run(int mode, double (&factor)[3])
    {
        for (int c = 1; c <= NoCells; ++c) Cu[c] = 1.0, Cv[c] = 2.0, Cw[c] = 3.0;
        VelocityBlanking = mode;
        ReduceBlockedVelocities();
        for (int i = 0; i < 3; ++i) {
            const int c = Cell(i, 0, 0);
            factor[i] = Cu[c];
            EXPECT_DOUBLE_EQ(2.0 * factor[i], Cv[c]);
            EXPECT_DOUBLE_EQ(3.0 * factor[i], Cw[c]);
        }
    }
};

TEST_F(BlockedVelocities, EachModeZeroesOrScalesItsCells)
{
    // the middle cell's west face carries 1 kg/s eastward: its upstream neighbour is the west one
    Fflux[Csurfw[Cell(1, 0, 0)]] = 1.0;
    // the water level 0.6 m above the bed: above the centre (0.5 m) of every cell of the row
    for (int b = 1; b <= NoBedCells; ++b) BwaterLevel[b] = 0.6;
    const double m5 = std::pow(0.5, 4);
    const struct {
        int mode;
        double factor[3];
    } cases[] = {
        {1, {1.0, 0.0, 0.0}},             // CwetStatus <= 0
        {2, {1.0, 1.0, 0.0}},             // CfillRatio < 0
        {3, {1.0, 0.0, 0.0}},             // CfillRatio < 1
        {4, {1.0, 0.5, -0.2}},            // min(CfillRatio, 1)
        {5, {1.0, m5, 0.0016}},           // (ratio lowered to the upstream neighbour's)^4
        {6, {0.0, 0.0, 0.0}},             // water level above the cell centre
        {7, {1.0, 1.0, 1.0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        double f[3];
        Run(k.mode, f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(k.factor[i], f[i], 1e-15) << i;
    }
    // the first cell's west face has no flux, so it keeps its own ratio; with the flow reversed
    // through the middle cell its east neighbour (-0.2) lowers it
    Fflux[Csurfw[Cell(1, 0, 0)]] = -1.0;
    double f[3];
    Run(5, f);
    EXPECT_NEAR(0.0016, f[1], 1e-15);
    for (int b = 1; b <= NoBedCells; ++b) BwaterLevel[b] = 0.4;
    Run(6, f);
    EXPECT_EQ(1.0, f[0]);
}

TEST_F(BlockedVelocities, BlockTwoWhenBlockOneIsNotPorousAndNothingWithoutEither)
{
    BlockRecords[1].porousFlag = 0;
    double f[3];
    Run(1, f);
    EXPECT_EQ(1.0, f[1]);                 // no porous block: nothing happens

    ResetStore();
    PorousBlockMode = 1;
    Allocate();
    Box(3, 1, 1);
    Box(3, 1, 1, 4.0);                    // block 2, the porous one
    Geometry();
    BlockRecords[2].porousFlag = 1;
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 1.0, Cv[c] = 2.0, Cw[c] = 3.0, CwetStatus[c] = 0;
    VelocityBlanking = 1;
    ReduceBlockedVelocities();
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(1.0, Cu[c]) << c;
    for (int c = 4; c <= 6; ++c) EXPECT_EQ(0.0, Cu[c]) << c;
}

}  // namespace
