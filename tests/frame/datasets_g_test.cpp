// The G data sets: accepted and refused values, record tables and their limits, the lists and
// the checks that are repeated once the first pass is over.
#include <optional>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"

using DataSetsG = StoreTest;

// Every case runs on a 10 x 8 grid of 4 levels and 2 sediment sizes.
TEST_F(DataSetsG, AcceptOrRefuseTheirValues)
{
    // A code of 0 marks an accepted row. With the grid of 10 x 8 x 4, G 2 goes up to the sizes
    // themselves (10 and 8), G 10, G 11 and G 13 to one more (11, 9 and 5), and G 4 to four more
    // (14, 12 and 8). The numbers in the messages count differently: G 24 counts its variables
    // from 0, while G 25 counts integers from 1 with the leading count included, so the 21 in G 25
    // 3 1 2 21 is integer no. 4.
    const struct { const char* text; int code; const char* message; } cases[] = {
        {"G 2 2 10 2 8", 0, ""},
        {"G 2 2 11 2 8", 1, "Input error for G 2 in control"},
        {"G 2 1 5 2 5", 1, "Input error for G 2 in control"},
        {"G 2 5 4 2 8", 1, "Input error for G 2 in control"},
        {"G 3 0 0 1 2", 0, ""},
        {"G 3 0 2 1 3", 1, "Input error for G 3 in control"},
        {"G 3 -1 0 1 2", 1, "Input error for G 3 in control"},
        {"G 3 0 1 2\n", 1, "Input error for G 3 in control"},
        {"G 4 14 12 8 0.5 0.7", 0, ""},
        {"G 4 15 0 0 1 1", 1, "Input error for G 4 in control"},
        {"G 4 0 0 -1 1 1", 1, "Input error for G 4 in control"},
        {"G 5 1 2 1 2 1 2 0.1 0.2", 0, ""},
        {"G 5 -1 2 1 2 1 2", 1, "Input error for G 5 in control\nWrong first indexes"},
        {"G 5 1 15 1 2 1 2", 1, "Input error for G 5 in control\nWrong second indexes"},
        {"G 5 2 1 1 2 1 2", 1, "Input error for G 5 in control\nWrong match beween indexes"},
        {"G 6 49999 0 9 10 1e-10", 0, ""},
        {"G 6 50000 0 2 0.5 0.001", 1, "Input error for G 6 in control\n"},
        {"G 6 1 -1 2 0.5 0.001", 1, "Input error for G 6 in control\n"},
        {"G 6 1 0 10 0.5 0.001", 1, "Input error for G 6 in control\n"},
        {"G 6 1 0 1 1e-6 0.001", 1, "Input error for G 6 in control\n"},
        {"G 6 1 0 1 0.5 11", 1, "Input error for G 6 in control\n"},
        {"G 9 10", 0, ""},
        {"G 9 11", 1, "Error for G 9 in control"},
        {"G 9 x", 1, "Error for G 9 in control"},
        {"G 10 2 11 2 9 2 5 1.5", 0, ""},
        {"G 10 1 11 2 9 2 5 1.5", 1, "Input error for G 10 in control"},
        {"G 10 2 12 2 9 2 5 1.5", 1, "Input error for G 10 in control"},
        {"G 11 2 11 2 9 2 5 1.5 2.5", 0, ""},
        {"G 11 2 11 2 9 2 6 1 1", 1, "Input error for G 11 in control"},
        {"G 12 9 0.1 1", 0, ""},
        {"G 12 10 0.1 0.1", 1, "Input error for G 12, first parameter, in control"},
        {"G 12 3 0.1 1.5", 1, "Input error for G 12, concentration, in control"},
        {"G 13 4 2 11 2 9 2 5", 0, ""},
        {"G 13 5 2 11 2 9 2 5", 1, "Input error for G 13 in control"},
        {"G 13 0 2 11 2 10 2 5", 1, "Input error for G 13 in control"},
        {"G 14 6 11 9 5", 0, ""},
        {"G 14 7 2 2 2", 1, "Input error for G 14 in control"},
        {"G 14 1 1 2 2", 1, "Input error for G 14 in control"},
        {"G 14 1 2 2 6", 1, "Input error for G 14 in control"},
        {"G 24 0", 0, ""},
        {"G 24 -1", 1, "The G 24 data set has to include a positive integer first\n"},
        {"G 24 x", 1, "The G 24 data set has to include a positive integer first\n"},
        {"G 24 300", 1, "Too many points in G 24 data set\n"},
        {"G 24 1 V 5 0", 1, "Error in G 24 data set, variable no. 0\n"},
        {"G 24 2 V 4 2 U 0 3", 1, "Error in G 24 data set, variable no. 1\n"},
        {"G 25 99", 0, ""},
        {"G 25 0", 1, "Error first integer on G 25 data set\n"},
        {"G 25 100", 1, "Error first integer on G 25 data set\n"},
        {"G 25 3 1 2 21", 1, "Error for integer no. 4 on G 25 data set\n"},
        {"G 26 3 10 0 1", 0, ""},
        {"G 26 91", 1, "Error first integer on G 26 data set\n"},
        {"G 26 2 1 11", 1, "Error after reading 3 integer in the G 26 data set\n"},
        {"G 26 3 1 0\n", 1, "Error after reading 4 integer in the G 26 data set\n"},
        {"G 30 0 0.5 0.5 1", 0, ""},
        {"G 30 0.5 0.4 1 1", 1, "Input error for G 30 in control"},
        {"G 40 2 0 10 1 12", 0, ""},
        {"G 40 50", 1, "Input error for G 40 in control"},
        {"G 40 0", 1, "Input error for G 40 in control"},
        {"F 50 2 G 41 1 2 0 1 1 2", 0, ""},
        {"F 50 2 G 41 2 2 0 1 1 2", 1, "Input error for G 41 in control"},
        {"F 50 2 G 41 -1 2 0 1 1 2", 1, "Input error for G 41 in control"},
        {"F 50 2 G 41 0 50", 1, "Input error for G 41 in control"},
        {"G 62 5 6 1 9 0.5 0.01", 0, ""},
        {"G 62 5 6 1 2 0.5", 1, "Input error for G 62 in control. Have you provided 6 parameters?\n"},
        {"G 62 5 6 1 10 0.5 0.01", 1,
         "Input error for one of the values on the G 62 data set in the in control file\n"},
        {"G 62 -1 6 1 2 0.5 0.01", 1,
         "Input error for one of the values on the G 62 data set in the in control file\n"},
        {"G 62 5 6 1 2 0.5 20", 1,
         "Input error for one of the values on the G 62 data set in the in control file\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        // G 1 comes first so that its sizes are in force when the data set under test is read.
        // Otherwise the larger default grid would decide.
        const auto code = ReadControl(std::string("G 1 10 8 4 2\n") + k.text);
        if (k.code == 0) {
            // Success is a result that tests false, so an accepted row is not compared with a
            // number, and its empty message is not used.
            EXPECT_FALSE(code);
        } else {
            EXPECT_EQ(k.code, code);
            // The message has to be the end of the log, which shows that nothing more was written
            // after the refusal. The whole log is printed when the check fails.
            EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
        }
    }
}

TEST_F(DataSetsG, FillTheirRecordsAndLists)
{
    // One text fills many tables, with G 10, G 11, G 18 and G 42 adding records one after another.
    // G 1 stands first because the index limits, and the number of concentrations read by G 12, go
    // by its sizes.
    ASSERT_FALSE(ReadControl("G 1 10 8 4 2\n"
                             "G 2 2 10 3 8\n"
                             "G 7 1 2 3 4 5 6 7 8 0.5 1.5 2.5 3.5\n"
                             "G 10 2 3 4 5 2 5 1.5\n"
                             "G 11 2 3 4 5 2 3 0.25 0.75\n"
                             "G 12 4 0.1 0.2\n"
                             "G 13 3 2 11 2 9 2 5\n"
                             "G 18 1 2 3 4 5 6\n"
                             "G 18 0.5 0 0 -1 0.01 0.001\n"
                             "G 26 3 1 0 1\n"
                             "G 40 2 0 10 1 12\n"
                             "G 42 1 2 G 42 3 4\n"
                             "G 62 5 6 1 2 0.5 0.02\n"));
    EXPECT_EQ(10, SubrangeI2);
    EXPECT_EQ(3, SubrangeJ1);
    // The counts are checked with ASSERT, so that the records are not looked at when fewer were
    // stored. G 7 records are counted from 1, their integers and values from 0.
    ASSERT_EQ(1, NoG7Records);
    EXPECT_EQ(8, G7Records[1].integers[7]);
    EXPECT_DOUBLE_EQ(3.5, G7Records[1].values[3]);
    ASSERT_EQ(2, NoRegionValues);                 // G 10 and G 11 share one table
    EXPECT_EQ(5, RegionValues[1].k2);
    // G 10 gives a single value, 1.5, so this 2.0 does not come from the text but is put there by
    // the reader.
    EXPECT_DOUBLE_EQ(2.0, RegionValues[1].value2);
    // The second record comes from G 11, which gives both values itself: 0.25 and 0.75.
    EXPECT_DOUBLE_EQ(0.75, RegionValues[2].value2);
    ASSERT_EQ(1, NoGroupSedimentInflow);
    EXPECT_EQ(4, GroupSedimentInflow[1].group);
    // Concentrations are counted from 1 like the sediment sizes, so entry 2 is the last number of
    // G 12 4 0.1 0.2.
    EXPECT_DOUBLE_EQ(0.2, GroupSedimentInflow[1].conc[2]);
    ASSERT_EQ(1, NoBlockingRegions);
    EXPECT_EQ(3, BlockingRegions[1].type);
    EXPECT_EQ(9, BlockingRegions[1].j2);
    ASSERT_EQ(2, NoInitialValues);
    // The dissipation is the sixth number of G 18 and the pressure the fourth, so 6.0 is from the
    // first record and -1.0 from the second.
    EXPECT_DOUBLE_EQ(6.0, InitialValues[1].epsilon);
    EXPECT_DOUBLE_EQ(-1.0, InitialValues[2].p);
    EXPECT_EQ(3, NoFreeSurfaceBlockEntries);
    // G 26 3 1 0 1 names blocks 1 to 3 and switches off the second. The blocks it does not name, 4
    // to 98, must hold 1 as well.
    for (int b = 1; b <= 98; ++b) EXPECT_EQ(b == 2 ? 0 : 1, FreeSurfaceBlocks[b]) << b;
    ASSERT_EQ(2, NoTemperatureProfilePoints);
    // Profile points are counted from 0, unlike the records above: entry 1 is the second pair, 1
    // and 12. The G 42 pairs are counted the same way.
    EXPECT_DOUBLE_EQ(1.0, TemperatureProfile[1][0]);
    EXPECT_DOUBLE_EQ(12.0, TemperatureProfile[1][1]);
    ASSERT_EQ(2, NoG42Pairs);
    EXPECT_EQ(4, G42Pairs[1][1]);
    EXPECT_EQ(5, ReferenceCell);
    EXPECT_EQ(2, SecondReferenceGroup);
    EXPECT_DOUBLE_EQ(0.02, LevelUpdateResidual);
}

// The record past a table's limit is refused with its message and nothing is stored.
TEST_F(DataSetsG, RecordTablesRefuseTheRecordPastTheirLimit)
{
    // The tables are tested alike: a record repeated up to the limit, then one more, whose code
    // and message are expected. The last record may differ on purpose. G 11 is refused after 19
    // records of G 10, as both fill one table, and G 7 1 lacks most of its numbers, yet the
    // message is about the limit. The counter is held by address, because its value is wanted
    // after each reading and not when the table is built.
    const struct { const char* record; const char* last; int limit; const int* count; int code; const char* message; }
        cases[] = {
            {"G 7 1 0 0 0 0 0 0 0 0 0 0 0\n", "G 7 1\n", 19, &NoG7Records, 1,
             "Input error for G 7 in control\nData sets must not exceed 19\n"},
            {"G 10 2 3 2 3 2 3 1\n", "G 11 2 3 2 3 2 3 1 1\n", 19, &NoRegionValues, 1,
             "Input error for G 11 in control\nData sets must not exceed 19\n"},
            {"G 12 1 0\n", "G 12 1 0\n", 19, &NoGroupSedimentInflow, 1,
             "Input error for G 12 in control\nData sets must not exceed 19\n"},
            {"G 13 0 2 3 2 3 2 3\n", "G 13 0 2 3 2 3 2 3\n", 499, &NoBlockingRegions, 1,
             "Input error for G 13 in control\nData sets must not exceed 499\n"},
            {"G 14 1 2 2 2\n", "G 14 1 2 2 2\n", 29, &NoG14Records, 1,
             "Input error for G 14 in control\nData sets must not exceed 29\n"},
            {"G 18 0 0 0 0 0 0\n", "G 18 0 0 0 0 0 0\n", 19, &NoInitialValues, -2,
             "Increase array for G 18 and recompile\n"},
            {"G 41 0 1 0 1\n", "G 41 0 1 0 1\n", 10, &NoComponentProfiles, 1,
             "Input error for G 41 in control - too many data sets"},
            {"G 42 1 2\n", "G 42 1 2\n", 20, &NoG42Pairs, 1, "Too many G 42 data sets\n"},
        };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.record);
        // G 41 needs this line: its first index has to be below the number given by F 50, so index
        // 0 needs at least F 50 1. The other tables are read with it in front as well.
        std::string text = "F 50 1\n";
        for (int r = 0; r < k.limit; ++r) text += k.record;
        ResetStore();
        // The full table has to be accepted first. Only then does the refusal below belong to the
        // one record added.
        ASSERT_FALSE(ReadControl(text));
        EXPECT_EQ(k.limit, *k.count);
        ResetStore();
        EXPECT_EQ(k.code, ReadControl(text + k.last));
        EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
        // The counter must stay at the limit, as a counter already raised would point past the
        // records stored.
        EXPECT_EQ(k.limit, *k.count);
    }
}

