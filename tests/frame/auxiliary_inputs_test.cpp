// The auxiliary input files of kread: geodata's level range, cyclic, inflow and inspace.
#include <cstdio>
#include <string>

#include "common/reader_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "helpers/reader_fixture.h"

using AuxiliaryInputs = StoreTest;

namespace {

// Lines "k U k eps" for levels 1..n.
std::string CyclicLines(int n)
{
    // Each line carries its own position as its level, so no mismatched level stops the reader
    // early. For n = 2 the text is "1 1 0.01 0.001" and "2 1 0.01 0.001"; n = 0 gives an empty
    // text.
    std::string t;
    for (int k = 1; k <= n; ++k) t += std::to_string(k) + " 1 0.01 0.001\n";
    return t;
}

}  // namespace

// The control text holds no W 1, so the water level comes from geodata: one above the highest
// point, 110 + 1 = 111, while zdistrib spans the points from lowest to highest. The file has to be
// written before ReadControl, which looks for it while reading.
TEST_F(AuxiliaryInputs, GeodataWithoutW1SetsWaterLevelAndZdistrib)
{
    // z from 100 to 110 in no particular order; the default grid then rises to the new level.
    std::string geodata;
    for (int z : {105, 100, 103, 110, 101, 107}) geodata += "E 1.5 2.5 " + std::to_string(z) + "\n";
    dir.Write("geodata", geodata);
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\n"));
    EXPECT_DOUBLE_EQ(111.0, InitialWaterLevel);
    // Eleven levels over 100 to 110 leave ten steps of 1.0: k = 1 gives 100 and k = 11 gives 110.
    for (int k = 1; k <= 11; ++k) EXPECT_DOUBLE_EQ(99.0 + k, zdistrib[k]) << "k " << k;
    // The top of the grid lies at the water level of 111, not at zdistrib[11], which is 110.
    EXPECT_DOUBLE_EQ(111.0, ColumnLevels[11][6][11]);
}

// Missing E records are a warning and not an error, so ReadControl must still return zero. The
// water level of 1.0 and the zdistrib range 0 to 1 are the defaults.
TEST_F(AuxiliaryInputs, GeodataWithoutPointsWarnsAndChangesNothing)
{
    dir.Write("geodata", "S 0 0 10 10\nZ\n");
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\n"));
    EXPECT_TRUE(Contains(Log(), "Warning: no E record could be read from geodata"));
    EXPECT_DOUBLE_EQ(1.0, InitialWaterLevel);
    EXPECT_DOUBLE_EQ(0.0, zdistrib[1]);
    EXPECT_DOUBLE_EQ(1.0, zdistrib[11]);
}

TEST_F(AuxiliaryInputs, CyclicStopsAfterALineWhoseLevelIsNotItsOwn)
{
    // The third line says 5: its values go to level 3, and the fourth line is not read.
    dir.Write("cyclic", "1 0.1 0.01 0.001\n2 0.2 0.02 0.002\n5 0.5 0.05 0.005\n4 0.4 0.04 0.004\n");
    // A marker that would become 0.4 if the fourth line were stored. It has to be set before the
    // read and must come through unchanged.
    CyclicU[4] = -7.0;
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\nF 174 1\n"));
    EXPECT_DOUBLE_EQ(0.5, CyclicU[3]);
    EXPECT_DOUBLE_EQ(0.05, CyclicK[3]);
    EXPECT_DOUBLE_EQ(0.005, CyclicEps[3]);
    EXPECT_DOUBLE_EQ(-7.0, CyclicU[4]);
    // The number logged is the level on the last line read, here 5, and not the count of three
    // lines.
    EXPECT_TRUE(Contains(Log(), "Have read 5 points from cyclic file\n"));
    EXPECT_EQ(1, CyclicRead);

    // Without F 174 the file is not looked at.
    ResetStore();
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\n"));
    EXPECT_FALSE(Contains(Log(), "cyclic file"));
    EXPECT_EQ(0, CyclicRead);
}

