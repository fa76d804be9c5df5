// Whole runs of flumo in a fresh directory: startup line, created files, exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "helpers/run_flumo.h"
#include "helpers/text.h"

TEST(Program, EmptyDirectoryRunsWithDefaults)
{
    const FlumoRun run = RunFlumo({});
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(run.output.ends_with(": process 1 of 1 finished ok\n")) << run.output;
    // RunFlumo was given no files, so the run itself wrote this control file.
    EXPECT_EQ(std::string("no values given\n"), run.File("control"));
    // A position of 0 means the heading must open the log; found further down, or not at all, it
    // fails.
    EXPECT_EQ(0u, run.File("boogie.mpi1").find("FLUMO 2 2012 output file. MPI block no. 1\nIn kread \n\n"));
}

TEST(Program, ExitStatusTellsSuccessFromFailure)
{
    // A parent process sees only the low 8 bits of an exit code, so a negative code appears as 256
    // minus its size: -1 as 255 and -8 as 248.
    const struct { const char* control; int status; const char* log; } cases[] = {
        {"F 2 XW\n", 0, "Have not used inflow file\n"},
        {"P 0\n", 255, "Error in boogie file: data set P 0 does not exist\n\n"},
        {"G 1 3 300 11 1\n", 1, "Input error for G 1 in control"},
        {"F 7 F\n", 255, "Error for F 7 data set in control file\n"},
        {"F 2 L\n", 1, "Error: task L needs the F 311 data set for its two-dimensional block\n"},
        {"F 2 S\n", 248, "Error in input data: it is necessary to specify the grain size distribution\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        const FlumoRun run = RunFlumo({{"control", k.control}});
        EXPECT_EQ(k.status, run.status);
        // The log also holds the lines written before the stop, so the message is searched for and
        // not compared with the whole.
        EXPECT_TRUE(Contains(run.File("boogie.mpi1"), k.log)) << run.File("boogie.mpi1");
    }
}

TEST(Program, EveryProcessWritesItsOwnLog)
{
    const FlumoRun run = RunFlumo({}, 2);
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(Contains(run.output, "process 2 of 2 finished ok"));
    EXPECT_EQ(std::string("no values given\n"), run.File("control"));
    EXPECT_EQ(0u, run.File("boogie.mpi1").find("FLUMO 2 2012 output file. MPI block no. 1\n"));
    EXPECT_EQ(0u, run.File("boogie.mpi2").find("FLUMO 2 2012 output file. MPI block no. 2\n"));
}

TEST(Program, TaskXEndsEveryProcessWithStatusZero)
{
    EXPECT_EQ(0, RunFlumo({{"control", "F 2 XW\n"}}, 2).status);
    // a refused task L keeps its lines in the shared boogie and ends both processes
    const FlumoRun failed = RunFlumo({{"control", "F 311 1\nF 2 L\n"}}, 2);
    // F 311 1 takes task L past the check that ends the F 2 L row of the table above, so this run
    // fails later, at the 2D block. Any non-zero status will do.
    EXPECT_NE(0, failed.status);
    EXPECT_TRUE(Contains(failed.File("boogie"),
                         "Error in computation of Shallow Water Equations: 2D block not correctly made\n"));
    // an entry error of task S ends both processes
    const FlumoRun sediment = RunFlumo({{"control", "F 2 S\n"}}, 2);
    EXPECT_NE(0, sediment.status);
    // The logs are joined because it is enough that one of the two processes wrote the message.
    EXPECT_TRUE(Contains(sediment.File("boogie.mpi1") + sediment.File("boogie.mpi2"),
                         "it is necessary to specify the grain size distribution\n"));
}
