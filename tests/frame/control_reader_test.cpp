// The syntax of the control file: where data sets start, how values are read, what is refused.
#include <cstring>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "helpers/reader_fixture.h"

using ControlReader = StoreTest;

TEST_F(ControlReader, NoDataSetGivesDefaultsAndHeadsTheLog)
{
    ASSERT_FALSE(ReadControl("no values given\n"));
    EXPECT_EQ(1, RunChoicePasses);
    EXPECT_EQ(300, NoGridLinesI);
    EXPECT_EQ(11, NoLevels);
    EXPECT_EQ(0, std::memcmp(RunChoice, std::string(20, '\0').data(), 20));
    const std::string log = Log();
    EXPECT_EQ(0u, log.find("FLUMO 2 2012 output file. MPI block no. 1\nIn kread \n\n"));
    EXPECT_NE(std::string::npos, log.find("TurbulenceModel = 0 (F 24)\nNumber of threads: 0 (F 206)\n"));
    EXPECT_NE(std::string::npos, log.find("Have allocated        19.37 Mbytes structured arrays\n"));
    EXPECT_STREQ(" Have read data file    ", StatusLine);
}

TEST_F(ControlReader, DataSetsStartWhereverTheirLetterStands)
{
    // G 1 across three lines; F 20 after 40,000 comment characters; a lone F is comment text;
    // a value that cannot be read stops G 1 and the next letter starts its own data set.
    const std::string comment(40000, 'x');
    ASSERT_FALSE(ReadControl("G 1\n 10\n 20 5 3 \n" + comment + " F F 20 4\n"));
    EXPECT_EQ(10, NoGridLinesI);
    EXPECT_EQ(20, NoGridLinesJ);
    EXPECT_EQ(5, NoLevels);
    EXPECT_EQ(3, NoSizes);
    EXPECT_EQ(4, RunChoicePasses);

    ResetStore();
    ASSERT_FALSE(ReadControl("G 1 12 x F 20 2 lower-case comment\n"));
    EXPECT_EQ(12, NoGridLinesI);
    EXPECT_EQ(300, NoGridLinesJ);
    EXPECT_EQ(2, RunChoicePasses);
}

TEST_F(ControlReader, NumbersWithoutACaseArePassedOver)
{
    ASSERT_FALSE(ReadControl("F 400 1\nG 70 2\nK 9 3\nW 9 4\nP 20 5\nP 17\nF 20 3\n"));
    EXPECT_EQ(3, RunChoicePasses);
}

TEST_F(ControlReader, PNumberOfZeroOrLessIsRefused)
{
    for (const char* text : {"P 0\n", "P -3\n"}) {
        SCOPED_TRACE(text);
        ResetStore();
        EXPECT_EQ(-1, ReadControl(text));
        const int number = text[2] == '0' ? 0 : -3;
        EXPECT_NE(std::string::npos,
                  Log().find("Error in boogie file: data set P " + std::to_string(number) + " does not exist\n\n"));
    }
}

// Numbers go through the one scanner: nan, inf and values beyond 1e30 or beyond an integer end the
// run naming the data set, the line and the value; so do data-set numbers of 0 or below or beyond
// an integer, and negative K 1 counts.
TEST_F(ControlReader, UnreadableNumbersAndCountsOutOfRangeAreRefused)
{
    const struct { const char* text; const char* log; } cases[] = {
        {"F 16 nan\n", "Error for F 16 in control, line 1: 'nan' is not a number that can be read"},
        {"F 20 2\nK 1 nan\n", "Error for K 1 in control, line 2: 'nan' is not a number that can be read"},
        {"K 1 3 inf\n", "Error for K 1 in control, line 1: 'inf' is not a number"},
        {"W 1 50 1 inf\n", "Error for W 1 in control, line 1: 'inf' is not a number"},
        {"W 1 50\n 1 -INF\n", "Error for W 1 in control, line 2: '-INF' is not a number"},
        {"F 16 1e31\n", "Error for F 16 in control, line 1: '1e31' is not a number that can be read, accepted are "
                        "finite numbers within 1e+30 in magnitude (whole numbers where an integer stands)\n"
                        "Error for F 16 in control\n"},
        {"K 1 1e31\n", "Error for K 1 in control, line 1: '1e31' is not a number"},
        {"K 1 -1\n", "Input error for K 1 in control\nValue 1 of the data set is -1, accepted 0 and above\n"},
        {"K 1 10 -1\n", "Input error for K 1 in control\nValue 2 of the data set is -1, accepted 0 and above\n"},
        {"K 3 0.5 0.5 9 0.5 0.5 0.5\n", "Input error for K 3 in control"},
        {"F 20 2\nK 0\n", "Error in control file, line 2: data set K 0 does not exist, its numbers start at 1\n"},
        {"K -1 5\n", "Error in control file, line 1: data set K -1 does not exist"},
        {"K 1e31 5\n", "Error in control file, line 1: 'K 1e31' is not a data set, its number must be a whole number"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(k.text));
        EXPECT_NE(std::string::npos, Log().find(k.log)) << Log();
    }
    // Words that merely begin like them are comment text after a complete data set.
    ResetStore();
    ASSERT_FALSE(ReadControl("F 16 0.05 information\nK 1 0 20 nano\nF 20 2\n"));
    EXPECT_EQ(0, iterGlobalMax);
    EXPECT_EQ(2, RunChoicePasses);
}

