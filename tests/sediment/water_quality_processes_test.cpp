// The process terms of the water-quality components on boxes of unit cells: depth and light
// factor, growth against the exponential law, the order of the types, the temperature factor,
// and the vertical transfers of a column.
#include <gtest/gtest.h>

#include <cmath>

#include "sediment/water_quality_processes.h"
#include "sediment/water_quality_sources.h"
#include "sediment/water_quality_transport.h"
#include "water_quality_fixture.h"

namespace {

using WaterQualityProcesses = WaterQualityTest;

// A column of three unit cells (1 bottom, 3 top): the light-field type 6100 with one term of
// constant extinction kappa fixes every cell to I0 exp(-kappa d), d the top cell's half height,
// plus the half heights of the cells below down to c (1, 2 ... as the depth rule counts), never
// above I0 for a negative kappa; one timei row gives a constant irradiance at any time.
TEST_F(WaterQualityProcesses, LightFactorFollowsTheDepthRuleAndNeverExceedsOne)
{
    Box(1, 1, 3, 1, 10.0);
    EXPECT_DOUBLE_EQ(0.5, DepthBelowSurface(3));
    EXPECT_DOUBLE_EQ(1.0, DepthBelowSurface(2));   // top half height + own half height
    EXPECT_DOUBLE_EQ(2.0, DepthBelowSurface(1));
    TimeiRows({{500.0, 100.0}});
    const struct { double kappa, time; double expected[3]; } cases[] = {
        {0.4, 0.0, {100.0 * std::exp(-0.8), 100.0 * std::exp(-0.4), 100.0 * std::exp(-0.2)}},
        {0.4, 1e6, {100.0 * std::exp(-0.8), 100.0 * std::exp(-0.4), 100.0 * std::exp(-0.2)}},
        {-0.3, 0.0, {100.0, 100.0, 100.0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kappa);
        QProcessNo = 0;
        Add(6100, 0, {1, 0}, {0.0, k.kappa});
        stime = k.time;
        Equation = 8;
        ClearEquation();
        ComputeWaterQualityProcessTerms();
        for (int c = 1; c <= 3; ++c) EXPECT_NEAR(k.expected[c - 1], Csource[c] / Cap[c], 1e-12);
    }
}

// Growth physics: one inner iteration, a uniform box without flow, constant irradiance and a
// saturated light term: C0 exp(mu x 1.182033e-5 x t) after one day of 600 s steps, mu = 1 / day.
TEST_F(WaterQualityProcesses, SaturatedGrowthFollowsTheExponentialLaw)
{
    Box(2, 2, 2, 1, 600.0);
    TimeiRows({{0.0, 1000.0}});
    Add(42, 0, {}, {0.0, 0.0, 1.0, 1e-9});
    Fill(Ccomp[0], 2.0);
    for (int step = 0; step < 144; ++step) {
        for (int c = 1; c <= NoCells; ++c) Ccomp_old[0][c] = Ccomp[0][c];
        stime += TimeStep;
        SolveComponentTransport();
    }
    const double expected = 2.0 * std::exp(1.182033e-5 * 86400.0);
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(expected, Ccomp[0][c], 1e-3 * expected);
}

// The types run in their fixed order, not in table order: of the records 132 (a fixed value),
// 151 (a fixed density) and 42 (a strong growth, about 1e28 a cell), the growth comes first and
// 132 last, so 132's value r I + (1 - r) Ce = 0.5 x 50 + 0.5 x 1.2 replaces everything in every
// cell. The fixing stays with its component: a second component without records keeps its value
// through the in-loop solve.
TEST_F(WaterQualityProcesses, FixedValuesReplaceEarlierTypesAndStayWithTheirComponent)
{
    Box(2, 1, 2, 2, 10.0);
    TimeiRows({{0.0, 50.0}});
    Add(132, 0, {1}, {0.0, 0.0, 20.0});
    Add(151, 0, {0}, {0.0, 0.0, 0.0, 0.0, 0.0});
    Add(42, 0, {}, {0.0, 0.0, 5e5, 1e-9});
    Fill(Ccomp[0], 1.2);
    Equation = 8;
    ClearEquation();
    ComputeWaterQualityProcessTerms();
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_DOUBLE_EQ(25.6e30, Csource[c]);
        EXPECT_DOUBLE_EQ(1e30, Cap[c]);
    }

    QProcessNo = 1;                      // 132 alone
    Fill(Ccomp[0], 0.9);
    Fill(Ccomp[1], 3.0);
    for (int k = 0; k < 2; ++k)
        for (int c = 1; c <= NoCells; ++c) Ccomp_old[k][c] = Ccomp[k][c];
    stime = TimeStep;
    SolveComponentTransport();
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_NEAR(0.5 * 50.0 + 0.5 * 0.9, Ccomp[0][c], 1e-12);
        EXPECT_NEAR(3.0, Ccomp[1][c], 1e-12);
    }
}

