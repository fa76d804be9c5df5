// The unstructured array store: which arrays exist, their extents and layout, the byte count,
// the initial bed fractions, the failure paths and the F 65 capacities that size it.
#include <climits>
#include <cstdio>
#include <cstddef>
#include <functional>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "helpers/reader_fixture.h"

namespace {

// Bytes of a table [rows][cols] of doubles with its row pointers.
double TableBytes(std::size_t rows, std::size_t cols) { return double(rows * cols * 8 + rows * 8); }

// The tests set global capacities and settings, call AllocateUnstructuredArrays and then look at
// the returned byte count, the global pointers, the log and StatusLine. Settings must be in place
// before the call, because they decide which arrays are created and how large they are. A further
// allocation needs ReleaseUnstructuredArrays or ResetStore first.
class UnstructuredStore : public StoreTest {
protected:
    // Disarms the countdown even when a failed ASSERT ended the test early, since a value left
    // behind would make an allocation of the next test fail.
    ~UnstructuredStore() override { AllocationFailsAt = 0; }

    // Capacities small enough for many allocations per test.
    static void SmallGrid()
    {
        // With these values BedCells() is (6 + 3) * (4 + 3) = 63, so the last bed cell index is
        // 62. A test that needs another value for one of them must set it after this call.
        MaxCeller = 100;
        MaxFlater = 200;
        MaxPoints = 150;
        MaxNestLinks = 10;
        MaxConnectingSurfaces = 5;
        NoGridLinesI = 6;
        NoGridLinesJ = 4;
        NoLevels = 5;
    }
    static std::size_t BedCells() { return std::size_t(NoGridLinesI + 3) * std::size_t(NoGridLinesJ + 3); }

    // Bytes of a fresh allocation with the settings in force.
    static double FreshBytes()
    {
        // The release comes first because allocating on top of existing arrays ends the process.
        // It lets a test measure several settings in turn and subtract the results.
        ReleaseUnstructuredArrays();
        return AllocateUnstructuredArrays();
    }
};

// The count is compared exactly, which a double allows here because the sizes are whole bytes far
// below 2^53. A new array or a changed default capacity alters this number and also the figure
// expected in FailedTableLogsTheMegabytesAllocatedBefore.
TEST_F(UnstructuredStore, DefaultRunCountsItsBytesAndHasNoTransientArrays)
{
    // F 65 and G 1 defaults, steady, two bed layers: 8-byte row pointers included.
    EXPECT_EQ(66598348.0, AllocateUnstructuredArrays());
    // The log divides by 1e6: 66598348 bytes are 66.598348 Mbytes, printed as 66.60.
    EXPECT_EQ("Have allocated        66.60 Mbytes unstructured arrays\n\n", Log());
    EXPECT_STREQ("Unstructured arrays o.k     ", StatusLine);

    EXPECT_TRUE(Csurfe && Cbedcell && conc && Ckdist_old && Cu_res && Cdonor && ConnectingSurfaces);
    // Cf and Cf_old are second pointers to the storage that CfOwn and CfOldOwn hold, so at this
    // point each pair must have the same address.
    EXPECT_EQ(CfOwn, Cf);
    EXPECT_EQ(CfOldOwn, Cf_old);
    // The casts give the list a single element type, because these pointers have different types
    // and levels of indirection.
    for (const void* p : {(const void*)Cu_old, (const void*)Pres_old, (const void*)CinvAp_old,
                          (const void*)conc_old, (const void*)Ccomp, (const void*)Ccomp_old,
                          (const void*)TimeiTimes, (const void*)TimeiDischarges, (const void*)CsourceSize,
                          (const void*)Czcenter_old, (const void*)BtopLayer, (const void*)Bveg})
        EXPECT_EQ(nullptr, p);
}

TEST_F(UnstructuredStore, DriverLogsTheDefaultSizeAfterTheControlFile)
{
    Tasks.allocateUnstructuredArrays = AllocateUnstructuredArrays;
    dir.Write("control", "no values given\n");
    EXPECT_FALSE(ExitCodeOf([] { RunTasks(); }));
    const std::string log = Log();
    // This text cannot match inside the other message, where "Mbytes " is followed by "un". If the
    // line is missing, find gives npos, the largest value, and the comparison below fails as it
    // should.
    const std::size_t structured = log.find("Mbytes structured arrays\n");
    const std::size_t unstructured = log.find("Have allocated        66.60 Mbytes unstructured arrays\n\n");
    ASSERT_NE(std::string::npos, unstructured);
    EXPECT_LT(structured, unstructured);
}

TEST_F(UnstructuredStore, OnlyATransientRunHasOldValuesAndTimeiTables)
{
    // The time step alone decides whether a run is transient: 1e-8 still counts as steady, 0.5
    // does not. The last case has no components, so it must get the old values but neither Ccomp
    // nor Ccomp_old.
    const struct { double timeStep; int components; bool transient; } cases[] = {
        {1e-20, 2, false}, {1e-8, 2, false}, {0.5, 2, true}, {0.5, 0, true}};
    SmallGrid();
    const std::size_t c = std::size_t(MaxCeller), rows = std::size_t(MaxTimeiSteps) + 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.timeStep);
        NoComponents = k.components;
        // The steady run uses the same number of components as the case, so the size of Ccomp
        // cancels in the difference and only the transient arrays remain.
        TimeStep = 1e-20;
        const double steady = FreshBytes();
        TimeStep = k.timeStep;
        const double bytes = FreshBytes();

