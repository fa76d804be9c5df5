// Every F 64 algorithm on a small channel of three beds, alone, with a refined block and with the
// shallow-water block: the generation ends normally or is refused with its message, metric
// accepts every cell and the topology check writes no line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "grid/layer_algorithm_fixture.h"

namespace {

enum class Bed { Flat, Sloping, DryBank };
enum class Extra { None, Refined, ShallowWater };

class GridCombinations : public LayerAlgorithms, public testing::WithParamInterface<int> {
protected:
    // A 12 x 6 block of 1 m columns on 18 x 22 grid lines of 9 levels, the surface near 0 m; the
    // sloping bed falls along the channel with an uneven wave, the dry bank rises across it above
    // the surface (nodes j = 1 and 2 dry). Empty when the grid passes, else what failed.
    std::string Build(int algorithm, Bed bed, Extra extra)
    {
        std::string control = "G 1 18 22 9 1\nF 64 " + std::to_string(algorithm) + "\n";
        if (extra == Extra::Refined) control += "F 130 5 7 3 4\n";
        if (extra == Extra::ShallowWater) control += "F 311 1\n";
        if (const auto code = ReadControl(control)) return "kread ended with " + std::to_string(*code);
        AddBlock(2, 13, 2, 7).layered = 1;
        for (int i = 1; i <= 13; ++i)
            for (int j = 1; j <= 7; ++j) {
                GridX[i][j] = i + 0.05 * j;
                GridY[i][j] = j;
                double z = -0.5;
                if (bed != Bed::Flat) z += 0.02 * (13 - i) + 0.04 * std::sin(1.3 * i) * std::cos(0.7 * j);
                if (bed == Bed::DryBank) z = std::max(z, 0.5 * (3 - j) + 0.01 * i);
                Node(i, j, z, 0.001 * (13 - i));
            }
        if (const auto code = ExitCodeOf([] { Unstructure(); })) return "Unstructure ended with " + std::to_string(*code);
        std::string failure;
        for (const auto& [code, cells] : TopologyFailures())
            failure += "topology code " + std::to_string(code) + " in " + std::to_string(cells.size()) + " cells; ";
        if (ExitCodeOf([] { metric(); })) failure += "metric refused the grid";
        return failure;
    }
};

}  // namespace

// Each bed with each block; the point-first grids refuse the refined block.
TEST_P(GridCombinations, BuildsEveryBedAndBlock)
{
    const int algorithm = GetParam();
    for (const Bed bed : {Bed::Flat, Bed::Sloping, Bed::DryBank})
        for (const Extra extra : {Extra::None, Extra::Refined, Extra::ShallowWater}) {
            SCOPED_TRACE(testing::Message() << "bed " << int(bed) << ", block " << int(extra));
            Fresh();
            const std::string failure = Build(algorithm, bed, extra);
            if (extra == Extra::Refined && (algorithm == 14 || algorithm == 15)) {
                EXPECT_EQ("Unstructure ended with 1", failure);
                EXPECT_TRUE(Contains(Log(), "Error for F 130: a refined block cannot be built by the grid algorithm "
                                            "of F 64 = " + std::to_string(algorithm)));
                continue;
            }
            EXPECT_EQ("", failure) << Log().substr(Log().rfind('\n', Log().size() - 2));
        }
}

// The F 64 values of every family and variant that the README lists.
INSTANTIATE_TEST_SUITE_P(F64, GridCombinations,
                         testing::Values(0, 30, 1, 31, 2, 32, 3, 4, 33, 5, 35, 6, 36, 7, 37, 8, 9, 10, 11, 12, 13, 14,
                                         15, 38, 100, 250, 500),
                         [](const testing::TestParamInfo<int>& info) { return "Algorithm" + std::to_string(info.param); });
