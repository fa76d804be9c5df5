// Wind stress on the top cells of a small box (the drag laws, U and V shear, k and epsilon fixed,
// the timei wind), the Coriolis sources and WeightByFroude.
#include <cmath>

#include "physics/boundary.h"
#include "physics/wind.h"
#include "physics/wind_coriolis.h"
#include "unit_box_fixture.h"

namespace {

class WindCoriolis : public UnitBoxTest {
protected:
    WindCoriolis()
    {
        TimeStep = 1.0;   // transient: the timei tables exist
        Allocate();
        Box(2, 1, 3);
        Geometry();
    }
    ~WindCoriolis() override
    {
        stime = 0.0;
        WindMode = 0;
    }
    static void Clear()
    {
        Fill(Cap, 0.0);
        Fill(Csource, 0.0);
    }
};

TEST(WindFunction, DragLawsAtTheirBreaks)
{
    const struct { int mode; double w, e; } cases[] = {
        {0, 5.6, 31.36},
        {0, 10.0, 136.784},
        {1, 10.0, 110.0},
        {2, 0.99, 1.25 * std::pow(0.99, 1.5)},
        {2, 1.0, 0.5},
        {2, 14.99, 0.5 * std::pow(14.99, 2.5)},
        {2, 15.0, 2.6 * 225.0},
        {3, 7.0, 7.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 73 " << k.mode << " W " << k.w);
        WindMode = k.mode;
        EXPECT_NEAR(k.e, WindFunction(k.w), 1e-9 * k.e);
    }
    WindMode = 0;
}

// U and V take 0.0012 E A times the direction in the top cells only; W nothing; k and epsilon
// are imposed in the top cells.
TEST_F(WindCoriolis, WindActsOnTheTopCellsOnly)
{
    Wind[0] = 10.0, Wind[1] = 0.6, Wind[2] = -0.8;
    const double e = 136.784, ks = 1.99998e-6 * e;
    for (int component : {1, 2, 3, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "component " << component);
        Clear();
        AddWindStress(component);
        for (int c = 1; c <= NoCells; ++c) {
            const bool top = Ccellt[c] == 0;
            double cap = 0.0, source = 0.0;
            if (top && component == 1) source = 0.6 * 0.0012 * e * Farea[Csurft[c]];
            if (top && component == 2) source = -0.8 * 0.0012 * e * Farea[Csurft[c]];
            if (top && component == 5) cap = 1e30, source = 1e30 * ks;
            if (top && component == 6) cap = 1e30, source = 1e30 * 0.164317 * 2.5 * std::pow(ks, 1.5) / Ckdist[c];
            EXPECT_NEAR(cap, Cap[c], 1e-12 * cap) << "cell " << c;
            EXPECT_NEAR(source, Csource[c], 1e-12 * std::fabs(source)) << "cell " << c;
        }
    }
}

// The timei wind with its direction: one row, before the first row, between rows, after the last.
TEST_F(WindCoriolis, TimeiWindInterpolatedAtTheRunTime)
{
    Wind[0] = 3.0, Wind[1] = 1.0, Wind[2] = 0.0;
    TimeiTimes[0] = 0.0, TimeiTimes[1] = 100.0;
    TimeiWind[0][0] = 4.0, TimeiWind[0][1] = 1.0, TimeiWind[0][2] = 0.0;
    TimeiWind[1][0] = 8.0, TimeiWind[1][1] = 0.0, TimeiWind[1][2] = 1.0;
    const struct { const char* what; int rows; double time, speed, x, y; } cases[] = {
        {"no series: F 52", 0, 50.0, 3.0, 1.0, 0.0},
        {"one row", 1, 50.0, 4.0, 1.0, 0.0},
        {"before the first row, extrapolated", 2, -50.0, 2.0, 1.5, -0.5},
        {"between the rows", 2, 25.0, 5.0, 0.75, 0.25},
        {"after the last row", 2, 150.0, 8.0, 0.0, 1.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        NoTimeiSteps = k.rows;
        stime = k.time;
        const WindValues w = WindInForce();
        EXPECT_NEAR(k.speed, w.speed, 1e-12);
        EXPECT_NEAR(k.x, w.dirX, 1e-12);
        EXPECT_NEAR(k.y, w.dirY, 1e-12);
        Clear();
        AddWindStress(2);
        EXPECT_NEAR(k.y * 0.0012 * WindFunction(k.speed) * Farea[Csurft[3]], Csource[3], 1e-12);
    }
    NoTimeiSteps = 0;
}

// Explicit sources 1000 f (v, -u) V; the implicit diagonal only with a non-zero F 80 factor.
TEST_F(WindCoriolis, CoriolisSourcesAndImplicitShare)
{
    CoriolisParameter = 1e-4;
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.5 + 0.1 * c, Cv[c] = -0.2 * c;
    for (double implicit : {0.0, 0.5}) {
        CoriolisImplicitFactor = implicit;
        for (int eq : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "equation " << eq << ", F 80 factor " << implicit);
            Clear();
            Equation = eq;
            AddCoriolisAndF80Sources();
            for (int c = 1; c <= NoCells; ++c) {
                const double g = std::sqrt(2.0 * Volume[c] * Ckdist[c]), f = 1e-4;
                double source = 0.0, cap = 0.0;
                if (eq == 1) source = 1000.0 * f * Cv[c] * Volume[c], cap = std::fabs(1000.0 * f * Cv[c] - 1000.0 * Cu[c]);
                if (eq == 2) source = -1000.0 * f * Cu[c] * Volume[c], cap = std::fabs(1000.0 * f * Cu[c] - 1000.0 * Cu[c]);
                EXPECT_NEAR(source, Csource[c], 1e-15) << "cell " << c;
                EXPECT_NEAR(cap * implicit * g, Cap[c], 1e-12) << "cell " << c;
            }
        }
    }
}

TEST(WeightByFroude, PartsAndRampsOfTheFroudeNumber)
{
    const struct { double a, fr, weight; } cases[] = {
        {2.0, 1.0, 0.1},                    // Fr 1: the negative part, none here, no ramp
        {-2.0, 1.0, 1.9 + 0.1},             // Fr 1: 0.95 max(-a, 0) + 0.05 |a|
        {-2.0, 0.75, 0.95 + 0.1},           // the negative part halved
        {-2.0, 0.4, 1.9 + 0.1},             // below 0.5 in full
        {2.0, 0.75, 0.1},
        {2.0, 1.25, 0.95 + 0.1},            // the positive part halved
        {2.0, 1.5, 1.9 + 0.1},              // from 1.5 in full
        {2.0, 3.0, 1.9 + 0.1},
        {-2.0, 1.5, 0.1},
    };
    for (const auto& k : cases) EXPECT_NEAR(k.weight, WeightByFroude(k.a, k.fr), 1e-12) << k.a << " at Fr " << k.fr;
}

}  // namespace
