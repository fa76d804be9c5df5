// Whole runs that regenerate the example channel with a cross-sloping bed by a layered algorithm,
// alone and as two blocks of two processes.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "helpers/run_flumo.h"
#include "helpers/text.h"

TEST(LayerAlgorithmRun, RegeneratesTheExampleChannel)
{
    for (const char* algorithm : {"2", "6", "8", "9", "10", "12"}) {
        SCOPED_TRACE(algorithm);
        auto files = ExampleChannelFiles({{"F 2 UWM", "F 2 UY"}, {"", std::string("F 64 ") + algorithm}});
        const std::string sloped = CrossSlopedUnstruc(files["unstruc"]);
        ASSERT_NE(sloped, files["unstruc"]);
        files["unstruc"] = sloped;
        const FlumoRun run = RunFlumo(files);
        EXPECT_EQ(0, run.status) << run.errors;
        const std::string log = run.File("boogie.mpi1");
        EXPECT_TRUE(Contains(log, std::string("Generating grid with F 64 ") + algorithm + " algorithm\n")) << log;
    }
}

// Family 12 with the minimum-depth and shoreline fitting of F 102 1 over banks that slope from
// 0.3 m in the middle to 1.5 m, above the 1 m surface, at the side walls. Task U generates the
// version-4 grid and runs metric on it, which ends the run on a cell of zero volume; Y regenerates.
TEST(LayerAlgorithmRun, FitsTheShorelineOfTheShallowCutGrid)
{
    auto files = ExampleChannelFiles({{"F 2 UWM", "F 2 UY"}, {"", "F 64 12\nF 102 1"}});
    files["unstruc"] = CrossSlopedUnstruc(files["unstruc"], [](double y) { return 0.3 * std::abs(y - 5.0); });
    const FlumoRun run = RunFlumo(files);
    EXPECT_EQ(0, run.status) << run.errors;
    EXPECT_TRUE(Contains(run.File("boogie.mpi1"), "Generating grid with F 64 12 algorithm\n"));
}

// Two processes regenerate their copies of the channel (F 308, F 64 8, F 209, F 319 2), each
// from and to its own unstruc.mpi%d, exchange the node level counts of their interface lines,
// log both sides and end with status 0.
TEST(LayerAlgorithmRun, TwoBlocksExchangeTheirInterfaceNodeLevels)
{
    auto files = ExampleChannelFiles({{"F 2 UWM", "F 2 UYH"}, {"", "F 308 1\nF 64 8\nF 209 2.0\nF 319 2"}});
    files["unstruc.mpi1"] = files["unstruc.mpi2"] = CrossSlopedUnstruc(files["unstruc"]);
    files.erase("unstruc");
    const FlumoRun run = RunFlumo(files, 2);
    EXPECT_EQ(0, run.status) << run.errors;
    for (const char* block : {"1", "2"}) {
        SCOPED_TRACE(block);
        const std::string log = run.File(std::string("boogie.mpi") + block);
        EXPECT_TRUE(std::regex_search(log, std::regex("Upstream side: \n(j=\\d+: \\d+ \\d+\n){6}Downstream side: \n"
                                                       "(j=\\d+: \\d+ \\d+\n){6}")))
            << log;
        EXPECT_TRUE(Contains(run.File(std::string("unstruc.mpi") + block), "\n")) << "no grid file written";
    }
}
