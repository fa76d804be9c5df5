// The result dispatcher: which settings select which writers, the small files it writes itself,
// the rank that writes shared names, and a run whose task M leaves files that task R reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/grid_file_writer.h"
#include "helpers/run_flumo.h"
#include "output/output_fixture.h"
#include "output/small_result_files.h"

namespace fs = std::filesystem;

namespace {

// The files in the working directory, without the logs.
std::set<std::string> OutputFiles()
{
    // A set sorts the names, so the order in which the directory is listed does not matter when a
    // test compares them.
    std::set<std::string> names;
    // Searching backwards from position 0 can match at the start of the name only, so this is a
    // prefix test: boogie.mpi1 is left out, while boogie.spe counts as a result.
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind("boogie.mpi", 0) != 0) names.insert(e.path().filename().string());
    return names;
}

// The graphics writers replaced by doubles that note their calls.
std::string Calls;

// The doubles write no file, so a test can check the calls through Calls and the dispatcher's own
// files through OutputFiles. Every entry ends with a blank, and the expected strings must do so
// too.
void InstallRecordingWriters()
{
    Calls.clear();
    Graphics.tecplotPlan = [](int series, int block) { Calls += "tecplotPlan(" + std::to_string(series) + "," + std::to_string(block) + ") "; };
    Graphics.tecplotBrick = [] { Calls += "tecplotBrick "; };
    Graphics.paraViewUnstructured = [] { Calls += "paraViewUnstructured "; };
    Graphics.paraViewPlan = [](int series, int block) { Calls += "paraViewPlan(" + std::to_string(series) + "," + std::to_string(block) + ") "; };
}

// A 6 x 6-column box of 1 m columns, two cells of 0.5 m each.
constexpr BoxChannel Box{.ni = 6, .nj = 6, .nk = 2, .length = 6.0, .width = 6.0, .depth = 1.0};

// Adds nothing to OutputTest; it gives these tests a suite name of their own.
class OutputDispatcher : public OutputTest {};

}  // namespace

TEST_F(OutputDispatcher, DefaultSwitchesWriteResultsBedresAndWarnOnceAboutInterpol)
{
    // The limits are set before the two allocation calls, which take no arguments.
    MaxCeller = 20, MaxFlater = 80, MaxPoints = 40, NoGridLinesI = NoGridLinesJ = 5;
    AllocateStructuredArrays();
    AllocateUnstructuredArrays();                            // the bed arrays, but no grid yet
    // ExitCodeOf gives an empty optional when the call returns, so this assertion would fail even
    // for an exit with status 0.
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    EXPECT_EQ(std::set<std::string>{"result"}, OutputFiles());
    EXPECT_STREQ("have written result file  ", StatusLine);
    EXPECT_EQ(0, WritingOutput);

    // The second half starts from a cleared store and a new directory; the result file of the
    // first half would otherwise hide whether this half wrote its own.
    ResetStore();
    Reset();
    WorkDir here;
    BuildBoxChannel(Box);
    // Both calls lack an interpol file, but the log may hold the warning only once, so they must
    // run in the same process state.
    ASSERT_FALSE(ExitCodeOf([] { WriteResults(); WriteResults(); }));
    EXPECT_EQ((std::set<std::string>{"bedres.t", "result"}), OutputFiles());
    EXPECT_EQ(1, CountOf(here.Read("boogie.mpi1"), "Warning: Have not been able to open interpol file\n\n"));
}

