// Control data sets F 100 to F 199: accepted and refused values, messages and dependent checks.
#include <string>

#include "common/settings.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"

using DataSetsF100to199 = StoreTest;

// Many rows put the accepted text on a limit and the refused text just past it, as with F 112,
// which takes 100 and refuses 101. Others drop a value (F 144 5, F 172 1 2) or give a word where a
// number belongs (F 128 x), because a missing or unreadable value must be refused too. Where
// values below zero are allowed, as in F 164 -21, the accepted text holds one.
TEST_F(DataSetsF100to199, EachCheckedDataSetAcceptsAndRefuses)
{
    // The expected messages do not end alike: rows up to F 130 stop after the word control, while
    // rows from F 132 on also hold the line break. A new row has to copy the ending of its own
    // data set. The F 130 pairs walk both of its ranges: a start of at least 2, an end of at most
    // 300, and an end that may equal the start (5 5) but not lie before it (5 4).
    const RefusedCase cases[] = {
        {"F 101 0 50 0 20\n", "F 101 1 2 3\n", "Error for F 101 in control"},
        {"F 102 0\n", "F 102 -1\n", "Error for F 102 in control"},
        {"F 103 3\n", "F 103 -1\n", "Error for F 103 in control"},
        {"F 104 1\n", "F 104 -2\n", "Error for F 104 in control"},
        {"F 105 1\n", "F 105 0\n", "Error for F 105 in control"},
        {"F 106 -0.5\n", "F 106 0\n", "Error for F 106 in control"},
        {"F 106 100000\n", "F 106 -100001\n", "Error for F 106 in control"},
        {"F 109 0 0 1\n", "F 109 1 1 1.5\n", "Error for F 109 in control"},
        {"F 109 0 0 0\n", "F 109 -0.1 1 0.5\n", "Error for F 109 in control"},
        {"F 111 1\n", "F 111 2\n", "Error for F 111 in control"},
        {"F 112 100\n", "F 112 101\n", "Error for F 112 in control"},
        {"F 113 100\n", "F 113 -1\n", "Error for F 113 in control"},
        {"F 114 20\n", "F 114 101\n", "Error for F 114 in control"},
        {"F 115 500\n", "F 115 501\n", "Error for F 115 in control"},
        {"F 116 9\n", "F 116 -1\n", "Error for F 116 in control"},
        {"F 120 0\n", "F 120 -1\n", "Error for F 120 in control"},
        {"F 121 2\n", "F 121 -1\n", "Error for F 121 in control"},
        {"F 125 0\n", "F 125 -1\n", "Error for F 125 in control"},
        {"F 126 1\n", "F 126 -1\n", "Error for F 126 in control"},
        {"F 128 -1\n", "F 128 x\n", "Error for F 128 in control"},
        {"F 129 1\n", "F 129 -1\n", "Error for F 129 in control"},
        {"F 130 2 10 2 10\n", "F 130 1 10 2 10\n", "Error for F 130 in control"},
        {"F 130 5 5 3 300\n", "F 130 5 4 2 10\n", "Error for F 130 in control"},
        {"F 130 2 300 2 10\n", "F 130 2 301 2 10\n", "Error for F 130 in control"},
        {"F 130 2 10 4 4\n", "F 130 2 10 5 4\n", "Error for F 130 in control"},
        {"F 130 2 10 2 300\n", "F 130 2 10 1 300\n", "Error for F 130 in control"},
        {"F 132 0\n", "F 132 -0.1\n", "Error for F 132 in control - negative value\n"},
        {"F 134 50\n", "F 134 51\n", "Error for F 134 in control\n"},
        {"F 134 2\n", "F 134 1\n", "Error for F 134 in control\n"},
        {"F 135 1\n", "F 135 -1\n", "Error for F 135 in control\n"},
        {"F 136 0.5\n", "F 136 -0.5\n", "Error for F 136 in control\n"},
        {"F 137 1\n", "F 137 -1\n", "Error for F 137 in control\n"},
        {"F 138 0\n", "F 138 -1e-20\n", "Error for F 138 in control\n"},
        {"F 139 0 0\n", "F 139 -1 2\n", "Error for F 139 in control, 1st. parameter\n"},
        {"F 139 2 3\n", "F 139 2 -3\n", "Error for F 139 in control, 2nd. parameter\n"},
        {"F 140 0\n", "F 140 -1\n", "Error for F 140 in control\n"},
        {"F 141 0\n", "F 141 -1\n", "Error for F 141 in control\n"},
        {"F 143 1\n", "F 143 -1\n", "Error for F 143 in control\n"},
        {"F 144 5 -0.5\n", "F 144 -1 0.5\n", "Error for F 144 in control\n"},
        {"F 144 5 0.5\n", "F 144 5\n", "Error for F 144 in control\n"},
        {"F 147 0 -3 -3 0 0 0\n", "F 147 20 2 1 0.2 1 -1\n", "Error for F 147 in control\n"},
        {"F 147 20 2 1 0.2 1 1\n", "F 147 -1 2 1 0.2 1 1\n", "Error for F 147 in control\n"},
        {"F 148 0\n", "F 148 -0.1\n", "Error for F 148 in control\n"},
        {"F 149 0 0\n", "F 149 1 -1\n", "Error for F 149 in control\n"},
        {"F 150 0 3\n", "F 150 -1 0\n", "Error for F 150 in control\n"},
        {"F 152 10\n", "F 152 11\n", "Error for F 152 in control\n"},
        {"F 153 0\n", "F 153 -1\n", "Error for F 153 in control\n"},
        {"F 154 1 -0.5\n", "F 154 -1 0.5\n", "Error for F 154 in control\n"},
        {"F 156 0\n", "F 156 -1\n", "Error for F 156 in control\n"},
        {"F 157 30\n", "F 157 -1\n", "Error for F 157 in control\n"},
        {"F 160 1\n", "F 160 -1\n", "Error for F 160 in control\n"},
        {"F 162 -1\n", "F 162 x\n", "Error for F 162 in control\n"},
        {"F 164 -21\n", "F 164\n", "Error for F 164 in control\n"},
        {"F 169 1 -0.5\n", "F 169 1\n", "Error for F 169 in control\n"},
        {"F 172 0 -2 -2\n", "F 172 -1 2 2\n", "Error for F 172 in control\n"},
        {"F 172 1 2 2\n", "F 172 1 2\n", "Error for F 172 in control\n"},
        {"F 179 -1 -1\n", "F 179 1\n", "Error for F 179 in control\n"},
        {"F 185 -1 -0.4\n", "F 185 1 x\n", "Error for F 185 in control\n"},
        {"F 188 -1\n", "F 188 -2\n", "Error for F 188 in control\n"},
        {"F 188 99\n", "F 188 100\n", "Error for F 188 in control\n"},
        {"F 193 -1\n", "F 193 x\n", "Error for F 193 in control\n"},
        {"F 198 -5\n", "F 198 x\n", "Error for F 198 in control\n"},
    };
    for (const auto& k : cases) ExpectAcceptedThenRefused(k);
}

