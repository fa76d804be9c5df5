// Sediment mass accounts on the box channel, by hand: resets, suspended masses over the active
// cells, the outflow mass of the groups, the bed-change and bed-layer masses and V_bed.
#include <gtest/gtest.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "sediment/sediment_accounts.h"
#include "sediment/sediment_accounts_fixture.h"

namespace {

class SedimentAccounts : public SedimentBoxTest {
protected:
    void Build(int sizes = 2, int flagTsc = 1, int bedLayers = 2)
    {
        SedimentBoxTest::Build(sizes, flagTsc, bedLayers);
        SedimentDensity = 2.65;
        SolidFraction = 0.6;
        ResetSedimentAccounts();
    }
};

// Cells of 0.5 m3; size 1 holds 0.001 c in cell c, size 2 0.002 everywhere.
TEST_F(SedimentAccounts, ResetAndSuspendedMassesOverTheirRanges)
{
    Build();
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 0.001 * c, conc[2][c] = 0.002;
    InflowMass = OutflowMass = BedChangeMass = NonErodibleDefect = 5.0;
    InflowMassSize[1] = BedChangeSize[2] = SuspendedMass2[1] = 5.0;
    BedOutflowDefect = 3.0;
    ResetSedimentAccounts();
    EXPECT_EQ(0.0, InflowMass + OutflowMass + BedChangeMass + NonErodibleDefect);
    EXPECT_EQ(0.0, InflowMassSize[1] + BedChangeSize[2] + SuspendedMass2[1]);
    EXPECT_EQ(3.0, BedOutflowDefect);               // not reset by the accounts
    EXPECT_NEAR(0.5 * 0.001 * 78, SuspendedVolume[1], 1e-15);   // cells 1..12, whatever the range
    EXPECT_NEAR(0.5 * 0.002 * 12, SuspendedVolume[2], 1e-15);

    FirstCell = 1, LastCell = 4;                     // the first two columns
    AccountSuspensionAfterBedChange();
    EXPECT_NEAR(0.5 * 0.001 * 10, SuspendedVolume[1], 1e-15);
    EXPECT_NEAR(0.5 * 0.001 * 10 * 2650, SuspendedMass1[1], 1e-9);
    EXPECT_NEAR(0.5 * 0.002 * 4 * 2650, SuspendedMass1[2], 1e-9);
    conc[1][1] = 0.0;
    AccountBedAndSuspensionAfterGridUpdate();
    EXPECT_NEAR(0.5 * 0.001 * 9 * 2650, SuspendedMass2[1], 1e-9);
}

// Outflow mass = conc x Farea x Q / area x TimeStep x SedimentDensity per face and size: four
// faces of 0.5 m2 (2 m2), sizes at 0.001 and 0.002, a step of 10 s.
TEST_F(SedimentAccounts, OutflowMassOfTheGroups)
{
    Build();
    const struct { const char* what; int type; double q; bool timei; double mass1; } cases[] = {
        {"no outflow group", 1, 40.0, false, 0.0},
        {"outflow of zero discharge", 0, 0.0, false, 0.0},
        {"outflow of 40 l/s", 0, 40.0, false, 4 * 0.001 * 0.5 * 20.0 * 10.0 * 2.65},
        {"timei rows after time 0: 5 l/s extrapolated", 0, 40.0, true, 4 * 0.001 * 0.5 * 2.5 * 10.0 * 2.65},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetSedimentAccounts();
        for (int c = 1; c <= NoCells; ++c) conc[1][c] = 0.001, conc[2][c] = 0.002;
        EastFaceGroup(2, k.type, 0, k.q, {Cell(3, 1, 1), Cell(3, 1, 2), Cell(3, 2, 1), Cell(3, 2, 2)});
        TimeiDischargesInUse = k.timei ? 1 : 0;
        NoTimeiSteps = 2;
        TimeiTimes[0] = 100.0, TimeiTimes[1] = 300.0;
        TimeiDischarges[0][2] = 0.010, TimeiDischarges[1][2] = 0.020;
        stime = 0.0;
        AccountGroupDischargesAndOutflow();
        EXPECT_NEAR(k.mass1, OutflowMassSize[1], 1e-12);
        EXPECT_NEAR(2 * k.mass1, OutflowMassSize[2], 1e-12);
        EXPECT_NEAR(3 * k.mass1, OutflowMass, 1e-12);
    }
}

// Bedmove 0.01 b m over columns of 1 m2: 0.21 m3 x 1000 x 2.65 x 0.6 per step with F 37 1 and 2;
// with F 37 3 the bed-layer update books it instead.
TEST_F(SedimentAccounts, BedChangeMassBySedimentMode)
{
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        ResetStore();
        Build(1, mode, mode == 3 ? 3 : 2);
        for (int b = 1; b <= NoBedCells; ++b) Bedmove[b] = 0.01 * b;
        AccountBedAndSuspensionAfterGridUpdate();
        AccountBedAndSuspensionAfterGridUpdate();
        EXPECT_NEAR(mode == 3 ? 0.0 : 2 * 0.21 * 2650 * 0.6, BedChangeMass, 1e-9);
    }
}

