// Task S on small in-memory boxes: the entry checks and start refusals, the initial bed of F 310,
// a closed box whose suspension settles with suspended plus bed mass kept, the time advance and the
// NodePlanes[1] accumulation of Hydrostatic 2, and the grid update reached through the service table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "geometry/metric.h"
#include "physics/boundary.h"
#include "sediment/sediment_accounts.h"
#include "sediment/sediment_steps.h"
#include "sediment/utsc.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"

namespace {

// Each test fills the global store through Build, changes single settings afterwards, and then
// calls Run, which executes the whole task and hands back either its exit code or nothing when it
// returned normally. Results are read from the same globals (conc, bed layers, NodePlanes, stime)
// and from the log text. Calls to the flow solver, the grid update and the con2res writer pass
// through replaceable function tables, so some tests put counters there instead of real work.
// Settings must follow Build, since it overwrites many of them. Tests that run the task several
// times call ResetStore before building again.
const BoxChannel TscBox{.ni = 4, .nj = 2, .nk = 4, .length = 4.0, .width = 2.0, .depth = 1.0};

class MorphologyLoop : public StoreTest {
protected:
    // Tests overwrite or null entries of the global service table. Restoring it here also covers a
    // test that left early through a failed ASSERT, so no later test meets a stub.
    ~MorphologyLoop() override { SedimentServices = BuiltInSedimentSteps(); }

    // Still water in the closed box with one sand size on a bed of 1 m of sediment (non-erodible
    // level 1 m below), F 37 `flag`, Hydrostatic 2, bed concentration kept (F 10 X).
    void Build(int flag = 2, int sizes = 1, int steps = 3)
    {
        NoSizes = sizes;
        FlagTSC = flag;
        TimeStep = 10.0;
        BuildBoxChannel(TscBox);
        NoNDataSets = 1;
        for (int s = 1; s <= sizes; ++s) {
            GrainSize[s] = 0.0002 * s;
            FallVelocity[s] = 0.01 * s;
            // The fractions of all sizes add up to 1, for example 50 sizes of 0.02 each.
            GrainFraction[0][s] = 1.0 / sizes;
        }
        Hydrostatic = 2;
        SedimentFormula = 'X';
        // This is the number of time steps: with the 10 s step, steps = 5 ends at stime 50, while
        // 0 leaves just the start and the end of the run.
        iterGlobalMax = steps;
        SedimentIterations = 4;
        for (int i = 0; i <= NoGridLinesI; ++i)
            for (int j = 0; j <= NoGridLinesJ; ++j) NodePlanes[3][i][j] = -1.0;
        for (int c = 1; c <= NoCells; ++c) {
            Ck[c] = 1e-5;
            Ceps[c] = 1e-6;
        }
    }
    static std::optional<int> Run() { return ExitCodeOf([] { morphology_tsc(); }); }
    static double SuspendedMass()
    {
        // Converts volume fraction times cell volume to kg through 1000 times the relative
        // density. Size 1 alone is summed, so the result is the full suspended mass only for runs
        // built with one size.
        double m = 0.0;
        for (int c = 1; c <= NoCells; ++c) m += conc[1][c] * Volume[c] * 1000.0 * SedimentDensity;
        return m;
    }
};

TEST_F(MorphologyLoop, EntryChecksInOrderWithTheirLinesAndStatus)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        int code;
        const char* firstLine;
    };
    // A set function runs after Build and spoils an otherwise valid setup. The F 37 row also
    // removes the grain data sets, yet must end with -9 and not with the -8 of the row before it.
    // The time step row uses 1e-9, so a tiny positive step has to be refused as well. Rows that
    // null a service entry expect the option to be refused at the start, not when the entry would
    // first be called.
    const std::vector<Case> cases = {
        {"no grain distribution", [] { NoNDataSets = 0; }, -8,
         "Error in input data: it is necessary to specify the grain size distribution\n"},
        {"F 37 0, with a time step", [] { FlagTSC = 0; NoNDataSets = 0; FracresRead = 1; }, -9,
         "In FLUMO 2 you have to specify a value on the F 37 data set \n"},
        {"no time step", [] { TimeStep = 1e-9; }, -7,
         "Error in control file. To do a transient sediment computation you have\n"},
        {"50 sizes", [] {}, 1, "Error- Increase nsm in utsc.c and recompile\n"},
        {"F 68 1", [] { Hydrostatic = 1; }, 1,
         "Error: Hydrostatic (F 68) 1 (SolveFlowHydrostatic, task S) is not available in this build\n"},
        {"F 170", [] { CoupledSolverMode = 2; }, 1,
         "Error: F 170 2 (SolveFlowCoupled, task S) is not available in this build\n"},
        {"F 255 0 with a flow", [] { Hydrostatic = 0; GridUpdateMethod = 0; SedimentServices.updateBedGridPoints = nullptr; }, 1,
         "Error: F 255 0 (UpdateBedGridPoints, task S) is not available in this build\n"},
        {"F 261 12", [] { NestingOption = 12; }, 1,
         "Error: F 261 12 (RestrictNestedSolution, task S) is not available in this build\n"},
        {"F 78 3", [] { SlopeTransportMode = 3; SedimentServices.applyTransverseSlopeTransport = nullptr; }, 1,
         "Error: F 78 3 (ApplyTransverseSlopeTransport, task S) is not available in this build\n"},
        {"F 101", [] { UnstrucIntervals[0] = 5; SedimentServices.writeNumberedUnstruc = nullptr; }, 1,
         "Error: F 101 5 (WriteNumberedUnstruc, task S) is not available in this build\n"},
        {"F 188 -1 without nested block", [] { MorphologyRegion = -1; }, 1,
         "Error for F 188 in control: -1 selects the nested blocks, and the grid has none\n"},
        {"fracres top layer above the active layer", [] {
             FracresRead = 1;
             for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[1][0][b] = 0.5;
         }, -45,
         "Error in reading fracres file. Top layer larger then coarsest\n"},
        {"F 310 0 mismatch", [] { BedLayersGiven = 1; ActiveLayerThickness = 1.0; }, -8,
         "\nError for cell no. 1, i = 2, j = 2: The sediment thickness computed\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        // Some rows null service entries, so the table is refilled before each case.
        SedimentServices = BuiltInSedimentSteps();
        // The log is emptied so that a message from an earlier case cannot satisfy the check
        // below.
        dir.Write("boogie.mpi1", "");
        // The row is recognised by its name, so renaming "50 sizes" without changing this line
        // would build it with one size.
        Build(2, std::string(k.name) == "50 sizes" ? 50 : 1);
        k.set();
        EXPECT_EQ(k.code, Run());
        EXPECT_TRUE(Contains(Log(), k.firstLine)) << Log();
        EXPECT_FALSE(Contains(Log(), "In morphology_tsc"));
    }
}