// The numbers within each data set differ from one another, so values stored in the wrong order
// would show up here.
TEST_F(DataSetsF100to199, ValuesReachTheirSettings)
{
    // ReadControl yields 1 for a refused text and something that counts as false for an accepted
    // one. Asserting it stops the test at once, since the settings below mean nothing after a
    // reading that ended early.
    ASSERT_FALSE(ReadControl("F 109 0.5 0.25 1\nF 113 7\nF 144 5 0.5\n"
                             "F 147 3 0 2 0.5 0.75 1.5\nF 172 1 3 1.5\nF 188 -1\nF 193 2e-6\n"));
    EXPECT_DOUBLE_EQ(0.5, SlopeParam1);
    EXPECT_DOUBLE_EQ(0.25, SlopeParam2);
    EXPECT_DOUBLE_EQ(1.0, SlopeParam3);
    // The single number of F 113 is stored twice, so both settings have to hold 7 after reading.
    EXPECT_EQ(7, RhieChowMode);
    EXPECT_EQ(7, RhieChowModeInput);
    EXPECT_EQ(5, BedSlopeCorrectionMode);
    EXPECT_DOUBLE_EQ(0.5, BedSlopeCorrectionCoef);
    // F 147 carries six numbers; the first three and the last are compared here, while 0.5 and
    // 0.75 only have to be accepted.
    EXPECT_EQ(3, ExtrapolationIterations);
    EXPECT_EQ(0, GridChangeCopyMode);
    EXPECT_EQ(2, GridInterpolationMode);
    EXPECT_DOUBLE_EQ(1.5, ExtrapolationFactorEps);
    EXPECT_EQ(1, BedformShearMode);
    EXPECT_DOUBLE_EQ(1.5, BedformShearExponent);
    EXPECT_EQ(-1, MorphologyRegion);
    EXPECT_DOUBLE_EQ(2e-6, MinimumSurfaceArea);
}

