// The time-series file timei: rows, their checks and codes, the monitoring events, the report
// after an error, and the task driver's timei step.
#include <cstdio>
#include <string>
#include <utility>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/timei_reader.h"
#include "geometry/box_grid.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"

namespace {

// Nine discharges with a leading blank, to be put straight after a time: "D 0" + Nine is a full D
// row. Each value equals its position, which makes a shifted index visible.
const std::string Nine = " 1 2 3 4 5 6 7 8 9";

// Writes `line` n times with the time k * step inserted after its first two characters. "H  1 2"
// with step 1 becomes "H 0 1 2", "H 1 1 2" and so on, which is why the templates have two blanks
// after the letter.
std::string Repeated(const std::string& line, int n, int step)
{
    std::string t;
    for (int k = 0; k < n; ++k) t += line.substr(0, 2) + std::to_string(k * step) + line.substr(2);
    return t;
}

// Sediment runs with two sizes and two inflow groups that have surfaces: G x NoSizes = 4.
void TwoSizesTwoGroups()
{
    // A plain function, because the tables below store settings as function pointers. A row can
    // call it from its own lambda and then change a value, as the row with NoSizes = 10 does.
    FlagTSC = 1;
    NoSizes = 2;
    DischargeGroups[1].noSurfaces = DischargeGroups[2].noSurfaces = 1;
}

}  // namespace

// Fixture for ReadTimeiFile(). Read starts from a fresh store on every call, so one test can go
// through many files, and the tables of the last read stay available for checks afterwards.
class TimeiFile : public StoreTest {
protected:
    // A transient run's tables on a small grid, `timei` holding `text`; the reader's result.
    int Read(const std::string& text, void (*settings)() = nullptr)
    {
        // The order matters: ResetStore comes before the settings so that it cannot undo them, and
        // the settings are in place before the tables are allocated and the file is read.
        ResetStore();
        TimeStep = 1.0;
        if (settings) settings();
        AllocateSmallGrid();
        // The log of an earlier read is removed, since the tests compare Log() with the messages
        // of one read alone.
        std::remove("boogie.mpi1");
        dir.Write("timei", text);
        return ReadTimeiFile();
    }
};

TEST_F(TimeiFile, MissingFileIsNoError)
{
    // Read() cannot be used here because it always writes a timei file.
    ResetStore();
    TimeStep = 1.0;
    AllocateSmallGrid();
    EXPECT_EQ(0, ReadTimeiFile());
    EXPECT_STREQ("have not used 'timei' file ", StatusLine);
    EXPECT_EQ(0, NoTimeiSteps);
}

