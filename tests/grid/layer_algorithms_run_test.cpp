// Whole runs that regenerate the example channel with a cross-sloping bed by a layered algorithm.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "helpers/run_flumo.h"
#include "helpers/text.h"

namespace {

// The example's unstruc with the bed of every node at 0.06 y (0 to 0.6 m across the 10 m width).
std::string CrossSlopedUnstruc(const std::string& unstruc)
{
    static const std::regex node(R"(^(\d+) (\S+) (\S+) (\S+) (\S+) ?$)");
    std::istringstream in(unstruc);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, node)) {
            const double y = std::stod(m[5]);
            line = m[1].str() + " " + std::to_string(0.06 * y) + " " + m[3].str() + " " + m[4].str() + " " +
                   m[5].str() + " ";
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

TEST(LayerAlgorithmRun, RegeneratesTheExampleChannel)
{
    for (const char* algorithm : {"2", "6", "8", "9"}) {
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