        const bool t = k.transient, wq = k.components > 0;
        for (const double* p : {Cu_old, Cv_old, Cw_old, Pres_old, Ck_old, Ceps_old, CinvAp_old, TimeiTimes,
                                TimeiTimeStep, TimeiWaterLevel, TimeiWaterLevel2, TimeiIrradiance,
                                TimeiProcess1060Value})
            EXPECT_EQ(t, p != nullptr);
        EXPECT_EQ(t, conc_old && TimeiDischarges && TimeiConcentrations && TimeiWind);
        EXPECT_EQ(wq, Ccomp != nullptr);
        EXPECT_EQ(t && wq, Ccomp_old != nullptr);
        EXPECT_EQ(nullptr, Cu_old2);                         // only with F 208

        double extra = 0.0;
        // Seven old-value arrays with one double per cell, a two-row table, six TimeiTimes-like
        // vectors of one double per row, and tables with 10, 20 and 3 columns, plus another
        // two-row table with components. With 100 cells each two-row table takes 2 * 100 * 8 + 2 *
        // 8 = 1616 bytes.
        if (t) extra = 7.0 * double(c * 8) + TableBytes(2, c) + 6.0 * double(rows * 8) + TableBytes(rows, 10) +
                       TableBytes(rows, 20) + TableBytes(rows, 3) + (wq ? TableBytes(2, c) : 0.0);
        EXPECT_EQ(extra, bytes - steady);
        if (t) {
            // The last row starts exactly 10 values per row after the first, which holds only if
            // the rows lie in one block without gaps.
            EXPECT_EQ(TimeiDischarges[0] + 10 * (rows - 1), TimeiDischarges[rows - 1]);
            EXPECT_EQ(TimeiWind[0] + 3 * (rows - 1), TimeiWind[rows - 1]);
        }
        if (wq) {
            EXPECT_EQ(Ccomp[0] + c, Ccomp[1]);
        }
    }
}

TEST_F(UnstructuredStore, SourceSizeRowsFollowTheSizesAndTheCoupledSolver)
{
    // rows of CsourceSize without and with F 170: the coupled solver adds CapCoupled, CfCoupled
    // and gives five rows to CsourceSize while the sizes are fewer than five.
    const struct { int sizes; std::size_t plainRows, coupledRows; } cases[] = {{1, 0, 5}, {3, 4, 5}, {6, 7, 7}};
    SmallGrid();
    const std::size_t c = std::size_t(MaxCeller);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sizes);
        NoSizes = k.sizes;
        CoupledSolverMode = 0;
        // FreshBytes releases before it allocates, so the plain and the coupled runs of a case
        // differ only in CoupledSolverMode.
        const double plain = FreshBytes();
        EXPECT_EQ(k.plainRows > 0, CsourceSize != nullptr);
        EXPECT_EQ(k.sizes > 1, CatSize && CabSize && CapSize);
        EXPECT_EQ(nullptr, CapCoupled);
        CoupledSolverMode = 1;
        const double coupled = FreshBytes();
        // Must be an ASSERT, because CsourceSize is dereferenced below.
        ASSERT_TRUE(CsourceSize && CapCoupled && CfCoupled);
        const double sourceRows = k.plainRows ? TableBytes(k.plainRows, c) : 0.0;
        // Two five-row tables are added and CsourceSize may grow. With 100 cells a five-row table
        // takes 4040 bytes, so one size gives 8080 + 4040 - 0 = 12120, three sizes give 8080 +
        // 4040 - 3232 = 8888, and six sizes give 8080, since seven rows are enough already.
        EXPECT_EQ(2 * TableBytes(5, c) + TableBytes(k.coupledRows, c) - sourceRows, coupled - plain);
        EXPECT_EQ(CsourceSize[0] + 4 * c, CsourceSize[4]);
    }

    // With one size the loop above found CsourceSize null when uncoupled. Sediment mode 3 must
    // create the size tables all the same, with a row 1 that starts MaxCeller values after row 0.
    CoupledSolverMode = 0;                                   // one size, sediment mode 3
    NoSizes = 1;
    FlagTSC = 3;
    FreshBytes();
    EXPECT_TRUE(CatSize && CabSize && CapSize && CsourceSize);
    EXPECT_EQ(CsourceSize[0] + MaxCeller, CsourceSize[1]);
}

