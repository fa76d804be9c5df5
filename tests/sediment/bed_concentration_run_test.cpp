// Task I in whole runs of the turbulent example channel with one sediment size added: after the
// steady flow (F 2 UWIM, F 37 0), and on the flow read back from its result file in a sediment
// run (F 2 URI, F 37 1), where the driver then copies conc into conc_old.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"
#include "output/result_file.h"

namespace {

std::string ExampleFile(const char* name)
{
    return ReadWholeFile(std::filesystem::path(FLUMO_EXAMPLES) / "channel" / name);
}

// The example control with its task line replaced and the sediment data sets added.
std::string SedimentControl(const std::string& tasks, const std::string& extra)
{
    std::string control = ExampleFile("control");
    const auto p = control.find("F 2 UWM");
    control.replace(p, 7, "F 2 " + tasks);
    return control + "S 1 0.0002 0.02\nN 0 1 1.0\n" + extra;
}

class BedConcentrationRun : public StoreTest {
protected:
    // A run in this directory, from a fresh store; `readR` replaces task R when given.
    std::optional<int> Run(const std::string& control, int (*readR)() = nullptr)
    {
        return RunAllTasks(control, ExampleFile("unstruc"), readR);
    }
    // Wet columns with a finite bed concentration within 0..F 256, and how many carry sediment.
    int CheckBedConcentrations(int& positive) const
    {
        int wet = 0;
        positive = 0;
        for (int b = 1; b <= NoBedCells; ++b) {
            if (Bcellt[b] == 0) continue;
            ++wet;
            const double c = Bconc[1][b];
            EXPECT_TRUE(std::isfinite(c) && c >= 0.0 && c <= BedConcentrationMax) << b << " " << c;
            if (c > 0.0) ++positive;
        }
        return wet;
    }
};

// Fills conc after the result file is read, as a sediment result would, so that the copy into
// conc_old shows.
int ReadResultsThenConcentrations()
{
    const int result = readres();
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-4 * c;
    return result;
}

TEST_F(BedConcentrationRun, TaskIOnTheFlowOfTheExampleChannel)
{
    ASSERT_EQ(std::nullopt, Run(SedimentControl("UWIM", ""))) << Log();
    ASSERT_TRUE(Contains(Log(), "Solution converged\n"));
    int positive = 0;
    EXPECT_EQ(100, CheckBedConcentrations(positive));
    EXPECT_EQ(100, positive);                    // about 1.5 Pa against tau_c of 0.2 Pa

    // a sediment run on the flow read back: conc_old equals conc after task I
    ASSERT_TRUE(dir.Exists("result"));
    ASSERT_EQ(std::nullopt, Run(SedimentControl("URI", "F 37 1\nF 64 30\nF 33 10.0 5\n"), ReadResultsThenConcentrations))
        << Log();
    ASSERT_NE(nullptr, conc_old);
    EXPECT_EQ(100, CheckBedConcentrations(positive));
    EXPECT_EQ(100, positive);
    for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(conc[1][c], conc_old[1][c]) << c;
    EXPECT_EQ(1e-4 * NoCells, conc_old[1][NoCells]);
}

TEST(BedConcentrationProgram, UWIEndsWithStatusZero)
{
    const FlumoRun run = RunFlumo({{"control", SedimentControl("UWI", "")}, {"unstruc", ExampleFile("unstruc")}});
    EXPECT_EQ(0, run.status) << run.File("boogie.mpi1");
    EXPECT_FALSE(run.Has("boogie"));             // no fraction report
}

}  // namespace