// Entry zero is derived from the four intervals given, not read from the text. Zero and negative
// intervals do not count towards the minimum.
TEST_F(DataSetsF100to199, SmallestUnstrucIntervalAboveZeroBecomesEntryZero)
{
    // For 0 50 0 20 the candidates are 50 and 20, which gives 20. With four zeros there is no
    // candidate and 1000000 stands in. In -5 7 30 7 the negative number is skipped and the
    // repeated 7 does no harm.
    const struct { const char* text; int entry0; } cases[] = {
        {"F 101 0 50 0 20\n", 20}, {"F 101 0 0 0 0\n", 1000000}, {"F 101 -5 7 30 7\n", 7}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // Without the reset, the intervals of the row before could still be in the store and hide
        // a wrong minimum.
        ResetStore();
        ASSERT_FALSE(ReadControl(k.text));
        EXPECT_EQ(k.entry0, UnstrucIntervals[0]);
    }
    // This relies on the store left by the last row: -5 7 30 7 fills entries 1 to 4, so entry 3 is
    // 30. A row added at the end of the table changes what is checked here.
    EXPECT_EQ(30, UnstrucIntervals[3]);
}

// F 110 is accepted only when F 60 1 0 stands earlier in the text, so the order of the two data
// sets is part of the rule.
TEST_F(DataSetsF100to199, RouseLimitsNeedTheRijnReferenceLevelBefore)
{
    // The same two data sets with the same numbers pass further down in the other order, so the
    // refusal can only come from F 110 standing first.
    EXPECT_EQ(1, ReadControl("F 110 1.5 0.1\nF 60 1 0\n"));
    EXPECT_EQ("Error for F 110 in control", AfterHeader(Log()));

    ResetStore();
    ASSERT_FALSE(ReadControl("F 60 1 0\nF 110 1.5 0.1\n"));
    EXPECT_DOUBLE_EQ(1.5, RouseExponentLimit);
    EXPECT_DOUBLE_EQ(0.1, RouseFactorMin);

    ResetStore();                                  // a value out of range is refused all the same
    // The level is in place this time, so it is the second number, 1.1, that causes the refusal.
    EXPECT_EQ(1, ReadControl("F 60 1 0\nF 110 1.5 1.1\n"));
    EXPECT_EQ("Error for F 110 in control", AfterHeader(Log()));
}

// The range of F 130 is held against the grid twice: when it is read, and again with the sizes
// that hold at the end. Passing one check does not spare it the other.
TEST_F(DataSetsF100to199, RefinedRangeFitsTheGridInForceAndTheFinalGrid)
{
    // Before G 1 the default 300 x 300 lines hold; a smaller G 1 after it makes F 130 stale.
    ASSERT_FALSE(ReadControl("F 130 2 250 2 250\n"));
    EXPECT_EQ(250, RefineI2);
    ResetStore();
    EXPECT_EQ(1, ReadControl("F 130 2 250 2 250\nG 1 100 100 11 1\n"));
    EXPECT_EQ("Error for F 130 in control", AfterHeader(Log()));

    // Tested against the G 1 in force when read: a smaller grid before it refuses it at once.
    ResetStore();
    // The end of the first range, 150, lies beyond the 100 lines already set, although it would
    // fit the default of 300.
    EXPECT_EQ(1, ReadControl("G 1 100 100 11 1\nF 130 2 150 2 50\nF 20 3\n"));
    EXPECT_EQ(1, RunChoicePasses);                 // ended at F 130, F 20 never read
    EXPECT_EQ("Error for F 130 in control", AfterHeader(Log()));

    // A larger grid before it accepts what the defaults would refuse; a range that fits both reads.
    ResetStore();
    // Both ends, 350 and 380, are above the default 300 and pass only because G 1 has raised the
    // limit to 400 first.
    ASSERT_FALSE(ReadControl("G 1 400 400 11 1\nF 130 2 350 3 380\n"));
    EXPECT_EQ(380, RefineJ2);
    ResetStore();
    // The end 7 fits 300 lines at reading time and 10 lines afterwards, so a later, smaller G 1 is
    // no reason to refuse by itself.
    ASSERT_FALSE(ReadControl("F 130 5 7 3 4\nG 1 10 10 11 1\n"));
    EXPECT_EQ(5, RefineI1);
    EXPECT_EQ(4, RefineJ2);
}

