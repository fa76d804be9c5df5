// The task driver refuses, before any task runs, the flow drivers and flow tasks of F 2 that this
// build does not hold.
#include <gtest/gtest.h>

#include <string>

#include "helpers/reader_fixture.h"

namespace {

// Letters of the recorded tasks in call order, emptied by Run so that one case cannot leak into
// the next.
std::string TasksRun;

int RecordM()
{
    TasksRun += 'M';
    return 0;
}

class FlowDriverChoice : public StoreTest {
protected:
    // Returns the exit code when RunTasks ends the run, or no value when it comes back normally.
    std::optional<int> Run(const std::string& control)
    {
        ResetStore();
        Tasks = BuiltInTaskServices();
        // Has to follow the assignment of the whole table, which would overwrite it; the other
        // letters keep their built-in tasks.
        Tasks.byLetter['M' - 'A'] = RecordM;
        TasksRun.clear();
        dir.Write("boogie.mpi1", "");
        dir.Write("control", control);
        return ExitCodeOf([] { RunTasks(); });
    }
};

TEST_F(FlowDriverChoice, DriversAndTasksNotInThisBuildAreRefusedBeforeAnyTaskRuns)
{
    // M stands before W in F 2, so a refusal raised only once W starts would leave "M" in
    // TasksRun.
    const struct { const char* control; const char* message; } cases[] = {
        {"F 2 MW\nF 170 1\nF 137 1\n", "Error: F 170 1 with F 137 1: the coupled rows leave the multi-neighbour lists out\n"},
        {"F 2 MW\nF 170 2\nF 152 1\n", "Error: F 170 2 with F 152 1: the coupled solver solves no coarse level\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        EXPECT_EQ(1, Run(k.control));
        EXPECT_EQ("", TasksRun);
        EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
    }
}

TEST_F(FlowDriverChoice, SettingsOfAnotherDriverAloneRefuseNothing)
{
    // Checks for an absent exit code, so even an exit with 0 would fail.
    EXPECT_FALSE(Run("F 2 M\nF 328 1\nF 68 1\n"));
    EXPECT_EQ("M", TasksRun);
}

}  // namespace
