// Tasks N (F 248 1) and K in runs of the example channel from its control file: the program's
// statuses, the refusal of F 259 4, an unwritable bedrough.new, and bedrough.new read back as
// bedrough by a later run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/structured_store.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"

namespace {

// Points 0.1 m above the bed in the upstream columns (x 0..5 m) and 0.3 m below it in the
// downstream ones (x 95..100 m), one per column.
std::string ChannelGeodata()
{
    std::string text;
    char line[64];
    for (double y = 1.0; y < 10.0; y += 2.0) {
        std::snprintf(line, sizeof line, "E 2.5 %.1f 0.1\nE 97.5 %.1f -0.3\n", y, y);
        text += line;
    }
    return text;
}

std::map<std::string, std::string> BedTaskFiles(const std::string& tasks, const std::string& extra = "")
{
    auto files = ExampleChannelFiles({{"F 2 UWM", "F 2 " + tasks}, {"", extra}});
    files["geodata"] = ChannelGeodata();
    return files;
}

TEST(BedTasksProgram, TasksNAndKEndWithTheirStatus)
{
    const struct {
        const char* tasks;
        const char* extra;
        int status;
        const char* log;
    } cases[] = {
        {"UN", "F 248 1\nK 1 3", 0, "Relaxation: "},
        {"UN", "F 248 1\nK 1 2\nF 259 4", 1, "Error: F 259 4 sets no coefficients of the bed stresses; use 2, 5 or 9\n"},
        {"UK", "", 0, "Number of points read from geodata file: 10\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.tasks) + " " + k.extra);
        const FlumoRun run = RunFlumo(BedTaskFiles(k.tasks, k.extra));
        const std::string log = run.File("boogie.mpi1") + run.File("boogie.bed");
        EXPECT_EQ(k.status, run.status) << log;
        EXPECT_TRUE(Contains(log, k.log)) << log;
        if (k.status == 0) {
            EXPECT_TRUE(Contains(run.output, "finished ok")) << run.output;
        }
    }
}

TEST(BedTasksProgram, UnwritableBedroughNewEndsWithMinusThree)
{
    const FlumoRun run = RunFlumo(BedTaskFiles("UK"), 1, [](const std::filesystem::path& d) {
        std::filesystem::create_directory(d / "bedrough.new");
    });
    EXPECT_EQ(253, run.status);
    EXPECT_TRUE(Contains(run.File("boogie.mpi1"), "cannot open file 'bedrough.new' ")) << run.File("boogie.mpi1");
}

class BedRoughnessRun : public StoreTest {
protected:
    std::optional<int> Run(const std::map<std::string, std::string>& files)
    {
        ResetStore();
        Tasks = BuiltInTaskServices();
        for (const auto& [name, text] : files) dir.Write(name, text);
        return ExitCodeOf([] { RunTasks(); });
    }
};

// Task K writes a line per column of the channel; a run that reads the grid with it as bedrough
// holds those roughness values.
TEST_F(BedRoughnessRun, BedroughNewIsReadBackWithTheGrid)
{
    ASSERT_EQ(std::nullopt, Run(BedTaskFiles("UK"))) << Log();
    const std::string written = dir.Read("bedrough.new");
    ASSERT_FALSE(written.empty());
    std::filesystem::remove(dir.Path() / "geodata");
    std::filesystem::rename(dir.Path() / "bedrough.new", dir.Path() / "bedrough");

    ASSERT_EQ(std::nullopt, Run(ExampleChannelFiles({{"F 2 UWM", "F 2 U"}}))) << Log();
    EXPECT_TRUE(Contains(Log(), "Have read 100 roughness points from bedrough file\n")) << Log();
    std::istringstream lines(written);
    std::string b;
    int i = 0, j = 0, n = 0;
    double ks = 0.0;
    while (lines >> b >> i >> j >> ks) {
        ++n;
        EXPECT_NEAR(ks, GridRoughness[i][j], 1e-6) << i << " " << j;
        const double expected = i == 2 ? 0.1 : i == 21 ? 0.3 : 0.2;
        EXPECT_NEAR(expected, ks, i == 2 || i == 21 ? 1e-6 : 0.1 - 1e-3) << i << " " << j;
    }
    EXPECT_EQ(100, n);
}

}  // namespace
