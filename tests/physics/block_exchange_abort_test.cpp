// Errors in a chain of two blocks end the whole job with a non-zero status and the message in
// the log of the block that found it, without a hang: each case of block_abort_cases.cpp runs
// under mpiexec -n 2 in a fresh directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "helpers/text.h"
#include "helpers/work_dir.h"

namespace {

struct AbortRun {
    int status;
    std::string logs;                    // boogie.mpi1 followed by boogie.mpi2
};

AbortRun RunAbortCase(const std::string& name)
{
    WorkDir dir(false);
    const std::string command = "cd '" + dir.Path().string() +
                                "' && OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 timeout 60 " +
                                FLUMO_MPIEXEC + " --oversubscribe -n 2 " + FLUMO_MPI_TESTS +
                                " --gtest_also_run_disabled_tests --gtest_filter=BlockAbort.DISABLED_" + name +
                                " > out.txt 2>&1 < /dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), dir.Read("boogie.mpi1") + dir.Read("boogie.mpi2")};
}

TEST(BlockExchangeAbort, ErrorsOfOneBlockEndTheWholeJobWithTheirMessage)
{
    const struct { const char* name; const char* message; const char* other; } cases[] = {
        // whichever block checks first: the shorter message or the longer one, both with their true length
        {"InterfaceCountMismatch", "Error: message with tag 1 from process 1 holds 4 values, expected 6\n",
         "Error: message with tag 1 from process 0 holds 6 values, expected 4\n"},
        {"SurfaceLevelCountMismatch", "Error: message with tag 70 from process 1 holds 3 values, expected 4\n",
         "Error: message with tag 71 from process 0 holds 4 values, expected 3\n"},
        {"InletPressureColumnOutsideTheBlock",
         "Error for F 317 in control: column 9 of block 2 lies outside its columns 2 to 3\n", nullptr},
        {"InputErrorOnTheSecondBlockOnly",
         "Error: the logarithmic inflow profile of F 202 needs a roughness above 0 (F 16 or the second value of F "
         "202), given 0\n",
         nullptr},
        {"MorphologyEntryErrorOnTheSecondBlockOnly",
         "Error in control file. To do a transient sediment computation you have\n", nullptr},
        {"UnevenGridRowCountMismatch", "Error: message with tag 27 from process 1 holds 4 values, expected 3\n",
         nullptr},
        {"UnevenGridLayeredBlockCountMismatch",
         "Error: with F 319 every process must build the same number of layered blocks; they build 1 to 2", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const AbortRun run = RunAbortCase(k.name);
        EXPECT_NE(0, run.status);
        EXPECT_NE(124, run.status) << "the job hung";
        EXPECT_TRUE(Contains(run.logs, k.message) || (k.other && Contains(run.logs, k.other))) << run.logs;
    }
}

}  // namespace