TEST_F(TimeiFile, RowsAndTheirCodes)
{
    const struct {
        const char* what;
        std::string text;
        void (*settings)();
        int code;
        std::string message;             // the lines after "Error in timei file: code %d\n"
        // NoTimeiSteps after the read. A row that is refused is not counted, so H 10 followed by H
        // 5 leaves 1. Code 11 differs: the row past the limit is counted, giving 3 with
        // MaxTimeiSteps = 2.
        int rows;
    } cases[] = {
        {"D alone defines the rows", "D 0" + Nine + "\nD 60" + Nine + "\n", nullptr, 0, "", 2},
        {"D repeats the times of the I rows", "I 0 1 2 3 4\nI 60 1 2 3 4\nD 0" + Nine + "\nD 60" + Nine + "\n",
         nullptr, 0, "", 2},
        {"D with other times than the I rows", "I 0 1 2 3 4\nI 60 1 2 3 4\nD 0" + Nine + "\nD 61" + Nine + "\n",
         nullptr, 15, "The times on the I/J and D data sets are not the same\n", 2},
        {"D beyond the rows that exist", "I 0 1 2 3 4\nD 0" + Nine + "\nD 0" + Nine + "\n", nullptr, 15,
         "The times on the I/J and D data sets are not the same\n", 1},
        {"equal times", "H 0 1 2\nH 0 1 2\n", nullptr, 0, "", 2},
        {"a smaller time", "H 10 1 2\nH 5 1 2\n", nullptr, 9, "The times on the data set are not in increasing order\n",
         1},
        {"a comment word Discharge", "Discharge of the river\n", nullptr, 8,
         "Have not read five floats on the I data set, or the time is negative\n", 0},
        {"H short of a value", "H 0 1\n", nullptr, 65, "Have not read three numbers on the H data set\n", 0},
        {"D past F 81", Repeated("D " + Nine + "\n", 3, 10), [] { MaxTimeiSteps = 2; }, 11,
         "Too many time steps given in the timei file. Use F 81 in the control file or increase its existing value"
         "Have read 3 data sets",
         3},
        {"D short of discharges", "D 0 1 2 3\n", nullptr, 102, "Have not read 9 discharges on the D data set\n", 0},
        {"D without its water level (G 6)", "D 0" + Nine + "\n", [] { ReferenceCell = 5; }, 14, "", 0},
        {"J and M without concentrations or irradiance", "J 0 1 2 3 4 60\nM 100 60\n", nullptr, 0, "", 2},
        {"J with a negative time step", "J 0 1 2 3 4 -1\n", nullptr, 12,
         "Have not read three wind parameters on the I data set\n", 0},
        {"N short of discharges", "N 0 60 1 2 3\n", nullptr, 10, "Not read enough numbers on the data set\n", 0},
        {"Q fills the rows", "H 0 1 2\nQ 0" + Nine + "\n", nullptr, 0, "", 1},
        {"Q without its time", "H 0 1 2\nQ x\n", nullptr, 63, "Have not read time step on the Q data set\n", 1},
        {"Q short of discharges", "H 0 1 2\nQ 0 1 2\n", nullptr, 30,
         "Not read enough discharge numbers on the Q data set\n", 1},
        {"I with its concentrations", "I 0 1 2 3 4 0.1 0.2 0.3 0.4\n", TwoSizesTwoGroups, 0, "", 1},
        {"I short of its concentrations", "I 0 1 2 3 4 0.1 0.2 0.3\n", TwoSizesTwoGroups, 101,
         "Not read enough sediment concentrations on the I data set\n"
         "The number of floats should be 2 * 2 (sediment sizes * number of inflow groups)\n",
         0},
        {"J short of its concentrations", "J 0 1 2 3 4 60 0.1\n", TwoSizesTwoGroups, 103,
         "Not read enough sediment concentrations on the J data set\n"
         "The number of floats should be 2 * 2 (sediment sizes * number of inflow groups)\n",
         0},
        {"C fills the rows", "H 0 1 2\nH 60 1 2\nC 0 1 2 3 4\nC 60 5 6 7 8\n", TwoSizesTwoGroups, 0, "", 2},
        {"C short of concentrations", "H 0 1 2\nC 0 1 2 3\n", TwoSizesTwoGroups, 20,
         "Not read enough concentration numbers on the C data set\n", 1},
        {"C with a negative time", "H 0 1 2\nC -1 1 2 3 4\n", TwoSizesTwoGroups, 64,
         "Have not read time step on the C data set\n", 1},
        {"more concentrations than a row holds", "H 0 1 2\nC 0 1 2 3 4\n",
         [] { TwoSizesTwoGroups(); NoSizes = 10; }, 19,
         "The C data set would store 10 * 2 concentrations (sediment sizes * number of inflow groups), a timei row "
         "holds at most 19\n",
         1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.code, Read(k.text, k.settings));
        EXPECT_EQ(k.rows, NoTimeiSteps);
        const std::string log = Log();
        // A file that is accepted must leave no line in the log at all.
        if (k.code == 0) {
            EXPECT_EQ("", log);
            continue;
        }
        // The code line and the message are checked as one piece, so they must follow each other
        // directly. For code 14 the message is empty and only the code line counts.
        EXPECT_TRUE(Contains(log, "Error in timei file: code " + std::to_string(k.code) + "\n" + k.message)) << log;
        // Code 11 has a status text of its own, which the test with 201 rows checks.
        if (k.code != 11) {
            EXPECT_EQ("Error in 'timei' file: code " + std::to_string(k.code) + " ", std::string(StatusLine));
        }
    }
}

