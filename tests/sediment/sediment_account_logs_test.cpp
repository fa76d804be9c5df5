// Reports of the sediment accounts: the step's continuity lines and 'P' timing lines, the
// end-of-run summary with its advice, and the bootime timing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "physics/boundary.h"
#include "sediment/sediment_account_logs.h"
#include "sediment/sediment_accounts.h"
#include "sediment/sediment_accounts_fixture.h"
#include "solver/equation_system.h"

namespace {

// Every test starts from a one-size box, zeroed accounts and no log file, so an exact comparison
// with the log sees just what the test itself wrote. The timing files are closed in the destructor
// because a test may leave them open, also when it fails halfway.
class SedimentAccountLogs : public SedimentBoxTest {
protected:
    SedimentAccountLogs()
    {
        Build(1);
        ResetSedimentAccounts();
        BedOutflowDefect = 0.0;
        ClearLog();
    }
    ~SedimentAccountLogs() override { CloseTimingFiles(); }
    // A missing log is no error for remove, so this may run before anything has been written.
    void ClearLog() const { std::filesystem::remove(dir.Path() / "boogie.mpi1"); }
    // One size: In 100, Out 20, S1 30, S2 25, BL 40, BC 15 kg.
    static void SetOneSizeTable()
    {
        // The bed change per size is kept as a volume: 6.0 times the density 2.5 gives the 15 kg
        // of the table, while the other accounts are already in kg.
        SedimentDensity = 2.5;
        InflowMassSize[1] = 100.0, OutflowMassSize[1] = 20.0;
        SuspendedMass1[1] = 30.0, SuspendedMass2[1] = 25.0;
        BedLayerMassChange[1] = 40.0, BedChangeSize[1] = 6.0;
    }
};

TEST_F(SedimentAccountLogs, ContinuityLinesAndTableOfTheStep)
{
    // The totals in the first line and the table rows come from separate variables, so the 12.5 kg
    // here need not agree with the 15 kg of size 1.
    BedChangeMass = 12.5, InflowMass = 100.0, OutflowMass = 20.0, BedVolumeChange = 0.25;
    NonErodibleDefect = 1.5, BedOutflowDefect = 0.75, SuspVolumeDefect = 2e-7;
    SetOneSizeTable();
    // Suspension1 (30 kg) is printed but enters neither defect. The percentages divide by the sum
    // of the four terms used: 100 + 20 + 25 + 40 = 185 and 100 + 20 + 25 + 15 = 160.
    WriteContinuityLines();
    // D1 = 100 - 20 - 25 - 40 = 15 (8.10811 % of 185), D2 = 100 - 20 - 25 - 15 = 40 (25 % of 160).
    EXPECT_EQ("Continuity: Bedchange 12.500000 kg, Inflow 100.000000 kg, Outflow 20.000000 kg, Volume bed change "
              "0.250000 m3\n"
              "Defect from erosion under non-movable bed: 1.500000 kg\n"
              "Bed outflow move defect: 0.750000 kg\n"
              "Susp. volume change defect: 2e-07 kg\n"
              "Size  Inflow (kg) Outflow  Suspension1 Suspension2 BedLayerCh  Bedchange  Defect     Defect2    "
              "Def,PST    Def2,PST\n"
              "   1        100         20         30         25         40         15         15         40    "
              "8.10811         25\n",
              Log());
}

TEST_F(SedimentAccountLogs, SlopeTransportAdviceAfterALargeDefectOfOneSize)
{
    const std::string advice = "Possible cause of continuity error: F 78 1. Try F 78 3 instead\n";
    // Each later row changes one condition of the first, and that alone must silence the advice.
    // The limit is on kilograms, not on the percentage: with no other account filled, 9 kg is a
    // defect of 100 % just as 12 kg is.
    const struct { const char* what; double in; int f78, sizes; bool advised; } cases[] = {
        {"12 kg, one size, F 78 1", 12.0, 1, 1, true},
        {"9 kg", 9.0, 1, 1, false},
        {"F 78 3", 12.0, 3, 1, false},
        {"two sizes", 12.0, 1, 2, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ClearLog();
        ResetSedimentAccounts();
        NoSizes = k.sizes;                           // the table rows only: conc is not read
        // The inflow goes to the last size, so with two sizes the 12 kg defect stands in row 2 and
        // row 1 stays at zero.
        InflowMassSize[k.sizes] = k.in;
        SlopeTransportMode = k.f78;
        WriteContinuityLines();
        EXPECT_EQ(k.advised, EndsWith(Log(), advice));
    }
}

TEST_F(SedimentAccountLogs, SummaryOfTheRun)
{
    stime = 3600.5;
    BedChangeMass = 12.5, InflowMass = 100.0, OutflowMass = 20.0;
    BedMoveDefAbs = 0.5, BedMoveDef = -0.25, BedOutflowDefect = 0.75, SuspVolumeDefect = 2e-7;
    SurfaceUpdates = 89, SurfaceUpdateFailures = 9;   // 89 / 10 is 8: too many failures
    // Only counters above zero get a line; the comparison of the whole log would show a line from
    // any other slot.
    NoErrorsTrekant[3] = 2, NoErrorsTrekant[26] = 1;
    WriteSedimentSummary();
    EXPECT_EQ("Time: 3600.500000 seconds\n"
              "Continuity: Bedchange 12.5 kg, Inflow 100 kg, Outflow 20 kg\n"
              "BedMoveDefAbs+Move: 0.5 -0.25 (kg)\n"
              "Bed outflow move defect: 0.750000 (kg)\n"
              "Susp. volume change defect: 2e-07 (kg)\n"
              "Surface updated 89 times\n"
              "Surface update failed 9 times\n"
              "Advice for solving problem of too few surface updates: \n"
              "1. Increase the number of inner iterations for each time step: F 33 data set\n"
              "2. Decrease relaxation coefficients: K 3 data set\n"
              "3. Use multi-grid method: F 168 / K 5 data sets\n"
              "4. Increase the residual criteria for updates: F 224 data set\n"
              "5. Increase scaling parameters for k and epsilon: F 200 data set\n"
              "NoErrorsTrekant[3]=2\n"
              "NoErrorsTrekant[26]=1\n"
              "Grid size: Cells: 12, Surfaces: " +
                  std::to_string(NoSurfaces) + ", Points: " + std::to_string(NoPoints) + "\n",
              Log());

    // 90 updates against 9 failures is just enough to drop the advice that 89 gave. Without
    // failures even 5 updates bring none, and with no updates at all the first line is left out
    // but the advice stays.
    const struct { int updates, failures; bool failedLine, advice; } cases[] = {
        {90, 9, true, false}, {5, 0, false, false}, {0, 1, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.updates);
        ClearLog();
        SurfaceUpdates = k.updates, SurfaceUpdateFailures = k.failures;
        WriteSedimentSummary();
        EXPECT_EQ(k.updates > 0, Contains(Log(), "Surface updated"));
        EXPECT_EQ(k.failedLine, Contains(Log(), "Surface update failed"));
        EXPECT_EQ(k.advice, Contains(Log(), "Advice for solving"));
    }
    stime = 0.0;
}

// The per-column table of 'D' takes the density 2650, not F 11, and skips dry columns.
TEST_F(SedimentAccountLogs, ColumnTableWithDebugLetterD)
{
    ResetStore();
    Build(2);
    ClearLog();
    DebugLetter = 'D';
    SedimentDensity = 2.0;
    // The velocity components 0.3 and 0.4 give a speed of 0.5 m/s, and the two sizes add up to a
    // concentration of 0.004. Both layers of column 1 are filled, since the transport is summed
    // over the depth.
    for (int c : {Cell(1, 1, 1), Cell(1, 1, 2)}) Cu[c] = 0.3, Cv[c] = 0.4, conc[1][c] = 0.001, conc[2][c] = 0.003;
    // The shear follows from k as 0.3 x 1000 x 0.01 = 3 Pa.
    Bedmove[1] = 0.002, Ck[Cell(1, 1, 1)] = 0.01;
    // A bottom cell of 0 marks column 6 as dry. The other five are listed even where nothing
    // moves, as the zeros of column 2 show.
    Bcellt[6] = 0;
    WriteSedimentSummary();
    // Two cells of 0.5 m at 0.5 m/s and 0.004: 2 x 0.5 x 0.004 x 0.5 x 2650 = 5.3 kg/s/m.
    EXPECT_EQ(0u, Log().find("\n2D cell, 3D cell, Bedmove (m), 1/2 cell height (m), Bed shear (Pa), sediment transp. "
                             "(kg/s/m)\n"
                             "       1        1            0.002     0.250000                3              5.3\n"
                             "       2        7                0     0.250000                0                0\n"));
    EXPECT_EQ(5, CountOf(Log(), "     0.250000 "));
}

TEST_F(SedimentAccountLogs, TimingLinesOfDebugLetterP)
{
    // Slot n holds n / 2, so a printed stamp tells which slot it came from.
    for (int n = 0; n < MaxTimingStamps; ++n) TimingStamps[n] = 0.5 * n;
    WriteStepTimingStamps();
    EXPECT_EQ(12.5, TimingStamps[33]);              // slot 33 takes slot 25
    EXPECT_EQ(19, CountOf(Log(), "BCH: OpenMP "));
    EXPECT_EQ(0u, Log().find("BCH: OpenMP 34 = 17,         4.500000\nBCH: OpenMP 35 = 17.5,         0.500000\n"));
    EXPECT_TRUE(Contains(Log(), "BCH: OpenMP 51 = 25.5, "));
    EXPECT_TRUE(Contains(Log(), "BCH: OpenMP 52 = "));
}

TEST_F(SedimentAccountLogs, StepReportsFollowTheDebugLetter)
{
    OpenTimingFiles();
    const struct { char letter; bool continuity, timing, bootime; } cases[] = {
        {'N', false, false, false}, {'D', true, false, false}, {'E', true, false, false},
        {'P', false, true, false}, {'H', false, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.letter);
        ClearLog();
        // Emptied for each letter, so that any content found afterwards was written in this case.
        dir.Write("bootime", "");
        DebugLetter = k.letter;
        ReportStepAccounts();
        EXPECT_EQ(k.continuity, Contains(Log(), "Continuity: "));
        EXPECT_EQ(k.timing, Contains(Log(), "BCH: OpenMP"));
        EXPECT_EQ(k.bootime, !dir.Read("bootime").empty());
    }
}

TEST_F(SedimentAccountLogs, LogThatCannotBeOpenedEndsWithMinus3)
{
    // A directory under the log's name makes opening it for writing fail.
    std::filesystem::create_directory(dir.Path() / "boogie.mpi1");
    for (void (*report)() : {WriteContinuityLines, WriteSedimentSummary}) {
        // Cleared so that the second report cannot pass on the text left by the first.
        StatusLine[0] = '\0';
        EXPECT_EQ(-3, ExitCodeOf(report));
        EXPECT_STREQ("cannot open file boogie.mpi1 ", StatusLine);
    }
    std::filesystem::remove(dir.Path() / "boogie.mpi1");
}

using SedimentTimingFile = SedimentAccountLogs;

// One line per step: Iter, inner iterations, the three counts, the six residuals and the
// suspended volume of each size (0.125 x 0.5 m3 x 12 cells for size 1, none for size 2).
TEST_F(SedimentTimingFile, OneLinePerStep)
{
    ResetStore();
    Build(2);
    // Opening must discard the lines of an earlier run, whereas the steps after it append.
    dir.Write("bootime", "an earlier run\n");
    OpenTimingFiles();
    EXPECT_EQ("", dir.Read("bootime"));
    // A missing bootimeo is only noted in the status line and does not end the run.
    EXPECT_STREQ("have not open file 'bootimeo' ", StatusLine);
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 0.125;
    // Powers of two from 1/2 to 1/64 are exact in binary, so all 16 printed decimals can be
    // compared as text.
    for (int e = 1; e <= 6; ++e) MaxResidual[e] = 1.0 / (1 << e);
    MaxResidual[7] = MaxResidual[8] = 99.0;         // the slots of later equations are not written
    InnerIterationsUsed = 3;
    // Iter is the global step number that the line begins with, hence the loop over it. The second
    // line repeats the residuals, so writing a line does not reset them.
    for (Iter = 1; Iter <= 2; ++Iter) WriteTimingLine();
    const std::string values = "5.0000000000000000e-01 2.5000000000000000e-01 1.2500000000000000e-01 "
                               "6.2500000000000000e-02 3.1250000000000000e-02 1.5625000000000000e-02 "
                               "7.5000000000000000e-01 0.0000000000000000e+00 \n";
    const std::string counts = " 3 12 " + std::to_string(NoSurfaces) + " " + std::to_string(NoPoints) + " ";
    EXPECT_EQ("1" + counts + values + "2" + counts + values, dir.Read("bootime"));
    EXPECT_EQ(99.0, MaxResidual[7]);
}

TEST_F(SedimentTimingFile, BootimeoIsOpenedWhenItExists)
{
    dir.Write("bootimeo", "1 2 3\n");
    // A marker text: if it survives the call, the note about a missing bootimeo was not given.
    SetStatusLine("before");
    OpenTimingFiles();
    EXPECT_STREQ("before", StatusLine);
    CloseTimingFiles();
}

TEST_F(SedimentTimingFile, FileThatCannotBeWrittenEndsWithMinus3)
{
    const struct { const char* what; bool openFirst; } cases[] = {{"create", false}, {"append", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ClearLog();
        // The case before leaves a directory of this name, which would make the opening below fail
        // too early.
        std::filesystem::remove_all(dir.Path() / "bootime");
        if (k.openFirst) OpenTimingFiles();
        // The append case has just created the file, and a directory can take the name only once
        // it is gone. That the write then fails shows that the file is opened by name again for
        // each line.
        std::filesystem::remove(dir.Path() / "bootime");
        std::filesystem::create_directory(dir.Path() / "bootime");
        EXPECT_EQ(-3, ExitCodeOf([&] { k.openFirst ? WriteTimingLine() : OpenTimingFiles(); }));
        EXPECT_EQ("cannot open file 'bootime' \n", Log());
        EXPECT_STREQ("cannot open file 'bootime' ", StatusLine);
    }
}

TEST_F(SedimentTimingFile, ProcessesOtherThanRankZeroLeaveItAlone)
{
    ProcessRank = 1, ProcessCount = 2;
    OpenTimingFiles();
    WriteTimingLine();
    EXPECT_FALSE(dir.Exists("bootime"));
    // Rank and count are globals, so they are set back to those of a single process for the tests
    // that follow.
    ProcessRank = 0, ProcessCount = 1;
}

}  // namespace
