// The task driver's letter rules, with the task routines replaced by recorders.
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "helpers/reader_fixture.h"

// The task slots hold plain function pointers that carry no state, so the recorders share this
// string.
static std::string TasksRun;

// Each letter gives a function of its own, which fits a task slot and can tell which slot was
// called. It returns 0, which the driver takes as success.
template <char L>
static int Record()
{
    TasksRun += L;
    return 0;
}

// Puts recorders into the driver's task table, so a test can compare the order of calls with a
// string of letters.
class TaskDriver : public StoreTest {
protected:
    TaskDriver()
    {
        // The string is static and outlives a fixture, so letters of an earlier test would
        // otherwise remain.
        TasksRun.clear();
        Tasks.byLetter['A' - 'A'] = Record<'A'>;
        Tasks.byLetter['H' - 'A'] = Record<'H'>;
        Tasks.byLetter['M' - 'A'] = Record<'M'>;
        Tasks.byLetter['U' - 'A'] = Record<'U'>;
        Tasks.byLetter['Y' - 'A'] = Record<'Y'>;
        // W is called through its own pointer, not through the letter table.
        Tasks.waterSolve = Record<'W'>;
    }
    std::optional<int> Run(const std::string& control)
    {
        dir.Write("control", control);
        return ExitCodeOf([] { RunTasks(); });
    }
};

TEST_F(TaskDriver, RunsTheLettersOfEachPassInOrder)
{
    // With F 20 3 there are three passes in all: UWM, then WM twice.
    const struct { const char* control; const char* run; int suffix; } cases[] = {
        {"F 2 UWM\n", "UWM", 0},
        {"F 2 UWM\nF 20 3\n", "UWMWMWM", 0},                  // U only in the first pass
        {"F 2 YzB1JPQTZ W\n", "Y", 0},                         // position 9 holds the blank before W
        {"F 2 Ymw5TM\n", "YM", 0},                            // lower case, digits and T skipped
        {"F 2 AH\n", "AH", 1},                                 // 'A' reads unstruc without a block suffix
        {"F 2 YYYYYYYYYA\n", "YYYYYYYYY", 0},                  // positions 10 to 19 never run
        {"no values given\n", "", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        // ResetStore clears the settings of the row before but leaves the recorders in place;
        // TasksRun has to be cleared separately.
        ResetStore();
        TasksRun.clear();
        EXPECT_FALSE(Run(k.control));
        EXPECT_EQ(k.run, TasksRun);
        EXPECT_EQ(k.suffix, UnstrucWithoutBlockSuffix);
        EXPECT_STREQ(" Initial run finished       ", StatusLine);
    }
}

TEST_F(TaskDriver, XEndsTheRunWithStatusZero)
{
    // Run gives 0 only for a real exit; a normal return would give an empty result and fail here.
    EXPECT_EQ(0, Run("F 2 YXW\n"));
    EXPECT_EQ("Y", TasksRun);
}

TEST_F(TaskDriver, TaskWithoutRoutineEndsTheRunWithALogLine)
{
    Tasks.byLetter['Y' - 'A'] = nullptr;
    // The missing routine is noticed when its letter is reached: the first M has run, the second
    // has not.
    EXPECT_EQ(1, Run("F 2 MYM\n"));
    EXPECT_EQ("M", TasksRun);
    EXPECT_NE(std::string::npos, Log().find("Error: task Y (grid generation, grid generation) is not available in this build\n"));
}

// Cells with several neighbours on a side (F 137) change their bed by the continuity of the
// bottom cells, which F 37 1 sets up: with F 37 2 task S stops before its routine runs.
TEST_F(TaskDriver, SedimentTaskWithSeveralNeighboursOnASideNeedsF37One)
{
    Tasks.byLetter['S' - 'A'] = Record<'S'>;
    EXPECT_EQ(1, Run("F 2 MS\nF 137 1\nF 37 2\nF 64 2\n"));
    EXPECT_EQ("M", TasksRun);
    EXPECT_NE(std::string::npos, Log().find("Error: F 137 1 with F 37 2 in control: the bed of cells with several "
                                            "neighbours changes by the continuity of the bottom cells, which F 37 1 "
                                            "sets up; use F 37 1 with F 137\n"))
        << Log();
    ResetStore();
    EXPECT_FALSE(Run("F 2 MS\nF 137 1\nF 37 1\nF 64 2\n"));
    // TasksRun was not cleared between the runs: the first M is from the refused run, MS from this
    // one.
    EXPECT_EQ("MMS", TasksRun);
}

static int UnstrucMissing() { return 1; }
static int UnstrucBroken() { return -58; }

TEST_F(TaskDriver, ReadingTheGridStopsTheRunOnlyOnANegativeResult)
{
    // The two stubs record nothing, so TasksRun shows only whether M ran after them. A result of 1
    // lets the run go on, -58 ends it with exit code 1.
    Tasks.byLetter['U' - 'A'] = UnstrucMissing;
    EXPECT_FALSE(Run("F 2 UM\n"));
    EXPECT_EQ("M", TasksRun);

    ResetStore();
    TasksRun.clear();
    Tasks.byLetter['U' - 'A'] = UnstrucBroken;
    EXPECT_EQ(1, Run("F 2 UM\n"));
    EXPECT_EQ("", TasksRun);
    EXPECT_STREQ(" Error in x or y values in koomin file       ", StatusLine);
}

static double AllocationFails() { return -1.0; }

TEST_F(TaskDriver, FailedAllocationRunsNoTask)
{
    // The allocation is checked before the first letter, so neither Y nor M runs.
    Tasks.allocateUnstructuredArrays = AllocationFails;
    EXPECT_EQ(1, Run("F 2 YM\n"));
    EXPECT_EQ("", TasksRun);
    EXPECT_NE(std::string::npos, Log().find("Error in allocation of arrays. The array size is probably\n"
                                            "larger than what is available of memory on your computer\n\n"));
    EXPECT_STREQ(" Error in array allocation       ", StatusLine);
}