// A time or discharge that is not a finite number within 1e30 ends the run naming the line, so
// that a nan time can never pass the check that times increase.
TEST_F(TimeiFile, ValuesThatAreNotFiniteNumbersAreRefused)
{
    const std::string unread = "' is not a number that can be read, accepted are finite numbers within 1e+30";
    // These rows fail on one value, and not because of their length. -1e308 is finite but beyond
    // 1e30, and 4294967297 is a number but too wide for the integer an O row needs.
    const std::pair<const char*, std::string> rows[] = {
        {"H nan 1 2\n", "nan" + unread},         {"H 10 inf 2\n", "inf" + unread},
        {"H 10 1 1e999\n", "1e999" + unread},    {"H -1e308 1 2\n", "-1e308" + unread},
        {"H 10 -inf 2\n", "-inf" + unread},      {"O 10 4294967297\n", "4294967297' is out of range for an integer"},
    };
    for (const auto& [row, message] : rows) {
        const std::string text = std::string("H 0 1 2\n") + row;
        SCOPED_TRACE(text);
        int result = 0;
        // Unlike the errors with a code, which ReadTimeiFile returns, an unreadable number ends
        // the run from inside the read. Hence ExitCodeOf, while `result` is never looked at.
        EXPECT_EQ(1, ExitCodeOf([&] { result = Read(text); }));
        EXPECT_TRUE(Contains(Log(), "Error in the 'timei' file, line 2: '" + message)) << Log();
    }
}

TEST_F(TimeiFile, RowsHoldTheirValues)
{
    ASSERT_EQ(0, Read("I 0 1 2 3 4 0.1 0.2 0.3 0.4\nJ 60 5 6 7 8 30 0.5 0.6 0.7 0.8\nD 0" + Nine + "\n", TwoSizesTwoGroups));
    EXPECT_DOUBLE_EQ(60.0, TimeiTimes[1]);
    EXPECT_DOUBLE_EQ(5.0, TimeiDischarges[1][0]);
    EXPECT_DOUBLE_EQ(6.0, TimeiDischarges[1][1]);
    EXPECT_DOUBLE_EQ(7.0, TimeiWaterLevel2[1]);
    EXPECT_DOUBLE_EQ(8.0, TimeiWaterLevel[1]);
    EXPECT_DOUBLE_EQ(30.0, TimeiTimeStep[1]);
    // size s of inflow group g at s + g NoSizes
    EXPECT_DOUBLE_EQ(0.1, TimeiConcentrations[0][1]);
    // Sizes count from 1 and groups from 0: size 2 of group 1 is at 2 + 1 * 2 = 4, the fourth
    // value of the row. In the J row, 0.7 is size 1 of group 1, at 1 + 1 * 2 = 3.
    EXPECT_DOUBLE_EQ(0.4, TimeiConcentrations[0][4]);
    EXPECT_DOUBLE_EQ(0.7, TimeiConcentrations[1][3]);
    EXPECT_DOUBLE_EQ(9.0, TimeiDischarges[0][9]);          // from the D data set
    EXPECT_EQ(1, TimeiStepFromFile);
    EXPECT_EQ(1, TimeiDischargesInUse);

    // M and N: their inflow concentrations from index 0, the water level with G 6.
    ASSERT_EQ(0, Read("M 0 60 4.5 5.5\nN 60 30" + Nine + " 12.5 6.5 7.5\n", [] {
        // With two M data sets, each row ends in two concentrations. ReferenceCell makes the N row
        // carry a water level after its nine discharges, so 12.5 is the level and 6.5 and 7.5 are
        // the concentrations. The M row has no such level: 4.5 and 5.5 are both concentrations.
        NoMDataSets = 2;
        ReferenceCell = 3;
    }));
    EXPECT_DOUBLE_EQ(5.5, TimeiConcentrations[0][1]);
    EXPECT_DOUBLE_EQ(9.0, TimeiDischarges[1][9]);
    EXPECT_DOUBLE_EQ(12.5, TimeiWaterLevel[1]);
    EXPECT_DOUBLE_EQ(7.5, TimeiConcentrations[1][1]);
}

