// Task S on small in-memory boxes: the entry checks and start refusals, the initial bed of F 310,
// a closed box whose suspension settles with suspended plus bed mass kept, the time advance and the
// NodePlanes[1] accumulation of Hydrostatic 2, the end of a run, the timeo line, the F 156 hold, the
// stop after a flow pass, the grid update reached through the service table, and a Rouse column
// (settling against the k-epsilon diffusion) in equilibrium with its kept bed concentration.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "solver/equation_system.h"
#include "sediment/sediment_steps.h"
#include "sediment/morphology_loop.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"

namespace {

const BoxChannel TscBox{.ni = 4, .nj = 2, .nk = 4, .length = 4.0, .width = 2.0, .depth = 1.0};

class MorphologyLoop : public StoreTest {
protected:
    ~MorphologyLoop() override
    {
        SedimentServices = BuiltInSedimentSteps();
        Steps = BuiltInFlowSteps();
    }
    // WriteResults replaced by a double that records the titles it was called with.
    static std::vector<std::string>& Writes()
    {
        static std::vector<std::string> titles;
        return titles;
    }
    static void RecordResultWrites()
    {
        Writes().clear();
        Steps.writeResults = [] { Writes().push_back(OutputTitle); };
    }

    // Still water in the closed box with one sand size on a bed of 1 m of sediment (non-erodible
    // level 1 m below), F 37 `flag`, Hydrostatic 2, a layered grid algorithm, bed concentration
    // kept (F 10 X).
    void Build(int flag = 2, int sizes = 1, int steps = 3, const BoxChannel& box = TscBox)
    {
        NoSizes = sizes;
        FlagTSC = flag;
        TimeStep = 10.0;
        BuildBoxChannel(box);
        NoNDataSets = 1;
        for (int s = 1; s <= sizes; ++s) {
            GrainSize[s] = 0.0002 * s;
            FallVelocity[s] = 0.01 * s;
            GrainFraction[0][s] = 1.0 / sizes;
        }
        Hydrostatic = 2;
        GridAlgorithm = 2;                     // layered: a grid that follows the bed
        SedimentFormula = 'X';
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
    const std::vector<Case> cases = {
        {"no grain distribution", [] { NoNDataSets = 0; }, -8,
         "Error in input data: it is necessary to specify the grain size distribution\n"},
        {"F 37 0, with a time step", [] { FlagTSC = 0; NoNDataSets = 0; FracresRead = 1; }, -9,
         "In FLUMO 2 you have to specify a value on the F 37 data set \n"},
        {"no time step", [] { TimeStep = 1e-9; }, -7,
         "Error in control file. To do a transient sediment computation you have\n"},
        {"50 sizes", [] {}, 1, "Error- Increase nsm in utsc.c and recompile\n"},
        {"F 255 0 with a flow", [] { Hydrostatic = 0; GridUpdateMethod = 0; SedimentServices.updateBedGridPoints = nullptr; }, 1,
         "Error: F 255 0 (UpdateBedGridPoints, task S) is not available in this build\n"},
        {"F 64 30 with a moving grid", [] { Hydrostatic = 0; GridAlgorithm = 30; }, 1,
         "Error for F 64 30 with F 255 0 in control: the fixed-level grid algorithms (F 64 0, 30, 1 and 31) lay "
         "the block levels again at every regeneration, so the grid cannot follow the bed of task S; use a "
         "layered algorithm (F 64 2 to 7) for a moving bed\n"},
        {"F 64 1 with F 255 1", [] { Hydrostatic = 1; GridAlgorithm = 1; GridUpdateMethod = 1; }, 1,
         "Error for F 64 1 with F 255 1 in control: "},
        {"F 261 12", [] { NestingOption = 12; SedimentServices.restrictNestedSolution = nullptr; }, 1,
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
        SedimentServices = BuiltInSedimentSteps();
        dir.Write("boogie.mpi1", "");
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
    Build(2, 1, 0);
    given();
    ThicknessCheckMode = 1;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_NEAR(0.7, BSedDistrib[0][0][1], 1e-12);           // layer 0 takes the missing 0.5 m
    EXPECT_NEAR(0.3, BSedDistrib[1][0][1], 1e-12);

    ResetStore();
    Build(2, 1, 0);
    given();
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
    EXPECT_NEAR(-0.5 * 4.0 / (4.0 + 1e-10), NodePlanes[3][3][2], 1e-9);   // inner node: four columns
    EXPECT_NEAR(-0.5 / (1.0 + 1e-10), NodePlanes[3][1][1], 1e-9);         // corner node: one column
}

TEST_F(MorphologyLoop, ClosedBoxKeepsSuspendedPlusBedMass)
{
    for (int flag : {1, 2, 3}) {
        SCOPED_TRACE(flag);
        ResetStore();
        Build(flag, 1, 5);
        SedimentIterations = 200;
        for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3;   // a suspension settling in still water
        const double start = SuspendedMass();
        ASSERT_EQ(std::nullopt, Run()) << Log();
        // the log's Bedchange (sum of Bedmove x Barea x 1000 s SolidFraction) with the two-layer
        // bed, the change of the layer mass with the multi-layer bed
        const double bed = flag == 3 ? BedLayerMassChange[1] : BedChangeMass;
        EXPECT_LT(SuspendedMass(), 0.99 * start);                // the suspension settles
        EXPECT_NEAR(start, SuspendedMass() + bed, 1e-9 * start);
        EXPECT_NEAR(50.0, stime, 1e-12);
        EXPECT_TRUE(Contains(Log(), "Time: 50.000000 seconds\n"));
        EXPECT_TRUE(Contains(Log(), "Total change in bed levels: "));
    }
}

// Settling against turbulent diffusion in still water: 2 x 2 columns of 20 layers, k and epsilon
// chosen so that the k-epsilon viscosity is 1000 kappa u* z (1 - z/h), one size with
// Z = w / (kappa u*) = 0.5 and a kept bed concentration (F 10 X).
class RouseColumn : public MorphologyLoop {
protected:
    static constexpr double h = 1.0, ustar = 0.05, kappa = 0.4, cb = 1e-3;
    static constexpr BoxChannel box{.ni = 2, .nj = 2, .nk = 20, .length = 2.0, .width = 2.0, .depth = h};

    static double Target(double z) { return 1000.0 * kappa * ustar * z * (1.0 - z / h); }   // kg/(m s)

    void BuildColumn(int steps, double dt)
    {
        Build(2, 1, steps, box);
        TimeStep = dt;
        GrainSize[1] = 0.0001;
        FallVelocity[1] = 0.5 * kappa * ustar;
        ActiveLayerThickness = 0.05;                           // m: the pick-up of a step is not short of sand
        SedimentIterations = 20;
        const double k = ustar * ustar / 0.3;                  // u*^2 / sqrt(0.09)
        for (int c = 1; c <= NoCells; ++c) {
            Ck[c] = k;
            Ceps[c] = 90.0 * k * k / (Target(Czcenter[c]) - MinGamma - ArtEddyVisc);
        }
    }
};

TEST_F(RouseColumn, EquilibriumFollowsTheRouseProfileWithPickUpEqualToDeposition)
{
    BuildColumn(10, 1000.0);
    for (int b = 1; b <= NoBedCells; ++b) Bconc[1][b] = cb;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(cb, Bconc[1][1]);                                // kept by F 10 X
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(1.0, Cnut[c] / Target(Czcenter[c]), 0.01) << c;
    for (int i = 1; i <= box.ni; ++i)
        for (int j = 1; j <= box.nj; ++j) {
            SCOPED_TRACE(testing::Message() << "column " << i << " " << j);
            int a = BoxCell(box, i, j, 1);                    // the centre nearest 0.1 h
            for (int k = 1; k <= box.nk; ++k) {
                const int c = BoxCell(box, i, j, k);
                if (std::fabs(Czcenter[c] - 0.1 * h) < std::fabs(Czcenter[a] - 0.1 * h)) a = c;
            }
            const double za = Czcenter[a], Z = FallVelocity[1] / (kappa * ustar);
            double worst = 0.0;
            for (int k = 1; k <= box.nk; ++k) {
                const int c = BoxCell(box, i, j, k);
                const double z = Czcenter[c];
                if (z <= 0.1 * h || z >= 0.6 * h) continue;
                const double rouse = std::pow(((h - z) / z) * (za / (h - za)), Z);
                worst = std::max(worst, std::fabs(conc[1][c] / conc[1][a] / rouse - 1.0));
            }
            EXPECT_LT(worst, 0.02);
            const int bottom = BoxCell(box, i, j, 1), b = Cbedcell[bottom];
            const double deposition = 1000.0 * FallVelocity[1] * Fareaz[Csurfb[bottom]] * conc[1][bottom];
            EXPECT_NEAR(1.0, Bpickup[1][b] / deposition, 0.01);
        }
}

TEST_F(RouseColumn, ClosedBoxFromASuspensionKeepsSuspendedPlusBedMass)
{
    BuildColumn(10, 20.0);
    SedimentIterations = 100;   // converged iterations: the balance holds for the solved equation only
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 2e-3;    // above the bed concentration: it settles
    for (int b = 1; b <= NoBedCells; ++b) Bconc[1][b] = cb;
    const double start = SuspendedMass();
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_LT(SuspendedMass(), 0.99 * start);
    EXPECT_NEAR(start, SuspendedMass() + BedChangeMass, 1e-9 * start);
}

TEST_F(MorphologyLoop, HydrostaticTwoAccumulatesTheBedChangeAtTheNodes)
{
    Build(2, 1, 1);
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3;
    std::vector<double> bedBefore;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 3; ++j) bedBefore.push_back(ColumnLevels[i][j][1]);
    ASSERT_EQ(std::nullopt, Run()) << Log();
    // node (3, 2) touches the four columns (3, 2), (3, 3), (4, 3), (4, 2)
    double sum = 0.0;
    for (int i : {3, 4})
        for (int j : {2, 3}) sum += Bedmove[pointbed[i][j]];
    EXPECT_GT(sum, 0.0);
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
    calls = &con2res;
    SedimentServices.writeCon2resFile = [] { ++*calls; return 0; };
    RecordResultWrites();
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(1, con2res);
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Continuity: Bedchange 0 kg, Inflow 0 kg, Outflow 0 kg\n")) << log;   // the summary
    EXPECT_TRUE(Contains(log, "Grid size: Cells: 32, Surfaces: "));
    EXPECT_TRUE(Contains(log, "Have written con2res file \n"));
    EXPECT_TRUE(Contains(log, "Total change in bed levels: 0.000000e+00 qubic meters\n"));
    EXPECT_LT(log.find("Have written con2res file"), log.find("Total change in bed levels"));
    EXPECT_EQ(std::vector<std::string>{"Written from end of morphology"}, Writes());
    EXPECT_EQ(0.0, stime);
    EXPECT_EQ(0, InMorphologyTask);

    ResetStore();
    Build(2, 1, 0);
    SedimentServices.writeCon2resFile = [] { return 3; };
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_TRUE(Contains(Log(), "Could not write con2res file \n"));
}

// Inspace concentrations take the discharge in force, which a run without a flow driver has not
// set before its first step: the first step books the group's discharge, not the "none yet" -1.
TEST_F(MorphologyLoop, InspaceInflowOfTheFirstStepWithoutAFlowTakesTheGroupDischarge)
{
    const double q = 200.0;                                   // l/s
    for (int g = 1; g <= 2; ++g) {
        DischargeGroup& d = DischargeGroups[g];
        d.type = g == 1 ? 1 : 0;
        d.discharge = q;
        d.xyno = 2;
        for (int b = 0; b < 2; ++b) d.x[b] = g == 1 ? 0.0 : TscBox.length, d.y[b] = 0.5 + b;
    }
    Build(2, 1, 1);
    ASSERT_EQ(2 * TscBox.nk, DischargeGroups[1].noSurfaces);
    InspaceFlag = 1;
    InspaceProfiles[1][1] = 1e-3;                             // a uniform concentration
    ASSERT_EQ(std::nullopt, Run()) << Log();
    const double expected = q * TimeStep * 1e-3 * SedimentDensity;   // kg
    EXPECT_NEAR(expected, InflowMass, 1e-12 * expected);
}

// The monitoring line of timeo at step 2 (F 53 fourth value 5: step 2 only) in the formats of its
// items: h and z of a node, f with the accounts as the first step left them.
TEST_F(MorphologyLoop, TimeoLineOfTheItemsHZAndF)
{
    auto set = [this](int steps) {
        ResetStore();
        Build(2, 1, steps);
        for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3;
        ColumnLevels[3][2][NoLevels] = 1.2345678;
        ColumnLevels[3][2][1] = 0.0123456789;                 // the grid stays with Hydrostatic 2
        MaxResidual[4] = 0.25;
        TimeoInterval = 5;
        NoOutputEvents = 1;
        TimeiOutputEvent& e = TimeiOutputEvents[0];
        e.time = 5.0;
        e.count = 4;
        const char letters[] = {'h', 'z', 'q', 'f'};
        for (int k = 0; k < 4; ++k) e.letter[k] = letters[k], e.gridI[k] = 3, e.gridJ[k] = 2;
    };
    set(1);
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ("", dir.Read("timeo"));                        // step 1: no line (time 0 before 5 s)
    char f[160];
    std::snprintf(f, sizeof f, "Cont: B I O R %10.6e %10.6e %10.6e %10.6e\n", BedChangeMass, InflowMass,
                  OutflowMass, 0.25);
    EXPECT_NE(0.0, BedChangeMass);
    set(3);
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(std::string("1.0000e+01 1.234568e+00 1.234568e-02 ") + f + "\n", dir.Read("timeo"));
}

// F 156 103 becomes 12 in step 1; step 2 holds: the results are written as for a stop on error, the
// log names F 156 and the run ends with status 1 before the grid update of the step.
TEST_F(MorphologyLoop, DebugHoldOfF156EndsTheRunInOrder)
{
    Build(2, 1, 5);
    PauseFlag = 103;
    RecordResultWrites();
    EXPECT_EQ(1, Run());
    EXPECT_EQ(std::vector<std::string>{"Written from morphology due to error"}, Writes());
    EXPECT_TRUE(Contains(Log(), "Error: the debug hold of F 156 12 ends the morphology run at step 2\n")) << Log();
    EXPECT_TRUE(Contains(Log(), "Time: 10.000000 seconds\n"));
    EXPECT_FALSE(Contains(Log(), "Time: 20.000000 seconds\n"));
}

// F 37 3 with one size takes the per-size rows: CapSize and CsourceSize, Cap untouched.
TEST_F(MorphologyLoop, OneSizeWithF37ThreeUsesThePerSizeRows)
{
    Build(3, 1, 1);
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    const int bottom = Bcellt[1];
    EXPECT_GT(CapSize[1][bottom], 1000.0 * Volume[bottom] / TimeStep);
    EXPECT_GT(CsourceSize[1][bottom], 0.0);
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.0, Cap[c]) << c;
}

TEST_F(MorphologyLoop, GridUpdateOfAFlowRunGoesThroughTheTable)
{
    static int updates = 0, flows = 0;
    updates = flows = 0;
    Build(2, 1, 2);
    Hydrostatic = 0;
    GridUpdateMethod = 1;
    Tasks.waterSolve = [] { ++flows; return 0; };
    SedimentServices.updateBedGridPointsByLines = [] { ++updates; };
    NoBlockPassEntries = 3;
    BlockPass[1] = 1, BlockPass[2] = 1, BlockPass[3] = 2;   // G 25 1 1 2: two passes per step
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(2, updates);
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
    NoBlockPassEntries = 1;
    BlockPass[1] = 2;
    Tasks.waterSolve = [] { ++flows; StopFlag = 1; return 0; };
    RecordResultWrites();
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_EQ(1, flows);                       // the second pass of the step does not run
    EXPECT_EQ(std::vector<std::string>{"Written from morphology due to error"}, Writes());
    EXPECT_FALSE(Contains(Log(), "Time: "));
    EXPECT_FALSE(Contains(Log(), "Total change in bed levels"));
}

TEST_F(MorphologyLoop, HighConcentrationIsLoggedAndClipped)
{
    Build(2, 1, 1);
    SedimentIterations = 0;
    conc[1][7] = 0.7;
    ASSERT_EQ(std::nullopt, Run()) << Log();
    EXPECT_TRUE(Contains(Log(), "Warning for unstability in TSC method: \n High sediment concentrationsconc(1,7)="
                                "7.000000e-01\n"));
    EXPECT_LE(conc[1][7], 0.5);
}

}  // namespace
