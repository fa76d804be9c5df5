// Whole runs that must tell the truth by their exit status, their log and standard error: a
// flow that stops as diverged or with a continuity error, one that uses up its iterations, a
// bad control file, and result names that are links or may not be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "helpers/run_flumo.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"

namespace fs = std::filesystem;

namespace {

std::string LastLine(const std::string& text)
{
    const auto end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

// A converged run ends with 0 and says nothing on standard error; a flow that stops as diverged
// or with a continuity error writes its results, lets the later tasks run, and ends with 1; its
// log ends with the reason, and so does the one line on standard error. X after it ends with 1.
TEST(RunStatus, FailedFlowEndsNonZeroAfterWritingItsResults)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> edit;
        const char* stop;                // nullptr: converges
        const char* monitorLine;
    } cases[] = {
        {"converged example", {}, nullptr, "Solution converged\n"},
        {"no outflow discharge", {{"F 237 2 5.0", ""}}, "Error in continuity",
         "Error in continuity, WaterSolve. Defect = 5000.000000 l/s\n"},
        // from rest with the point solver on p' (the example's multigrid correction and start
        // field carry the discharge)
        {"inflow that diverges",
         {{"F 237 1 5.0", "F 237 1 1e7"}, {"F 237 2 5.0", "F 237 2 1e7"}, {"K 5 0 0 0 11 0 0", ""},
          {"G 18 0.5 0 0 0 6.25e-4 2.5e-5", ""}},
         "Solution diverged", "Solution diverged after 1 inner and "},
        {"task X after the failed flow", {{"F 237 2 5.0", ""}, {"F 2 UWM", "F 2 UWMX"}}, "Error in continuity",
         "Error in continuity, WaterSolve."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const FlumoRun run = RunFlumo(ExampleChannelFiles(k.edit));
        const std::string log = run.File("boogie.mpi1");
        EXPECT_TRUE(Contains(log, k.monitorLine)) << log;
        EXPECT_TRUE(run.Has("result"));                      // task M ran after the stop
        EXPECT_TRUE(run.Has("bedres.t"));
        EXPECT_FALSE(Contains(log, "Warning: no convergence"));
        if (!k.stop) {
            EXPECT_EQ(0, run.status);
            EXPECT_EQ("", run.errors);
            continue;
        }
        const std::string reason = std::string("Error: the flow computation stopped with \"") + k.stop +
                                   "\"; the later tasks have run, and the run ends with status 1";
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(reason, LastLine(log));
        EXPECT_EQ("flumo: " + reason + " (log: boogie.mpi1)\n", run.errors);
    }
}

TEST(RunStatus, IterationLimitWithoutConvergenceEndsWithZeroAndAWarning)
{
    const FlumoRun run = RunFlumo(ExampleChannelFiles({{"", "K 1 50"}}));
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.errors);
    const std::string log = run.File("boogie.mpi1");
    EXPECT_TRUE(std::regex_search(log, std::regex("\nIter: 50, .*\nWarning: no convergence after 50 iterations, "
                                                  "largest residual [0-9.]+e[-+][0-9]+\n")))
        << log;
    EXPECT_EQ(1, CountOf(log, "Warning: no convergence"));
    EXPECT_FALSE(Contains(log, "Solution converged"));
}

// Each process that ends on a fatal error writes one line naming its message and its log, also
// for a message that the log holds with its line end (the allocation failure).
TEST(RunStatus, FatalErrorIsNamedOnStandardErrorWithTheLog)
{
    const struct { const char* control; int processes, status; const char* line, *logEnd; } cases[] = {
        {"F 7 F\n", 1, 255, "Error for F 7 data set in control file", "Error for F 7 data set in control file\n"},
        {"F 7 F\n", 2, 255, "Error for F 7 data set in control file", "Error for F 7 data set in control file\n"},
        {"G 1 1000000 1000000 11 1\n", 1, 253, "Could not allocate enough memory",
         "\nCould not allocate enough memory\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.control << k.processes << " processes");
        const FlumoRun run = RunFlumo({{"control", k.control}}, k.processes);
        EXPECT_EQ(k.status, run.status);
        for (int n = 1; n <= k.processes; ++n)
            EXPECT_TRUE(Contains(run.errors, "flumo: " + std::string(k.line) + " (log: boogie.mpi" + std::to_string(n) +
                                                 ")\n"))
                << run.errors;
        EXPECT_TRUE(EndsWith(run.File("boogie.mpi1"), k.logEnd)) << run.File("boogie.mpi1");
        EXPECT_TRUE(Contains(run.output, "finished ok"));   // the startup line stays
    }
}

// After M a link named result still leads into the other directory, whose file holds the new
// results; a result.tmp of the user's stays; a read-only result ends the run with -3, unchanged.
TEST(RunStatus, ResultFilesKeepLinksAndRefuseReadOnlyNames)
{
    const auto files = ExampleChannelFiles({{"F 2 UWM", "F 2 UM"}});
    const FlumoRun linked = RunFlumo(files, 1, [](const fs::path& dir) {
        fs::create_directory(dir / "kept");
        fs::create_symlink("kept/run1", dir / "result");
        std::ofstream(dir / "result.tmp") << "my notes\n";
    });
    EXPECT_EQ(0, linked.status);
    EXPECT_EQ("kept/run1", fs::read_symlink(linked.dir->Path() / "result").string());
    EXPECT_TRUE(linked.File("kept/run1").starts_with(" straight turbulent channel")) << linked.File("kept/run1");
    EXPECT_EQ("my notes\n", linked.File("result.tmp"));

    const FlumoRun readOnly = RunFlumo(files, 1, [](const fs::path& dir) {
        std::ofstream(dir / "result") << "old results\n";
        fs::permissions(dir / "result", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    });
    EXPECT_EQ(253, readOnly.status);
    EXPECT_EQ("old results\n", readOnly.File("result"));
    EXPECT_EQ("flumo: Error: cannot open file 'result' for writing: Permission denied (log: boogie.mpi1)\n",
              readOnly.errors);
}