TEST_F(MorphologyLoop, TimeoIsEmptiedBeforeTheTimeStepCheck)
{
    Build();
    // The old line must be gone although the run ends with -7, which proves that the file is
    // emptied before the time step is checked.
    dir.Write("timeo", "old line\n");
    NoOutputEvents = 1;
    TimeStep = 0.0;
    EXPECT_EQ(-7, Run());
    EXPECT_EQ("", dir.Read("timeo"));
}

TEST_F(MorphologyLoop, InitialBedOfTheGivenLayersByF310)
{
    // layers of 0.2 + 0.3 m against 1 m of sediment under the grid
    auto given = [] {
        BedLayersGiven = 1;
        ActiveLayerThickness = 1.0;
        for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[0][0][b] = 0.2, BSedDistrib[1][0][b] = 0.3;
    };
    // Zero steps keep the time loop from changing the bed, so the layers seen afterwards come from
    // the initial adjustment. given() has to follow Build because it loops over NoBedCells.
    Build(2, 1, 0);
    given();
    ThicknessCheckMode = 1;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_NEAR(0.7, BSedDistrib[0][0][1], 1e-12);           // layer 0 takes the missing 0.5 m
    EXPECT_NEAR(0.3, BSedDistrib[1][0][1], 1e-12);

    ResetStore();
    Build(2, 1, 0);
    given();
    // Replaces the 0.2 m from given(). The excess is taken from layer 0 alone, 1.2 - 0.5 = 0.7,
    // and layer 1 keeps its 0.3 m.
    for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[0][0][b] = 1.2;   // 1.5 m: 0.5 m too much
    ThicknessCheckMode = 1;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_NEAR(0.7, BSedDistrib[0][0][1], 1e-12);
    EXPECT_NEAR(0.3, BSedDistrib[1][0][1], 1e-12);

    ResetStore();
    Build(2, 1, 0);
    given();
    ThicknessCheckMode = 2;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    // Mode 2 moves the non-erodible level to fit the layers: 0.5 m of sediment below a bed at 0
    // gives -0.5 instead of -1. A node takes the sum of its columns divided by their count plus
    // 1e-10, which shifts the value by less than 1e-10, well inside the tolerance.
    EXPECT_NEAR(-0.5 * 4.0 / (4.0 + 1e-10), NodePlanes[3][3][2], 1e-9);   // inner node: four columns
    EXPECT_NEAR(-0.5 / (1.0 + 1e-10), NodePlanes[3][1][1], 1e-9);         // corner node: one column
}

