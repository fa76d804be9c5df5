// Node levels of the regenerating method 2, of method 10 (levels from pressure) and of the
// continuity methods 5 and 6, and the conveyance equation of method 9, on small box channels of
// 1 m cells whose surface is at 1 m.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <utility>
#include <string>
#include <algorithm>
#include <functional>

#include "common/reader_state.h"
#include "solver/bed_cell_solver.h"
#include "solver/equation_system.h"
#include "surface/column_equations.h"
#include "surface/conveyance_levels.h"
#include "surface/point_water_levels.h"
#include "surface/pressure_continuity_levels.h"
#include "surface/surface_reference.h"
#include "surface/water_level_box.h"
#include "helpers/fatal.h"

namespace {

class PressureLevels : public WaterLevelBox {
protected:
    void Start(int ni, int nj, int nk, double u)
    {
        ResetStore();
        FreeSurfaceMethod = 10;
        Build(ni, nj, nk);
        SetAllLevels(1.0);
        for (int c = 1; c <= NoCells; ++c) Pres[c] = 0.0, Cu[c] = u, Cv[c] = 0.0;
        for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
        ComputeFroudeAndDepth(1, NoBedCells);
        GlobZRef = 1.0, GlobPresRef = 0.0;
        iPres = ni + 1, jPres = 2;
    }
};

// Method 2 with one block: the Froude raise only above F 132 0.5, crossing slope bounds leave a
// node, and a node at the edge of the wet area averages its wet columns alone.
TEST_F(PressureLevels, MethodTwoRaisesLimitsAndAveragesOnlyWhereAsked)
{
    const double head = 0.000101937;
    const struct { const char* name; double f132, f148; double expected; } cases[] = {
        {"no Froude raise at F 132 0.5", 0.5, 0.0, 1.0},
        {"Froude raise at F 132 0.8", 0.8, 0.0, 16.0 / (0.64 * 9.81)},   // depth of Fr 0.8 at 4 m/s
        {"crossing slope bounds", 0.0, 0.01, 1.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Start(3, 3, 1, 4.0);
        SurfaceFroudeLimit = k.f132, F148Value = k.f148;
        if (k.f148 > 0.0) SetLevel(3, 4, 5.0), Pres[Top(3, 3)] = 1e5;   // (3, 4) comes later
        ComputeFreeSurfaceOption2();
        EXPECT_NEAR(k.expected, Level(3, 3), 1e-9);
    }
    Start(3, 3, 1, 0.0);
    Pres[Top(4, 4)] = 981.0;
    for (const auto& [i, j] : {std::pair{4, 3}, std::pair{5, 3}, std::pair{5, 4}}) ColumnLevels[i][j][0] = 0.0;
    ComputeFreeSurfaceOption2();
    EXPECT_NEAR(1.0 + 981.0 * head * 0.1, Level(4, 3), 1e-12);       // (4, 4) its only wet column
    EXPECT_NEAR(1.0 + 981.0 / 3 * head * 0.1, Level(3, 3), 1e-12);   // three wet columns
}

// Method 10: every column supercritical (4 m/s, 1 m deep): held at bed + critical depth minus
// the top cell's pressure head, never below x; the reference column at x.
TEST_F(PressureLevels, MethodTenHoldsSupercriticalColumnsAtCriticalDepth)
{
    Start(3, 1, 1, 4.0);
    const double hc = std::pow(16.0 / 9.81, 0.3333333), x = 0.5;
    const int a = Bottom(2, 2), b = Bottom(3, 2), ref = Bottom(4, 2);
    Pres[b] = 9810.0;                            // its head brings it below x
    ComputeWaterLevelsFromPressure(ref, x);
    EXPECT_NEAR(hc, Cf[a], 1e-9);
    EXPECT_NEAR(x, Cf[b], 1e-12);
    EXPECT_NEAR(x, Cf[ref], 1e-12);
    // node (2, 1) between a and b: relaxed toward the mean of level plus pressure head
    const double target = 0.5 * (hc + x + 0.0001019 * 9810.0);
    EXPECT_NEAR(1.0 + 0.1 * (target - 1.0), Level(2, 1), 1e-9);
    EXPECT_EQ(Level(2, 1), Copy(2, 1));

    Start(1, 1, 1, 0.0);                         // a column without neighbours keeps x, no NaN
    ComputeWaterLevelsFromPressure(0, 0.7);
    EXPECT_NEAR(0.7, Cf[Bottom(2, 2)], 1e-12);
}

class ContinuityLevels : public PressureLevels {
protected:
    // Three columns along x; `flux` kg/s through the face between the second and the third.
    void Flow(double flux, double timeStep)
    {
        Start(3, 1, 1, 0.0);
        TimeStep = timeStep;
        Equation = 4;
        SolverIterations[4] = 50;
        const int s = Csurfe[Bottom(3, 2)];
        Fflux[s] = flux;
    }
};

TEST_F(ContinuityLevels, ColumnsRiseWithInflowFallWithOutflowAndNodesTakeTheMean)
{
    Flow(0.0, 1.0);
    ComputeWaterLevelChangeFromContinuity();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(1.0, Level(i, 1)) << i;   // no flux: no change

    Flow(1000.0, 1.0);
    ComputeWaterLevelChangeFromContinuity();
    const int loser = Bottom(3, 2), gainer = Bottom(4, 2);
    EXPECT_LT(Cf[loser], 0.0);
    EXPECT_GT(Cf[gainer], 0.0);
    EXPECT_EQ(0.0, Cf[Bottom(2, 2)]);
    EXPECT_NEAR(1.0 + 0.5 * (Cf[loser] + Cf[gainer]), Level(3, 1), 1e-12);   // plain mean, no relaxation
    EXPECT_NEAR(1.0 + Cf[loser] / 2, Level(2, 1), 1e-12);

    Flow(1000.0, 1e-20);                         // the steady time step: no time term
    ComputeWaterLevelChangeFromContinuity();
    EXPECT_EQ(0.0, Cf[Bottom(2, 2)]);
    EXPECT_NEAR(-2.0 / 1000.0, Cf[loser], 1e-15);   // 0.001 x the outflow over the outflow per side height 2 m
    EXPECT_NEAR(0.0, Cf[gainer], 1e-15);         // no outflow and no time term: held at 0
    EXPECT_EQ(1.0, Level(1, 1));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::isfinite(Level(i, 1))) << i;
}

// 1000 kg/s into the first column through its open west side and out nowhere: with a time step
// the column rises by the volume over its area and step, in a steady run (every time step up to
// 1e-8) it has no time term and no outflow and keeps its level.
TEST_F(ContinuityLevels, SteadyRunHasNoTimeTerm)
{
    const struct { double timeStep, change; } cases[] = {{2.0, 0.5}, {1e-20, 0.0}, {1e-8, 0.0}, {0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.timeStep);
        Flow(0.0, k.timeStep);
        const int first = Bottom(2, 2);
        Fflux[Csurfw[first]] = 1000.0;
        ComputeWaterLevelChangeFromContinuity();
        EXPECT_NEAR(k.change, Cf[first], 1e-12);
        EXPECT_NEAR(1.0 + k.change, Level(1, 1), 1e-12);   // its corner node
        for (int i = 1; i <= 4; ++i) EXPECT_LE(Level(i, 1), 1.0 + k.change + 1e-12) << i;
    }
    for (const int method : {5, 6}) {               // and the run is refused in the surface update
        FreeSurfaceMethod = method;
        TimeStep = 1e-20;
        EXPECT_EQ(1, ExitCodeOf([] { RefuseSteadyContinuityLevels(); }));
        TimeStep = 0.5;
        EXPECT_FALSE(ExitCodeOf([] { RefuseSteadyContinuityLevels(); }));
    }
}

class Conveyance : public PressureLevels {
protected:
    void StartConveyance(int ni, int nj)
    {
        Start(ni, nj, 1, 0.0);
        FreeSurfaceMethod = 9;
        StricklerCoefficient = 50.0;
        W1Read = 1;                              // the W 1 value, as given
    }
};

// Without a W 1 data set the conveyance of a side takes Strickler's 26 / ks^(1/6) of the mean bed
// roughness of its two columns (F 16 where a cell has none), the friction of the flow.
TEST_F(Conveyance, WithoutW1TheStricklerValueOfTheBedRoughness)
{
    const struct { int w1; double ksWest, ksEast, f16, kst; } cases[] = {
        {1, 0.05, 0.05, 0.05, 50.0},
        {0, 0.05, 0.05, 0.05, 26.0 / std::pow(0.05, 1.0 / 6.0)},
        {0, 0.02, 0.08, 0.1, 26.0 / std::pow(0.05, 1.0 / 6.0)},
        {0, 0.0, 0.0, 0.1, 26.0 / std::pow(0.1, 1.0 / 6.0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kst);
        StartConveyance(2, 1);
        W1Read = k.w1;
        const int w = Bottom(2, 2), e = Bottom(3, 2);
        Croughness[w] = k.ksWest, Croughness[e] = k.ksEast, Roughness = k.f16;
        SetWaterLevelEquationCoefficients();
        EXPECT_NEAR(k.kst * k.kst / 0.001, Caw[e], 1e-6 * k.kst * k.kst / 0.001);   // A 1 m2, h 1 m, dist 1 m
    }
}

TEST_F(Conveyance, ASideWithoutFluxStillCouplesAndFreeRowsTakeTheFixedLevel)
{
    StartConveyance(2, 1);
    SetWaterLevelEquationCoefficients();
    const int w = Bottom(2, 2), e = Bottom(3, 2);
    const double t = 50.0 * 50.0 * 1.0 * 1.0 / (0.001 * 1.0);   // kst^2 A h^1.33333 / (u dist), u floored
    EXPECT_NEAR(t, Caw[e], 1e-6);
    EXPECT_NEAR(t, Cae[w], 1e-6);
    EXPECT_EQ(0.0, Caw[w]);
    EXPECT_NEAR(t, Cap[e], 1e-6);
    EXPECT_EQ(1.0, Cf[e]);                       // the start level, the mean of the corners

    StartConveyance(4, 2);                       // F 322 0, no groups, no flux sources
    GlobZRef = 1.25;
    SetWaterLevelEquationCoefficients();
    FixReferenceWaterLevel();
    SweepBedCells(4);
    UpdatePointWaterLevels();                    // method 9: the mean solved level itself
    for (int i = 2; i <= 5; ++i)
        for (int j = 2; j <= 3; ++j) EXPECT_NEAR(1.25, Cf[Bottom(i, j)], 1e-9) << i << " " << j;
    EXPECT_NEAR(1.25, Level(1, 1), 1e-9);
    EXPECT_NEAR(1.25, Level(3, 2), 1e-9);
}

TEST_F(Conveyance, TimeTermFluxSourcesAndALonelyColumn)
{
    StartConveyance(2, 1);
    TimeStep = 2.0;
    F322Option1 = 1;
    SetWaterLevelEquationCoefficients();
    const int w = Bottom(2, 2), e = Bottom(3, 2);
    EXPECT_NEAR(Cae[w] + 0.5, Cap[w], 1e-9);
    EXPECT_NEAR(0.5, Csource[w], 1e-12);         // start level / TimeStep

    StartConveyance(2, 1);
    Cu[w] = 1.0, Cu[e] = 2.5;
    for (int c = 1; c <= NoCells; ++c) Csource[c] = 0.0;
    AddWaterLevelFluxSources();
    const int s = Csurfw[e];
    const double u1 = 2.5 * Fnormalx[s], u2 = 1.0 * Fnormalx[s];
    double f = 1.0 * Farea[s] * (u1 - u2) / (Cidist[e] + Cidist[w]);
    if (u1 + u2 < 0.0) f = -f;
    EXPECT_NEAR(-f / Fareaz[Csurfb[e]], Csource[e], 1e-12);
    EXPECT_NEAR(f / Fareaz[Csurfb[w]], Csource[w], 1e-12);
    EXPECT_NE(0.0, f);

    StartConveyance(1, 1);                       // no wet neighbour, no time term
    SetLevel(1, 1, 1.0), SetLevel(1, 2, 1.2), SetLevel(2, 1, 1.4), SetLevel(2, 2, 1.0);
    SetWaterLevelEquationCoefficients();
    SweepBedCells(4);
    EXPECT_NEAR(1.15, Cf[Bottom(2, 2)], 1e-12);
}

// Levels of all bottom-cell rows solved directly (dense elimination; small fixtures only).
std::vector<double> DirectLevels(const std::vector<int>& rows)
{
    const int n = int(rows.size());
    std::vector<int> at(NoCells + 1, -1);
    for (int k = 0; k < n; ++k) at[rows[k]] = k;
    std::vector<double> m(n * n, 0.0), x(n);
    for (int k = 0; k < n; ++k) {
        const int c = rows[k];
        m[k * n + k] = Cap[c], x[k] = Csource[c];
        for (const auto& [nb, a] : {std::pair{Ccelle[c], Cae[c]}, {Ccellw[c], Caw[c]}, {Ccelln[c], Can[c]}, {Ccells[c], Cas[c]}})
            if (nb > 0 && at[nb] >= 0) m[k * n + at[nb]] -= a;
    }
    for (int p = 0; p < n; ++p)                  // diagonally dominant rows: no pivoting
        for (int q = p + 1; q < n; ++q) {
            const double f = m[q * n + p] / m[p * n + p];
            for (int r = p; r < n; ++r) m[q * n + r] -= f * m[p * n + r];
            x[q] -= f * x[p];
        }
    for (int p = n - 1; p >= 0; --p) {
        for (int q = p + 1; q < n; ++q) x[p] -= m[p * n + q] * x[q];
        x[p] /= m[p * n + p];
    }
    return x;
}

// A 12 x 3 channel flowing at 1 m/s along i, nothing across (coupling 1000 times that along),
// water entering at the first cross-section and leaving at the last: the point sweeps alone leave the start levels nearly
// where they are, the line correction before them gives the direct solution wherever the fixed
// column lies.
TEST_F(Conveyance, LineCorrectionCarriesTheGradientAlongTheFlow)
{
    const struct { const char* name; int i, j; } cases[] = {
        {"fixed column at the outlet", 13, 3}, {"in the middle", 7, 2}, {"at the inlet", 2, 4}};
    for (const bool lines : {false, true})
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (lines ? ", line correction" : ", sweeps alone"));
            StartConveyance(12, 3);
            for (int c = 1; c <= NoCells; ++c)
                if (Ccellw[c] > 0) Fflux[Csurfw[c]] = 1000.0 * Farea[Csurfw[c]];
            SetWaterLevelEquationCoefficients();
            for (int j = 2; j <= 4; ++j)                // 1 m3/s in and out per 1 m2 column, as the flow
                Csource[Bottom(2, j)] += 1.0, Csource[Bottom(13, j)] -= 1.0;
            iPres = k.i, jPres = k.j;
            FixReferenceWaterLevel();
            std::vector<int> rows;
            for (int i = 2; i <= 13; ++i)
                for (int j = 2; j <= 4; ++j) rows.push_back(Bottom(i, j));
            const std::vector<double> direct = DirectLevels(rows);
            if (lines) CorrectWaterLevelLines();
            SweepBedCells(4);
            double worst = 0.0;
            for (size_t r = 0; r < rows.size(); ++r) worst = std::max(worst, std::fabs(Cf[rows[r]] - direct[r]));
            const auto [low, high] = std::minmax_element(direct.begin(), direct.end());
            const double spread = *high - *low;
            EXPECT_NEAR(0.0044, spread, 0.0002);   // friction slope 0.0004 over 11 m
            if (lines) EXPECT_LT(worst, 1e-3 * spread);
            else EXPECT_GT(worst, 0.3 * spread);
        }
}

}  // namespace