TEST_F(DataSetsG, VerticalDistributionTakesAsManyValuesAsLevelsInForce)
{
    // With 3 levels, G 3 takes 0, 0 and 100 into entries 1 to 3. A fourth value would be looked
    // for in the F 20 that follows on the same line.
    ASSERT_FALSE(ReadControl("G 1 10 10 3 1\nG 3 0 0 100 F 20 4\n"));
    EXPECT_DOUBLE_EQ(0.0, zdistrib[2]);
    EXPECT_DOUBLE_EQ(100.0, zdistrib[3]);
    EXPECT_DOUBLE_EQ(0.3, zdistrib[4]);           // past NoLevels: the default stays
    EXPECT_EQ(4, RunChoicePasses);                // the value after the third is read as F 20's

    ResetStore();                                 // before G 1: the default 11 levels
    // The number of values is settled when G 30 is read, so 11 are taken, 0 to 10, and the smaller
    // G 1 that comes later does not take them back.
    ASSERT_FALSE(ReadControl("G 30 0 1 2 3 4 5 6 7 8 9 10 F 20 3\nG 1 10 10 3 1\n"));
    EXPECT_DOUBLE_EQ(10.0, zdistrib[11]);
    EXPECT_EQ(3, RunChoicePasses);

    ResetStore();                                 // a level count past zdistrib is refused before reading
    // The table holds entries up to 999. G 3 gives just two numbers here, but the message names
    // the level count, so that check comes before the one for missing values.
    EXPECT_EQ(1, ReadControl("G 1 10 10 1000 1\nG 3 0 1\n"));
    EXPECT_TRUE(EndsWith(Log(), "Input error for G 3 in control\n1000 levels do not fit the table, at most 999\n"));
}

