// The sources of the water-quality components: one-cell cases by hand, the inflow loads of the
// groups and M data sets, point releases, and the refusals of inputs this build or run lacks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sediment/water_quality_sources.h"
#include "water_quality_fixture.h"

namespace {

using WaterQualitySources = WaterQualityTest;

// One unit cell (top and bottom, V 1 m3, top and bottom areas 1 m2), dt 10 s, one inner
// iteration; component 0 (solved) holds 2, X = 1 holds 3, Y = 2 holds 5, Z = 3 holds 7.
TEST_F(WaterQualitySources, OneCellTermsByHand)
{
    const double p9 = std::pow(0.9, 9.0);   // (1 - |c0|)^(N dt - 1) of type 1
    // heat balance at Tw = 2, rows (0 s, 100 s): irradiance 100, 300; air 10, 20; wind 2, 4; at 50 s
    const double i0 = 200.0, ta = 15.0, wind = 3.0, tw = 2.0;
    const double heat = -0.0049 * 0.97 * std::pow(tw + 273.0, 4.0) + 0.5 * i0 +
                        (1.0 - 0.2) * (1.0 + 0.031 * std::sqrt(4.0)) * 0.0049 * std::pow(ta + 273.0, 4.0) -
                        wind * 1.5 * (tw - ta) - (1.0 - 4.596 * std::exp(17.27 * tw / (tw + 237.3))) * wind;
    const struct {
        const char* name;
        int type;
        std::initializer_list<int> comps;
        std::initializer_list<double> coefs;
        double expected;
        double cap = 0.0;
    } cases[] = {
        {"1001", 1001, {}, {0.5}, 500.0},
        {"1002", 1002, {}, {0.5, 4.0}, 1000.0},
        {"1003", 1003, {1, 2}, {0.5}, 7500.0},
        {"1004", 1004, {1, 2}, {0.1, 0.0}, 5000.0},
        {"1012", 1012, {1}, {0.5}, 1500.0},
        {"2001", 2001, {}, {0.5}, 500.0},
        {"2002", 2002, {1}, {0.5}, 1500.0},
        {"2003", 2003, {1, 2}, {0.5}, 7500.0},
        {"2004", 2004, {1, 2}, {0.1, 0.0}, 5000.0},
        {"1", 1, {}, {0.1}, 100.0 * p9},
        {"2", 2, {1}, {0.1}, 300.0},
        {"2 growth of itself", 2, {0}, {0.1}, 200.0},
        {"2 decay of itself, implicit", 2, {0}, {-0.1}, 0.0, 100.0},
        {"3", 3, {1, 2}, {0.1}, 1500.0},
        {"4", 4, {1, 2}, {0.1, 0.0}, 5000.0},
        {"5 adds nothing", 5, {}, {0.5}, 0.0},
        {"120", 120, {1}, {0.5, 1.0}, 750.0},
        {"230", 230, {1, 2}, {0.5, 1.0, 5.0}, 500.0},
        {"340", 340, {1, 2, 3}, {0.5, 1.0, 5.0, 0.0}, 500.0},
        {"120, absent partner and c1 0", 120, {1}, {0.5, 0.0}, 0.0},
        {"2030 below critical", 2030, {}, {4.0, 0.2, 2.0}, 0.0},
        {"2030 above critical", 2030, {}, {1.0, 0.2, 2.0}, 800.0},
        {"1060", 1060, {}, {0.5, 1.0, 4.0, 0.2, 0.97, 1.5}, 1000.0 * heat},
        {"1102", 1102, {}, {4.0, 2.0}, 1200.0},
        {"122", 122, {1}, {0.5, 0.0}, 100.0 * std::expm1(10.0 * 3.0 * 1.182033e-5)},
        {"11 down leaves at the bed", 11, {}, {-0.001}, -2.0},
        {"11 up stays in the top cell", 11, {}, {0.001}, 0.0},
        {"123 down", 123, {1}, {-0.5}, -2000.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Box(1, 1, 1, 4, 10.0);
        const double values[4] = {2.0, 3.0, 5.0, 7.0};
        for (int m = 0; m < 4; ++m) Ccomp[m][1] = values[m];
        if (std::string(k.name).find("absent") != std::string::npos) Ccomp[1][1] = 0.0;
        Ck[1] = 0.01;                    // 300 k = 3 Pa
        Cnut[1] = 0.3;
        TimeiRows({{0.0, 100.0}, {100.0, 300.0}});
        TimeiProcess1060Value[0] = 10.0, TimeiProcess1060Value[1] = 20.0;
        TimeiWind[0][0] = 2.0, TimeiWind[1][0] = 4.0;
        stime = 50.0;
        Add(k.type, 0, k.comps, k.coefs);
        Equation = 8;
        ClearEquation();
        AddWaterQualitySources();
        EXPECT_NEAR(k.expected, Csource[1], 1e-10 * std::max(1.0, std::fabs(k.expected)));
        EXPECT_EQ(k.cap, Cap[1]);
    }
}

// Inflow group 1 through the west face of one unit cell (1 m2), 2 l/s, concentration 9 for
// component 1: the equation of component 0 takes nothing in step 2, but its M order brings the
// M value without timei, or the timei column interpolated at stime, where before the second row
// the weight exceeds 1 (rows at 100 s and 200 s, stime 50 s: w = 1.5). A group of component 0
// with an M value for it takes that value alone.
TEST_F(WaterQualitySources, GroupLoadsFollowTheirComponentAndTheMOrder)
{
    const struct { const char* name; double dt; int mSets; double value; } cases[] = {
        {"no M data set", 1e-20, 0, 0.0},
        {"M value", 1e-20, 1, 4.0},
        {"timei column, w 1.5", 10.0, 1, 1.5 * 10.0 - 0.5 * 20.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Box(1, 1, 1, 2, k.dt);
        DischargeGroup& g = DischargeGroups[1];
        g.type = 1, g.component = 1, g.value = 9.0, g.discharge = 2.0, g.area = 1.0;
        g.noSurfaces = 1, g.surfaces[0] = Csurfw[1];
        NoMDataSets = k.mSets;
        InflowConcentration[1].order[0] = 0, InflowConcentration[1].value[0] = 4.0;
        if (k.dt > 1.0) {
            TimeiRows({{100.0, 0.0}, {200.0, 0.0}});
            TimeiConcentrations[0][0] = 10.0, TimeiConcentrations[1][0] = 20.0;
            stime = 50.0;
        }
        Equation = 8;
        ClearEquation();
        AddWaterQualitySources();
        EXPECT_DOUBLE_EQ(k.mSets ? 2.0 : 0.0, Cap[1]);
        EXPECT_DOUBLE_EQ(2.0 * k.value, Csource[1]);

        Equation = 9;                    // the group's own component: value 9
        ClearEquation();
        AddWaterQualitySources();
        EXPECT_DOUBLE_EQ(2.0, Cap[1]);
        EXPECT_DOUBLE_EQ(18.0, Csource[1]);

        g.component = 0;                 // its own component and an M value: the water enters once
        Equation = 8;
        ClearEquation();
        AddWaterQualitySources();
        EXPECT_DOUBLE_EQ(2.0, Cap[1]);
        EXPECT_DOUBLE_EQ(2.0 * (k.mSets ? k.value : 9.0), Csource[1]);
    }
}

// A release of 600 into cells 1 and 2 of a 2 x 1 x 1 box with top areas 1 and 3 m2: in the first
// step (stime = dt) the rates are 600 / (4 dt) x area; later steps add nothing, and cells without
// top area take nothing. A steady run warns once and applies none.
TEST_F(WaterQualitySources, ReleaseIsSpreadByTopAreaInTheFirstStepOfATransientRun)
{
    const struct { const char* name; double dt, time, area1, area2; double expected1, expected2; bool warns; } cases[] = {
        {"first step", 20.0, 20.0, 1.0, 3.0, 7.5, 22.5, false},
        {"second step", 20.0, 40.0, 1.0, 3.0, 0.0, 0.0, false},
        {"no top area", 20.0, 20.0, 0.0, 0.0, 0.0, 0.0, false},
        {"steady run", 1e-20, 0.0, 1.0, 3.0, 0.0, 0.0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Clear();
        Box(2, 1, 1, 1, k.dt);
        WQReleases[3] = {0, 2, 600.0, {1, 2}};
        Farea[Csurft[1]] = k.area1;
        Farea[Csurft[2]] = k.area2;
        stime = k.time;
        Equation = 8;
        for (int call = 0; call < 2; ++call) {
            ClearEquation();
            AddWaterQualitySources();
        }
        EXPECT_NEAR(k.expected1, Csource[1], 1e-12);
        EXPECT_NEAR(k.expected2, Csource[2], 1e-12);
        EXPECT_EQ(k.warns ? 1 : 0, CountOf(Log(), "Warning: water-quality releases act in transient runs only"));
    }
}

// Inputs that this build or this run does not have end the run at the first call, naming the type.
TEST_F(WaterQualitySources, TypesWithoutTheirInputAreRefusedAtTheFirstCall)
{
    const struct { const char* name; int type; int comps; double dt; const char* message; } cases[] = {
        {"2149", 2149, 4, 10.0, "Error: Q 2149 (exchange with the bed-side water-quality state) is not available in this build\n"},
        {"42 steady", 42, 0, 1e-20, "Error: Q 42 1 needs the irradiance of the timei file, which this run has not read (no rows)\n"},
        {"1060 steady", 1060, 0, 1e-20,
         "Error: Q 1060 1 needs the irradiance, air temperature and wind of the timei file, which this run has not read "
         "(no rows)\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Box(1, 1, 1, 2, k.dt);
        Add(k.type, 1, {}, {0.5});
        Equation = 8;                    // a record of another component is refused as well
        EXPECT_EQ(1, ExitCodeOf([] { AddWaterQualitySources(); }));
        EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
    }
}

}  // namespace
