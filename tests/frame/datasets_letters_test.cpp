// The data sets B, H, I, K, L, M, N, P, S, T and W: accepted and refused values, the records and
// lists they fill, their table limits, the warnings that let reading go on, and the B data sets of
// the second pass.
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"

using DataSetsLetters = StoreTest;

// Every case runs on a 10 x 8 grid of 4 levels and 2 sediment sizes.
TEST_F(DataSetsLetters, AcceptOrRefuseTheirValues)
{
    // The M cases that fail on the size index share this last line of the message; only the first
    // line, with the data set's numbers, differs.
    const char* mIndex = "Second integer less than zero, or larger than what is given on F 50 data set\n";
    // A code of 0 marks an accepted text, for which the message stays empty and is not looked at.
    // Several limits are taken from the grid and lie one above its size: on 10 x 8 with 4 levels,
    // P 3 accepts plan 9 and level 5 but refuses 10 and 6, and P 16 accepts 11 and 9 but refuses
    // 12 and 10. The node of W 4 is held against the direction given first: 11 is refused for
    // direction 1, and already 9 for direction 2.
    const struct { std::string text; int code; std::string message; } cases[] = {
        {"B 1 2 10 2 8", 0, ""},
        {"B 19 10 10 8 8", 0, ""},
        {"B 20 2 10 2 8", 1, "Input error for B in control"},
        {"B -1 2 10 2 8", 1, "Input error for B in control"},
        {"B 1 11 11 2 8", 1, "Input error for B in control"},
        {"B 1 1 1 2 8", 1, "Input error for B in control"},
        {"B 1 5 4 2 8", 1, "Input error for B in control"},
        {"B 1 2 10 9 9", 1, "Input error for B in control"},
        {"B 1 2 10 1 1", 1, "Input error for B in control"},
        {"B 1 2 10 5 4", 1, "Input error for B in control"},
        {"B 1 2 10", 1, "Input error for B in control"},
        {"H 3 2 1.0 0 16 2.0 16 0", 0, ""},
        {"H 3 21", 1, "Input error for H 3 in control\nData points must not exceed 20\n"},
        {"H 3 -1", 1, "Input error for H 3 in control\n"},
        {"H 0 2 1.0 0 0 2.0 17 0", 1, "Input error for H 0 in control\n"},
        {"H 14 1 1.0 0 -1", 1, "Input error for H 14 in control\n"},
        {"I 2 0.5", 0, ""},
        {"I 3 0.5", 1, "Input error for I in control"},
        {"I -1 0.5", 1, "Input error for I in control"},
        {"K 1 100 200", 0, ""},
        {"K 2 1 0", 0, ""},
        {"K 2 2 0", 1, "Input error for K 2 in control"},
        {"K 2 0 -1", 1, "Input error for K 2 in control"},
        {"K 3 0 5 1 1 1 1", 0, ""},
        {"K 3 1 1 1 1 1 5.1", 1, "Input error for K 3 in control"},
        {"K 3 1 1 1 1 1\nF 20 2", 1, "Input error for K 3 in control"},
        {"K 4 0 0 0 200 0 0", 0, ""},
        {"K 4 0 0 0 201 0 0", 1, "Input error for K 4 in control"},
        {"K 5 20 0 0 0 0 -1", 1, "Input error for K 5 in control"},
        {"K 5 0 21 0 0 0 0", 1, "Input error for K 5 in control"},
        {"K 6 100 0 0 0 0 0", 0, ""},
        {"K 6 0 0 101 0 0 0", 1, "Input error for K 6 in control"},
        {"L 20", 0, ""},
        {"L 21", 1, "Input error for L in control\nCount 21 lies outside 0 to 20\n"},
        {"L -1", 1, "Input error for L in control\nCount -1 lies outside 0 to 20\n"},
        {"M 9 2 5.0", 0, ""},
        {"M 0 1 1", 1, "Error for M 0 data set\nFirst integer must be between 1 and 9\n"},
        {"M 10 1 1", 1, "Error for M 10 data set\nFirst integer must be between 1 and 9\n"},
        {"M 3 -1 1", 1, std::string("Error for M 3 -1 data set\n") + mIndex},
        {"M 3 3 1", 1, std::string("Error for M 3 3 data set\n") + mIndex},
        {"F 50 5\nM 3 4 1", 0, ""},
        {"G 1 10 8 4 25\nM 3 19 1", 0, ""},
        {"G 1 10 8 4 25\nM 3 20 1", 1, std::string("Error for M 3 20 data set\n") + mIndex},
        {"M 3 2 x", 1, "Error for M 3 2 data set\n"},
        {"N 0 1 0.6 N 0 2 0.4", 0, ""},
        {"N 0 0 0.5", 1, "Input error for N data set in control file, size 0, fraction 0.500000\n"},
        {"N 0 50 0.5", 1, "Input error for N data set in control file, size 50, fraction 0.500000\n"},
        {"N 0 1 1.5", 1, "Input error for N data set in control file, size 1, fraction 1.500000\n"},
        {"N -1 1 0.5", 1, "Input error for N data set in control file, size 1, fraction 0.500000\n"},
        {"P 0", -1, "Error in boogie file: data set P 0 does not exist\n\n"},
        {"P 2 5 4 3 2 1", 0, ""},
        {"P 3 1 9 5 2", 0, ""},
        {"P 3 0 2 2 1", 1, "Input error for P 3 in control"},
        {"P 3 1 10 2 1", 1, "Input error for P 3 in control"},
        {"P 3 1 2 0 1", 1, "Input error for P 3 in control"},
        {"P 3 1 2 6 1", 1, "Input error for P 3 in control"},
        {"P 3 1 2 2 3", 1, "Input error for P 3 in control"},
        {"P 6 1 2", 0, ""},
        {"P 6 2 1", 1, "Input error for P 6 in control"},
        {"P 6 1", 1, "Input error for P 6 in control"},
        {"P 12 1 2 1 10000", 0, ""},
        {"P 12 0 1 5", 1, "Error 1 reading P 12 data set\n"},
        {"P 12 1 51", 1, "Error 1 reading P 12 data set\n"},
        {"P 12 1 -1", 1, "Error 1 reading P 12 data set\n"},
        {"P 12 1 2 1 10001", 1, "Error 2 reading P 12 data set\n"},
        {"P 12 1 2 1", 1, "Error 2 reading P 12 data set\n"},
        {"P 13 1", 1, "Error 1 reading P 13 data set\n"},
        {"P 13 1 1 0", 1, "Error 2 reading P 13 data set\n"},
        {"P 14 0", 0, ""},
        {"P 14 -0.5", 1, "Error reading P 14 data set\n"},
        {"P 14 x", 1, "Error reading P 14 data set\n"},
        {"P 15 -1", 1, "Error reading P 15 data set\n"},
        {"P 16 -1 11 1 9", 0, ""},
        {"P 16 -2 0 1 0", 1, "Error reading P 16 data set\n"},
        {"P 16 0 12 1 0", 1, "Error reading P 16 data set\n"},
        {"P 16 0 0 0 0", 1, "Error reading P 16 data set\n"},
        {"P 16 0 0 1 10", 1, "Error reading P 16 data set\n"},
        {"P 16 0 0 1", 1, "Error reading P 16 data set\n"},
        {"S 1 0.002 0.02\nS 2 0.001 0.01\nS 3 0.0005 0.005", 0, ""},
        {"S 4 0.001 0.01", 1, "Input error for S in control: incorrect first integer\n"},
        {"S 0 0.001 0.01", 1, "Input error for S in control: incorrect first integer\n"},
        {"S 1 0.002", 1, "Input error for S in control in second or third float for i=1\n"},
        {"S 1 -0.1 0.1", 1, "Input error for S in control in second or third float for i=1\n"},
        {"S 1 0.1 1000001", 1, "Input error for S in control in second or third float for i=1\n"},
        {"S 2 0.001 0.01\nS 1 0.002 0.02", 1,
         "Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n"},
        {"W 1 180 1e15 10000", 0, ""},
        {"W 1 0.5", 1, "Input error for W 1 in control"},
        {"W 1 50 0 1", 1, "Input error for W 1 in control"},
        {"W 1 50 1 10001", 1, "Input error for W 1 in control"},
        {"W 2 3 1 5 5", 0, ""},
        {"W 2 2 5 4", 1, "Input error for W 2 in control"},
        {"W 2 1 11", 1, "Input error for W 2 in control"},
        {"W 2 1 0", 1, "Input error for W 2 in control"},
        {"W 2 300 1", 1, "Input error for W 2 in control"},
        {"W 2 -1", 1, "Input error for W 2 in control"},
        {"W 4 1 -1 10 1 8 1 4", 0, ""},
        {"W 4 3 1 4 1 10 1 8", 0, ""},
        {"W 4 0 0 1 1 1 1 1", 1, "Input error for W 4 in control\nMWall(1).dir = 0\n"},
        {"W 4 1 2 1 1 1 1 1", 1, "Input error for W 4 in control\nMWall(1).posneg = 2\n"},
        {"W 4 1 0 1 0 1 1 1", 1, "Input error for W 4 in control\nA-MWall(1)\n"},
        {"W 4 1 0 1 2 1 1 1", 1, "Input error for W 4 in control\nA-MWall(1)\n"},
        {"W 4 1 0 11 1 1 1 1", 1, "Input error for W 4 in control\nA-MWall(1).node = 11\n"},
        {"W 4 2 0 9 1 1 1 1", 1, "Input error for W 4 in control\nA-MWall(1).node = 9\n"},
        {"W 4 1 0 1 1 9 1 1", 1, "Input error for W 4 in control\nB-MWall(1)\n"},
        {"W 4 3 0 1 1 1 1 9", 1, "Input error for W 4 in control\nB-MWall(1)\n"},
        {"W 4 1 0 1 1 1 1 1\nW 4 2 0 1 1 1 1 5", 1, "Input error for W 4 in control\nB-MWall(2)\n"},
        {"W 6 10 8 W 6 0 0", 0, ""},
        {"W 6 11 0", 1, "Error, for data set W 6, 1\n"},
        {"W 6 0 9", 1, "Error, for data set W 6, 1\n"},
        {"W 6 -1 0", 1, "Error, for data set W 6, 1\n"},
        {"W 6 1 1 W 6 1 9", 1, "Error, for data set W 6, 2\n"},
        {"W 7 3 10 8 0.5 1", 0, ""},
        {"W 7 4 0 0 0 0", 1, "Integer error, for data set W 7, 1\n"},
        {"W 7 0 11 0 0 0", 1, "Integer error, for data set W 7, 1\n"},
        {"W 7 0 0 9 0 0", 1, "Integer error, for data set W 7, 1\n"},
    };
    // Each text is read as a control file of its own, so a refused case can't hide the ones after
    // it.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // Records and counts left by the previous case would change this one. The W 6 messages
        // carry the record's number, so "W 6, 1" can be expected after an accepted case with two
        // points only because the store starts afresh.
        ResetStore();
        // The grid comes first, so a case that needs another one gives its own G 1 in its text.
        // The M cases with 25 sizes do this to get past the 2 sizes set here and reach the fixed
        // limit, where 19 is accepted and 20 refused.
        const auto code = ReadControl("G 1 10 8 4 2\n" + k.text + "\n");
        if (k.code == 0) {
            // The result is an optional that stays empty when reading succeeds. It is tested for
            // holding a status at all, so even a status of 0 would fail here. The log is printed
            // to show which data set was refused.
            EXPECT_FALSE(code) << Log();
        } else {
            // An empty optional equals no number, so this comparison also fails when a text that
            // should be refused is accepted. The exact code matters because P 0 ends with -1 where
            // the other refusals give 1.
            EXPECT_EQ(k.code, code);
            // Only the end of the log is compared, so whatever was logged before the refusal does
            // not disturb the test, but nothing may be logged after it.
            EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
        }
    }
}