TEST_F(DataSetsG, OutputVariablesStandOnTheLineOfTheDataSet)
{
    // The run of blanks before U is skipped, so spacing within the line is free. Entries are
    // counted from 0.
    ASSERT_FALSE(ReadControl("G 24 2 V 0 0   U 11 1\n"));
    ASSERT_EQ(2, NoOutputVariables);
    EXPECT_EQ('V', OutputVariables[0].letter);
    EXPECT_EQ('U', OutputVariables[1].letter);
    EXPECT_EQ(11, OutputVariables[1].level);
    EXPECT_EQ(1, OutputVariables[1].size);

    ResetStore();                                 // the line end is taken as the second letter
    EXPECT_EQ(1, ReadControl("G 24 2 V 0 0\nU 0 0\n"));
    EXPECT_TRUE(EndsWith(Log(), "Error in G 24 data set, variable no. 1\n"));
}

TEST_F(DataSetsG, SedimentLetterWithoutMultiLayerBedIsReportedAndReadingGoesOn)
{
    const std::string report =
        "Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n";
    // N is still stored and the reading goes on to F 20, so this message does not end the run as
    // the other G 24 errors do.
    ASSERT_FALSE(ReadControl("G 24 1 N 0 1\nF 20 3\n"));
    // G 24 is checked again after the first pass, so the exact count matters: the report must not
    // appear a second time.
    EXPECT_EQ(1, CountOf(Log(), report));
    EXPECT_EQ('N', OutputVariables[0].letter);
    EXPECT_EQ(3, RunChoicePasses);

    ResetStore();
    ASSERT_FALSE(ReadControl("F 37 3\nF 64 11\nG 24 1 N 0 1\n"));
    EXPECT_EQ(0, CountOf(Log(), report));
}

