// A sample of settings from every group with its default, so that a changed default is noticed.
#include <gtest/gtest.h>

#include "common/reader_state.h"
#include "common/settings.h"
#include "common/store.h"

// Resets the store, copies a sample of settings into a table beside their expected defaults, and
// compares the two row by row. A deliberate change of a listed default must be made in its row
// here too, or the test fails.
TEST(SettingDefaults, SampleOfEveryGroupHoldsItsDefault)
{
    // Must come before the table, whose rows copy the settings when it is built; a value left by
    // another test would otherwise be compared.
    ResetStore();
    // All values are held as double so that one loop serves every type; letters compare by
    // character code. A setting of integer type needs the explicit double(), since braces reject a
    // narrowing conversion of a non-constant, while literals such as 50 pass without it.
    const struct { const char* dataSet; const char* name; double value; double expected; } cases[] = {
        {"F 1", "DebugLetter", double(DebugLetter), double('N')},
        {"F 4", "SedimentIterations", double(SedimentIterations), 50},
        {"F 16", "Roughness", Roughness, -2},
        {"F 17", "TimeStep", TimeStep, 1e-20},
        {"F 20", "RunChoicePasses", double(RunChoicePasses), 1},
        {"F 64", "TopCellFlag", double(TopCellFlag), 1},
        {"F 65", "MaxCeller", double(MaxCeller), 50000},
        {"F 65", "MaxFlater", double(MaxFlater), 80000},
        {"F 65", "MaxConnectingSurfaces", double(MaxConnectingSurfaces), 1000},
        {"F 79", "NoSizes", double(NoSizes), 1},
        {"F 94", "MinimumDepth", MinimumDepth, -0.001},
        {"F 105", "SurfaceUpdateInterval", double(SurfaceUpdateInterval), 10},
        {"F 106", "ActiveLayerThickness", ActiveLayerThickness, -1},
        {"F 134", "NoBedLayers", double(NoBedLayers), 2},
        {"F 147", "GridChangeCopyMode", double(GridChangeCopyMode), 2},
        {"F 159", "WetMapRepeat", double(WetMapRepeat), 1},
        {"F 200", "TurbulenceScaleK", TurbulenceScaleK, 1e-4},
        {"F 218", "BugtrapIteration", double(BugtrapIteration), -10},
        {"F 237", "GroupDischargeGiven[0]", GroupDischargeGiven[0], -1},
        {"F 247", "ElasticFactor", ElasticFactor, 6.5e7},
        {"F 269", "ThreadSwitches[11]", double(ThreadSwitches[11]), 1},
        {"F 329", "OutputSwitches[1]", double(OutputSwitches[1]), 1},
        {"G 1", "NoGridLinesI", double(NoGridLinesI), 300},
        {"G 1", "NoLevels", double(NoLevels), 11},
        {"G 3", "zdistrib[11]", zdistrib[11], 1.0},
        {"G 6", "PointLevelRelaxation", PointLevelRelaxation, 0.1},
        {"G 27", "divisionMPI[1]", double(divisionMPI[1]), -1},
        {"K 1", "iterGlobalMax", double(iterGlobalMax), 40000},
        {"K 3", "RelaxationFactor[4]", RelaxationFactor[4], 0.2},
        {"K 4", "SolverIterations[4]", double(SolverIterations[4]), 5},
        {"H 14", "HTables[14].entries[6].value", HTables[14].entries[6].value, 100},
        {"N", "GrainFraction[0][1]", GrainFraction[0][1], 1},
        {"P 4", "GraphicsLetter", double(GraphicsLetter), 'g'},
        {"W 1", "InitialWaterLevel", InitialWaterLevel, 1},
        {"reader", "GlobZRef", GlobZRef, -1e20},
        {"reader", "DischargeGroups[9].topLevel", double(DischargeGroups[9].topLevel), 151},
        {"reader", "GroupDischarge[19]", GroupDischarge[19], -1},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every changed default, each
    // labelled with its data set and name. The comparison allows a few units in the last place.
    for (const auto& k : cases) EXPECT_DOUBLE_EQ(k.expected, k.value) << k.dataSet << " " << k.name;
}
