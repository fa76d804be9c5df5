// The reference of the free-surface update on the box channel (4 x 4 columns of three cells,
// structured columns 2..5 in i and j, 1 m deep): reference column and cells, level, pressure,
// reference groups, second reference, time series, failures, and the chain with one process.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/grid_file_reader.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "physics/boundary.h"
#include "surface/surface_reference.h"

namespace {

// Builds a small box whose pressures identify their cells, moves the reference about by changing
// velocities, dry columns, groups or time tables, and reads the outcome from the global reference
// values and the log. Most tests go through Update, which returns the exit code if the run ends;
// the last one calls the regenerating form directly. The fixture's default flow puts the reference
// at column (5, 4), and the tests depart from there. Tables of cases share the global state within
// a test, so the loops put back what an earlier case changed.
const BoxChannel Box{.ni = 4, .nj = 4, .nk = 3, .length = 4.0, .width = 4.0, .depth = 1.0};
constexpr int I1 = 2, I2 = 5, J1 = 2, J2 = 5;    // columns of the block

class SurfaceReference : public StoreTest {
protected:
    // A pressure spells out its place, so an expected 543 names column (5, 4) at level 3, the top
    // cell. No two cells share a value, which lets one number prove which cell was read.
    void SetUp() override
    {
        TimeStep = 1.0;                  // the timei tables exist in a transient run
        FreeSurfaceMethod = 2;
        BuildBoxChannel(Box);
        // Pres = 100 i + 10 j + k on structured column (i, j), level k from the bed
        for (int i = I1; i <= I2; ++i)
            for (int j = J1; j <= J2; ++j)
                for (int k = 1; k <= Box.nk; ++k) Pres[Cell(i, j, k)] = 100.0 * i + 10.0 * j + k;
        BedVelocities({0.0, 0.0, 1.0, 0.0});   // reference column (5, 4)
    }
    // Cell of structured column (i, j) at level k.
    static int Cell(int i, int j, int k) { return BoxCell(Box, i - 1, j - 1, k); }
    static int Top(int i, int j) { return Cell(i, j, Box.nk); }
    // Fills the bed cells of the last line from j = 2 upward, so the list may hold four values at
    // most; columns past a shorter list keep their old velocity.
    static void BedVelocities(std::initializer_list<double> u)
    {
        int j = J1;
        for (double v : u) Cu[Cell(I2, j++, 1)] = v;
    }
    // Entry 0 is what the update takes as the sign of a dry column; the cells and their pressures
    // stay in place.
    static void MakeDry(int i, int j) { ColumnLevels[i][j][0] = 0.0; }
    // Outflow (type 0) or inflow group g listing the east or west surfaces of the cells.
    static void Group(int g, int type, std::initializer_list<int> cells, bool east = true)
    {
        DischargeGroup& d = DischargeGroups[g];
        d.type = type;
        d.noSurfaces = 0;
        // Keeps the surfaces in the order given, which matters because a dry reference is replaced
        // by position in this list.
        for (int c : cells) d.surfaces[d.noSurfaces++] = east ? Csurfe[c] : Csurfw[c];
    }
    // An empty result means that the update returned normally, hence the ASSERT_FALSE in the
    // tests; a value is the exit code of a run that ended.
    std::optional<int> Update() { return ExitCodeOf([] { UpdateSurfaceReference(); }); }
};

TEST_F(SurfaceReference, ColumnOnTheLastLineWithTheFastestBedVelocity)
{
    // Squares are compared and a later column must be strictly faster: -0.9 gives 0.81 against
    // 0.64 for 0.8, so j = 3 wins, and of two columns at 0.8 the first stays.
    const struct {
        const char* what;
        std::initializer_list<double> u;
        int fixed, before, jPres;
    } cases[] = {
        {"fastest", {0.5, 0.5, 0.7, 0.2}, 0, 0, 4},
        {"a tie keeps the first", {0.3, 0.8, 0.8, 0.1}, 0, 0, 3},
        {"the square counts", {0.3, -0.9, 0.8, 0.1}, 0, 0, 3},
        {"no flow keeps jPres", {0.0, 0.0, 0.0, 0.0}, 0, 4, 4},
        {"F 318 fixes it", {0.3, 0.9, 0.1, 0.1}, 5, 0, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        BedVelocities(k.u);
        BlockOutletPressureFlag[1] = k.fixed;
        iPres = 0, jPres = k.before;
        ASSERT_FALSE(Update());
        EXPECT_EQ(I2, iPres);
        EXPECT_EQ(k.jPres, jPres);
        EXPECT_EQ(Top(I2, k.jPres), iSurfLocal);
        EXPECT_EQ(Pres[Top(I2, k.jPres)], PresRef);
    }
}

TEST_F(SurfaceReference, LevelOfTheFirstUpdateIsKeptUnlessASettingRetakesIt)
{
    const struct {
        const char* what;
        std::function<void()> set;
        double second;
    } cases[] = {
        {"no setting", [] {}, 1.0},
        {"second reference cell", [] { ReferenceCell2 = 1; }, 1.3},
        {"reference group", [] { ReferenceGroup = 1; }, 1.3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Put back together with the update count, so that each case begins with a first update
        // that takes the level afresh.
        ZRef = -1e20;
        SurfaceUpdates = 0;
        ReferenceCell2 = ReferenceGroup = 0;
        k.set();
        // The reference level is the cell centre plus Ckdist, so this makes it exactly 1.0 and
        // undoes the 0.3 m rise of the case before.
        Czcenter[Top(I2, 4)] = 1.0 - Ckdist[Top(I2, 4)];
        stime = 10.0;
        ASSERT_FALSE(Update());
        EXPECT_DOUBLE_EQ(1.0, ZRef);
        Czcenter[Top(I2, 4)] += 0.3;     // the reference cell rises
        stime = 25.0;
        ASSERT_FALSE(Update());
        EXPECT_DOUBLE_EQ(k.second, ZRef);
        EXPECT_EQ(2, SurfaceUpdates);
        EXPECT_EQ(25.0, SurfaceUpdateTime);
        EXPECT_EQ(10.0, SurfaceUpdateTimeOld);
    }
}

TEST_F(SurfaceReference, MethodThreeTakesTheNodeLevelAndAcceptsADryColumn)
{
    FreeSurfaceMethod = 3;
    // With the whole line dry no column can be chosen, so jPres keeps the 3 set below. Method 3
    // then reads the node level 0.95 there and goes on with cell 0 and pressure 0, where method 2
    // would end the run.
    for (int j = J1; j <= J2; ++j) MakeDry(I2, j);
    jPres = 3;
    ColumnLevels[I2][3][NoLevels] = 0.95;
    ASSERT_FALSE(Update());
    EXPECT_EQ(0, iSurfLocal);
    EXPECT_EQ(0.0, PresRef);
    EXPECT_DOUBLE_EQ(0.95, ZRef);
    EXPECT_TRUE(Contains(Log(), "Warning in surface computation: block 1 has no wet cells on grid line 5, its outlet "
                                "pressure is that of the reference cell\n"))
        << Log();
}

TEST_F(SurfaceReference, LastMatchingOutflowGroupHoldsTheReferenceAndReplacesADryColumn)
{
    ReferenceGroup = 1;
    const int reference = Top(I2, 4);
    Group(3, 0, {reference});
    // Matches the reference as group 3 does, and wins because it comes later. Once column (5, 4)
    // is dry, position 4 / 2 = 2 in this list is cell (5, 3) at level 2, and the top cell of that
    // column becomes the reference.
    Group(5, 0, {reference, Cell(I2, 2, 1), Cell(I2, 3, 2), Cell(I2, 5, 1)});
    Group(6, 1, {reference});            // an inflow group does not count
    Group(7, 0, {Top(I2, 2)});
    ASSERT_FALSE(Update());
    EXPECT_EQ(5, SurfaceRefGroup);
    EXPECT_EQ(reference, iSurfLocal);

    MakeDry(I2, 4);                      // no column qualifies: jPres stays 4
    ASSERT_FALSE(Update());
    EXPECT_EQ(4, jPres);
    EXPECT_EQ(Top(I2, 3), iSurfLocal);   // above the surface at position 4 / 2
    EXPECT_EQ(5, SurfaceRefGroup);
    EXPECT_DOUBLE_EQ(1.0, ZRef);
}

TEST_F(SurfaceReference, ColumnMeanPressureWithModeSix)
{
    ASSERT_FALSE(Update());
    EXPECT_EQ(543.0, PresRef);
    ReferencePressureMode = 6;
    ASSERT_FALSE(Update());
    EXPECT_EQ(542.0, PresRef);           // 541, 542, 543 from the bed up
}

TEST_F(SurfaceReference, SecondReferenceFromItsCellOrFromAnInflowGroup)
{
    ReferenceCell2 = 1;
    iPres2 = I1, jPres2 = 3;
    Czcenter[Top(I1, 3)] += 0.1;
    Czcenter[Top(I1, 4)] += 0.2;
    const struct {
        const char* what;
        bool cell;
        int group;
        double pressure, level;
    } cases[] = {
        {"cell", true, 0, 233.0, 1.1},
        {"group replaces the cell", true, 1, (233.0 + 243.0 + 251.0) / 3, (1.1 + 1.2) / 2},
        {"group without top cells keeps the cell", true, 2, 233.0, 1.1},
        {"group without top cells, no cell", false, 2, 0.0, 0.0},
        {"outflow group is no second reference", true, 3, 233.0, 1.1},
    };
    // The pressure is averaged over all three listed cells, (233 + 243 + 251) / 3, but the level
    // over the two top cells alone, (1.1 + 1.2) / 2 = 1.15. A group without a top cell, like group
    // 2, changes neither value.
    Group(1, 1, {Top(I1, 3), Top(I1, 4), Cell(I1, 5, 1)}, false);
    Group(2, 1, {Cell(I1, 3, 1), Cell(I1, 4, 2)}, false);
    Group(3, 0, {Top(I1, 4)}, false);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ReferenceCell2 = k.cell ? 1 : 0;
        SecondReferenceGroup = k.group;
        ASSERT_FALSE(Update());
        // A group replaces the pressure and the level but not the cell index, which still names
        // the second reference cell.
        EXPECT_EQ(k.cell ? Top(I1, 3) : 0, iSurfLocal2);
        EXPECT_DOUBLE_EQ(k.pressure, PresRef2);
        EXPECT_DOUBLE_EQ(k.level, ZRef2);
    }
}

TEST_F(SurfaceReference, TimeSeriesGivesTheLevelsAtTheRunTime)
{
    const double times[] = {100.0, 200.0, 400.0}, levels[] = {1.0, 2.0, 6.0}, levels2[] = {0.5, 0.7, 1.5};
    for (int r = 0; r < 3; ++r)
        TimeiTimes[r] = times[r], TimeiWaterLevel[r] = levels[r], TimeiWaterLevel2[r] = levels2[r];
    ReferenceCell2 = 1;
    iPres2 = I1, jPres2 = 3;
    // Before the first row the line through the first two rows is extended: at time 50 the weight
    // is (200 - 50) / 100 = 1.5, so the level is 1.5 x 1.0 - 0.5 x 2.0 = 0.5. After the last row
    // its level is held, and a single row applies at any time.
    const struct {
        const char* what;
        int rows, method;
        double time, level, level2;
    } cases[] = {
        {"before the first row: w = 1.5", 3, 2, 50.0, 0.5, 0.4},
        {"between rows", 3, 2, 150.0, 1.5, 0.6},
        {"on a row", 3, 2, 200.0, 2.0, 0.7},
        {"after the last row", 3, 2, 500.0, 6.0, 1.5},
        {"one row", 1, 2, 50.0, 1.0, 0.5},
        {"method 3 too", 3, 3, 300.0, 4.0, 1.1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        NoTimeiSteps = k.rows;
        FreeSurfaceMethod = k.method;
        stime = k.time;
        ASSERT_FALSE(Update());
        EXPECT_NEAR(k.level, ZRef, 1e-12);
        EXPECT_NEAR(k.level2, ZRef2, 1e-12);
    }
}

TEST_F(SurfaceReference, DryReferenceAndTooManyProcessesEndTheRun)
{
    const std::string error1 = "Error 1 in Surface update, reference cell 5 3 is dry\n"
                               "This may be due to drying up of the reference cell area\n"
                               "If the 2D index does not fit, the problem may be due to that\n"
                               "the choise of the number of the G 6 data set was done when F 112 1\n"
                               "was used in the control file\n\n";
    const struct {
        const char* what;
        std::function<void()> set;
        int code;
        std::string message;
        const char* status2;
    } cases[] = {
        {"dry, no reference group", [] {}, -5, error1, "Error, reference cell 5 3 is dry      "},
        {"dry, the group has no surfaces", [] { SurfaceRefGroup = 4; DischargeGroups[4].noSurfaces = 0; }, -5,
         "Error 2 in Surface update, reference cell is dry\n", ""},
        {"100 processes", [] { ProcessCount = 100; }, -1,
         "Error in surface computation: 100 blocks are too many. Recompile\n\n", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        dir.Write("boogie.mpi1", "");
        StatusLine2[0] = '\0';
        SurfaceRefGroup = -1;
        SurfaceUpdates = 0;
        for (int j = J1; j <= J2; ++j) MakeDry(I2, j);
        jPres = 3;
        DebugLetter = 'D';
        // Comes after the resets above, because the second case sets the group that they clear.
        k.set();
        // Turns a normal return into 0, a code that no case expects, so a missing failure is
        // reported as a mismatch.
        EXPECT_EQ(k.code, Update().value_or(0));
        EXPECT_EQ(k.message, Log());     // nothing before it, not even the debug lines
        EXPECT_STREQ(k.status2, StatusLine2);
        // The failure with an empty group comes after the update has been counted, the other two
        // before.
        EXPECT_EQ(k.code == -1 || k.message == error1 ? 0 : 1, SurfaceUpdates);
        ProcessCount = 1;
    }
}

TEST_F(SurfaceReference, OneProcessKeepsItsOwnValuesAndLogsTheChain)
{
    DebugLetter = 'D';
    // With both settings 0, the averages cover all cells of a line: 200 + 35 + 2 = 237 on the
    // first and 537 on the last. With them set, 231 is the bed cell of column (2, 3) and 523 the
    // top cell of column (5, 2), which also becomes the reference.
    const struct {
        const char* what;
        int inletColumn, outletFlag;
        const char* lines;
    } cases[] = {
        {"line means", 0, 0,
         "In surface generation, iSurfLocal = 36, iSurfLocal2 = 0, ZRef = 1, ZRef2 = 0\n"
         "Surface, avpres = 237.000000 537.000000\n"
         "Surface MPI place 3, values 237.000000 537.000000, PresRef, ZRef = 543.000000 1.000000\n"},
        {"F 317 and F 318", 3, 2,
         "In surface generation, iSurfLocal = 12, iSurfLocal2 = 0, ZRef = 1, ZRef2 = 0\n"
         "Surface, avpres = 231.000000 523.000000\n"
         "Surface MPI place 3, values 231.000000 523.000000, PresRef, ZRef = 523.000000 1.000000\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        BlockInletPressureColumn[1] = k.inletColumn;
        BlockOutletPressureFlag[1] = k.outletFlag;
        dir.Write("boogie.mpi1", "");
        ASSERT_FALSE(Update());
        EXPECT_EQ(k.lines, Log());
    }
}

TEST_F(SurfaceReference, RegeneratingFormChoosesByDepthAndKeepsItsCellsLocal)
{
    DebugLetter = 'D';
    // The largest depth decides here and the first of equals stays, giving j = 3; the bed
    // velocities of the fixture would have given 4.
    const double depths[] = {1.0, 1.2, 1.2, 0.5};
    for (int j = J1; j <= J2; ++j) Bdepth[Cbedcell[Cell(I2, j, 1)]] = depths[j - J1];
    // A marker no cell number can equal; finding it unchanged proves that this form does not write
    // the shared index.
    iSurfLocal = -7;
    ComputeSurfaceReference();
    EXPECT_EQ(3, jPres);
    EXPECT_EQ(-7, iSurfLocal);
    EXPECT_DOUBLE_EQ(533.0, GlobPresRef);
    EXPECT_DOUBLE_EQ(1.0, GlobZRef);
    EXPECT_TRUE(Contains(Log(), "Surface MPI place 3, values 237.000000 537.000000, GlobPresRef, GlobZRef = "
                                "533.000000 1.000000\n"))
        << Log();
}

}  // namespace