TEST_F(TimeiFile, TooManyConcentrationsStoreNothing)
{
    ResetStore();
    TimeStep = 1.0;
    TwoSizesTwoGroups();
    // 10 sizes times 2 groups make 20 concentrations, one more than the 19 a row holds.
    NoSizes = 10;
    AllocateSmallGrid();
    // A mark that the reader must not overwrite. It has to be set between the allocation and the
    // read, so this test does the steps of Read() itself.
    TimeiTimes[0] = -5.0;
    dir.Write("timei", "I 7 1 2 3 4\n");
    EXPECT_EQ(19, ReadTimeiFile());
    EXPECT_DOUBLE_EQ(-5.0, TimeiTimes[0]);
}

TEST_F(TimeiFile, TwoHundredRowsFitTheDefaultF81)
{
    // The limit itself is allowed: 200 rows pass, and row 201 is the first to give code 11.
    EXPECT_EQ(0, Read(Repeated("H  1 2\n", 200, 1)));
    EXPECT_EQ(200, NoTimeiSteps);
    EXPECT_EQ(11, Read(Repeated("H  1 2\n", 201, 1)));
    EXPECT_STREQ("Error in 'timei': use F 81 or increase its value", StatusLine);
    EXPECT_TRUE(Contains(Log(), "or increase its existing valueHave read 201 data sets from timei file: \n"));
}

TEST_F(TimeiFile, ErrorReportListsTheRowsRead)
{
    // Time 30 is below the 60 of the row before it, so the H row is refused and the report lists
    // just the two D rows. The 1.5 in the second row shows that each line prints its own
    // discharges.
    EXPECT_EQ(9, Read("D 0" + Nine + "\nD 60 1.5 2 3 4 5 6 7 8 9\nH 30 1 2\n"));
    EXPECT_EQ("Error in timei file: code 9\n"
              "The times on the data set are not in increasing order\n"
              "Have read 2 data sets from timei file: \n"
              "0.000000  1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000\n"
              "60.000000  1.500000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000\n",
              Log());
    // The refused row has not replaced the last accepted time.
    EXPECT_DOUBLE_EQ(60.0, TimeiTimes[1]);
}

TEST_F(TimeiFile, ConditionalValues)
{
    // Values that a row must carry only under certain settings. Where the setting is on, leaving
    // them out gives a code; where it is off, as for wind without F 52, extra numbers are passed
    // over without an error.
    const struct {
        const char* what;
        std::string text;
        void (*settings)();
        int code;
        // A function and not a pointer to the value, because each Read allocates the tables anew
        // and the place to look at is known only afterwards. It is null for the rows that end with
        // an error, where no value is checked.
        double (*stored)();
        // For the wind row this is the sum of the first and third values, 5.5 + 0.8 = 6.3, so one
        // number checks both ends of the triple.
        double expected;
    } cases[] = {
        {"wind in a transient run with F 52", "I 0 1 2 3 4 5.5 0.6 0.8\n", [] { Wind[0] = 2.0; }, 0,
         [] { return TimeiWind[0][0] + TimeiWind[0][2]; }, 6.3},
        {"no wind without F 52: the values are passed over", "I 0 1 2 3 4 5.5 0.6 0.8\n", nullptr, 0,
         [] { return TimeiWind[0][0]; }, 0.0},
        {"wind missing", "I 0 1 2 3 4 5.5\n", [] { Wind[0] = 2.0; }, 12, nullptr, 0},
        {"irradiance with process 42", "J 0 1 2 3 4 60 250\n",
         [] { QProcessNo = 1; QProcess[0].type = 42; }, 0, [] { return TimeiIrradiance[0]; }, 250.0},
        {"irradiance missing", "M 0 60\n", [] { QProcessNo = 1; QProcess[0].type = 6100; }, 13, nullptr, 0},
        {"process 1060", "M 0 60 7.5\n", [] { QProcessNo = 1; QProcess[0].type = 1060; }, 0,
         [] { return TimeiProcess1060Value[0]; }, 7.5},
        {"process 1060 missing", "N 0 60" + Nine + "\n", [] { QProcessNo = 1; QProcess[0].type = 1060; }, 14,
         nullptr, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.code, Read(k.text, k.settings));
        if (k.stored) {
            EXPECT_DOUBLE_EQ(k.expected, k.stored());
        }
    }
}