TEST_F(DataSetsG, BlockPassEntryKBelongsToBlockK)
{
    // The first list sets blocks 1 to 3 to 1, 0 and 2. The second covers blocks 1 and 2 with 0 and
    // 1.
    ASSERT_FALSE(ReadControl("G 25 3 1 0 2\nG 25 2 0 1\n"));
    EXPECT_EQ(2, NoBlockPassEntries);             // the second list is read over the first
    EXPECT_EQ(0, BlockPass[0]);
    EXPECT_EQ(0, BlockPass[1]);
    EXPECT_EQ(1, BlockPass[2]);
    // Block 3 keeps its 2 from the first list, because the shorter second list does not clear what
    // lies beyond it. The count of 2 is what tells the entries in force.
    EXPECT_EQ(2, BlockPass[3]);
    EXPECT_EQ(0, BlockPass[4]);
}

TEST_F(DataSetsG, ThreadSwitchesOutsideTheirRangeOrMissingAreRefused)
{
    // Ten integers are read and stored from entry 0, so the values other than 0 stand in entries
    // 2, 6 and 9.
    ASSERT_FALSE(ReadControl("G 50 0 0 2 0 0 0 1 0 0 2\nF 20 3\n"));
    EXPECT_EQ(1, ThreadSwitches[6]);
    EXPECT_EQ(2, ThreadSwitches[9]);
    EXPECT_EQ(3, RunChoicePasses);

    // The positions in these messages count from 0 too. In the first row the 5 is the third
    // integer and is reported as no. 2.
    const struct { const char* text; const char* message; } refused[] = {
        {"G 50 0 0 5 0 0 0 1 0 0 2\nF 20 3\n", "Integer no. 2 = 5\n"},
        {"G 50 99\n", "Integer no. 0 = 99\n"},
        {"G 50 1 2\nF 20 4\n", "Integer no. 2 = "},   // short: the F of the next data set is no value
        {"G 50 1 4294967297\n", "Error for G 50"},      // beyond 32 bits, not wrapped to 1
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(k.text));
        EXPECT_NE(std::string::npos, Log().find("Error for G 50 data set in control file\n")) << Log();
        EXPECT_NE(std::string::npos, Log().find(k.message)) << Log();
    }
}