TEST_F(OutputDispatcher, SettingsSelectTheirWriters)
{
    const struct {
        const char* what;
        int position, value, code, special;                  // position -1: no switch set
        const char* calls;
        std::set<std::string> files;
    } cases[] = {
        {"code 7", -1, 0, 7, 0, "tecplotPlan(1,0) ", {}},
        {"code 8", -1, 0, 8, 0, "tecplotPlan(1,0) tecplotBrick ", {}},
        {"code 87", -1, 0, 87, 0, "tecplotPlan(1,0) ", {}},
        {"code 88", -1, 0, 88, 0, "tecplotPlan(1,0) tecplotBrick ", {}},
        {"code 18", -1, 0, 18, 0, "tecplotPlan(1,1) ", {}},
        {"code 9", -1, 0, 9, 0, "tecplotBrick ", {}},
        {"code 89", -1, 0, 89, 0, "tecplotBrick ", {}},
        {"code 10", -1, 0, 10, 0, "paraViewUnstructured ", {}},
        {"code 90", -1, 0, 90, 0, "paraViewUnstructured ", {}},
        {"code 11", -1, 0, 11, 0, "paraViewPlan(1,0) ", {}},
        {"code 91", -1, 0, 91, 0, "paraViewPlan(1,0) ", {}},
        {"code 19", -1, 0, 19, 0, "paraViewPlan(1,1) ", {}},
        {"code 13", -1, 0, 13, 0, "", {"KetroPkt.dat"}},
        {"code 22", -1, 0, 22, 0, "", {"beddata.sim"}},
        {"code 17", -1, 0, 17, 0, "", {"pelkor"}},
        {"code 5", -1, 0, 5, 0, "", {"habitat"}},
        {"F 212 8", -1, 0, 0, 8, "", {"boogie.spe"}},
        {"F 212 9", -1, 0, 0, 9, "", {"boogie.spe"}},
        {"switch 0", 0, 1, 0, 0, "", {"result"}},
        {"switch 1", 1, 5, 0, 0, "", {"bedres.t"}},
        {"switch 2", 2, 1, 0, 0, "tecplotPlan(1,0) ", {}},
        {"switch 2 not 1", 2, 2, 0, 0, "", {}},
        {"switch 3", 3, 1, 0, 0, "tecplotPlan(1,1) ", {}},
        {"switch 4", 4, 1, 0, 0, "tecplotBrick ", {}},
        {"switch 5", 5, 1, 0, 0, "paraViewUnstructured ", {}},
        {"switch 6", 6, 1, 0, 0, "paraViewPlan(1,0) ", {}},
        {"switch 7", 7, 1, 0, 0, "paraViewPlan(1,1) ", {}},
        {"switch 8", 8, 1, 0, 0, "", {"KetroPkt.dat"}},
        {"switch 9", 9, 1, 0, 0, "", {"beddata.sim"}},
        {"switch 11", 11, 1, 0, 0, "", {"pelkor"}},
        {"switch 12", 12, 3, 0, 0, "", {"habitat"}},
        {"switch 13", 13, 1, 0, 0, "", {"boogie.spe"}},
        {"switch 14", 14, 2, 0, 0, "", {"boogie.spe"}},
    };
    // Each row expects the effect of its own setting alone, so store, directory and recorded calls
    // are renewed for every row.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        WorkDir here;
        BuildBoxChannel({.ni = 2, .nj = 2, .nk = 1});
        InstallRecordingWriters();
        // Positions 0 and 1 are on by default and would add result and bedres.t to the files of
        // every row.
        OutputSwitches[0] = OutputSwitches[1] = 0;
        // This must follow the clearing above, since the rows "switch 0" and "switch 1" set those
        // same two positions.
        if (k.position >= 0) OutputSwitches[k.position] = k.value;
        OutputCode = k.code, SpecialOutputCode = k.special;
        ASSERT_FALSE(ExitCodeOf(WriteResults)) << here.Read("boogie.mpi1");
        EXPECT_EQ(k.calls, Calls);
        // The sets must be equal, so an extra file fails the row just as a missing one does.
        EXPECT_EQ(k.files, OutputFiles());
    }
}