TEST_F(ControlReader, TaskLettersKeepTheBlankAndTheLineEnd)
{
    ASSERT_FALSE(ReadControl("F 2 UWM\nF 20 2\n"));
    EXPECT_EQ(std::string(" UWM\n"), std::string(RunChoice, 5));
    EXPECT_EQ(' ', RunChoice[5]);                  // the rest is blank
    EXPECT_EQ(2, RunChoicePasses);

    ResetStore();                                  // a longer line: only 20 characters are stored
    ASSERT_FALSE(ReadControl("F 2 ABCDEFGHIJKLMNOPQRSTUVW\n"));
    EXPECT_EQ(std::string(" ABCDEFGHIJKLMNOPQRS"), std::string(RunChoice, 20));
}

TEST_F(ControlReader, OptionLettersSetTheirFlagsAndEndAtTheLineEnd)
{
    ASSERT_FALSE(ReadControl("F 7 PBAC\nF 20 5\n"));
    EXPECT_EQ(1, ExtraFrictionMode);
    EXPECT_EQ(1, ConcRijnVariant);
    EXPECT_EQ(0, RunOptionA);
    EXPECT_EQ(0, RunOptionC);
    EXPECT_EQ(5, RunChoicePasses);

    for (const char* text : {"F 7 F\n", "F 7 NS\n"}) {
        SCOPED_TRACE(text);
        ResetStore();
        EXPECT_EQ(-1, ReadControl(text));
        EXPECT_NE(std::string::npos, Log().find("Error for F 7 data set in control file\n"));
    }
}

TEST_F(ControlReader, TitleKeepsSixtyEightCharacters)
{
    const std::string line(100, 'a');
    ASSERT_FALSE(ReadControl("T" + line + "\nF 20 2\n"));
    EXPECT_EQ(line.substr(0, 68) + " ", std::string(Title + 1));
    EXPECT_EQ(2, RunChoicePasses);                 // the rest of the long line is comment text
}