// Reads one text with many data sets and checks single values at places where a wrong offset, a
// swapped field or a wrong start index would show. Most of the values within a data set differ for
// that reason.
TEST_F(DataSetsLetters, FillTheirSettingsRecordsAndLists)
{
    // The whole text has to be accepted before a value is looked at. One refused data set would
    // end reading and leave the later settings unset, so the test stops here and prints the log.
    ASSERT_FALSE(ReadControl("G 1 10 8 4 2\n"
                             "B 3 2 5 3 6\n"
                             "H 2 2 1.5 3 4 -2.5 16 0\n"
                             "I 1 0.5\n"
                             "K 1 100 200\nK 2 1 0\n"
                             "K 3 0.1 0.2 0.3 0.4 0.5 0.6\nK 4 1 2 3 4 5 6\nK 5 0 1 2 3 4 5\nK 6 7 8 9 10 11 12\n"
                             "L 3 1.5 2.5 3.5\n"
                             "P 2 5 4 3 2 1\nP 3 1 9 5 2\nP 4 b\nP 6 1 2\nP 12 7 3 10 20 30\nP 16 -1 11 1 9\n"
                             "S 1 0.002 0.02\nS 2 0.001 0.01\n"
                             "W 1 40 2 5\nW 2 3 1 5 5\nW 4 2 1 8 2 10 1 4\nW 6 10 8\nW 7 3 10 8 0.5 1.5\n"))
        << Log();
    // This is the index of the last block and not a count, so one B data set gives 0. The tests on
    // counts and indexes in this case are ASSERTs because the lines below them read the records
    // they promise.
    ASSERT_EQ(0, LastBlockDefinition);
    EXPECT_EQ(3, BlockDefinitions[0].block);
    EXPECT_EQ(6, BlockDefinitions[0].j2);
    // The tables are indexed by the H number itself, while the entries inside one count from 0. H
    // 2 holds the triples 1.5 3 4 and -2.5 16 0, so entries[1] is the second triple, with value
    // -2.5 and first code 16.
    ASSERT_EQ(2, HTables[2].count);
    EXPECT_DOUBLE_EQ(-2.5, HTables[2].entries[1].value);
    EXPECT_EQ(16, HTables[2].entries[1].code1);
    EXPECT_EQ(7, HTables[14].count);              // the default table stays
    EXPECT_DOUBLE_EQ(0.5, InflowConcI[1]);
    EXPECT_EQ(100, iterGlobalMax);
    EXPECT_EQ(200, LevelUpdateInterval);
    EXPECT_EQ(1, K2Integer1);
    EXPECT_EQ(0, SurfaceUpdateFlag);
    // The six values of K 3 to K 6 are stored from index 1. The sixth value of K 3 is therefore
    // element 6, and the 7 that comes first on K 6 is element 1.
    EXPECT_DOUBLE_EQ(0.6, RelaxationFactor[6]);
    EXPECT_EQ(4, SolverIterations[4]);
    EXPECT_EQ(5, SolverAcceleration[6]);
    EXPECT_EQ(7, ConvectionScheme[1]);
    // Unlike the K arrays, the L values are stored from index 0, so the third and last one, 3.5,
    // is element 2.
    ASSERT_EQ(3, NoLValues);
    EXPECT_DOUBLE_EQ(3.5, LValues[2]);
    EXPECT_DOUBLE_EQ(1.0, P2Value5);
    // P 3 1 9 5 2 gives the plan, the level and the size from its second, third and fourth
    // integers. Plan 9 and level 5 are also the largest that this grid of 8 and 4 allows.
    EXPECT_EQ(9, PlanNumber);
    EXPECT_EQ(5, PlanLevel);
    EXPECT_EQ(2, GraphicsSize);
    EXPECT_EQ('b', GraphicsLetter);
    EXPECT_EQ(1, P6Given);
    EXPECT_DOUBLE_EQ(2.0, P6Max);
    // In P 12 7 3 10 20 30 the 7 is the value, the 3 tells how many items follow, and the items
    // are stored from index 1, so 30 is element 3.
    EXPECT_EQ(7, P12Value);
    ASSERT_EQ(3, NoP12Items);
    EXPECT_EQ(30, P12Items[3]);
    EXPECT_EQ(11, P16Integer2);
    // Sizes are stored under the first integer of S, from 1. The two lines check one column each:
    // 0.001 is the grain size of S 2 and 0.02 the fall velocity of S 1.
    EXPECT_DOUBLE_EQ(0.001, GrainSize[2]);
    EXPECT_DOUBLE_EQ(0.02, FallVelocity[1]);
    EXPECT_DOUBLE_EQ(40.0, StricklerCoefficient);
    EXPECT_DOUBLE_EQ(5.0, InitialWaterLevel);
    // Set by W 1 alone; the test of the passed-over numbers relies on it staying 0 when other W
    // data sets are read.
    EXPECT_EQ(1, W1Read);
    // The first integer of W 2 is the number of lines that follow, here 1 5 5, stored from index
    // 1. The repeated 5 is accepted, since the lines may stay equal but not fall.
    ASSERT_EQ(3, NoW2Lines);
    EXPECT_EQ(5, W2Lines[3]);
    ASSERT_EQ(1, MWallNo);
    // W 4 2 1 8 2 10 1 4 gives direction, side and node, then the two ranges 2 to 10 and 1 to 4.
    // Node 8 is the third integer and a2 the end of the first range.
    EXPECT_EQ(8, MWall[1].node);
    EXPECT_EQ(10, MWall[1].a2);
    ASSERT_EQ(1, NoMovePointCount);
    EXPECT_EQ(10, NoMovePointI[1]);
    EXPECT_EQ(8, NoMovePointJ[1]);
    // Records of W 7 also start at index 1. Its five values are the type, two grid indexes and two
    // floats, so 1.5 is the second float.
    ASSERT_EQ(1, NoAttractionRecords);
    EXPECT_EQ(3, AttractionRecords[1].type);
    EXPECT_DOUBLE_EQ(1.5, AttractionRecords[1].value2);
}