// F 67: with it the temperature of component 0 scales the growth of type 361 by theta^(T - 20)
// and sets the viscosity of type 81; without it theta is 1 and the viscosity 1e-6 m2/s. One unit
// cell (top and bottom at once), dt 10 s, N 1: component 1 is solved, 2 a saturating light field,
// 3 a nutrient in excess, so the rate is muN = 0.5 per day.
TEST_F(WaterQualityProcesses, TemperatureFactorAndViscosityFollowF67)
{
    Box(1, 1, 1, 4, 10.0);
    const double temp = 30.0, nu30 = std::exp(-0.026668 * temp + 0.55234) * 1e-6;
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        TemperatureComponent = flag;
        Ccomp[0][1] = temp;
        Ccomp[1][1] = 0.8;
        Ccomp[2][1] = Ccomp[3][1] = 1e6;
        QProcessNo = 0;
        Add(361, 1, {2, 3, 3}, {1.0, 1.0, 0.5, 0.0, 0.0, 1.5});
        Equation = 9;
        ClearEquation();
        ComputeWaterQualityProcessTerms();
        const double theta = flag ? std::pow(1.5, 10.0) : 1.0;
        const double growth = 0.8 * 1000.0 / 10.0 * std::expm1(theta * 0.5 * 10.0 * 1.182033e-5);
        EXPECT_NEAR(growth, Csource[1], 1e-12 * growth);

        // type 81: rho = Ce = 1.6, limited to 1.5, sinks and leaves the water through the bed
        QProcessNo = 0;
        Add(81, 1, {}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-4, 1.0});
        Ccomp[1][1] = 1.6;
        ClearEquation();
        ComputeWaterQualityProcessTerms();
        const double w = 0.545 * (1.0 - 1.5) / (flag ? nu30 : 1e-6) * 1e-8;   // m/s
        EXPECT_NEAR(1.6 * 1000.0 * w, Csource[1], 1e-12 * std::fabs(1.6 * 1000.0 * w));
    }
}

// Vertical transfers in a column of three unit cells with uniform values: rising material stays
// in the top cell (the column's sum is 0), sinking material leaves through the bed (the sum is the
// flux of one cell); the middle cell passes on what it receives.
TEST_F(WaterQualityProcesses, VerticalTransfersKeepMassInTheColumnOrLoseItAtTheBed)
{
    const struct {
        const char* name;
        int type;
        std::initializer_list<int> comps;
        std::initializer_list<double> coefs;
        double ce, partner;
        bool rises;
    } cases[] = {
        {"11 up", 11, {}, {0.001}, 2.0, 0.0, true},
        {"11 down", 11, {}, {-0.001}, 2.0, 0.0, false},
        {"123 up", 123, {1}, {0.5}, 2.0, 3.0, true},
        {"123 down", 123, {1}, {-0.5}, 2.0, 3.0, false},
        {"51 up", 51, {}, {0.0, 0.0, 1.0, 0.001, 1.0}, 2.0, 0.0, true},
        {"51 down", 51, {}, {0.0, 0.0, 1.0, -0.001, 1.0}, 2.0, 0.0, false},
        {"81 up", 81, {}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-4, 1.0}, 0.8, 0.0, true},
        {"81 down", 81, {}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-4, 1.0}, 1.2, 0.0, false},
        {"131 up", 131, {1}, {1e-4, 1.0, 20.0}, 2.0, 0.8, true},
        {"131 down", 131, {1}, {1e-4, 1.0, 20.0}, 2.0, 1.2, false},
        {"221 up", 221, {1, 2}, {1e-4, 1.0}, 2.0, 0.8, true},
        {"221 down", 221, {1, 2}, {1e-4, 1.0}, 2.0, 1.2, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Box(1, 1, 3, 3, 10.0);
        TimeiRows({{0.0, 0.0}});
        Fill(Ccomp[0], k.ce);
        Fill(Ccomp[1], k.partner);
        Fill(Ccomp[2], 20.0);
        Add(k.type, 0, k.comps, k.coefs);
        Equation = 8;
        ClearEquation();
        AddWaterQualitySources();
        const double bottom = Csource[1], middle = Csource[2], top = Csource[3];
        EXPECT_NEAR(0.0, middle, 1e-9 * std::fabs(top));
        if (k.rises) {
            EXPECT_GT(top, 0.0);
            EXPECT_NEAR(0.0, bottom + middle + top, 1e-9 * top);
        } else {
            EXPECT_LT(top, 0.0);
            EXPECT_NEAR(0.0, bottom, 1e-9 * std::fabs(top));
        }
    }
}

}  // namespace
