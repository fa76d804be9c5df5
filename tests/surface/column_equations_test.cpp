// The column equations of methods 4, 7 and 8 (isolated columns, the target-depth bounds, the head
// forms of F 233, the diagonal additions, the distance weights) and the fixed reference columns,
// on small box channels of 1 m cells whose surface is at 1 m.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/reader_state.h"
#include "geometry/grid_file_reader.h"
#include "physics/boundary.h"
#include "solver/bed_cell_solver.h"
#include "surface/column_equations.h"
#include "surface/conveyance_levels.h"
#include "surface/surface_limiters.h"
#include "surface/surface_reference.h"
#include "surface/water_level_box.h"

namespace {

constexpr double Head = 0.000101937;

class ColumnEquations : public WaterLevelBox {
protected:
    // A fresh store (`settings` before the arrays are sized) and box, velocity (u, 0) everywhere.
    void Start(int ni, int nj, int nk, double u, std::initializer_list<std::array<int, 2>> dry = {},
               const std::function<void()>& settings = {})
    {
        ResetStore();
        FreeSurfaceMethod = 8;               // the corner coefficient arrays exist
        if (settings) settings();
        Build(ni, nj, nk, dry);
        SetAllLevels(1.0);
        for (int c = 1; c <= NoCells; ++c) Pres[c] = 0.0, Cu[c] = u, Cv[c] = 0.0;
        ComputeFroudeAndDepth(1, NoBedCells);
    }
    static void Assemble(int method, bool fix = false)
    {
        FreeSurfaceMethod = method;
        const ColumnEquationSetup setup{1.0, fix, true};
        if (method == 4) ComputeFreeSurfaceOption4(setup);
        else if (method == 7) ComputeFreeSurfaceOption7(setup);
        else ComputeFreeSurfaceOption8(setup);
    }
    static double SideSum(int p) { return Cae[p] + Caw[p] + Can[p] + Cas[p]; }
};

TEST_F(ColumnEquations, AnIsolatedColumnKeepsACorrectionOfZero)
{
    for (const int method : {4, 7, 8}) {
        SCOPED_TRACE(method);
        Start(1, 1, 2, 4.0);                 // one column, no neighbour at all
        LevelDifferenceForm = 5;             // method 7: weight 1 for every neighbour
        const int p = Bottom(2, 2);
        Assemble(method);
        EXPECT_EQ(1e-20, Cap[p]);
        EXPECT_EQ(0.0, Csource[p]);
        EXPECT_EQ(0.0, SideSum(p) + Caee[p] + Cass[p] + Cann[p] + Caww[p]);
        SweepBedCells(method == 4 ? 4 : 8);
        EXPECT_EQ(0.0, Cf[p]);
    }
}

// Method 4, supercritical flow along x (4 m/s, 1 m deep, Fr 1.28): only the upstream (west)
// neighbour weighs, and its level difference is bounded below by the target depth minus the depth.
TEST_F(ColumnEquations, MethodFourBoundsTheUpstreamDifferenceByItsTargetDepth)
{
    const double critical = std::pow(4.0 * 1.0 / 3.132091952673165, 0.666666673) - 1.0;
    const double nz = 0.8, ks = 0.05;
    const double normal = std::pow(4.0 / (std::sqrt(std::acos(nz)) * 26.0 / std::pow(ks, 1.0 / 6.0) + 1e-20), 0.6) - 1.0;
    const struct { const char* name; bool steep; double bound; } cases[] = {
        {"flat bed: critical depth", false, critical},
        {"steep bed: Manning-Strickler depth", true, normal},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Start(3, 3, 1, 4.0);
        const int p = Bottom(3, 3);
        if (k.steep) Fnormalz[Csurfb[p]] = nz, Croughness[p] = ks;
        Assemble(4);
        ASSERT_GT(Caw[p], 0.0);
        EXPECT_EQ(0.0, Cae[p] + Can[p] + Cas[p]);
        EXPECT_NEAR(Caw[p] * std::max(k.bound, 0.0), Csource[p], 1e-12);
        EXPECT_NEAR(Caw[p] + 1e-20, Cap[p], 1e-15);
    }
    EXPECT_GT(critical, 0.0);            // the flat-bed bound lifts the zero difference
    EXPECT_LT(normal, 0.0);              // the steep one does not: the difference stays 0
}

// Method 7 with every neighbour at weight 1, the centre column 1e6 Pa below its neighbours (the
// slope limit L = 0.1 gives -0.1 d) and a depth of 0.05 m.
TEST_F(ColumnEquations, MethodSevenBoundsByMinusTheDepthUpstreamOrEverywhere)
{
    const struct { int mode; double u; double side, diagonal; } cases[] = {
        {2, 0.0, -0.05, -0.05},                          // F 246 "2 0 0 0.1": every neighbour
        {1, 0.0, -0.1, -0.1 * std::sqrt(2.0)},           // mode 1 at rest: nobody upstream
        {1, 1.0, -0.1, -0.1 * std::sqrt(2.0)},           // the sums below keep west and east apart
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        Start(3, 3, 1, k.u);
        LevelDifferenceForm = 5;
        SurfaceOption7Mode = k.mode;
        const int p = Bottom(3, 3);
        for (int c = 1; c <= NoCells; ++c) Pres[c] = c == p ? 0.0 : 1e6;
        Bdepth[Cbedcell[p]] = 0.05;
        Assemble(7);
        EXPECT_EQ(8.0 + 1e-20, Cap[p]);
        if (k.u == 0.0) {
            EXPECT_NEAR(4 * k.side + 4 * k.diagonal, Csource[p], 1e-12);
        } else {
            // upstream (west side, both west diagonals) bounded by -0.05, the rest not
            EXPECT_NEAR(-0.05 * 3 + -0.1 * 3 + -0.1 * std::sqrt(2.0) * 2, Csource[p], 1e-12);
        }
    }
}

// Each F 233 form of the head difference between two columns of two cells, by hand.
TEST_F(ColumnEquations, MethodSevenHeadFormsByHand)
{
    for (int mode = 0; mode <= 7; ++mode) {
        SCOPED_TRACE(mode);
        Start(2, 1, 2, 0.0, {}, [mode] { ReferencePressureMode = mode; });
        LevelDifferenceForm = 5;
        LevelSlopeLimit = 1e9;
        const int p = Bottom(2, 2), n = Bottom(3, 2), t0 = Top(2, 2), tk = Top(3, 2);
        ASSERT_NE(p, t0);
        Pres[p] = 3000.0, Pres[t0] = 1000.0, Pres[n] = 2500.0, Pres[tk] = 400.0;
        Czcenter[t0] += 0.02;                // dz = 0.02
        if (BmeanPressure) BmeanPressure[Cbedcell[p]] = 5000.0, BmeanPressure[Cbedcell[n]] = 1000.0;
        const double dz = 0.02, a = Head;
        double H = a * (Pres[t0] - Pres[tk]) - dz;
        if (mode == 1) H = a * (Pres[p] - Pres[n]) - dz;
        if (mode == 2) H = a * (2 * Pres[t0] - Pres[p] - 2 * Pres[tk] + Pres[n]) - dz;
        if (mode == 3) H = a * (Pres[t0 - 1] - Pres[tk - 1]) - dz;
        if (mode == 4) H = a * (2 * Pres[t0] - Pres[t0 - 1] - 2 * Pres[tk] + Pres[tk - 1]) - dz;
        if (mode == 5) H = 0.5 * a * (Pres[t0] + Pres[p] - Pres[tk] - Pres[n]) - dz;
        if (mode == 6) H = a * 4000.0 - dz;
        if (mode == 7) {
            auto zmax = [](int t) { return std::max({Pz[Cpoint5[t]], Pz[Cpoint6[t]], Pz[Cpoint7[t]], Pz[Cpoint8[t]]}); };
            auto zmin = [](int t) { return std::min({Pz[Cpoint5[t]], Pz[Cpoint6[t]], Pz[Cpoint7[t]], Pz[Cpoint8[t]]}); };
            H = std::max(a * 4000.0 - (zmax(t0) - zmin(tk)), 0.0);
        }
        Assemble(7);
        EXPECT_NEAR(1.0, Cae[p], 1e-15);
        EXPECT_NEAR(H, Csource[p], 1e-9);
    }
}

// The second F 246 integer and F 283 add to the diagonal of a supercritical column (Fr 1.05)
// whose only neighbour (east, 1 m) lies downstream and lower; a subcritical one (Fr 0.95) too.
TEST_F(ColumnEquations, MethodSevenDiagonalAdditions)
{
    const struct { int integer2, f283; double fr, added; } cases[] = {
        {0, 0, 1.05, 0.0},
        {1, 0, 1.05, 0.5 * 0.5},             // (11 - 10 Fr) hc, hc = 0.5 |c|
        {1, 0, 0.95, 0.5 * 0.5},             // (10 Fr - 9) hc
        {3, 0, 1.05, 0.2 * 4.5 * 0.5},
        {3, 0, 0.95, 0.2 * 4.5 * 0.5},
        {0, 1, 1.05, 1.05},                  // F 283: + Fr
        {0, 1, 0.95, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.integer2 << " " << k.f283 << " " << k.fr);
        Start(2, 1, 1, 1.0);
        LevelDifferenceForm = 5;
        SurfaceOption7Integer2 = k.integer2;
        F283Option = k.f283;
        const int p = Bottom(2, 2);
        Bfroude[Cbedcell[p]] = k.fr;
        Czcenter[p] += 0.01;
        Assemble(7);
        EXPECT_NEAR(1.0 + 1e-20 + k.added, Cap[p], 1e-12);
    }
    Start(2, 1, 1, 1.0);
    LevelDifferenceForm = 6;                 // weight 0 upstream (c < -0.1): the east column
    SurfaceOption7Integer2 = 2;
    Assemble(7);
    EXPECT_EQ(1.0, Cap[Bottom(3, 2)]);       // Cap raised to 1
}

TEST_F(ColumnEquations, MethodEightWeightsGrowWithTheDistance)
{
    Start(3, 3, 1, 0.3);                     // subcritical, downstream neighbours weigh
    const int p = Bottom(3, 3);
    const double fr = Bfroude[Cbedcell[p]];
    Assemble(8);
    ASSERT_GT(Cae[p], 0.0);
    EXPECT_NEAR(EvaluateSurfaceLimiter(1.0, fr) * 1.0, Cae[p], 1e-9);
    EXPECT_NEAR(EvaluateSurfaceLimiter(std::sqrt(0.5), fr) * std::sqrt(2.0), Caee[p], 1e-9);
    EXPECT_NEAR(Caee[p], Cass[p], 1e-12);
    EXPECT_EQ(1.0, Copy(iPres, jPres));      // the reference level stored in the copy slot
}

class FixedReference : public ColumnEquations {
protected:
    void StartReference()
    {
        Start(3, 2, 1, 0.5);
        iPres = 4, jPres = 2, iPres2 = 4, jPres2 = 3;
        GlobZRef = 1.3, ZRef2 = 1.1;
    }
};

TEST_F(FixedReference, MethodNineHoldsTheLevelOtherMethodsTheCorrection)
{
    StartReference();
    ReferenceCell2 = 1;
    FreeSurfaceMethod = 9;
    SetWaterLevelEquationCoefficients();
    FixReferenceWaterLevel();
    SweepBedCells(4);
    EXPECT_NEAR(1.3, Cf[Bottom(4, 2)], 1e-12);
    EXPECT_NEAR(1.3, Cf[Bottom(4, 3)], 1e-12);
    EXPECT_NEAR(1.3, Cf[Bottom(2, 2)], 1e-9);    // no source, no time term: the fixed level spreads

    StartReference();
    FreeSurfaceMethod = 8;
    FixReferenceWaterLevel();
    const int f = Bottom(4, 2);
    EXPECT_EQ(1e20, Cap[f]);
    EXPECT_NEAR(1e20 * (1.3 - (Czcenter[f] + Ckdist[f])), Csource[f], 1e6);
    EXPECT_NE(1e20, Cap[Bottom(4, 3)]);          // no second reference cell given
}

// Method 9: an inflow group on the west faces of the first cross-section and an outflow group on
// the east faces of the last add and subtract q Farea / Fareaz.
TEST_F(FixedReference, MethodNineGroupsAreDischargeSources)
{
    StartReference();
    FreeSurfaceMethod = 9;
    auto group = [](int g, int type, int i, bool west) {
        DischargeGroup& d = DischargeGroups[g];
        d.type = type, d.noSurfaces = 0, d.area = 0.0;
        for (int j = 2; j <= 3; ++j) {
            const int c = Bottom(i, j), s = west ? Csurfw[c] : Csurfe[c];
            d.surfaces[d.noSurfaces++] = s;
            d.area += Farea[s];
        }
        GroupDischarge[g] = 500.0;
    };
    group(1, 1, 2, true);
    group(2, 0, 4, false);
    for (int c = 1; c <= NoCells; ++c) Csource[c] = 0.0;
    FixReferenceWaterLevel();
    const DischargeGroup& in = DischargeGroups[1];
    const double q = 0.001 * 500.0 / (1e-30 + in.area);
    const int c = Bottom(2, 3);
    EXPECT_NEAR(q * Farea[Csurfw[c]] / Fareaz[Csurfb[c]], Csource[c], 1e-12);
    const int o = Bottom(4, 3);                  // outflow, not the fixed reference column
    EXPECT_NEAR(-q * Farea[Csurfe[o]] / Fareaz[Csurfb[o]], Csource[o], 1e-12);
}

// The table form: levels between rows, before the first row and with one row.
TEST_F(FixedReference, TableLevelsBetweenBeforeAndWithOneRow)
{
    double times[3] = {10.0, 20.0, 30.0}, levels[3] = {1.0, 2.0, 4.0};
    const struct { int rows; double t, level; } cases[] = {
        {3, 15.0, 1.5}, {3, 25.0, 3.0}, {3, 5.0, 0.5}, {3, 40.0, 4.0}, {1, 50.0, 1.0}, {1, 0.0, 1.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << " rows at " << k.t);
        StartReference();
        NoTimeiSteps = k.rows, TimeiTimes = times, TimeiWaterLevel = levels;
        stime = k.t;
        FixReferenceWaterLevelFromTable();
        NoTimeiSteps = 0, TimeiTimes = TimeiWaterLevel = nullptr;
        const int f = Bottom(4, 2);
        EXPECT_NEAR(k.level - (Czcenter[f] + Ckdist[f]), Csource[f] / 1e20, 1e-12);
    }
    StartReference();                            // no rows: corrections of 0
    FixReferenceWaterLevelFromTable();
    EXPECT_EQ(0.0, Csource[Bottom(4, 2)]);
}

}  // namespace
