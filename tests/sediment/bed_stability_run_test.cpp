// Tasks N with F 248 2 and G run by the program on the example channel, its block read as the
// porous block (F 236 1) from the version-3 grid file that task H writes (a version-4 file would
// be generated again).
#include <gtest/gtest.h>

#include "helpers/run_flumo.h"

namespace {

std::string GridFileOfTheExample()
{
    const FlumoRun run = RunFlumo(ExampleChannelFiles({{"F 2 UWM", "F 2 UH"}}));
    EXPECT_EQ(0, run.status) << run.File("boogie.mpi1");
    return run.File("unstruc");
}

TEST(BedStabilityRun, SandSlideAndGroundwaterTasksEndWithStatus0)
{
    const std::string grid = GridFileOfTheExample();
    const struct { const char* tasks; int status; const char* last; } cases[] = {
        {"F 2 UN\nF 236 1 0 0 0.8\nF 248 2", 0, "Relaxation: "},
        {"F 2 UG\nF 236 1 0 0 0.8\nF 262 1 0.01\nK 1 5", 0, nullptr},
        {"F 2 UG\nF 262 1 0.01\nK 1 5", 1, "Error in groundwater computation: groundwater grid not generated\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tasks);
        auto files = ExampleChannelFiles({{"F 2 UWM", k.tasks}});
        files["unstruc"] = grid;
        const FlumoRun run = RunFlumo(files);
        EXPECT_EQ(k.status, run.status) << run.File("boogie.mpi1");
        if (k.last) {
            EXPECT_NE(std::string::npos, run.File("boogie.mpi1").find(k.last));
        }
        EXPECT_EQ(k.status != 0, run.errors.find("groundwater grid not generated") != std::string::npos);
    }
}

}  // namespace