// G 27 reads one rising grid line per process of a block run.
TEST_F(DataSetsG, DivisionLinesNeedABlockRunOfSeveralProcesses)
{
    const char* noBlockRun = "Error for G 27 data set in control file. The F 308 data set\n"
                             "must be present in the control file and have an integer above 1\n\n";
    const struct { int processes; const char* text; int code; const char* message; } cases[] = {
        {3, "F 308 3\nG 27 2 20 40\nG 1 50 10 4 1\n", 0, ""},
        {1, "F 308 1\nG 27 2 20\n", -1, noBlockRun},
        {3, "G 27 2 20 40\n", -1, noBlockRun},
        {3, "F 308 3\nG 27 2 20\n", -1,
         "Error for G 27 data set: only 2 integers are present.Required number of integers are 3\n\n"},
        {3, "F 308 3\nG 27 2 30 20\n", -1, "Error in G 27 data set: integers have to be givein in rising order\n\n"},
        {3, "F 308 3\nG 27 1 30 40\n", -1, "Error for G 27 data set in control file\n"},
        {3, "F 308 3\nG 27 2 30 40\nG 1 39 10 4 1\n", -1, "Error for G 27 data set in control file\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        // The process count is set after the reset and before reading, because G 27 takes its
        // number of lines from it.
        ProcessCount = k.processes;
        const auto code = ReadControl(k.text);
        if (k.code == 0) {
            ASSERT_FALSE(code);
            EXPECT_EQ(2, divisionMPI[1]);
            EXPECT_EQ(40, divisionMPI[3]);
            // Lines are stored from entry 1. Entry 4 still being 0 shows that no number was taken
            // beyond the three.
            EXPECT_EQ(0, divisionMPI[4]);
        } else {
            EXPECT_EQ(k.code, code);
            EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
        }
    }
}

// Values accepted against the sizes in force are refused once a later data set makes them smaller.
TEST_F(DataSetsG, ChecksAgainstLaterSizesAreRepeatedAfterTheFirstPass)
{
    // Each text gives a value that just fits and then lowers its limit. Cell 500 of G 6 needs a
    // size of at least 501, so F 65 500 is one too small. In the same way level 11 meets 10
    // levels, size 3 meets the 2 of F 79, and index 2 of G 41 meets F 50 2.
    const struct { const char* text; const char* message; } cases[] = {
        {"G 6 500 0 1 0.5 0.01\nF 65 500 100 100 10 10\n", "Input error for G 6 in control\n"},
        {"G 62 5 600 1 2 0.5 0.01\nF 65 500 100 100 10 10\n",
         "Input error for one of the values on the G 62 data set in the in control file\n"},
        {"G 13 0 2 300 2 3 2 3\nG 1 100 100 11 1\n", "Input error for G 13 in control"},
        {"G 24 1 V 11 0\nG 1 100 100 10 1\n", "Error in G 24 data set, variable no. 0\n"},
        {"F 79 0 3\nG 24 1 V 0 3\nF 79 0 2\n", "Error in G 24 data set, variable no. 0\n"},
        {"F 50 3\nG 41 2 1 0 1\nF 50 2\n", "Input error for G 41 in control"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(k.text));
        EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
    }
    ResetStore();                                 // the same values with the sizes in force pass
    // These are the values refused above, now with sizes that hold them, so the later checks do
    // not refuse what fits.
    EXPECT_FALSE(ReadControl("F 65 501 100 100 10 10\nG 6 500 0 1 0.5 0.01\nG 1 300 300 11 3\nG 24 1 V 11 3\n"
                             "F 50 3\nG 41 2 1 0 1\nG 13 0 2 300 2 3 2 3\n"));
}

// G 1 accepts sizes up to INT_MAX / 4: an index inside such a grid passes the checks of G 4, G 5,
// G 10, G 13 and G 14 instead of meeting a limit that wrapped below it. The G 9 after them is
// refused, so that reading ends before any array of that size is allocated.
TEST_F(DataSetsG, IndexChecksHoldOnTheLargestGridSizes)
{
    // The large number is INT_MAX / 4 and stands in i, j or k in turn. A limit such as size + 4
    // for G 4 is then 536870915, which still fits an int, while the indexes tested are a plain 2
    // or 3.
    const char* cases[] = {
        "G 1 536870911 4 3 1\nG 4 2 2 2 0.5\n",
        "G 1 4 536870911 3 1\nG 5 2 3 2 3 2 3 0.5\n",
        "G 1 4 4 536870911 1\nG 4 2 2 2 0.5\n",
        "G 1 536870911 4 3 1\nG 10 2 3 2 3 2 3 1.5\n",
        "G 1 536870911 4 3 1\nG 13 0 2 3 2 3 2 3\n",
        "G 1 536870911 4 3 1\nG 14 1 2 2 2\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(std::string(text) + "G 9 x\n"));
        // Ending with the message of G 9 means that the data set before it was accepted. A wrapped
        // limit would have stopped the reading there with its own message.
        EXPECT_TRUE(EndsWith(Log(), "Error for G 9 in control")) << Log();
    }
}