// The first number of F 131 picks the entry, 1 to 20, and the second is its value. Repeating the
// data set fills further entries, and those not named stay at 0.
TEST_F(DataSetsF100to199, CohesionIsReadByIndexWithItsTwoMessages)
{
    ASSERT_FALSE(ReadControl("F 131 1 0.5\nF 131 20 2.5\nF 131 1 0.75\n"));
    EXPECT_DOUBLE_EQ(0.75, Cohesion[1]);           // given twice: the last value holds
    EXPECT_DOUBLE_EQ(2.5, Cohesion[20]);
    EXPECT_DOUBLE_EQ(0.0, Cohesion[2]);

    // An index that is no number gets the index message, and a missing value gets the same message
    // as a negative one.
    const struct { const char* text; const char* message; } cases[] = {
        {"F 131 21 0.5\n", "Error for F 131 in control - index\n"},
        {"F 131 0 0.5\n", "Error for F 131 in control - index\n"},
        {"F 131 x 0.5\n", "Error for F 131 in control - index\n"},
        {"F 131 3 -1\n", "Error for F 131 in control - negative cohesion\n"},
        {"F 131 3\n", "Error for F 131 in control - negative cohesion\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(k.text));
        EXPECT_EQ(k.message, AfterHeader(Log()));
        // This matters for the rows with index 3: the refused -1 must not have been stored before
        // the check.
        EXPECT_DOUBLE_EQ(0.0, Cohesion[3]);
    }
}

// The first number goes into both settings and the second then replaces the side value. From 2 3
// the bed keeps 2 and the side ends at 3.
TEST_F(DataSetsF100to199, SideUplusTakesTheBedValueBeforeItsOwn)
{
    ASSERT_FALSE(ReadControl("F 139 2 3\n"));
    EXPECT_DOUBLE_EQ(2.0, WallUplusBed);
    EXPECT_DOUBLE_EQ(3.0, WallUplusSide);

    ResetStore();                                  // no second value: stored in both, then refused
    // Unlike F 131, a refusal here does not leave the settings untouched: 0.5 stays in both.
    EXPECT_EQ(1, ReadControl("F 139 0.5\n"));
    EXPECT_EQ("Error for F 139 in control, 2nd. parameter\n", AfterHeader(Log()));
    EXPECT_DOUBLE_EQ(0.5, WallUplusBed);
    EXPECT_DOUBLE_EQ(0.5, WallUplusSide);
}

// F 159 needs all five numbers; the first, second and fifth are followed into their settings.
TEST_F(DataSetsF100to199, WetMapOptionsRefusedWithTheDefaultsLine)
{
    ASSERT_FALSE(ReadControl("F 159 0 12 1 0 3\n"));
    EXPECT_EQ(0, WetMapCleaning);
    EXPECT_EQ(12, ChannelDeepeningMode);
    EXPECT_EQ(3, WetMapFinalPass);

    // The first text lacks the fifth number, the second has -1 as its third. Both must give the
    // same two-line message, which also names the defaults.
    for (const char* text : {"F 159 1 0 0 1\n", "F 159 1 0 -1 1 0\n"}) {
        SCOPED_TRACE(text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(text));
        EXPECT_EQ("Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n", AfterHeader(Log()));
    }
}

// F 120 0 replaces the wall law 5 chosen by F 15 with 1000, so the earlier choice does not
// survive.
TEST_F(DataSetsF100to199, NoWallLawsSwitchesTheWallLawOff)
{
    ASSERT_FALSE(ReadControl("F 15 5\nF 120 0\n"));
    EXPECT_EQ(1000, WallLawType);
    EXPECT_EQ(0, NoWallLaws);
}

// F 105 3 stands last on purpose for the check: its value arrives only if the reader got past all
// the unknown numbers before it.
TEST_F(DataSetsF100to199, NumbersWithoutARowAreCommentText)
{
    // Each of these values would be refused by a row that read it.
    ASSERT_FALSE(ReadControl("F 100 -1\nF 107 -1\nF 133 -1\nF 155 -1\nF 189 -1\nF 199 -1\nF 105 3\n"));
    EXPECT_EQ(3, SurfaceUpdateInterval);
}
