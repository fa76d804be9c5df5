// The groundwater block in whole runs of the example channel (20 x 5 columns of 5 cells, bed 0):
// tasks U and H generate the grid with F 262 and write it; a non-erodible level above the bed
// everywhere gives a block without cells, where its flat cells would stop metric.
#include <gtest/gtest.h>

#include <sstream>

#include "helpers/run_flumo.h"

TEST(GroundwaterBlockRun, GeneratesTheBlockUnderTheChannel)
{
    const struct { const char* sets; int cells; } cases[] = {
        {"F 262 2 0.01", 500 + 100},                        // one lower cell per column
        {"F 262 2 0.01\nF 42 1.5", 500},                    // flat everywhere: no cells
        {"F 262 2 0.01\nF 41 0.5\nF 289 0 1 0 0", 0},       // the variant: layered, more than one
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sets);
        const FlumoRun run = RunFlumo(
            ExampleChannelFiles({{"G 1 22 7 6 1", "G 1 22 14 6 1"}, {"F 2 UWM", "F 2 UH"}, {"", k.sets}}));
        ASSERT_EQ(0, run.status) << run.File("boogie.mpi1");
        std::istringstream header(run.File("unstruc"));
        int version = 0, cells = 0, surfaces = 0, blocks = 0;
        header >> version >> cells >> surfaces >> blocks;
        EXPECT_EQ(2, blocks);
        if (k.cells > 0) {
            EXPECT_EQ(k.cells, cells);
        } else {
            EXPECT_GT(cells, 500 + 100);
        }
    }
}