TEST_F(OutputDispatcher, WritersRunInTheirOrderAndPerBlock)
{
    BuildBoxChannel({.ni = 2, .nj = 2, .nk = 1});
    InstallRecordingWriters();
    // Switching on positions 2 to 7 together shows that the calls follow the order of the
    // positions. The plan-view writers appear twice, with second argument 0 for positions 2 and 6
    // and 1 for positions 3 and 7.
    for (int position = 2; position <= 7; ++position) OutputSwitches[position] = 1;
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    EXPECT_EQ("tecplotPlan(1,0) tecplotPlan(1,1) tecplotBrick paraViewUnstructured paraViewPlan(1,0) "
              "paraViewPlan(1,1) ",
              Calls);
}

// The plan-view and brick writers of this build are missing: their settings end the run before
// any file is written.
TEST_F(OutputDispatcher, MissingWriterIsRefusedByTheSettingThatSelectsIt)
{
    // A build without one of the writers refuses the setting that selects it, before any file.
    const struct { int position, code; void (*GraphicsWriters::*writer)(int, int); const char* message; } cases[] = {
        {2, 0, &GraphicsWriters::tecplotPlan,
         "Error: the Tecplot plan-view writer (selected by F 329 position 2 = 1) is not available in this build\n"},
        {-1, 88, &GraphicsWriters::tecplotPlan,
         "Error: the Tecplot plan-view writer (selected by F 48 = 88) is not available in this build\n"},
        {4, 0, nullptr, "Error: the Tecplot brick writer (selected by F 329 position 4 = 1) is not available in this build\n"},
        {-1, 19, &GraphicsWriters::paraViewPlan,
         "Error: the ParaView plan-view writer (selected by F 48 = 19) is not available in this build\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        ResetStore();
        WorkDir here;
        BuildBoxChannel({.ni = 2, .nj = 2, .nk = 1});
        // Starting from the full set leaves exactly one writer missing in each case.
        Graphics = BuiltInGraphicsWriters();
        // The member pointer names the hook to clear. The brick hook takes no arguments and does
        // not fit the pointer's type, so a null pointer in the table stands for it.
        if (k.writer) Graphics.*k.writer = nullptr;
        else Graphics.tecplotBrick = nullptr;
        if (k.position >= 0) OutputSwitches[k.position] = 1;
        OutputCode = k.code;
        // Here the run has to end with status 1, unlike a result file that cannot be opened, which
        // only ends the call.
        EXPECT_EQ(1, ExitCodeOf(WriteResults));
        EXPECT_TRUE(Contains(here.Read("boogie.mpi1"), k.message)) << here.Read("boogie.mpi1");
        // Positions 0 and 1 are not cleared in this test, so the empty directory also shows that
        // the refusal comes before result and bedres.t are written.
        EXPECT_TRUE(OutputFiles().empty());
        // Graphics is global; the full set is put back so that the gap does not reach later tests.
        Graphics = BuiltInGraphicsWriters();
    }
}

TEST_F(OutputDispatcher, SmallFilesOfABoxChannel)
{
    BuildBoxChannel(Box);
    ASSERT_EQ(72, NoCells);
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 1.0;
    // Twelve faces with this flux give the 24 in boogie.spe. The other figure comes from the
    // velocities: 12 x 0.5 m2 x 1 m/s = 6 m3/s, which is 6000 l/s.
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 2.0;
    OutputSwitches[0] = OutputSwitches[1] = 0;
    for (const int position : {8, 9, 11, 13, 14}) OutputSwitches[position] = 1;
    ASSERT_FALSE(ExitCodeOf(WriteResults));

    const std::string dump = dir.Read("KetroPkt.dat");
    // One line per cell, 6 x 6 x 2 = 72.
    EXPECT_EQ(72, CountOf(dump, "\n"));
    // A find result of 0 means the file starts with this text. Cell 1 has its centre at 0.25 m,
    // halfway up the lower 0.5 m cell, and the fourth number is the Cu set above.
    EXPECT_EQ(0u, dump.find("0.500000 0.500000 0.250000 1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
                            "0.000000 0.000000e+00\n"))
        << dump.substr(0, 120);
    const std::string bed = dir.Read("beddata.sim");
    EXPECT_EQ(36, CountOf(bed, "\n"));
    // The second line moves on in x while y stays, so the bed is listed with x running fastest.
    EXPECT_EQ(0u, bed.find("0.500000 0.500000 0.000000\n1.500000 0.500000 0.000000\n"));
    const std::string walls = dir.Read("pelkor");
    EXPECT_EQ(24, CountOf(walls, "\n"));                     // the outer sides of the 6 x 6 bed
    EXPECT_EQ(0u, walls.find("0.500000 0.000000\n0.000000 0.500000\n"));   // cell 1: south, then west
    // both checks selected: the discharge through the east faces of column line 1 replaces the
    // sloping fraction; 12 faces of 0.5 m2 at 1 m/s, each with a flux of 2 kg/s
    EXPECT_EQ("Discharge (l/s): flux: 24.000000, velocity*area: 6000.000000\n", dir.Read("boogie.spe"));
    EXPECT_STREQ("have written result file  ", StatusLine);
}

TEST_F(OutputDispatcher, SlopingAreaFraction)
{
    BuildBoxChannel(Box);
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 1.0;
    OutputSwitches[0] = OutputSwitches[1] = 0, OutputSwitches[13] = 1;
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    EXPECT_EQ("Fraction of sloping area: 0.000000\n", dir.Read("boogie.spe"));   // a flat bed

    // The bed of the columns x < 3 m rises 30 degrees towards the flow.
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellb[c] == 0 && Cxcenter[c] < 3.0) {
            // Ccellb is 0 for a cell with no cell below it, so Csurfb gives a surface of the bed
            // here.
            const int s = Csurfb[c];
            // The normal keeps unit length, 0.25 + 0.75 = 1, and its vertical part is the cosine
            // of 30 degrees. Column centres at 0.5, 1.5 and 2.5 m are changed, 18 of 36 columns,
            // hence the fraction 0.5.
            Fnormalx[s] = 0.5, Fnormaly[s] = 0.0, Fnormalz[s] = std::sqrt(0.75);
        }
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    // The whole text is compared, so this also shows that a second call replaces the file and does
    // not append to it.
    EXPECT_EQ("Fraction of sloping area: 0.500000\n", dir.Read("boogie.spe"));

    // With the first cell after the last, no bed area is summed; the result must still be 0 and
    // not the NaN of 0/0.
    FirstCell = 2, LastCell = 1;                             // a range without bottom cells
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    EXPECT_EQ("Fraction of sloping area: 0.000000\n", dir.Read("boogie.spe"));
}