// Two layers: (t0 f0 + t1 f1) x Barea x SolidFraction x 1000 x s; the change is measured against
// the mass recorded after the initial bed.
TEST_F(SedimentAccounts, BedLayerMassOfTheTwoLayerBed)
{
    Build();
    for (int b = 1; b <= NoBedCells; ++b) {
        BSedDistrib[0][0][b] = 0.3, BSedDistrib[0][1][b] = 0.6, BSedDistrib[0][2][b] = 0.4;
        BSedDistrib[1][0][b] = 0.1, BSedDistrib[1][1][b] = 0.2, BSedDistrib[1][2][b] = 0.8;
    }
    EXPECT_NEAR(6 * 0.20 * 0.6 * 2650, BedMassOfSize(1), 1e-9);
    EXPECT_NEAR(6 * 0.20 * 0.6 * 2650, BedMassOfSize(2), 1e-9);
    RecordBedLayerMassStart();
    for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[1][0][b] = 0.2;
    AccountBedAndSuspensionAfterGridUpdate();
    EXPECT_NEAR(6 * 0.02 * 0.6 * 2650, BedLayerMassChange[1], 1e-9);
    EXPECT_NEAR(6 * 0.08 * 0.6 * 2650, BedLayerMassChange[2], 1e-9);
    LastBedCell = 2;                                 // the first column line only
    EXPECT_NEAR(2 * 0.22 * 0.6 * 2650, BedMassOfSize(1), 1e-9);
}

// F 37 3: every layer with its own solid fraction (0.5, 0.6, 0.7), not F 26.
TEST_F(SedimentAccounts, BedMassOfTheMultiLayerBedUsesEachLayersSolidFraction)
{
    Build(1, 3, 3);
    ASSERT_NE(nullptr, BsolidFraction);
    for (int b = 1; b <= NoBedCells; ++b)
        for (int l = 0; l < 3; ++l) {
            BSedDistrib[l][0][b] = 0.1 * (l + 1);
            BSedDistrib[l][1][b] = 0.5;
            BsolidFraction[l][b] = 0.5 + 0.1 * l;
        }
    EXPECT_NEAR(6 * 2650 * (0.1 * 0.5 * 0.5 + 0.2 * 0.5 * 0.6 + 0.3 * 0.5 * 0.7), BedMassOfSize(1), 1e-9);
}

// V_bed: a quarter of each node's accumulated movement per touching column, times its area.
TEST_F(SedimentAccounts, BedVolumeChangeFromTheNodeMovements)
{
    Build();
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) NodePlanes[1][i][j] = 0.1;
    AccountBedAndSuspensionAfterGridUpdate();
    EXPECT_NEAR(6 * 1.0 * 0.1, BedVolumeChange, 1e-12);   // six columns of 1 m2
    NodePlanes[1][2][2] += 0.2;                            // an inner node touches four columns
    NodePlanes[1][1][1] += 0.4;                            // a corner node touches one
    AccountBedAndSuspensionAfterGridUpdate();
    EXPECT_NEAR(0.6 + 0.2 + 0.1, BedVolumeChange, 1e-12);
}

}  // namespace
