// The benchmark channel (30 x 2 columns of 0.5 m, 10 layers, 1 m deep, 0.25 m/s) from its plain
// control file, without F 200: alone to convergence, and split into chains of 2 and 3 blocks
// (F 308, one process per block under mpiexec) for a fixed number of outer iterations. The block
// that holds the inflow starts from the inflow turbulence of one process, so the chains give the
// one-process velocities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "helpers/run_flumo.h"
#include "helpers/text.h"

namespace {

constexpr int Along = 30, Across = 2, Levels = 10;
constexpr double MeanVelocity = 0.25;    // m/s

// Runs flumo on the channel written by the benchmark's case writer, split into `blocks`.
FlumoRun RunChannel(int blocks, int iterations)
{
    return RunFlumo({}, blocks, [&](const std::filesystem::path& dir) {
        const std::string command = std::string(FLUMO_CHANNEL_CASE) + " '" + dir.string() + "' " +
                                    std::to_string(Along) + " " + std::to_string(Across) + " " +
                                    std::to_string(Levels) + " " + std::to_string(iterations) + " 1 blocks=" +
                                    std::to_string(blocks);
        ASSERT_EQ(0, std::system(command.c_str()));
    });
}

// U of every cell line "C number u v w k eps p" of a text result file.
std::map<int, double> VelocitiesOf(const std::string& result)
{
    std::map<int, double> u;
    std::istringstream lines(result);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("C ", 0) != 0) continue;
        std::istringstream values(line.substr(2));
        int c = 0;
        double value = 0.0;
        if (values >> c >> value) u[c] = value;
    }
    return u;
}

TEST(BlockChainRun, ChainsFromAPlainControlFileGiveTheOneProcessFlow)
{
    const FlumoRun alone = RunChannel(1, 4000);
    ASSERT_EQ(0, alone.status) << alone.errors;
    ASSERT_TRUE(Contains(alone.File("boogie.mpi1"), "Solution converged"));
    const std::map<int, double> reference = VelocitiesOf(alone.File("result"));
    ASSERT_EQ(std::size_t(Along * Across * Levels), reference.size());

    for (int blocks : {2, 3}) {
        SCOPED_TRACE(blocks);
        const FlumoRun chain = RunChannel(blocks, 2500);
        ASSERT_EQ(0, chain.status) << chain.errors;
        // blocks of nearly equal length sharing one cross-section; cells numbered by layer, column
        // along and column across, the same in every block
        const int total = Along + blocks - 1;
        double worst = 0.0;
        for (int b = 0, first = 1; b < blocks; ++b) {
            const int count = total / blocks + (b < total % blocks);
            const std::map<int, double> u = VelocitiesOf(chain.File("result.mpi" + std::to_string(b + 1)));
            ASSERT_EQ(std::size_t(count * Across * Levels), u.size()) << "block " << b + 1;
            for (int a = 1; a <= count; ++a)
                for (int j = 1; j <= Across; ++j)
                    for (int l = 1; l <= Levels; ++l) {
                        const int mine = 1 + Levels * ((a - 1) + count * (j - 1)) + l - 1;
                        const int whole = 1 + Levels * ((first + a - 2) + Along * (j - 1)) + l - 1;
                        worst = std::max(worst, std::fabs(u.at(mine) - reference.at(whole)));
                    }
            first += count - 1;
        }
        EXPECT_LT(worst, 0.005 * MeanVelocity);
    }
}

}  // namespace