TEST_F(MorphologyLoop, ClosedBoxKeepsSuspendedPlusBedMass)
{
    for (int flag : {1, 2, 3}) {
        SCOPED_TRACE(flag);
        ResetStore();
        Build(flag, 1, 5);
        // Raised from the 4 of Build because the mass balance below is checked to 1e-9 of the
        // start mass, which needs a well converged concentration.
        SedimentIterations = 200;
        for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3;   // a suspension settling in still water
        const double start = SuspendedMass();
        ASSERT_EQ(std::nullopt, Run()) << Log();
        // the log's Bedchange (sum of Bedmove x Barea x 1000 s SolidFraction) with the two-layer
        // bed, the change of the layer mass with the multi-layer bed
        const double bed = flag == 3 ? BedLayerMassChange[1] : BedChangeMass;
        // At least 1 % has to settle, otherwise the balance on the next line would also hold for a
        // run in which nothing moved.
        EXPECT_LT(SuspendedMass(), 0.99 * start);                // the suspension settles
        EXPECT_NEAR(start, SuspendedMass() + bed, 1e-9 * start);
        EXPECT_NEAR(50.0, stime, 1e-12);
        EXPECT_TRUE(Contains(Log(), "Time: 50.000000 seconds\n"));
        EXPECT_TRUE(Contains(Log(), "Total change in bed levels: "));
    }
}

TEST_F(MorphologyLoop, HydrostaticTwoAccumulatesTheBedChangeAtTheNodes)
{
    Build(2, 1, 1);
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3;
    std::vector<double> bedBefore;
    // The levels are stored in i, j order, and the comparison at the end must walk the same order
    // for k to match.
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 3; ++j) bedBefore.push_back(ColumnLevels[i][j][1]);
    ASSERT_EQ(std::nullopt, Run()) << Log();
    // node (3, 2) touches the four columns (3, 2), (3, 3), (4, 3), (4, 2)
    double sum = 0.0;
    for (int i : {3, 4})
        for (int j : {2, 3}) sum += Bedmove[pointbed[i][j]];
    EXPECT_GT(sum, 0.0);
    // Each column passes a quarter of its bed change to each of its corner nodes. After a single
    // step the accumulated value is just that one contribution.
    EXPECT_NEAR(0.25 * sum, NodePlanes[1][3][2], 1e-15);
    int k = 0;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(bedBefore[k++], ColumnLevels[i][j][1]);   // the grid stays
    EXPECT_STREQ("Morphology_tsc, 10.000000 sec.", StatusLine2);
}

TEST_F(MorphologyLoop, NoStepRunsTheEndOfTheRun)
{
    Build(2, 1, 0);
    int con2res = 0;
    static int* calls = nullptr;
    // A lambda without captures can reach the local counter only through a static pointer. The
    // counter dies with the test body, after which the fixture's destructor removes the lambda
    // from the table.
    calls = &con2res;
    SedimentServices.writeCon2resFile = [] { ++*calls; return 0; };
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(1, con2res);
    EXPECT_TRUE(Contains(Log(), "Have written con2res file \n"));
    EXPECT_TRUE(Contains(Log(), "Total change in bed levels: 0.000000e+00 qubic meters\n"));
    EXPECT_STREQ("Written from end of morphology", OutputTitle);
    EXPECT_EQ(0.0, stime);
}

TEST_F(MorphologyLoop, GridUpdateOfAFlowRunGoesThroughTheTable)
{
    static int updates = 0, flows = 0;
    // Statics are initialised once per process, so they are cleared here in case the test is
    // repeated.
    updates = flows = 0;
    Build(2, 1, 2);
    Hydrostatic = 0;
    GridUpdateMethod = 1;
    Tasks.waterSolve = [] { ++flows; return 0; };
    SedimentServices.updateBedGridPointsByLines = [] { ++updates; };
    NoBlockPassEntries = 1;
    BlockPass[1] = 2;                          // G 25: two passes per step
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(2, updates);
    // Two steps of two passes give 4 flow calls, whereas the grid is updated once per step, after
    // which the count is 2.
    EXPECT_EQ(4, flows);
    EXPECT_EQ(0.0, stime);                     // the time advances in the flow driver
}

TEST_F(MorphologyLoop, StopAfterAFlowPassWritesTheResultsAndReturns)
{
    static int flows = 0;
    flows = 0;
    Build(2, 1, 5);
    Hydrostatic = 0;
    GridUpdateMethod = 5;
    // The stub raises the stop flag in its first call, so one flow call out of five planned steps
    // shows that the loop ends at once. The closing bed summary must then be absent from the log.
    Tasks.waterSolve = [] { ++flows; StopFlag = 1; return 0; };
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(1, flows);
    EXPECT_STREQ("Written from morphology due to error", OutputTitle);
    EXPECT_FALSE(Contains(Log(), "Total change in bed levels"));
}

TEST_F(MorphologyLoop, HighConcentrationIsLoggedAndClipped)
{
    Build(2, 1, 1);
    // Without iterations the 0.7 set in cell 7 is not solved away before the check, so the log can
    // be compared with exactly 7.000000e-01.
    SedimentIterations = 0;
    conc[1][7] = 0.7;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_TRUE(Contains(Log(), "Warning for unstability in TSC method: \n High sediment concentrationsconc(1,7)="
                                "7.000000e-01\n"));
    EXPECT_LE(conc[1][7], 0.5);
}

}  // namespace