TEST_F(TimeiFile, MonitoringEvents)
{
    std::string items25, items26;
    // Items are a letter and a number: " u 1" to " u 25", the most that one O data set may hold.
    // The v item makes it 26.
    for (int q = 0; q < 25; ++q) items25 += " u " + std::to_string(q + 1);
    items26 = items25 + " v 3";
    std::string twentyOne;
    // Times 0 to 20 keep the events in order, so only their number can be the reason for code 7.
    for (int e = 0; e < 21; ++e) twentyOne += "O " + std::to_string(e) + " 1 d 4\n";
    const struct {
        const char* what;
        std::string text;
        int code;
        // Events stored when the read ends. A refused O data set is not counted: the 21st leaves
        // 20, and a falling time leaves the 1 before it.
        int events;
    } cases[] = {
        {"25 items", "O 0 25" + items25 + "\n", 0, 1},
        {"26 items", "O 0 26" + items26 + "\n", 1, 0},
        {"the 21st O data set", twentyOne, 7, 20},
        {"a negative time", "O -1 1 d 4\n", 2, 0},
        {"a time below the previous event's", "O 10 1 d 4\nO 5 1 d 4\n", 3, 1},
        {"a negative number", "O 0 1 d -4\n", 4, 0},
        {"a letter outside the list", "O 0 1 x 4\n", 5, 0},
        {"h and z on grid columns", "O 0 2 h 2 3 z 8 6\n", 0, 1},
        {"h at i = NoGridLinesI + 1", "O 0 1 h 9 3\n", 6, 0},
        {"z at j = 0", "O 0 1 z 2 0\n", 6, 0},
        {"c with a size beyond NoSizes", "O 0 1 c 5 2\n", 6, 0},
        {"q with component NoComponents", "O 0 1 q 5 2\n", 17, 0},
        {"q with the last component", "O 0 1 q 5 1\n", 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Components count from 0, so with NoComponents = 2 the last valid one is 1, and "q 5 2"
        // gives code 17.
        EXPECT_EQ(k.code, Read(k.text, [] { NoComponents = 2; }));
        EXPECT_EQ(k.events, NoOutputEvents);
    }
    // These two checks look at the event left by the last row of the table, so the row with q 5 1
    // has to stay last.
    EXPECT_EQ('q', TimeiOutputEvents[0].letter[0]);
    EXPECT_EQ(1, TimeiOutputEvents[0].index[0]);

    // The message counts items and data sets from 1: h is the second item of the first O data set.
    // The limits 8 and 6 are the last grid lines, which is why "z 8 6" passes in the table.
    EXPECT_EQ(6, Read("O 0 2 d 4 h 9 3\n"));
    EXPECT_TRUE(Contains(Log(), "Error in timei: item 2 ('h') of O data set 1 names column i = 9, j = 3, accepted 1 to 8 "
                                "and 1 to 6\nError in timei file: code 6\n"))
        << Log();
    ASSERT_EQ(0, Read("O 0 2 h 2 3 c 7 1\n"));
    const TimeiOutputEvent& e = TimeiOutputEvents[0];
    EXPECT_EQ(2, e.gridI[0]);
    EXPECT_EQ(3, e.gridJ[0]);
    // For h the cell number is the i of its column, 2. For c it is the 7, and the size goes into
    // index. All these arrays are indexed by item, from 0.
    EXPECT_EQ(2, e.number[0]);
    EXPECT_EQ(7, e.number[1]);
    EXPECT_EQ(1, e.index[1]);
}

// ---- the task driver's timei step ----

static int SedimentLoop() { return 0; }

TEST_F(TimeiFile, SedimentInflowFromTimeiAndMDataSetsEndsTheRun)
{
    // A stub for S, so that the driver gets as far as its timei step without a real sediment
    // computation.
    Tasks.byLetter['S' - 'A'] = SedimentLoop;
    dir.Write("timei", "D 0" + Nine + "\nD 600" + Nine + "\n");
    dir.Write("control", "F 17 60\nF 37 1\nF 64 11\nM 1 1 5.0\nF 2 S\n");
    // Here the exit code is seen as passed, -6, not reduced to 8 bits as in a whole run. The D
    // rows carry discharges only; together with the M data set they are already refused.
    EXPECT_EQ(-6, ExitCodeOf([] { RunTasks(); }));
    EXPECT_TRUE(EndsWith(Log(), "Error: Sediment inflow can not be specified in both the timei file and\n"
                                "on the M data sets in the control file\n\n"))
        << Log();
}

TEST_F(TimeiFile, ASteadyRunNeverReadsTimei)
{
    Tasks.byLetter['S' - 'A'] = SedimentLoop;
    // The file is there, so the silence of the log about timei cannot come from a missing file.
    // What keeps it unread is that the control file has no F 17.
    dir.Write("timei", "H -1 1 2\n");
    dir.Write("control", "F 2 SS\n");
    EXPECT_FALSE(ExitCodeOf([] { RunTasks(); }));
    EXPECT_FALSE(Contains(Log(), "timei"));
}

TEST(TimeiRun, ABadTimeiStopsTheTransientRunBeforeW)
{
    const std::string example = ReadWholeFile(std::string(FLUMO_EXAMPLES) + "/channel/control");
    const std::string grid = ReadWholeFile(std::string(FLUMO_EXAMPLES) + "/channel/unstruc");
    // The lines are added after the example's own. F 17 1 makes the run transient, so timei is
    // read, and K 1 2 limits it to two iterations to keep the test short.
    const std::string control = example + "F 2 UW\nF 17 1\nK 1 2\n";

    // The second H row lacks its last value, which gives code 65 although the first row is good.
    const FlumoRun bad = RunFlumo({{"control", control}, {"unstruc", grid}, {"timei", "H 0 1 1\nH 5 1\n"}});
    EXPECT_EQ(1, bad.status);
    const std::string log = bad.File("boogie.mpi1");
    // Task U has logged its heading, so the run got past the start; that "Iter: 1," is absent
    // shows that W never began.
    EXPECT_TRUE(Contains(log, "In ReadUnstructure:")) << log;
    EXPECT_TRUE(Contains(log, "Error in timei file: code 65\n"));
    EXPECT_FALSE(Contains(log, "Iter: 1,"));

    // The same run with a complete second row: it ends with 0 and reaches iteration 2, so the stop
    // above is due to timei alone.
    const FlumoRun good = RunFlumo({{"control", control}, {"unstruc", grid}, {"timei", "H 0 1 1\nH 100 1 1\n"}});
    EXPECT_EQ(0, good.status) << good.File("boogie.mpi1");
    EXPECT_TRUE(Contains(good.File("boogie.mpi1"), "Iter: 2,"));
}