TEST_F(AuxiliaryInputs, CyclicLevelsBeyondTheProfilesAreRefused)
{
    // The profiles hold levels 1 to 499: a 500th line is refused even when NoLevels allows it.
    dir.Write("cyclic", CyclicLines(499));
    // NoLevels is 600 in both halves, so the size of the profiles is the limit under test and not
    // the grid. 499 is the last level that fits and 500 the first that does not.
    ASSERT_FALSE(ReadControl("G 1 10 5 600 1\nF 174 1\n"));
    EXPECT_TRUE(Contains(Log(), "Have read 499 points from cyclic file\n"));

    ResetStore();
    dir.Write("cyclic", CyclicLines(500));
    EXPECT_EQ(1, ReadControl("G 1 10 5 600 1\nF 174 1\n"));
    EXPECT_TRUE(Contains(Log(), "cyclic file: level 500 lies beyond the profiles, which hold levels 1 to 499\n"));
}

TEST_F(AuxiliaryInputs, InflowFillsItsProfiles)
{
    dir.Write("inflow", "D 3 2 1 2 3 4 5\nD 1 4 6 7 8 9 10\n");
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\n"));
    EXPECT_DOUBLE_EQ(1.0, InflowU[3][2]);
    EXPECT_DOUBLE_EQ(2.0, InflowV[3][2]);
    EXPECT_DOUBLE_EQ(4.0, InflowK[3][2]);
    EXPECT_DOUBLE_EQ(10.0, InflowEps[1][4]);
    // The array size is the largest value of each index taken separately, max(3, 1) by max(2, 4),
    // so two points give 3 x 4.
    EXPECT_EQ(3, NoInflowPoints);
    EXPECT_EQ(4, NoInflowLevels);
    EXPECT_TRUE(Contains(Log(), "Have read 2 points in a 3 x 4 array from inflow file\n"));

    // A blank before the first D ends the file without a message.
    ResetStore();
    // The same record filled [3][2] above, so the leading blank alone makes the difference.
    dir.Write("inflow", " D 3 2 1 2 3 4 5\n");
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\n"));
    EXPECT_TRUE(Contains(Log(), "Have read 0 points in a 0 x 0 array from inflow file\n"));
}

TEST_F(AuxiliaryInputs, InspaceFillsProfilesOrTimeSeries)
{
    const std::string ten = " 1 2 3 4 5 6 7 8 9 10\n";
    dir.Write("inspace", "A 1\nB 1" + ten + "comment\n");
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\n"));
    EXPECT_EQ(1, InspaceFlag);
    EXPECT_DOUBLE_EQ(1.0, InspaceProfiles[1][1]);
    EXPECT_DOUBLE_EQ(10.0, InspaceProfiles[1][10]);
    EXPECT_TRUE(Contains(Log(), "Inspace file read: \n"));

    // F 294 1: two times fit, each with its coefficient set.
    ResetStore();
    // The indices of the concentrations are time, then the number after C, then the value, all
    // from 1: 3 is the third value at time 0 and 20 the tenth at time 3600.
    dir.Write("inspace", "A 1\nT 0\nC 1" + ten + "T 3600\nC 1 11 12 13 14 15 16 17 18 19 20\n");
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\nF 294 1\n"));
    EXPECT_EQ(2, NoInspaceTimes);
    EXPECT_DOUBLE_EQ(3600.0, InspaceTimes[2]);
    EXPECT_DOUBLE_EQ(3.0, InspaceConcentrations[1][1][3]);
    EXPECT_DOUBLE_EQ(20.0, InspaceConcentrations[2][1][10]);
}

