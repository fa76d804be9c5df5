// Whole runs of the example channel with the wind, Coriolis and sediment-buoyancy data sets: they
// are computed, not refused, and the wind alone starts a flow that converges.
#include <gtest/gtest.h>

#include <string>

#include "helpers/run_flumo.h"
#include "helpers/text.h"

TEST(SourceOptionsRun, WindCoriolisAndSedimentBuoyancyAreComputed)
{
    for (const char* line : {"F 52 5.0 1.0 0.0\nF 200 1 6.25e-4 4e-6", "F 51 0.0001", "F 80 0.0001 0.5", "F 18 0.5"}) {
        SCOPED_TRACE(line);
        const FlumoRun run = RunFlumo(ExampleChannelFiles({{"", std::string(line) + "\nK 1 20"}}));
        const std::string log = run.File("boogie.mpi1");
        EXPECT_EQ(0, run.status) << log;
        EXPECT_FALSE(Contains(log, "is not available in this build")) << log;
        EXPECT_TRUE(Contains(log, "Warning: no convergence after 20 iterations")) << log;
    }
}

// The wind's start turbulence (k from the wind speed, eps from the surface law) lets the channel
// converge without F 200, at a light and a strong wind.
TEST(SourceOptionsRun, WindFromTheSetUpTurbulenceConverges)
{
    for (const char* wind : {"F 52 5 1 0", "F 52 10 1 0"}) {
        SCOPED_TRACE(wind);
        const FlumoRun run = RunFlumo(ExampleChannelFiles({{"", std::string(wind) + "\nF 168 2\nK 5 0 0 0 10 0 0"}}));
        const std::string log = run.File("boogie.mpi1");
        EXPECT_EQ(0, run.status) << log;
        EXPECT_TRUE(Contains(log, "Solution converged")) << log;
    }
}
