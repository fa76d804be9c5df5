// Task S on the example channel's converged flow, in process so that the accounts can be read:
// the per-size accounts of the multi-layer bed with the grading porosity.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"
#include "sediment/sediment_accounts.h"

namespace {

std::string ExampleFile(const char* example, const char* name)
{
    return ReadWholeFile(std::filesystem::path(FLUMO_EXAMPLES) / example / name);
}

// The result file of the example channel's converged flow, computed once.
const std::string& ExampleFlow()
{
    static const std::string result = [] {
        const FlumoRun flow = RunFlumo({{"control", ExampleFile("channel", "control")},
                                        {"unstruc", ExampleFile("channel", "unstruc")}});
        return flow.status == 0 ? flow.File("result") : std::string();
    }();
    return result;
}

class ExampleSedimentRun : public StoreTest {
protected:
    // The sediment example's control with each named line replaced by its value (an empty name
    // appends), run on the example grid with the converged flow as `result`.
    std::optional<int> Run(const std::map<std::string, std::string>& edit)
    {
        std::string control = ExampleFile("channel_sediment", "control");
        for (const auto& [line, value] : edit) {
            if (line.empty()) {
                control += value + "\n";
                continue;
            }
            const std::size_t at = control.find(line + "\n");
            if (at == std::string::npos) ADD_FAILURE() << "no line " << line;
            else control.replace(at, line.size() + 1, value.empty() ? "" : value + "\n");
        }
        ResetStore();
        Tasks = BuiltInTaskServices();
        dir.Write("control", control);
        dir.Write("unstruc", ExampleFile("channel", "unstruc"));
        dir.Write("result", ExampleFlow());
        return ExitCodeOf([] { RunTasks(); });
    }
};

// F 37 3 with F 264 -1, two sizes on four layers: the layers and the per-size bed change book the
// same mass (D1 = D2), the packing of each deposit kept through the grading rescale.
TEST_F(ExampleSedimentRun, GradingPorosityBooksWhatTheLayersHold)
{
    ASSERT_FALSE(ExampleFlow().empty());
    ASSERT_EQ(std::nullopt, Run({{"S 1 0.0002 0.02", "S 1 0.001 0.1\nS 2 0.0002 0.02\nF 79 0 2"},
                                 {"N 0 1 1.0", "N 0 1 0.5\nN 0 2 0.5"},
                                 {"F 37 2", "F 37 3\nF 264 -1\nF 134 4"}}))
        << Log();
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE(s);
        const double rest = InflowMassSize[s] - OutflowMassSize[s] - SuspendedMass2[s];
        const double d1 = rest - BedLayerMassChange[s], d2 = rest - BedChangeSize[s] * SedimentDensity;
        ASSERT_GT(std::fabs(BedLayerMassChange[s]), 10.0);
        EXPECT_NEAR(d1, d2, 1e-9 * std::fabs(BedLayerMassChange[s])) << d1 << " " << d2;
        std::printf("size %d: D1 %.6g kg, D2 %.6g kg of a bed change of %.6g kg\n", s, d1, d2, BedLayerMassChange[s]);
    }
}

}  // namespace