TEST_F(ControlReader, GridSizesOutsideTheirRangesAreRefused)
{
    const struct { const char* text; bool ok; } cases[] = {
        {"G 1 4 4 2 0\n", true},  {"G 1 3 10 11 1\n", false}, {"G 1 10 3 11 1\n", false},
        {"G 1 10 10 1 1\n", false}, {"G 1 10 10 11 51\n", false}, {"G 1 10 10 11 -1\n", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        const auto code = ReadControl(k.text);
        if (k.ok) {
            EXPECT_FALSE(code);
        } else {
            EXPECT_EQ(1, code);
            EXPECT_NE(std::string::npos, Log().find("Input error for G 1 in control"));
        }
    }
}

TEST_F(ControlReader, TooManyLevelsAreRefusedBeforeAllocation)
{
    EXPECT_EQ(-2, ReadControl("G 1 10 10 998 1\n"));
    EXPECT_NE(std::string::npos, Log().find("Error - increase zdistrib array, nz = 1000\n"));
    EXPECT_EQ(nullptr, GridX);

    // Sizes whose arrays cannot be addressed are refused by G 1 itself, before anything is allocated.
    for (const char* g1 : {"G 1 10 10 2147483647 1\n", "G 1 2147483000 10 10 1\n", "G 1 536870911 536870911 4 1\n"}) {
        SCOPED_TRACE(g1);
        ResetStore();
        EXPECT_EQ(1, ReadControl(g1));
        EXPECT_NE(std::string::npos, Log().find("Input error for G 1 in control\nSizes ")) << Log();
        EXPECT_NE(std::string::npos, Log().find("each at most 536870911"));
        EXPECT_EQ(std::string::npos, Log().find("Have allocated"));
        EXPECT_EQ(nullptr, GridX);
    }
}

// The second pass starts a B data set only where the first pass met a B outside every data set.
static std::string BValuesSeen;
static void RecordBDataSet(FILE* f)
{
    int block = -1;
    if (std::fscanf(f, " %d", &block) == 1) BValuesSeen += std::to_string(block) + ";";
}

TEST_F(ControlReader, SecondPassReadsOnlyBDataSetsOutsideOtherValues)
{
    BDataSetReader = RecordBDataSet;
    BValuesSeen.clear();
    ASSERT_FALSE(ReadControl("T Bridge 7 title\nF 2 YB 8\nB 1 2 3 4 5\nxB 2 comment\n"));
    EXPECT_EQ("1;2;", BValuesSeen);
}

TEST_F(ControlReader, DefaultStructuredGridFollowsTheWaterLevel)
{
    ASSERT_FALSE(ReadControl("G 1 10 5 11 1\n"));
    ASSERT_NE(nullptr, ColumnLevels);
    EXPECT_DOUBLE_EQ(11.0, GridX[11][6]);
    EXPECT_DOUBLE_EQ(6.0, GridY[11][6]);
    for (int k = 1; k <= 11; ++k) EXPECT_NEAR(0.1 * (k - 1), ColumnLevels[11][6][k], 1e-12);
    EXPECT_DOUBLE_EQ(1.0, ColumnLevels[11][6][12]);
    EXPECT_DOUBLE_EQ(-10.0, NodePlanes[3][11][6]);
}

TEST_F(ControlReader, AuxiliaryFilesAreReadWhenPresent)
{
    ASSERT_FALSE(ReadControl("F 20 1\n"));
    EXPECT_NE(std::string::npos, Log().find("Have not used inflow file\n"));
    EXPECT_EQ(std::string::npos, Log().find("Inspace file read"));

    ResetStore();
    dir.Write("inflow", "D 1 1 0 0 0 0 0\n");
    dir.Write("inspace", "A 1\n");
    ASSERT_FALSE(ReadControl("F 20 1\n"));
    EXPECT_NE(std::string::npos,
              Log().find("Have read 1 points in a 1 x 1 array from inflow file\nInspace file read: \n"));
}

TEST_F(ControlReader, IntegersBeyondThirtyTwoBitsAndInfiniteValuesAreRefused)
{
    // 4294967301 would wrap to 5, inside the accepted range; "inf" is a word, not a value.
    EXPECT_EQ(1, ReadControl("G 1 4294967301 10 11 1\n"));
    EXPECT_NE(std::string::npos, Log().find("Input error for G 1 in control"));
    ResetStore();
    EXPECT_EQ(1, ReadControl("F 17 inf\n"));
    EXPECT_NE(std::string::npos, Log().find("Error for F 17 in control"));
}

// A data set short of values never swallows the letter after it: inf and nan are not numbers.
TEST_F(ControlReader, ShortDataSetLeavesTheNextDataSetToBeRead)
{
    const struct { const char* text; const char* what; } cases[] = {
        {"G 1 10 10 5 2\nL 3 1.5 2\nN 0 1 0.25\nN 0 2 0.75\n", "N"},
        {"G 1 10 10 5 2\nL 3 1.5\nI 1 0.0\n", "I"},
        {"G 1 10 10 5 2\nL 3 1.5 2\nT INFlow and NaN test\n", "T"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        ASSERT_FALSE(ReadControl(k.text)) << Log();
        EXPECT_EQ(1.5, LValues[0]);
        if (std::strcmp(k.what, "N") == 0) {
            EXPECT_EQ(0.25, GrainFraction[0][1]);
        }
        if (std::strcmp(k.what, "I") == 0) {
            EXPECT_NE(std::string::npos, Log().find("Warning, the values on the I data set"));
        }
        if (std::strcmp(k.what, "T") == 0) {
            EXPECT_NE(nullptr, std::strstr(Title + 1, "INFlow and NaN test"));
        }
    }
}

// Hand-written integer reads take 64 bits and refuse what does not fit, never storing a wrapped value.
TEST_F(ControlReader, HandWrittenIntegersBeyondTheirTypeAreRefused)
{
    const char* head = "G 1 10 10 5 2\nF 50 2\n";
    const struct { const char* dataSet; const char* message; } cases[] = {
        {"F 131 %s 0.5\n", "Error for F 131 in control"},
        {"Q 1 %s 0\n", "Q 1"},
        {"G 14 %s 1 2 2 2 2 2\n", "Input error for G 14 in control"},
        {"B %s 2 5 2 5\n", "Input error for B in control"},
    };
    for (const auto& k : cases)
        for (const char* value : {"4294967301", "-2147483649", "1e30"}) {
            char dataSet[96];
            std::snprintf(dataSet, sizeof dataSet, k.dataSet, value);
            SCOPED_TRACE(dataSet);
            ResetStore();
            EXPECT_NE(0, ReadControl(std::string(head) + dataSet));
            EXPECT_NE(std::string::npos, Log().find(k.message)) << Log();
        }
}
