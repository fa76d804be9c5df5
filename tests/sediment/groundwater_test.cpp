// Groundwater of the porous block under the river: one-dimensional diffusion from a held river
// level, the straight line between two river levels, the limits of dry columns, wlinit and the
// missing groundwater block.
#include <cmath>
#include <filesystem>

#include "sediment/bed_stability_fixture.h"
#include "helpers/fatal.h"
#include "physics/boundary.h"
#include "sediment/groundwater.h"

namespace {

class GroundwaterTest : public BedStabilityTest {
protected:
    // River blocks on line j = 2 over the given i ranges (tops as given, 1 m thick), and the
    // groundwater strip i = 2..n + 1 on line j = 5 (top 3 m, 2 m thick): the river column above
    // groundwater column (i, 5) is (i, 2).
    void BuildStrip(int n, const std::vector<std::pair<int, double>>& wet, int cells = 1)
    {
        GroundwaterMode = 1;
        GroundwaterConductivity = 0.01;
        TimeStep = 10.0;                 // K dt / dx^2 = 0.1
        std::vector<StabilityBlock> blocks;
        for (const auto& [i, top] : wet) blocks.push_back({i, i, 2, 2, 1, top, 1.0, 0});
        blocks.push_back({2, n + 1, 5, 5, cells, 3.0, 2.0, 1});
        Build(blocks);
    }
    static double Level(int i) { return Bgroundwater[Bed(i, 5)]; }
};

// The held column at x = 0 raises the level of the strip by H erfc(x / (2 sqrt(D t))); each pass
// steps from the level two passes back, so D is K/2.
TEST_F(GroundwaterTest, DiffusesFromTheHeldRiverLevelAtHalfTheConductivity)
{
    const double h0 = 1.1, h = 1.0, k = 0.01;
    for (int passes : {100, 400, 1600}) {
        SCOPED_TRACE(passes);
        ResetStore();
        BuildStrip(120, {{2, h0 + h}});
        iterGlobalMax = passes;
        stime = 0.0;
        ComputeGroundwater();
        const double t = passes * TimeStep;
        double worst = 0.0, apart = 0.0;
        for (int i = 2; i <= 121; ++i) {
            const double x = i - 2.0;
            worst = std::max(worst, std::fabs(Level(i) - (h0 + h * std::erfc(x / (2.0 * std::sqrt(k / 2.0 * t))))));
            apart = std::max(apart, std::fabs(Level(i) - (h0 + h * std::erfc(x / (2.0 * std::sqrt(k * t))))));
        }
        EXPECT_LT(worst, 0.01 * h);
        EXPECT_GT(apart, 0.1 * h);
        EXPECT_DOUBLE_EQ(t, stime);
    }
}

// Between two river columns the level tends to the straight line, in a transient task and in a
// steady one (no storage term).
TEST_F(GroundwaterTest, TendsToTheStraightLineBetweenTwoRiverLevels)
{
    for (double dt : {10.0, 0.0}) {
        SCOPED_TRACE(dt);
        ResetStore();
        BuildStrip(10, {{2, 2.1}, {11, 1.6}});
        TimeStep = dt;
        iterGlobalMax = 20000;
        ComputeGroundwater();
        for (int i = 2; i <= 11; ++i) EXPECT_NEAR(2.1 - 0.5 * (i - 2) / 9.0, Level(i), 1e-6) << "column " << i;
    }
}

// A column under a wet river column keeps the river's level in every pass; a dry column starts
// each call at most at its own top, also when its column has several cells.
TEST_F(GroundwaterTest, HeldAndDryColumnLevels)
{
    for (int cells : {1, 2}) {
        SCOPED_TRACE(cells);
        ResetStore();
        BuildStrip(6, {{2, 2.5}}, cells);
        dir.Write("wlinit", "5 5 4.5\n");
        iterGlobalMax = 1;
        for (int b = 1; b <= NoBedCells; ++b) Bgroundwater[b] = 1.1;
        for (int call = 0; call < 5; ++call) {
            ComputeGroundwater();
            EXPECT_NEAR(2.5, Level(2), 1e-12) << "call " << call;
            if (call == 0) {
                EXPECT_LE(Level(5), 3.0);
            }
        }
        EXPECT_NE(std::string::npos, NewLog().find("Have read 1 water level points from wlinit file\n"));
    }
}

// Lines outside the grid and on dry columns are skipped and not counted; a line that does not
// give three values ends the reading with a warning naming it.
TEST_F(GroundwaterTest, WlinitLines)
{
    BuildStrip(6, {{2, 2.5}});
    dir.Write("wlinit", "3 5 1.5\n\n0 5 9\n4 3 9\n2 99 9\n2 2 1.7\n4 5 abc\n6 5 1.9\n");
    iterGlobalMax = 0;
    ComputeGroundwater();
    EXPECT_NE(std::string::npos, NewLog().find("Have read 2 water level points from wlinit file\n"));
    EXPECT_NE(std::string::npos, NewLog().find("wlinit, line 7 \"4 5 abc\" does not give the three values"));
    EXPECT_DOUBLE_EQ(1.5, Level(3));
    EXPECT_DOUBLE_EQ(1.7, Bgroundwater[Bed(2, 2)]);
    EXPECT_EQ(0.0, Level(6));            // after the stop: not read

    ResetStore();
    std::filesystem::remove(dir.Path() / "wlinit");
    BuildStrip(6, {{2, 2.5}});
    iterGlobalMax = 0;
    ComputeGroundwater();
    EXPECT_STREQ("have not used 'wlinit' file ", StatusLine);
    for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(1.1, Bgroundwater[b]);
}

// A level that is not a finite number within 1e30, or an index beyond 32 bits, ends the run naming
// the line, never stored as a start level.
TEST_F(GroundwaterTest, WlinitValuesThatAreNotFiniteNumbersAreRefused)
{
    for (const char* bad : {"4 5 nan\n", "4 5 -inf\n", "4 5 1e999\n", "4 5 -1e308\n", "4294967300 5 1.0\n"}) {
        SCOPED_TRACE(bad);
        ResetStore();
        BuildStrip(6, {{2, 2.5}});
        dir.Write("wlinit", std::string("3 5 1.5\n\n") + bad);
        iterGlobalMax = 0;
        EXPECT_EQ(1, ExitCodeOf([] { ComputeGroundwater(); }));
        EXPECT_NE(std::string::npos, NewLog().find("Error in the 'wlinit' file, line 3: '")) << NewLog();
        const bool integer = bad[0] == '4' && bad[1] == '2';   // the column index beyond 32 bits
        EXPECT_NE(std::string::npos, NewLog().find(integer ? "' is out of range for an integer\n"
                                                           : "accepted are finite numbers within 1e+30"));
    }
}

TEST_F(GroundwaterTest, WithoutGroundwaterBlockTheRunEnds)
{
    GroundwaterMode = 1;
    Build({{2, 5, 2, 3, 1, 1.0, 1.0, 0}});
    EXPECT_EQ(1, ExitCodeOf([] { ComputeGroundwater(); }));
    EXPECT_NE(std::string::npos, NewLog().find("Error in groundwater computation: groundwater grid not generated\n"
                                               "Data sets F ??? are missing in your control file\n"));
}

}  // namespace
