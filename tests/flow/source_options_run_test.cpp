// Whole runs of the example channel with the wind, Coriolis and sediment-buoyancy data sets: they
// are computed, not refused. The wind run takes its initial turbulence from F 200: the scales that
// the set-up derives from the wind alone start the example from a nearly laminar field.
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
