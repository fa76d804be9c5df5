// The transient surface update on small box channels (1 m cells, depth 1 m): the level change of
// each method, the corner weights, the node limits, the discharge-group boundaries, the timei
// levels, the smoothing, the porous coupling and the regeneration switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "physics/boundary.h"
#include "surface/free_surface_update.h"
#include "surface/transient_surface.h"
#include "surface/water_level_box.h"

namespace {

int Regenerations = 0;

class TransientSurface : public WaterLevelBox {
protected:
    ~TransientSurface() override
    {
        SurfaceSteps = BuiltInSurfaceSteps();
        for (DischargeGroup& g : DischargeGroups) g.noSurfaces = 0;
        stime = 0.0;
    }
    // The regeneration calls replaced by a counter.
    static void CountRegenerations()
    {
        Regenerations = 0;
        SurfaceSteps.unstructure = [] { return ++Regenerations, NoCells; };
        SurfaceSteps.metric = [] {};
        SurfaceSteps.rebuildColumnIndex = [] {};
        SurfaceSteps.computeSurfaceFluxes = [](int, int) {};
    }
    // Method 1 with relaxation 1: the top cell of column (i, j) gets the pressure of change h.
    static void SetChange(int i, int j, double h)
    {
        const int t = Top(i, j);
        Pres[t] = 9810.0 * (Ckdist[t] + h);
    }
    static double Depth(int i, int j) { return Level(i, j) - ColumnLevels[i][j][1]; }
};

TEST_F(TransientSurface, LevelChangeOfEachMethod)
{
    Build(1, 1, 2);
    const int t = Top(2, 2), S = Csurft[t];
    Fflux[Csurfe[t]] = 3.0, Fflux[Csurfw[t]] = 1.0, Fflux[Csurfn[t]] = 2.0, Fflux[Csurfs[t]] = 0.5;
    Fflux[Csurfb[t]] = 0.4;                                  // net outflow 3.1 kg/s, 3.5 without the bottom
    Farea[S] = 2.0, Fareaz[S] = 1.6, Fareax[S] = 0.3, Fareay[S] = 0.2;
    Fnormalx[S] = 0.15, Fnormaly[S] = 0.1, Fnormalz[S] = 0.8;
    Cu[t] = 0.5, Cv[t] = 0.2, Cw[t] = 0.1;                   // u.A = 0.35 m3/s, u.n + w = 0.195 m/s
    Pres[t] = 12000.0;
    TimeStep = 0.5;
    SurfaceRelaxation = 0.2;
    SurfaceTfsFactor = 0.25;
    const double k = Ckdist[t];
    const struct { int method; double h; } cases[] = {
        {1, (12000.0 / 9810.0 - k) * 0.2},
        {11, -3.1 / 2000.0 * 0.5 * 0.2},
        {12, -3.5 / 2000.0 * 0.5},
        {13, 0.5 * 0.2 * 0.195},
        {14, 0.35 / 1.6 * 0.5},
        {15, 0.5 * (-0.0031 / 1.6 * 0.5 + 0.35 / 1.6 * 0.5)},
        {16, -0.0031 / 1.6 * 0.5},
        {17, (0.25 * (-0.0031 / 2.0 * 0.5) + 0.75 * (0.35 / 2.0 * 0.5)) * 0.8},
        {18, 0.0},
        {19, 0.0},
    };
    for (const auto& c : cases) {
        FreeSurfaceMethod = c.method;
        EXPECT_NEAR(c.h, TfsLevelChange(t), 1e-12) << "F 36 " << c.method;
    }
}

TEST_F(TransientSurface, EqualQuartersGoToTheCornersWithTheEdgeDoubling)
{
    Build(3, 3, 2);
    CountRegenerations();
    FreeSurfaceMethod = 1;
    SurfaceRelaxation = 1.0;
    SurfaceTfsOption1 = 0;
    double h[5][5] = {};
    for (int i = 2; i <= 4; ++i)
        for (int j = 2; j <= 4; ++j) SetChange(i, j, h[i][j] = 0.001 * (i + 3 * j));
    for (const auto& [flagTSC, regenerations] : {std::pair{1, 0}, {0, 1}}) {
        SCOPED_TRACE(flagTSC);
        SetAllLevels(1.0);
        FlagTSC = flagTSC;
        GridChangedFlag = 0;
        surface_tfs(0, 1);
        EXPECT_NEAR(1.0 + 0.25 * (h[2][2] + h[3][2] + h[2][3] + h[3][3]), Level(2, 2), 1e-12);   // interior
        EXPECT_NEAR(1.0 + 0.5 * (h[2][2] + h[3][2]), Level(2, 1), 1e-12);                        // south edge
        EXPECT_NEAR(1.0 + 0.5 * (h[2][2] + h[2][3]), Level(1, 2), 1e-12);                        // west edge
        EXPECT_NEAR(1.0 + h[2][2], Level(1, 1), 1e-12);                                          // corner
        EXPECT_EQ(regenerations, Regenerations);
        EXPECT_EQ(1, GridChangedFlag);
    }
}

TEST_F(TransientSurface, FroudeWeightsSendTheChangeDownstreamOrUpstream)
{
    Build(3, 3, 2);
    SurfaceTfsOption1 = 1;
    SurfaceTfsOption2 = 0;
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.5, Cv[c] = 0.0;
    const int bottom = Bottom(3, 3), t = Top(3, 3);
    const struct { double h; double ne, se, nw, sw; } cases[] = {
        {0.001, 0.5, 0.5, 0.0, 0.0},          // rising: downstream corners
        {-0.001, 0.0, 0.0, 0.5, 0.5},         // falling, Fr below 1: upstream corners
    };
    for (const auto& c : cases) {
        double h = c.h, w[4];
        TfsCornerWeights(bottom, t, h, w);
        EXPECT_NEAR(c.ne, w[0], 1e-12);
        EXPECT_NEAR(c.se, w[1], 1e-12);
        EXPECT_NEAR(c.nw, w[2], 1e-12);
        EXPECT_NEAR(c.sw, w[3], 1e-12);
        EXPECT_DOUBLE_EQ(c.h, h);
    }
    EXPECT_NEAR(std::sqrt(0.25 / (19.62 * 0.5)), Bfroude[Cbedcell[bottom]], 1e-12);
}

TEST_F(TransientSurface, NodeChangesAreCutToATenthOfTheDepthAndKeepTheMinimumDepth)
{
    Build(1, 1, 2);
    const double w[4] = {1.0, 1.0, 1.0, 1.0};
    SetLevel(2, 2, 1.0);        // NE
    SetLevel(2, 1, 0.021);      // SE
    SetLevel(1, 2, 0.0);        // NW, dry
    SetLevel(1, 1, 0.01);       // SW
    MoveTfsCornerNodes(2, 2, w, -0.5);
    EXPECT_NEAR(0.9, Level(2, 2), 1e-12);
    EXPECT_DOUBLE_EQ(SurfaceTfsMinDepth, Depth(2, 1));
    EXPECT_DOUBLE_EQ(SurfaceTfsMinDepth, Depth(1, 2));
    EXPECT_DOUBLE_EQ(SurfaceTfsMinDepth, Depth(1, 1));
    MoveTfsCornerNodes(2, 2, w, 0.5);
    EXPECT_NEAR(0.99, Level(2, 2), 1e-12);
}

// Group g of `type` on side `side` of the top cells of columns (i, 2..nj + 1).
void SideGroup(int g, int type, int i, int nj, bool top)
{
    DischargeGroup& d = DischargeGroups[g];
    d.type = type;
    d.noSurfaces = 0;
    for (int j = 2; j <= nj + 1; ++j) {
        const int c = top ? TopCellOfColumn(i, j) : BottomCellOfColumn(i, j);
        d.surfaces[d.noSurfaces++] = type == 0 ? Csurfe[c] : Csurfw[c];
    }
}

TEST_F(TransientSurface, GroupBoundariesFallToTheOutflowAndRiseFromTheInflow)
{
    for (const int ni : {5, 1}) {
        SCOPED_TRACE(ni);
        ResetStore();
        Build(ni, 2, 1);
        for (int i = 0; i <= ni + 2; ++i)
            for (int j = 0; j <= 4; ++j) SetLevel(i, j, 1.0 + 0.01 * i);
        for (int c = 1; c <= NoCells; ++c) Cu[c] = 1.0, Cv[c] = 0.0;
        SideGroup(1, 1, 2, 2, true);           // inflow on the west side of the first columns
        SideGroup(2, 0, ni + 1, 2, true);      // outflow on the east side of the last ones
        const double L = 2.0 * 0.5 * 1.0 / (50.0 * 50.0 * std::pow(1.0, 1.333));   // 2 Cidist Sf
        const std::vector<double> z0 = {0.0, 1.01, 1.02, 1.03, 1.04, 1.05, 1.06};
        CorrectTfsGroupBoundaries();
        for (int j = 1; j <= 3; ++j) {
            // one column: the outflow reads the inflow node it shares its column with
            EXPECT_NEAR(ni == 1 ? z0[2] : z0[ni] - L, Level(ni + 1, j), 1e-12) << "outflow node " << j;
            const double inflow = ni == 1 ? z0[2] + L
                                          : 0.5 * (z0[2] + L) + 0.3 * (z0[3] + 2 * L) + 0.15 * (z0[4] + 3 * L) +
                                                0.05 * (z0[5] + 4 * L);
            EXPECT_NEAR(inflow, Level(1, j), 1e-12) << "inflow node " << j;
        }
    }
}

TEST_F(TransientSurface, TimeSeriesLevelsSetTheFirstOutflowAndEveryInflow)
{
    Build(3, 1, 1);
    SideGroup(1, 0, 4, 1, false);
    SideGroup(2, 0, 3, 1, false);              // a second outflow group: never set
    SideGroup(3, 1, 2, 1, false);
    SideGroup(4, 1, 3, 1, false);
    double times[2] = {0.0, 10.0}, down[2] = {0.0, 2.0}, up[2] = {-1.0, -1.0};
    double *keepT = TimeiTimes, *keepD = TimeiWaterLevel, *keepU = TimeiWaterLevel2;
    TimeiTimes = times, TimeiWaterLevel = down, TimeiWaterLevel2 = up;
    NoTimeiSteps = 2;
    const struct { double t; double upstream; double east, west, middleEast, middleWest; } cases[] = {
        {0.0, -1.0, 1.0, 1.0, 1.0, 1.0},       // both levels zero or below: nothing set
        {5.0, -1.0, 1.0, 1.0, 1.0, 1.0},       // downstream 1.0 (same as before), upstream below 0
        {7.5, 3.0, 1.5, 3.0, 1.0, 3.0},        // downstream 1.5 on the first outflow only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        SetAllLevels(1.0);
        stime = c.t;
        up[0] = up[1] = c.upstream;
        SetTfsTimeSeriesLevels();
        EXPECT_DOUBLE_EQ(c.east, Level(4, 1));
        EXPECT_DOUBLE_EQ(c.west, Level(1, 1));
        EXPECT_DOUBLE_EQ(c.middleEast, Level(3, 1));
        EXPECT_DOUBLE_EQ(c.middleWest, Level(2, 1));
    }
    NoTimeiSteps = 1;                          // one row: that row's levels
    stime = 100.0;
    down[0] = 0.7;
    SetTfsTimeSeriesLevels();
    EXPECT_DOUBLE_EQ(0.7, Level(4, 1));
    TimeiTimes = keepT, TimeiWaterLevel = keepD, TimeiWaterLevel2 = keepU;
    NoTimeiSteps = 0;
}

TEST_F(TransientSurface, SmoothingModes)
{
    Build(4, 4, 1);
    // mode 1: a supercritical column beside the node leaves it alone, subcritical ones cap it
    SurfaceSmoothingMode = 1;
    SetAllLevels(1.0);
    ColumnLevels[3][3][NoLevels] = 1.5;        // z - s = 0.5
    for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 0.5;
    Bfroude[Cbedcell[Bottom(4, 4)]] = 1.2;
    SmoothTfsLevels(1);
    EXPECT_DOUBLE_EQ(1.5, Level(3, 3));
    Bfroude[Cbedcell[Bottom(4, 4)]] = 0.5;
    SmoothTfsLevels(1);
    EXPECT_NEAR(1.5, Level(3, 3), 1e-12);      // at rest: Z = 1, min(1.5, 0.5 + 1)
    ColumnLevels[3][3][NoLevels + 1] = 1.2;    // z - s = 0.3
    SmoothTfsLevels(1);
    EXPECT_NEAR(1.3, Level(3, 3), 1e-12);

    // mode 3: held within 0.1 d of the neighbours' mean (d = 2 m)
    SurfaceSmoothingMode = 3;
    SetAllLevels(1.0);
    SetLevel(3, 3, 1.5);
    SmoothTfsLevels(1);
    EXPECT_NEAR(1.2, Level(3, 3), 1e-12);

    // mode 4: the j band only on the lines i1 - 1 and i1
    SurfaceSmoothingMode = 4;
    for (const int i : {1, 2, 3}) {
        SetAllLevels(1.0);
        for (const int a : {i - 1, i, i + 1}) SetLevel(a, 3, 0.5);   // level along i, a dip along j
        SmoothTfsLevels(1);
        EXPECT_NEAR(i <= 2 ? 1.0 - 0.03 * 1.0 * 2.0 : 0.5, Level(i, 3), 1e-12) << "line " << i;
    }
}

TEST_F(TransientSurface, ModeTwoLowersADropAboveTheFrictionLoss)
{
    Build(4, 1, 1);
    SurfaceSmoothingMode = 2;
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.1, Cv[c] = 0.0, Croughness[c] = 0.05;
    const double f = 0.1 * 0.1 * std::pow(0.05, 0.333333) / (std::pow(1.0, 1.333333) * 676.0) * 1.0;
    const struct { double drop; double cellsU; double upstream; } cases[] = {
        {0.01, 0.1, 1.0 + f},                  // subcritical, drop above f: cut to f
        {0.01, 5.0, 1.01},                     // supercritical: kept
    };
    for (const auto& c : cases) {
        SetAllLevels(1.0);
        for (int j = 0; j <= 3; ++j) SetLevel(2, j, 1.0 + c.drop);
        for (int cell = 1; cell <= NoCells; ++cell) Cu[cell] = c.cellsU;
        SmoothTfsLevels(1);
        if (c.cellsU < 1.0) EXPECT_NEAR(c.upstream, Level(2, 1), 1e-9);
        else EXPECT_NEAR(c.upstream, Level(2, 1), 1e-12);
    }
}

// Block 1 the river (columns j 2..3), block 2 the porous block below it (j 4..5, dj = 2).
TEST_F(TransientSurface, PorousBlockCouplesToTheRiverAbove)
{
    PorousBlockMode = 1;                       // the store holds plane 6
    Build(1, 4, 1);
    PorousBlockMode = 2;
    GroundwaterMode = 1;
    std::vector<double> groundwater(NoBedCells + 1, 0.0);
    Bgroundwater = groundwater.data();
    FlagTSC = 1;                               // no regeneration
    FreeSurfaceMethod = 0;                     // the porous block 2 under a method without a change
    NoBlocks = 2;
    BlockRecords[2] = BlockRecords[1];
    BlockRecords[1].j2 = 3;
    BlockRecords[2].j1 = 4;
    BlockRecords[2].porousFlag = 1;
    SetAllLevels(1.0);
    for (int i = 1; i <= 2; ++i) {
        ColumnLevels[i][5][NoLevels] = 1.3;    // porous surface moved by 0.3 at the nodes j = 5
        SetLevel(i, 1, 1.1);                   // river surface 1.1 at its nodes j = 1 (and bed 0)
    }
    const int p4 = pointbed[2][4], p5 = pointbed[2][5];
    Bgroundwater[p4] = Bgroundwater[p5] = 0.2;
    surface_tfs(0, 2);
    // column (2, 4): G = 1.0 below R = 1.05 of column (2, 2): R
    EXPECT_DOUBLE_EQ(1.05, Bgroundwater[p4]);
    // column (2, 5): G = 1.15 above R = 1.0 of column (2, 3), T = 0.5 (1.15 - 0) + 0.2 = 0.775
    EXPECT_DOUBLE_EQ(0.775, Bgroundwater[p5]);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NEAR(0.3, NodePlanes[6][i][5], 1e-12);
        EXPECT_NEAR(0.3, NodePlanes[6][i][3], 1e-12);
        EXPECT_DOUBLE_EQ(1.3, ColumnLevels[i][3][1]);   // river bed takes the porous level
        EXPECT_DOUBLE_EQ(1.0, ColumnLevels[i][2][1]);
    }
    EXPECT_EQ(1, GridChangedFlag);
    Bgroundwater = nullptr;
}

}  // namespace