TEST_F(AuxiliaryInputs, InflowAndInspaceRefusalsEndWithTheirCodes)
{
    const std::string ten = " 1 2 3 4 5 6 7 8 9 10\n";
    // file and text make the input file, control the control file; code must match exactly, while
    // message need only occur in the log. 4294967301 is 2^32 + 5 and would wrap to 5, inside the
    // accepted range, so a narrowed index would be taken without notice. With F 294 1 two times
    // fit, hence the third T gives -10.
    const struct {
        const char* file;
        std::string text;
        std::string control;
        int code;
        std::string message;
    } cases[] = {
        {"inflow", "X 1 1 0 0 0 0 0\n", "", -8, "Error in reading inflow file, the D data set has to be used\n"},
        {"inflow", "D 500 1 0 0 0 0 0\n", "", -2, "too large indexes in inflow file: 500 1\n"},
        {"inflow", "D 1 50 0 0 0 0 0\n", "", -2, "too large indexes in inflow file: 1 50\n"},
        {"inflow", "D -1 1 0 0 0 0 0\n", "", -2, "inflow file: -1 1 (accepted 0 to 499 and 0 to 49)\n"},
        // indices beyond 32 bits are never wrapped into the table
        {"inflow", "D 4294967301 1 0 0 0 0 0\n", "", -2, "too large indexes in inflow file: 4294967301 1\n"},
        {"inflow", "D 1 -2147483649 0 0 0 0 0\n", "", -2, "inflow file: 1 -2147483649 (accepted 0 to 499"},
        {"inflow", "D 1e30 1 0 0 0 0 0\n", "", 1, "Error in the 'inflow' file, line 1: '1e30' is out of range for an integer\n"},
        {"inflow", "D 3 2 1 2 3 4\n", "", -3,
         "Error in reading inflow file for line: 3 2\nNote that five floating point numbers must be given\n"},
        {"inspace", "A 0\n", "", -8, "the A data set has to be used with an integer\n"},
        {"inspace", "A 1 B 2" + ten, "", -8, "not correct first integer on the B data set\n"},
        {"inspace", "A 1 B 1 1 2 3\n", "", -8, "not enough data on the B data set\n"},
        {"inspace", "A 1 B 20" + ten, "G 1 10 5 11 20\n", -8, "the B data set gives a size above 19"},
        {"inspace", "A 1 B 1" + ten, "F 294 2\n", -12, "file can not be used with the F 294 data set"},
        {"inspace", "A 1 T 5\n", "", -9, "the T data set has to be used together with the F 294 data set\n"},
        {"inspace", "A 1 C 1" + ten, "", -9, "the C data set has to be used together with the F 294 data set\n"},
        {"inspace", "A 1 T 1 T 2 T 3\n", "F 294 1\n", -10, "Error in reading inspace file, increase F 294 integer\n"},
        {"inspace", "A 1 T 2 T 1\n", "F 294 3\n", -11, "time steps has to increase for time step 2\n"},
        {"inspace", "A 1 C 1" + ten, "F 294 1\n", -8, "the C data set has to follow a T data set\n"},
        {"inspace", "A 1 T 5 C 2" + ten, "F 294 1\n", -8,
         "not correct first integer on the C data set\nfor time step 5.000000\n\n"},
        {"inspace", "A 1 T 5 C 20" + ten, "G 1 10 5 11 20\nF 294 1\n", -8, "the C data set gives a size above 19"},
        {"inspace", "A 1 T 5 C 1 1 2 3\n", "F 294 1\n", -8,
         "not enough data on the C data set\nfor time step 5.000000, size no: 1, point no: 4\n\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.file) + ": " + k.text);
        ResetStore();
        dir.Write(k.file, k.text);
        EXPECT_EQ(k.code, ReadControl(k.control));
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
        // inflow and inspace are read whenever they exist, so a refused file left in place could
        // end the next case before its own file is reached.
        std::remove((dir.Path() / k.file).c_str());
    }
}

// A value that is not finite or beyond 1e30 is refused by every auxiliary reader, naming the file,
// its line and the value; a nan time can no longer slip past the check that times increase.
TEST_F(AuxiliaryInputs, ValuesThatAreNotFiniteNumbersAreRefused)
{
    const struct { const char* file; const char* before; const char* after; const char* control; } readers[] = {
        {"geodata", "E 1 2 3\nE 4 5 ", "\n", ""},
        {"cyclic", "1 0.1 0.01 0.001\n2 ", " 0.02 0.002\n", "F 174 1\n"},
        {"inflow", "D 1 1 1 2 3 4 5\nD 2 1 1 ", " 3 4 5\n", ""},
        {"inspace", "A 1\nT 0 T ", "\n", "F 294 3\n"},
    };
    for (const auto& r : readers)
        for (const char* value : {"nan", "inf", "1e999", "-1e308"}) {
            // 1e999 overflows a double, while -1e308 is finite and fails on the limit of 1e30. For
            // cyclic and nan the second line becomes "2 nan 0.02 0.002".
            const std::string text = std::string(r.before) + value + r.after;
            SCOPED_TRACE(std::string(r.file) + ": " + text);
            ResetStore();
            dir.Write(r.file, text);
            EXPECT_NE(0, ReadControl(r.control));
            const std::string where = std::string("Error in the '") + r.file + "' file, line 2: '";
            EXPECT_TRUE(Contains(Log(), where)) << Log();
            EXPECT_TRUE(Contains(Log(), "accepted are finite numbers within 1e+30"));
            std::remove((dir.Path() / r.file).c_str());
        }
}