TEST_F(OutputDispatcher, HabitatClassesOfDepthAndSpeed)
{
    BuildBoxChannel(Box);
    OutputSwitches[0] = OutputSwitches[1] = 0, OutputSwitches[12] = 1;
    // Builds one expected row. Row n carries the upper limits of its classes, n/20 of the largest
    // depth, 1 m here, and n/20 of the largest speed.
    auto line = [](int n, const char* depthArea, double speed, const char* speedArea) {
        char text[120];
        std::snprintf(text, sizeof text, "%lf %s %lf %s\n", n / 20.0, depthArea, speed * n / 20.0, speedArea);
        return std::string(text);
    };
    // before any flow the largest speed is 0: all columns in class 0 of the speed table
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    std::string expected = "Depth (m), area (m2), velocity (m/s), area(m2)\n";
    // All 36 columns of 1 m2 have the largest depth and fall in the last row.
    for (int n = 1; n <= 20; ++n) expected += line(n, n == 20 ? "36.000000" : "0.000000", 0.0, n == 1 ? "36.000000" : "0.000000");
    EXPECT_EQ(expected, dir.Read("habitat"));

    // half the columns at 1 m/s (class 19), half at 0.5 m/s (class 9)
    for (int c = 1; c <= NoCells; ++c) Cu[c] = Cxcenter[c] < 3.0 ? 1.0 : 0.5;
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    expected = "Depth (m), area (m2), velocity (m/s), area(m2)\n";
    // The 18 columns at 0.5 m/s belong to row 10, whose limit is 10/20 x 1.0 = 0.5, so a speed
    // equal to a limit counts in the class that ends there.
    for (int n = 1; n <= 20; ++n)
        expected += line(n, n == 20 ? "36.000000" : "0.000000", 1.0, n == 10 || n == 20 ? "18.000000" : "0.000000");
    EXPECT_EQ(expected, dir.Read("habitat"));
}