// K 0, like every F, G, K or W number of 0 or below, is refused (ControlReader tests).
TEST_F(DataSetsLetters, NumbersWithoutACaseArePassedOver)
{
    // Numbers just above or between the known ones are given for H, P, K and W. The values after
    // them must not be taken for a data set, and the F 20 at the end must still be reached.
    ASSERT_FALSE(ReadControl("H 15 2 1 0 0\nP 1 4\nP 17 5\nK 7 1\nW 3 1\nW 5 1\nW 8 1\nF 20 3\n"));
    // Only the last data set of the text sets this, so a 3 proves that reading went on past all
    // the others.
    EXPECT_EQ(3, RunChoicePasses);
    EXPECT_EQ(0, W1Read);
}

// The record past a table's limit is refused with its message and nothing more is stored.
TEST_F(DataSetsLetters, RecordTablesRefuseTheRecordPastTheirLimit)
{
    // The limit is how many records are accepted, and full is what the counter then shows. They
    // differ for B alone, whose counter is the index of the last record: 20 blocks leave it at 19.
    // The counters are held by address so that each one is read after ReadControl has changed it.
    const struct { const char* record; int limit; const int* count; int full; const char* message; } cases[] = {
        {"B 1 2 3 2 3\n", 20, &LastBlockDefinition, 19, "Input error for B in control"},
        {"W 4 1 0 1 1 1 1 1\n", 29, &MWallNo, 29, "Input error for W 4 in control\nMWallNo = 30, too large\n"},
        {"W 6 1 1\n", 19999, &NoMovePointCount, 19999, "Error, too many W 6 data sets\n"},
        {"W 7 0 1 1 0 0\n", 199, &NoAttractionRecords, 199, "Error, too many W 7 data sets\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.record);
        std::string text;
        for (int r = 0; r < k.limit; ++r) text += k.record;
        ResetStore();
        // Exactly the limit has to pass. Without this step a table that refuses too early would go
        // unnoticed in the second reading.
        ASSERT_FALSE(ReadControl(text));
        EXPECT_EQ(k.full, *k.count);
        // The second reading starts from empty tables again; otherwise its first record would
        // already be refused.
        ResetStore();
        // One record more than the limit, for example the 30th W 4, whose message names MWallNo =
        // 30.
        EXPECT_EQ(1, ReadControl(text + k.record));
        EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
        // The counter must still show the full table, so the refused record was not counted.
        EXPECT_EQ(k.full, *k.count);
    }
}

// B data sets are read in the second pass, against the grid of the whole file.
TEST_F(DataSetsLetters, BlockZeroCoversTheWholeGrid)
{
    // The B data sets stand before the G 1 they depend on. The range 1 1 1 1 of block 0 would be
    // refused for another block, as B 1 1 1 2 8 is in the table of cases above, but for block 0
    // the given numbers are replaced.
    ASSERT_FALSE(ReadControl("B 0 1 1 1 1\nB 1 2 50 2 50\nG 1 60 40 11 1\nBridge piers in a lower-case comment\n"));
    ASSERT_EQ(1, LastBlockDefinition);            // "Bridge" holds no integer: comment text
    const BlockDefinition& b = BlockDefinitions[0];
    EXPECT_EQ(0, b.block);
    // The range runs from 2 up to the sizes on G 1, 60 and 40, in place of the ones given.
    EXPECT_EQ(2, b.i1);
    EXPECT_EQ(60, b.i2);
    EXPECT_EQ(2, b.j1);
    EXPECT_EQ(40, b.j2);
    // A block other than 0 keeps the range it was given and is not widened to 60.
    EXPECT_EQ(50, BlockDefinitions[1].i2);
}

// Each stored concentration also carries the place of its data set among all M data sets, counted
// from 0. This tells which values were given and in which order.
TEST_F(DataSetsLetters, InflowConcentrationsKeepTheirReadingOrder)
{
    ASSERT_FALSE(ReadControl("G 1 10 8 4 2\nM 3 2 5.0\nM 4 1 2.5\nM 4 1 3.5\n"));
    // Data sets are counted and not places filled, so the repeated M 4 1 counts twice.
    EXPECT_EQ(3, NoMDataSets);
    EXPECT_DOUBLE_EQ(5.0, InflowConcentration[3].value[2]);
    EXPECT_EQ(0, InflowConcentration[3].order[2]);
    // No M 3 1 was given. The order is -1 there, because 0 already stands for the first data set.
    EXPECT_EQ(-1, InflowConcentration[3].order[1]);
    EXPECT_DOUBLE_EQ(3.5, InflowConcentration[4].value[1]);   // given twice: the last one, order 2
    EXPECT_EQ(2, InflowConcentration[4].order[1]);
}

// A distribution number above 0 only gives a warning, whereas -1 is refused in the table of cases
// above. The value is left out, but the data set is still counted and reading goes on.
TEST_F(DataSetsLetters, FractionOfAnotherDistributionIsReportedAndDropped)
{
    ASSERT_FALSE(ReadControl("G 1 10 8 4 2\nN 0 1 0.25\nN 0 2 0.75\nN 1 1 0.5\nF 20 3\n")) << Log();
    const char* warning = "Input error for N data set in control file: in FLUMO 2 there is only\n"
                          "one grain size distribution for the N data sets, and it has number 0.\n"
                          "If you want a spatially varying grain size distribution, use the fracres file\n\n";
    // One dropped data set gives the warning exactly once, and the two accepted ones give none.
    EXPECT_EQ(1, CountOf(Log(), warning));
    EXPECT_DOUBLE_EQ(0.25, GrainFraction[0][1]);
    EXPECT_DOUBLE_EQ(0.75, GrainFraction[0][2]);
    EXPECT_DOUBLE_EQ(0.0, GrainFraction[1][1]);
    // All three N data sets are counted, including the dropped one.
    EXPECT_EQ(3, NoNDataSets);
    EXPECT_EQ(3, RunChoicePasses);
}

TEST_F(DataSetsLetters, EveryInflowConcentrationPerSizeIsWarnedOf)
{
    ASSERT_FALSE(ReadControl("G 1 10 8 4 2\nI 0 0.2 I 2 0.3\nF 20 3\n"));
    EXPECT_EQ(2, CountOf(Log(), "Warning, the values on the I data set in the control file are not used in "
                                    "FLUMO 2\nUse the timei file or the M data set instead\n\n"));
    // The warning does not stop the values from being stored.
    EXPECT_DOUBLE_EQ(0.2, InflowConcI[0]);
    EXPECT_DOUBLE_EQ(0.3, InflowConcI[2]);
    EXPECT_EQ(3, RunChoicePasses);

    ResetStore();                                 // a refused size is not warned of
    EXPECT_EQ(1, ReadControl("G 1 10 8 4 2\nI 3 0.2\n"));
    EXPECT_EQ(0, CountOf(Log(), "Warning, the values on the I data set"));
}

// A data set with optional values at its end stops at the first text that is not a number. That
// letter must remain unread, or the data set it opens on the same line would be lost.
TEST_F(DataSetsLetters, ShortDataSetsLeaveTheNextLetterToItsOwnDataSet)
{
    // K 4 could take six integers but finds two before the F, and W 1 could take three values but
    // finds one before the W.
    ASSERT_FALSE(ReadControl("K 4 3 4 F 20 3\nW 1 40 W 6 2 2\n"));
    EXPECT_EQ(3, SolverIterations[1]);
    EXPECT_EQ(4, SolverIterations[2]);
    EXPECT_EQ(1, SolverIterations[3]);            // not read: the default stays
    EXPECT_EQ(3, RunChoicePasses);
    EXPECT_DOUBLE_EQ(40.0, StricklerCoefficient);
    // The level was not given, so its default stays, while the 2 2 after W 6 went to the point and
    // not to W 1.
    EXPECT_DOUBLE_EQ(1.0, InitialWaterLevel);
    EXPECT_EQ(1, NoMovePointCount);
}

// Fixed and attraction points index the grid: a later G 1 that leaves them outside refuses them.
TEST_F(DataSetsLetters, GridPointsAreTestedAgainAgainstTheFinalGrid)
{
    // Each point is given before the G 1 that shrinks the grid to 100 x 100, so only a test made
    // after that G 1 can find 250 outside.
    const struct { const char* text; const char* message; } cases[] = {
        {"W 6 250 250\nG 1 100 100 11 1\n", "Error, for data set W 6, 1\n"},
        {"W 7 0 5 250 1 1\nG 1 100 100 11 1\n", "Integer error, for data set W 7, 1\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(k.text));
        EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
    }
    // The same points pass on a grid of 250 x 250, which shows that the last line itself is still
    // inside and that the position before G 1 is not what refuses them.
    ResetStore();
    EXPECT_FALSE(ReadControl("W 6 250 250\nW 7 0 5 250 1 1\nG 1 250 250 11 1\n"));
}

// G 1 accepts sizes up to INT_MAX / 4: the plan and level of P 3 and the grid lines of P 16 inside
// such a grid pass their checks. The G 9 after them is refused, so that reading ends before any
// array of that size is allocated.
TEST_F(DataSetsLetters, GridIndexesHoldOnTheLargestGridSizes)
{
    // The number 536870911 is INT_MAX / 4 rounded down. Four times it, 2147483644, still fits an
    // int, but a product that also takes in the 100000 does not, so a check built on such a
    // product would go wrong. The indexes 9 and 12 are far inside these grids.
    const char* cases[] = {
        "G 1 4 536870911 100000 1\nP 3 1 9 5 1\n",
        "G 1 536870911 100000 3 1\nP 16 0 12 1 12\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ResetStore();
        // The status is 1 whether G 9 or the P data set is refused, so it can't tell the two
        // apart.
        EXPECT_EQ(1, ReadControl(std::string(text) + "G 9 x\n"));
        // This is the real test: had P 3 or P 16 been refused, reading would have ended there with
        // its message at the end of the log.
        EXPECT_TRUE(EndsWith(Log(), "Error for G 9 in control")) << Log();
    }
}
