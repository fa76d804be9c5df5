// Pass ranges of the G 25 block passes, the bottom-cell drain of the outflow groups and the
// near-bed scalar coefficients of the morphology loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "sediment/sediment_accounts.h"
#include "sediment/sediment_accounts_fixture.h"
#include "sediment/sediment_pass_discharges.h"

namespace {

// Three blocks of 10 cells, 30 surfaces and 2 bed cells each; block 3 a multigrid level.
class SedimentPassRanges : public StoreTest {
protected:
    SedimentPassRanges()
    {
        NoBlocks = 3, NoCells = 30, NoSurfaces = 90, NoBedCells = 6;
        for (int b = 1; b <= 3; ++b) {
            BlockRecord& r = BlockRecords[b];
            r.firstCell = 10 * b - 9, r.lastCell = 10 * b;
            r.firstSurface = 30 * b - 29, r.lastSurface = 30 * b;
            r.firstBedCell = 2 * b - 1, r.lastBedCell = 2 * b;
            r.mgLevel = b == 3 ? 1 : 0;
            r.active = 7;
        }
    }
    static void ExpectRanges(int fc, int lc, int fs, int ls, int fb, int lb)
    {
        EXPECT_EQ(fc, FirstCell);
        EXPECT_EQ(lc, LastCell);
        EXPECT_EQ(fs, FirstSurface);
        EXPECT_EQ(ls, LastSurface);
        EXPECT_EQ(fb, FirstBedCell);
        EXPECT_EQ(lb, LastBedCell);
    }
    static void ExpectActive(int a1, int a2, int a3)
    {
        EXPECT_EQ(a1, BlockRecords[1].active);
        EXPECT_EQ(a2, BlockRecords[2].active);
        EXPECT_EQ(a3, BlockRecords[3].active);
    }
};

TEST_F(SedimentPassRanges, WithoutG25TheWholeGridIsOnePass)
{
    EXPECT_TRUE(SetActiveRangeForGroup(1));
    ExpectRanges(1, 30, 1, 90, 1, 6);
    ExpectActive(1, 1, 0);
}

TEST_F(SedimentPassRanges, G25SelectsTheBlocksOfEachPass)
{
    NoBlockPassEntries = 3;
    BlockPass[1] = 1, BlockPass[2] = 1, BlockPass[3] = 2;
    EXPECT_TRUE(SetActiveRangeForGroup(1));
    ExpectRanges(1, 20, 1, 60, 1, 4);                // first bounds from block 1, last from block 2
    ExpectActive(1, 1, 0);
    EXPECT_TRUE(SetActiveRangeForGroup(2));
    ExpectRanges(21, 30, 61, 90, 5, 6);
    ExpectActive(0, 0, 1);
}

TEST_F(SedimentPassRanges, UnnamedPassIsReportedAndChangesNothing)
{
    NoBlockPassEntries = 3;
    BlockPass[1] = 1, BlockPass[2] = 1, BlockPass[3] = 2;
    FirstCell = 5, LastCell = 6, FirstSurface = 7, LastSurface = 8, FirstBedCell = 2, LastBedCell = 3;
    EXPECT_FALSE(SetActiveRangeForGroup(3));
    ExpectRanges(5, 6, 7, 8, 2, 3);
    ExpectActive(7, 7, 7);
    // An entry beyond the last block record names no block.
    NoBlockPassEntries = 4, BlockPass[4] = 3;
    EXPECT_FALSE(SetActiveRangeForGroup(3));
    ExpectRanges(5, 6, 7, 8, 2, 3);
}

using SedimentOutflowDrain = SedimentBoxTest;

// bcKind 0: the discharge spread by face area, only over the faces of bottom cells; size 1 also
// lowers BboundaryFlux, size 2 does not.
TEST_F(SedimentOutflowDrain, ByAreaOverBottomCellFacesOnly)
{
    Build();
    // Four faces of 0.5 m2 at the east end: bottom and upper cell of both columns; 40 l/s.
    EastFaceGroup(2, 0, 0, 40.0, {Cell(3, 1, 1), Cell(3, 1, 2), Cell(3, 2, 1), Cell(3, 2, 2)});
    EastFaceGroup(1, 1, 0, 40.0, {Cell(1, 1, 1)});   // an inflow group drains nothing
    UpdateInflowDischarges(1);
    UpdateInflowDischarges(2);
    EXPECT_DOUBLE_EQ(40.0, GroupDischarge[2]);
    for (int b = 1; b <= NoBedCells; ++b) {
        SCOPED_TRACE(b);
        const double e = (b == 5 || b == 6) ? 10.0 : 0.0;   // 40 / 2 m2 x 0.5 m2 from each bottom face
        EXPECT_DOUBLE_EQ(e, Boutflow[1][b]);
        EXPECT_DOUBLE_EQ(e, Boutflow[2][b]);
        EXPECT_DOUBLE_EQ(-e, BboundaryFlux[b]);
    }
}

// bcKind 1 with F 252 0.9 on two bottom faces of equal area whose cells leave at 1 and 3 m/s:
// each gets 0.1 Q by area and 0.9 Q by its share of the outward flux.
TEST_F(SedimentOutflowDrain, ZeroGradientSplitsByAreaAndOutwardVelocity)
{
    Build(1);
    EastFaceGroup(3, 0, 1, 80.0, {Cell(3, 1, 1), Cell(3, 2, 1)});
    Cu[Cell(3, 1, 1)] = 1.0, Cu[Cell(3, 2, 1)] = 3.0;
    UpdateInflowDischarges(1);
    EXPECT_NEAR(0.1 * 40.0 + 0.9 * 80.0 * 0.25, Boutflow[1][5], 1e-12);
    EXPECT_NEAR(0.1 * 40.0 + 0.9 * 80.0 * 0.75, Boutflow[1][6], 1e-12);
    EXPECT_NEAR(-Boutflow[1][6], BboundaryFlux[6], 1e-12);
    // Another boundary kind drains nothing.
    DischargeGroups[3].bcKind = 2;
    Boutflow[1][5] = 0.0;
    UpdateInflowDischarges(1);
    EXPECT_EQ(0.0, Boutflow[1][5]);
}

TEST_F(SedimentOutflowDrain, NestLinkIntoABottomCellAddsItsFlux)
{
    Build();
    const struct { const char* what; int cell; double flux, added; } cases[] = {
        {"inflow into a bottom cell", Cell(2, 1, 1), -0.004, 4.0},
        {"outflow", Cell(2, 1, 1), 0.004, 0.0},
        {"cell above the bottom cell", Cell(2, 1, 2), -0.004, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Boutflow[2][3] = 1.0;
        NoNestLinks = 1, NestLinkCell[1] = k.cell, NestLinkFlux[1] = k.flux;
        UpdateInflowDischarges(2);
        EXPECT_DOUBLE_EQ(1.0 + k.added, Boutflow[2][3]);
        EXPECT_EQ(0.0, BboundaryFlux[3]);
    }
}

// The step's discharges from timei: before the first row the drain holds the first row, the
// accounts extrapolate the first two rows; a series of one row gives that row to both.
TEST_F(SedimentOutflowDrain, TimeiWeightIsCappedForTheDrainOnly)
{
    Build();
    EastFaceGroup(2, 0, 0, 1.0, {Cell(3, 1, 1)});
    TimeiDischargesInUse = 1;
    TimeiTimes[0] = 100.0, TimeiTimes[1] = 300.0;
    TimeiDischarges[0][2] = 0.010, TimeiDischarges[1][2] = 0.020;   // m3/s
    const struct { const char* what; int rows; double time, drained, accounted; } cases[] = {
        {"before the first row", 2, 0.0, 10.0, 5.0},   // w = 1.5 uncapped: 1.5 x 10 - 0.5 x 20
        {"between the rows", 2, 200.0, 15.0, 15.0},
        {"after the last row", 2, 400.0, 20.0, 20.0},
        {"one row", 1, 0.0, 10.0, 10.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        NoTimeiSteps = k.rows;
        stime = k.time;
        UpdateInflowDischarges(1);
        EXPECT_NEAR(k.drained, GroupDischarge[2], 1e-9);
        AccountGroupDischargesAndOutflow();
        EXPECT_NEAR(k.accounted, GroupDischarge[2], 1e-9);
    }
    stime = 0.0;
}

using SedimentScalarCoefficients = SedimentBoxTest;

// An inner east-west face between cells of eddy viscosity 0.002 and 0.004 (centres 0.5 m from
// it, area 0.5 m2) carrying 2 kg/s eastward: D = max(F 76, F 72 / Gamma) Gamma A / 1 m.
TEST_F(SedimentScalarCoefficients, UpwindPlusDiffusionOnSideFaces)
{
    Build(1);
    const int west = Cell(1, 1, 1), east = Cell(2, 1, 1), s = Csurfe[west];
    ASSERT_EQ(east, Fcell2[s]);
    Cnut[west] = 0.002, Cnut[east] = 0.004;
    Fflux[s] = 2.0;
    const struct { const char* what; double f76; int model; double d; } cases[] = {
        {"F 76 1", 1.0, 0, 0.003 * 0.5},
        {"F 76 0.1: at least the viscosity of F 72", 0.1, 0, 0.001 * 0.5},
        {"F 24 6: the constant viscosity of F 77", 1.0, 6, 0.25 * 0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        HorizontalDiffusionFactor = k.f76;
        TurbulenceModel = k.model;
        ConstantViscosityHorizontal = 0.25;
        SetScalarTransportCoefficients(s, s);
        EXPECT_NEAR(k.d, Cae[west], 1e-15);
        EXPECT_NEAR(k.d + 2.0, Caw[east], 1e-15);
    }
}

// A face with one cell has no diffusion; top and bottom faces write nothing.
TEST_F(SedimentScalarCoefficients, BoundaryFacesGetUpwindOnlyAndHorizontalFacesNothing)
{
    Build(1);
    const int c = Cell(3, 1, 1), above = Cell(3, 1, 2);
    Cnut[c] = 0.01;
    const int east = Csurfe[c];                      // Fcell2 0
    Fflux[east] = -3.0;                              // entering c
    SetScalarTransportCoefficients(east, east);
    EXPECT_DOUBLE_EQ(3.0, Cae[c]);
    Fflux[east] = 3.0;
    SetScalarTransportCoefficients(east, east);
    EXPECT_DOUBLE_EQ(0.0, Cae[c]);

    for (double* a : {Cae, Caw, Can, Cas}) a[c] = a[above] = -7.0;
    Fflux[Csurft[c]] = Fflux[Csurfb[c]] = 5.0;
    SetScalarTransportCoefficients(Csurft[c], Csurft[c]);   // inner horizontal face: a top face
    SetScalarTransportCoefficients(Csurfb[c], Csurfb[c]);   // bed face: side code 5
    for (double* a : {Cae, Caw, Can, Cas}) {
        EXPECT_EQ(-7.0, a[c]);
        EXPECT_EQ(-7.0, a[above]);
    }
}

}  // namespace