TEST_F(UnstructuredStore, SettingsCallForTheirArrays)
{
    using Check = std::function<bool()>;
    // Each case changes as little as possible from the defaults and names the arrays that must
    // appear. The negated pointers matter as much: they show that a setting does not bring in the
    // arrays of a related one, as with F 64 9 and F 64 15.
    const struct { const char* name; std::function<void()> set; Check present; } cases[] = {
        {"F 137", [] { MultiNeighbourCells = 1; },
         [] { return CnoS && CnoW && CnbListS && CnbListW && CasList && CawList && !CassList && !Caee; }},
        {"F 137 and F 63 1", [] { MultiNeighbourCells = 1; SecondOrderScalars = 1; },
         [] { return CassList && CawwList && Caee && Cabb; }},
        {"K 6 scheme 1 for W", [] { ConvectionScheme[3] = 1; }, [] { return Caee && Catt && !CassList; }},
        {"F 36 8", [] { FreeSurfaceMethod = 8; }, [] { return Caee && Cabb && !BLevelSource; }},
        {"F 36 50", [] { FreeSurfaceMethod = 50; }, [] { return BLevelCorrection && BLevelSource && !Caee; }},
        {"F 114 20", [] { PressureGradientScheme = 20; }, [] { return CbottomS && CbottomW; }},
        {"F 64 9", [] { GridAlgorithm = 9; }, [] { return CellJumpI && CellJumpJ && NodeJumpMin && !PointIndexMap; }},
        {"F 64 15", [] { GridAlgorithm = 15; }, [] { return PointIndexMap && !CellJumpI; }},
        {"F 115", [] { VegetationMode = 1; }, [] { return Cveg && Bveg && VegTimes; }},
        {"F 311", [] { ShallowWaterFlag = 1; }, [] { return SWState && SWFluxX && SWFluxY && SWFaceX && SWFaceY; }},
        {"F 248", [] { BedStabilityMode = 1; },
         [] { return Cstress && CwetStatus && CfillRatio && BwaterLevel && Bslide; }},
        {"F 37 3", [] { FlagTSC = 3; },
         [] { return BtopLayer && Bdeposit && BsolidFraction && BinitialLevel && CatSize; }},
        {"F 134 3", [] { NoBedLayers = 3; }, [] { return BtopLayer && !Bdeposit; }},
        {"F 147 copy mode 0", [] { GridChangeCopyMode = 0; }, [] { return Czcenter_old && !Ckdist_old; }},
        {"F 153 0", [] { ResidualFieldFlag = 0; }, [] { return !Cu_res && !Ceps_res; }},
        {"F 171 2", [] { PressureCouplingMethod = 2; }, [] { return CinvApSimplec && Cu_pseudo && Cw_pseudo; }},
        {"F 208 transient", [] { ThreeLevelTime = 1; TimeStep = 1.0; }, [] { return Cu_old2 && Cw_old2; }},
        {"F 186", [] { EpsilonVerticalLines = 1; }, [] { return CtdmaP && CtdmaQ; }},
        {"F 261", [] { NestingOption = 1; }, [] { return Bparent != nullptr; }},
        {"F 79 fields", [] { NoWQSourceFields = 2; }, [] { return Bcomponent != nullptr; }},
        {"F 233 6", [] { ReferencePressureMode = 6; }, [] { return BmeanPressure != nullptr; }},
        {"F 262, F 274, F 277", [] { GroundwaterMode = 1; BedangleMode = 1; BedAccumulator = 1; },
         [] { return Bgroundwater && BslopeParam3 && BcriticalSlope && BthicknessDefect; }},
        {"F 65 one nest link", [] { MaxNestLinks = 1; }, [] { return !Cdonor && !Cparent && NestLinkDonors; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Puts the settings of the previous case back and frees its arrays. Without it the negated
        // pointers would depend on the order of the cases.
        ResetStore();
        SmallGrid();
        // Runs after SmallGrid so that a case can override a capacity, as the last one does by
        // lowering MaxNestLinks from 10 to 1.
        k.set();
        ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
        EXPECT_TRUE(k.present());
    }
}

TEST_F(UnstructuredStore, TablesAreRowsInOneBlock)
{
    // The checks compare the address of a late entry with an offset counted from the first one.
    // This fixes the index order as well as the block layout, so swapping two dimensions of
    // different length fails here.
    SmallGrid();
    MultiNeighbourCells = 1;
    VegetationMode = 1;
    NoVegTimes = 2;
    NoVegVariables = 2;
    NoVegLevels = 3;
    MultigridMode = 8;                                       // above NoLevels: widens CellIndexMap
    ASSERT_GT(AllocateUnstructuredArrays(), 0.0);

    const int c = MaxCeller - 1;
    EXPECT_EQ(CnbListS[0] + c * NoLevels, CnbListS[c]);
    EXPECT_EQ(Cmultigrid[0] + 5 * c, Cmultigrid[c]);
    const int nj = NoGridLinesJ + 2, nk = MultigridMode + 2, i = NoGridLinesI + 1;
    // The third dimension has MultigridMode + 2 = 10 entries and the second has 6, so the entry
    // [7][3][9] lies at (7 * 6 + 3) * 10 + 9 = 459.
    EXPECT_EQ(&CellIndexMap[0][0][0] + (i * nj + 3) * nk + nk - 1, &CellIndexMap[i][3][nk - 1]);
    const std::size_t b = BedCells() - 1;
    // For b = 62 the offset is ((62 * 2 + 1) * 3 + 2) * 3 + 2 = 1133, the last of 63 * 2 * 3 * 3 =
    // 1134 entries.
    EXPECT_EQ(&Bveg[0][0][0][0] + ((b * 2 + 1) * 3 + 2) * 3 + 2, &Bveg[b][1][2][2]);
    // The bed cell is the fastest index here, unlike in Bveg where it is the slowest: (2 * 2 + 1)
    // * 63 + 62 = 377.
    EXPECT_EQ(&BSedDistrib[0][0][0] + (2 * 2 + 1) * BedCells() + b, &BSedDistrib[2][1][b]);
    EXPECT_EQ(&NestLinkDirections[0][0][0] + 12 * (MaxNestLinks - 1) + 11,
              &NestLinkDirections[MaxNestLinks - 1][3][2]);

    ResetStore();                                            // the two-value form of F 152 = 2
    SmallGrid();
    CoarseGridLevels = 2;
    ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
    EXPECT_EQ(Cmultigrid[0] + 2 * c, Cmultigrid[c]);

    ResetStore();                                            // F 168 needs the five-value form also with F 152 2
    SmallGrid();
    CoarseGridLevels = 2;
    MultigridMode = 1;
    ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
    EXPECT_EQ(Cmultigrid[0] + 5 * c, Cmultigrid[c]);
}

TEST_F(UnstructuredStore, BedCellsStartWithTheFractionsOfTheNDataSets)
{
    // Without N data sets, counted as 0 or -1, the whole bed gets the first size. Only a positive
    // count takes the fractions from GrainFraction.
    const struct { const char* name; int nDataSets; int sizes; double f1, f2, f3; } cases[] = {
        {"no N data set", 0, 3, 1.0, 0.0, 0.0},
        {"fractions from fracres", -1, 3, 1.0, 0.0, 0.0},
        {"N data sets", 2, 3, 0.2, 0.3, 0.5},
        {"no sizes", 0, 0, 0.0, 0.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        SmallGrid();
        NoBedLayers = 3;
        NoSizes = k.sizes;
        NoNDataSets = k.nDataSets;
        // Filled in all cases, so the cases without N data sets also show that these values are
        // ignored there.
        GrainFraction[0][1] = 0.2;
        GrainFraction[0][2] = 0.3;
        GrainFraction[0][3] = 0.5;
        GrainFraction[1][1] = 0.9;                            // other distributions are not used
        ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
        const double expected[] = {0.0, k.f1, k.f2, k.f3};
        // Samples the first, a middle and the last bed cell, here 1, 31 and 62. Layers 0 and 1
        // carry the fractions, while layers 2 and 3 must stay at zero.
        for (std::size_t b : {std::size_t(1), BedCells() / 2, BedCells() - 1})
            for (int layer = 0; layer <= NoBedLayers; ++layer)
                for (int s = 0; s <= NoSizes; ++s)
                    EXPECT_EQ(layer <= 1 ? expected[s] : 0.0, BSedDistrib[layer][s][b]) << layer << " " << s;
        for (int s = 0; s <= NoSizes; ++s) EXPECT_EQ(0.0, BSedDistrib[0][s][0]);   // entry 0 is no bed cell
    }
}

TEST_F(UnstructuredStore, SecondCallEndsTheProcessWithOneLogLine)
{
    SmallGrid();
    ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
    // Taken after the successful call, so the comparison shows that the second call adds exactly
    // one line and no new size report.
    const std::string before = Log();
    EXPECT_EQ(-1, ExitCodeOf([] { AllocateUnstructuredArrays(); }));
    EXPECT_EQ(before + "Error: AllocateUnstructuredArrays called again, the unstructured arrays exist\n", Log());
}

TEST_F(UnstructuredStore, EveryFailedAllocationEndsTheCall)
{
    // Many families at once, so that the failure is tried in each of them.
    SmallGrid();
    // The three-level arrays exist only in a transient run, so ThreeLevelTime needs this time
    // step.
    TimeStep = 1.0;
    ThreeLevelTime = 1;
    NoComponents = 2;
    NoSizes = 2;
    CoupledSolverMode = 1;
    MultiNeighbourCells = 1;
    SecondOrderScalars = 1;
    BedStabilityMode = 1;
    ShallowWaterFlag = 1;
    MultigridMode = 2;
    GridAlgorithm = 14;
    VegetationMode = 1;
    // AllocationFailsAt counts down with the allocations. Starting from LONG_MAX none fails, and
    // the distance it has moved is the number of allocations to try below.
    AllocationFailsAt = LONG_MAX;
    ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
    const long calls = LONG_MAX - AllocationFailsAt;
    // Guards the loop: if the countdown did not move, calls would be 0 and nothing would be
    // tested.
    ASSERT_GT(calls, 200);
    double reported = 0.0;                                   // grows with every later failure
    int tableFailures = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE(k);
        // Arrays obtained before a failure stay allocated, so every round has to free those of the
        // round before.
        ReleaseUnstructuredArrays();
        // Empties the log, because the checks below take its whole content as the output of this
        // one call.
        dir.Write("boogie.mpi1", "");
        AllocationFailsAt = k;
        // A failed allocation is returned as -1.0 and does not end the process; stopping the run
        // is left to the driver.
        EXPECT_EQ(-1.0, AllocateUnstructuredArrays());
        EXPECT_STREQ("Initializing arrays", StatusLine);
        const std::string log = Log();
        if (k == 1) {                                        // Csurfe, a one-value array: no message
            EXPECT_EQ("", log);
        }
        double megabytes = 0.0;
        if (!log.empty()) {
            char tail[64] = "";
            // Two conversions succeed only if the number is followed by at least one newline. The
            // width 63 leaves room for the terminator in tail.
            ASSERT_EQ(2, std::sscanf(log.c_str(), "Allocated %lf Mbyte when out of memory%63[\n]", &megabytes, tail))
                << log;
            EXPECT_EQ(log.size(), log.find('\n') + 1);
            // Equal amounts are allowed, since the message leaves out the whole table that failed,
            // whichever of its allocations it was.
            EXPECT_GE(megabytes, reported);
            reported = megabytes;
            ++tableFailures;
        }
        // After a complete allocation this entry would be 1.0, as no N data set is given. It must
        // still be 0 when a later array fails.
        if (BSedDistrib) {                               // no initial fractions after a failure
            EXPECT_EQ(0.0, BSedDistrib[0][1][1]);
        }
    }
    EXPECT_GT(tableFailures, 50);
}

TEST_F(UnstructuredStore, FailedTableLogsTheMegabytesAllocatedBefore)
{
    // Defaults: the last allocation is the row-pointer table of Bpickup, a one-value array the first.
    AllocationFailsAt = LONG_MAX;
    // This first run only counts. Its last allocation is the one made to fail next.
    ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
    const long calls = LONG_MAX - AllocationFailsAt;

    ReleaseUnstructuredArrays();
    dir.Write("boogie.mpi1", "");
    AllocationFailsAt = calls;
    EXPECT_EQ(-1.0, AllocateUnstructuredArrays());
    // The amount is printed with six decimals and so shows every byte: 65129388 in all. The value
    // block of Bpickup had been obtained by then but is not included.
    EXPECT_EQ("Allocated 65.129388 Mbyte when out of memory\n", Log());   // 66598348 - Bpickup's 1468960
    EXPECT_TRUE(Bconc && Boutflow && !Bpickup);

    ReleaseUnstructuredArrays();
    dir.Write("boogie.mpi1", "");
    AllocationFailsAt = 1;
    EXPECT_EQ(-1.0, AllocateUnstructuredArrays());
    EXPECT_EQ("", Log());
    EXPECT_EQ(nullptr, Csurfe);
}

// Takes the place of the allocator in Tasks. Arming the countdown here, not in the test body,
// makes the first allocation of this call the one that fails, whatever the driver did before it.
static double FailingAllocation()
{
    AllocationFailsAt = 1;
    return AllocateUnstructuredArrays();
}

static int WaterRuns = 0;
// Counts its calls, so that a test can tell whether the driver got as far as the water task.
static int CountWater()
{
    ++WaterRuns;
    return 0;
}

TEST_F(UnstructuredStore, DriverStopsBeforeAnyTaskWhenAnAllocationFails)
{
    WaterRuns = 0;
    Tasks.allocateUnstructuredArrays = FailingAllocation;
    Tasks.waterSolve = CountWater;
    dir.Write("control", "F 2 W\n");
    // The allocator's -1.0 becomes exit code 1 in the driver.
    EXPECT_EQ(1, ExitCodeOf([] { RunTasks(); }));
    EXPECT_EQ(0, WaterRuns);
    EXPECT_NE(std::string::npos, Log().find("Error in allocation of arrays. The array size is probably\n"
                                            "larger than what is available of memory on your computer\n\n"));
    EXPECT_STREQ(" Error in array allocation       ", StatusLine);
}

TEST_F(UnstructuredStore, F65SetsTheCapacities)
{
    // The limits are tested from both sides: 5 surfaces are refused and 6 accepted, 0 connecting
    // surfaces are refused and 1 is raised to 2. Too few nest links, 0 or -3, are raised to 2 and
    // not refused. Numbers left out keep the defaults, as in the last case.
    const struct { const char* control; bool refused; int cells, surfaces, points, links, connecting; } cases[] = {
        {"F 65 50000 80000 5 10 0\n", true, 0, 0, 0, 0, 0},
        {"F 65 0 100 100 5 5\n", true, 0, 0, 0, 0, 0},
        {"F 65 1 5 6 5 5\n", true, 0, 0, 0, 0, 0},
        {"F 65 1 6 6 0 1\n", false, 1, 6, 6, 2, 2},
        {"F 65 100 100 100 -3 7\n", false, 100, 100, 100, 2, 7},
        {"F 65 2000 3000\n", false, 2000, 3000, 50000, 10000, 1000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        ResetStore();
        const std::optional<int> code = ReadControl(k.control);
        if (k.refused) {
            EXPECT_EQ(1, code);
            const std::string log = Log();
            const std::string message = "Error for F 65 in control: too low numbers";
            // Compares only the end of the log. The min keeps the start position from wrapping
            // below zero when the log is shorter than the message, where substr would throw.
            EXPECT_EQ(message, log.substr(log.size() - std::min(log.size(), message.size())));
            continue;
        }
        ASSERT_FALSE(code);
        EXPECT_EQ(k.cells, MaxCeller);
        EXPECT_EQ(k.surfaces, MaxFlater);
        EXPECT_EQ(k.points, MaxPoints);
        EXPECT_EQ(k.links, MaxNestLinks);
        EXPECT_EQ(k.connecting, MaxConnectingSurfaces);
    }
}

}  // namespace