TEST_F(OutputDispatcher, HabitatThatCannotBeWrittenEndsTheCallThere)
{
    BuildBoxChannel(Box);
    // Position 13 comes after 12, so the absence of boogie.spe shows that the call stopped at the
    // habitat file.
    OutputSwitches[12] = OutputSwitches[13] = 1;
    fs::create_directory("habitat");                         // no file can be written under that name
    // The failure ends only this call: WriteResults returns and the run could go on.
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    EXPECT_TRUE(fs::is_directory("habitat"));
    EXPECT_FALSE(dir.Exists("boogie.spe"));
    EXPECT_STRNE("have written result file  ", StatusLine);
    EXPECT_TRUE(Contains(Log(), "Warning: cannot open file 'habitat'; no further results are written in this call\n"));
}

TEST_F(OutputDispatcher, SharedNamesAreWrittenByRankZeroAlone)
{
    BuildBoxChannel(Box);
    dir.Write("interpol", "M 1.5 1.5\n");
    for (const int position : {8, 9, 11, 12, 13}) OutputSwitches[position] = 1;
    // This process plays the second of two. Names with its block number are its own to write; the
    // five files switched on above have shared names and must not appear.
    ProcessCount = 2, ProcessRank = 1, FileBlockNumber = 2;
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    // The input file interpol is listed too, as it lies in the same directory.
    EXPECT_EQ((std::set<std::string>{"bedres.mpi2.t", "interpol", "result.mpi2"}), OutputFiles());
    // These globals outlive the test, so the values of a single process are put back.
    ProcessCount = 1, ProcessRank = 0, FileBlockNumber = 0;
}

// Task M after task U writes result and bedres.t; a second run reads them back with task R once
// bedres.t is given its plain name.
TEST_F(OutputDispatcher, TaskMAfterAGridWritesFilesThatTaskRReadsBack)
{
    BuildBoxChannel({.ni = 3, .nj = 2, .nk = 2});
    ASSERT_EQ(0, WriteUnstructFile());
    // Both runs get the same grid text, so the cell numbers in result fit the grid of the second
    // run.
    const std::string grid = dir.Read("unstruc");
    const FlumoRun first = RunFlumo({{"control", "G 1 5 4 3 1\nF 2 UM\n"}, {"unstruc", grid}});
    const std::string firstLog = first.File("boogie.mpi1");
    EXPECT_EQ(0, first.status) << firstLog;
    EXPECT_TRUE(first.Has("result")) << firstLog;
    EXPECT_TRUE(first.Has("bedres.t")) << firstLog;
    EXPECT_TRUE(Contains(firstLog, "Warning: Have not been able to open interpol file\n")) << firstLog;

    const FlumoRun second = RunFlumo({{"control", "G 1 5 4 3 1\nF 2 UR\n"},
                                      {"unstruc", grid},
                                      {"result", first.File("result")},
                                      {"bedres", first.File("bedres.t")}});
    const std::string log = second.File("boogie.mpi1");
    EXPECT_EQ(0, second.status) << log;
    // The grid has 3 x 2 x 2 = 12 cells, so every one was read.
    EXPECT_TRUE(Contains(log, "Have read 12 cell values from result file\n")) << log;
    // An unused bedres file does not end the run, so status 0 alone would not reveal it.
    EXPECT_FALSE(Contains(log, "Have not used 'bedres' file")) << log;
    EXPECT_FALSE(Contains(log, "Error")) << log;
}
