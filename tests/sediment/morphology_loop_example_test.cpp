// Task S on the example channel's converged flow, in process so that the accounts can be read:
// the per-size accounts of the multi-layer bed with the grading porosity, the refusal of a moving
// bed on a fixed-level grid, and the bed-level total against the accounts.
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
#include "common/sediment_totals.h"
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

// A moving bed on a grid whose generator lays fixed levels is refused at the start of task S,
// naming both data sets and the algorithms to use; nothing of the loop runs.
TEST(MorphologyProgram, MovingBedOnFixedLevelGridIsRefused)
{
    std::string control = ExampleFile("channel_sediment", "control");
    // the hydrostatic driver computes the flow each step (and adds its column block, so the
    // example's result of 500 cells does not fit this grid and is not read)
    control.replace(control.find("F 68 2\n"), 7, "F 68 1\n");
    control.replace(control.find("F 2 URS"), 7, "F 2 US");
    const FlumoRun run = RunFlumo({{"control", control}, {"unstruc", ExampleFile("channel", "unstruc")}});
    const std::string log = run.File("boogie.mpi1");
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, log.find("Error for F 64 30 with F 255 0 in control: the fixed-level grid algorithms "
                                          "(F 64 0, 30, 1 and 31) lay the block levels again at every regeneration, "
                                          "so the grid cannot follow the bed of task S; use a layered algorithm "
                                          "(F 64 2 to 7) for a moving bed\n"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("In morphology_tsc"));
    EXPECT_NE(std::string::npos, run.errors.find("Error for F 64 30 with F 255 0")) << run.errors;
}

// The same run on the layered grid of F 64 2, five steps of the hydrostatic flow: the bed levels
// of the regenerated grid moved by the volume that the accounts give the bed (within 1 %). The
// driver computes the flow of every step on its own grid with the column block, so no result is read.
TEST_F(ExampleSedimentRun, TotalBedLevelChangeIsTheAccountsBedVolume)
{
    ASSERT_EQ(std::nullopt,
              Run({{"F 64 30", "F 64 2"}, {"F 68 2", "F 68 1"}, {"K 1 20", "K 1 5"}, {"F 2 URS", "F 2 US"}}))
        << Log();
    const std::string log = Log();
    const std::string key = "Total change in bed levels: ";
    const std::size_t at = log.find(key);
    ASSERT_NE(std::string::npos, at) << log;
    const double total = std::stod(log.substr(at + key.size()));
    const double account = BedChangeMass / (1000.0 * SedimentDensity * SolidFraction);
    std::printf("total change in bed levels %.6g m3, volume bed change %.6g m3, bed change %.6g kg (%.6g m3)\n", total,
                BedVolumeChange, BedChangeMass, account);
    ASSERT_LT(account, -0.1);
    EXPECT_NEAR(BedVolumeChange, total, 0.01 * std::fabs(BedVolumeChange));
    EXPECT_NEAR(account, total, 0.01 * std::fabs(account));
}

}  // namespace
