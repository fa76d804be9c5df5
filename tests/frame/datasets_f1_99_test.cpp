// The control data sets F 1 to F 99: accepted ranges and their messages, the settings that
// one data set sets for another, and data sets placed anywhere in the file.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "common/settings.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"

using DataSetsF1to99 = StoreTest;

// Rows mark the edges of each accepted range, and some also leave out a number or give a word
// instead. The limit of F 91 is one more than the number of grid lines: 301 passes and 302 fails
// with 300 lines, 11 passes and 12 fails with 10. Where a row holds two data sets, the second
// supplies what the first is checked with or shows that reading goes on.
TEST_F(DataSetsF1to99, ChecksAcceptTheirRangeAndRefuseTheRestWithTheirMessage)
{
    // A refused case without a message ends with "Error for F n in control", n its first number.
    const struct { const char* text; bool ok; const char* message = nullptr; } cases[] = {
        {"F 8 1", true}, {"F 8 1.01", false},
        {"F 9 0.1", true}, {"F 9 0.09", false},
        {"F 10 Y", true}, {"F 10 X", true}, {"F 10 B", false}, {"F 10 r", false},
        {"F 11 10 1", true}, {"F 11 0.9 0", false}, {"F 11 2 1.1", false},
        {"F 12 5", true}, {"F 12 0", false},
        {"F 13 5", true}, {"F 13 5.1", false},
        {"F 14 5e10", true}, {"F 14 -1", false},
        {"F 15 20", true}, {"F 15 -1", false},
        {"F 16 -3", true}, {"F 16 10.5", false},
        {"F 17 1e-10", true}, {"F 17 1e-11", false},
        {"F 18 1e-4", true}, {"F 18 0", false},
        {"F 19 10", true}, {"F 19 11", false},
        {"F 21 -1", true}, {"F 21 20.5", false},
        {"F 22 0.001 -1", true}, {"F 22 0.5 11", false},
        {"F 23 1 0", true}, {"F 23 0.5 -1", false},
        {"F 24 20", true}, {"F 24 21", false},
        {"F 25 1 10 0.001 1 7", true}, {"F 25 0.5 2 0.5 0.5 8", false}, {"F 25 0.5 2 0 0.5 5", false},
        {"F 26 15", true}, {"F 26 -0.1", false},
        {"F 27 10", true}, {"F 27 11", false},
        {"F 28 1 0 5 100", true}, {"F 28 2 0 0 1", false}, {"F 28 1 -1 0 1", false}, {"F 28 1 0 0 101", false},
        {"F 30 6 0 1 2 3 4", true}, {"F 30 0 0 0 0 0 7", false}, {"F 30 -1", false},
        {"F 31 10 0", true}, {"F 31 0 10.1", false},
        {"F 32 1000", true}, {"F 32 1001", false},
        {"F 33 1e-20 0", true}, {"F 33 0 5", false}, {"F 33 1 -1", false},
        {"F 33 0.5", false, "Two numbers are required on F 33 data set\n"},
        {"F 33 0 x", false, "Two numbers are required on F 33 data set\n"},
        {"F 34 0", true}, {"F 34 -1e-9", false},
        {"F 35 1", true}, {"F 35 1.1", false},
        {"F 36 200", true}, {"F 36 201", false}, {"F 36 -1", false},
        {"F 37 3 F 64 11", true}, {"F 37 4", false},
        {"F 38 0", true}, {"F 38 -1", false},
        {"F 39 0", true}, {"F 39 -1", false},
        {"F 40 10", true}, {"F 40 10.5", false},
        {"F 41 10000", true}, {"F 41 10001", false},
        {"F 42 -10000", true}, {"F 42 -10001", false},
        {"F 47 0 -5", true}, {"F 47 -0.1", false},
        {"F 48 100", true}, {"F 48 101", false},
        {"F 50 10", true}, {"F 50 11", false},
        {"F 51 -2", true}, {"F 51 2.1", false},
        {"F 52 1000 1 -1", true}, {"F 52 5 1.5 -1", false}, {"F 52 0 0 0", false}, {"F 52 5 1", false},
        {"F 53 1 -5 1 1", true}, {"F 53 1 1 0 1", false}, {"F 53 1 1 1", false},
        {"F 54 0", true}, {"F 54 -1", false},
        {"F 56 0 0.01", true}, {"F 56 1 50.1", false}, {"F 56 3", false},
        {"F 58 1 1 0 0 0 5 0 -1e-4 5 0", true}, {"F 58 0 0 0 2 0 2 2 0 1 0", false},
        {"F 58 1 0 0 1 0.02 2 2 -0.001 1 0", false}, {"F 58 1 0 0 1 0.02 2 2 0 1 -1", false},
        {"F 60 10 10", true}, {"F 60 11 0", false}, {"F 60 1", false},
        {"F 61 1", true}, {"F 61 1.5", false},
        {"F 62 1", true}, {"F 62 2", false},
        {"F 63 10", true}, {"F 63 11", false},
        {"F 64 500", true}, {"F 64 501", false}, {"F 64 -1", false},
        {"F 66 1", true}, {"F 66 1.1", false},
        {"F 67 0", true}, {"F 67 2", false},
        {"F 68 10", true}, {"F 68 11", false},
        {"F 69 -1 2 3 4 5 6 7", true}, {"F 69 1 2 3", false},
        {"F 70 100", true}, {"F 70 101", false}, {"F 70 x", false},
        {"F 71 100", true}, {"F 71 -1", false},
        {"F 72 0", true}, {"F 72 100.5", false},
        {"F 73 0", true}, {"F 73 101", false},
        {"F 74 2", true}, {"F 74 3", false},
        {"F 75 -0.5", true}, {"F 75 40.1", false},
        {"F 76 1000 0 1", true}, {"F 76 1 1 1.1", false}, {"F 76 1 1", false},
        {"F 77 0 0", true}, {"F 77 -1 0", false},
        {"F 78 0 -3", true}, {"F 78 -1 0.6", false},
        {"F 79 10 50", true}, {"F 79 0 51", false}, {"F 79 11 1", false},
        {"F 80 2 0", true}, {"F 80 1 -0.1", false},
        {"F 81 1", true}, {"F 81 0", false},
        {"F 82 0 0 0 0", true}, {"F 82 0.1 10 -1.5 3", false}, {"F 82 -0.5 10 -1.5 -3", false},
        {"F 83 1 2 3 4", true}, {"F 83 1 2 3", false},
        {"F 84 0", true}, {"F 84 -1", false},
        {"F 85 0", true}, {"F 85 -1", false},
        {"F 86 10", true}, {"F 86 10.1", false},
        {"F 87 10", true}, {"F 87 -0.1", false},
        {"F 88 0", true}, {"F 88 -1", false},
        {"F 89 0.001", true}, {"F 89 0.0009", false},
        {"F 90 10", true}, {"F 90 11", false},
        // F 91 against the final G 1 sizes: 300 by default, 10 by 10 when G 1 follows.
        {"F 91 301 301", true}, {"F 91 302 0", false}, {"F 91 0 302", false}, {"F 91 -1 0", false},
        {"F 91 11 11 G 1 10 10 11 1", true}, {"F 91 12 0 G 1 10 10 11 1", false},
        {"G 1 10 10 11 1 F 91 0 12", false, "Error for F 91 in control"},
        {"F 92 0", true}, {"F 92 -1", false},
        {"F 93 1000", true}, {"F 93 1000.1", false},
        {"F 94 -5 0", true}, {"F 94 0 -0.1", false},
        {"F 95 0 0", true}, {"F 95 0.5 -1", false},
        {"F 96 0", true}, {"F 96 -1", false},
        {"F 98 0", true}, {"F 98 -1", false},
        {"F 99 1", true}, {"F 99 0", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        // The table texts have no line break of their own, so it is added here before reading.
        const auto code = ReadControl(std::string(k.text) + "\n");
        if (k.ok) {
            EXPECT_FALSE(code) << Log();
            continue;
        }
        // The row that begins with G 1 does not match the pattern, so number stays 0 for it. That
        // is why it has to carry its message itself; a built one would name F 0.
        int number = 0;
        std::sscanf(k.text, "F %d", &number);
        const std::string message = k.message ? k.message : "Error for F " + std::to_string(number) + " in control";
        EXPECT_EQ(1, code);
        // Only the end of the log is compared, so whatever was written before the message does not
        // matter, but nothing may follow it.
        EXPECT_TRUE(EndsWith(Log(), message)) << Log();
    }
}

// One text fills many data sets at once, and the numbers within most of them differ so that
// swapped settings would be noticed. Exact comparison works for values stored as read; a derived
// value needs a tolerance.
TEST_F(DataSetsF1to99, ValuesFillTheirSettingsInReadingOrder)
{
    ASSERT_FALSE(ReadControl("F 1 D\nF 4 0.7 12 0.03\nF 5 30\nF 6 0.02 1.6 0.4\nF 11 2.5 0.05\n"
                             "F 25 0.4 3 0.6 0.9 6\nF 28 0 3 4 50\nF 30 1 2 3 4 5 6\n"
                             "F 53 10 20 30 40\nF 56 2 0.5\nF 58 0 1 0 0 0.1 3 4 -1e-5 4.5 7\n"
                             "F 69 1 2 3 4 5 6 7\nF 76 10 20 0.5\nF 79 3 4\nF 82 -1 2 -3 4\nF 91 5 6\n"));
    EXPECT_EQ('D', DebugLetter);
    EXPECT_EQ(0.7, MorphologyFactor);
    EXPECT_EQ(12, SedimentIterations);
    EXPECT_EQ(0.03, MorphologyTolerance);
    // F 5 is given as an angle in degrees but kept as its sine: 30 becomes 0.5, within rounding.
    EXPECT_NEAR(0.5, F5AngleSine, 1e-12);
    EXPECT_EQ(0.02, RijnRefConcCoef);
    EXPECT_EQ(1.6, RijnShearExponent);
    EXPECT_EQ(0.4, RijnParticleExponent);
    EXPECT_EQ(2.5, SedimentDensity);
    EXPECT_EQ(0.05, CriticalShields);
    EXPECT_EQ(0.4, F25Fraction1);
    EXPECT_EQ(3.0, F25Value2);
    EXPECT_EQ(0.6, F25Fraction3);
    EXPECT_EQ(0.9, F25Fraction4);
    EXPECT_EQ(6, F25Integer);
    EXPECT_EQ(0, F28Integer1);
    EXPECT_EQ(3, F28Integer2);
    EXPECT_EQ(4, F28Integer3);
    EXPECT_EQ(50.0, F28Value);
    // The six numbers of F 30 land in entries 0 to 5 in order, so entry f holds f + 1.
    for (int f = 0; f < 6; ++f) EXPECT_EQ(f + 1, BedConcentrationFlags[f]);
    // No seventh number was given, and the next data set must not have been taken for one.
    EXPECT_EQ(0, BedConcentrationFlags[6]);
    EXPECT_EQ(10, ResultsInterval);
    EXPECT_EQ(20, F53Integer2);
    EXPECT_EQ(30, F53Integer3);
    EXPECT_EQ(40, TimeoInterval);
    EXPECT_EQ(2, BedSlopePasses);
    EXPECT_EQ(0.5, CriticalBedSlope);
    // F 58 has ten numbers of mixed kinds, and one skipped or read twice would shift all those
    // after it.
    EXPECT_EQ(0, F58Integer1);
    EXPECT_EQ(1, F58Integer2);
    EXPECT_EQ(0, SurfaceCornerInterpolation);
    EXPECT_EQ(0.1, F58Value5);
    EXPECT_EQ(3.0, F58Value6);
    EXPECT_EQ(4.0, F58Value7);
    EXPECT_EQ(-1e-5, F58Value8);
    EXPECT_EQ(4.5, F58Value9);
    EXPECT_EQ(7.0, F58Value10);
    // Of the seven numbers 1 to 7 in F 69, the first, fourth and seventh are checked; as each
    // equals its position, a shift would show.
    EXPECT_EQ(1, DensityProfileSource);
    EXPECT_EQ(4, VerticalVelocityMode);
    EXPECT_EQ(7, InitialTemperatureMode);
    EXPECT_EQ(10.0, HorizontalDiffusionFactor);
    EXPECT_EQ(20.0, VerticalDiffusionFactor);
    EXPECT_EQ(0.5, DampingExponent);
    EXPECT_EQ(3, NoWQSourceFields);
    EXPECT_EQ(4, NoSizes);
    EXPECT_EQ(-1.0, StratViscosityExponent);
    EXPECT_EQ(2.0, StratViscosityCoef);
    EXPECT_EQ(-3.0, StratDiffusivityExponent);
    EXPECT_EQ(4.0, StratDiffusivityCoef);
    EXPECT_EQ(5, iPres);
    EXPECT_EQ(6, jPres);
}

// The rows sit on both sides of the change: 11 and 17 switch the gravity term on, 10 and 18 do
// not. Of the values tried, only 11 also sets the flux variant, to 30.
TEST_F(DataSetsF1to99, FreeSurfaceMethodsSetTheGravityTerm)
{
    const struct { const char* text; int gravity, flux; } cases[] = {
        {"F 36 1", 1, 0}, {"F 36 11", 1, 30}, {"F 36 17", 1, 0}, {"F 36 18", 0, 0}, {"F 36 10", 0, 0},
        {"F 36 0", 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        ASSERT_FALSE(ReadControl(std::string(k.text) + "\n"));
        EXPECT_EQ(k.gravity, GravityTermMode);
        EXPECT_EQ(k.flux, FluxCorrectionVariant);
    }
}

// The flag is 1 unless the chosen algorithm clears it. The rows with 1 include neighbours of
// clearing values, such as 5 next to 4 and 9 between 8 and 10, so a plain range test in the reader
// would fail here.
TEST_F(DataSetsF1to99, GridAlgorithmsWithoutTopCellClearTheFlag)
{
    const struct { int algorithm, topCell; } cases[] = {
        {3, 0}, {4, 0}, {8, 0}, {10, 0}, {13, 0}, {33, 0}, {38, 0}, {100, 0}, {500, 0},
        {0, 1}, {5, 1}, {9, 1}, {14, 1}, {15, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.algorithm);
        // A cleared flag would otherwise carry over into the rows that expect 1.
        ResetStore();
        ASSERT_FALSE(ReadControl("F 64 " + std::to_string(k.algorithm) + "\n"));
        EXPECT_EQ(k.algorithm, GridAlgorithm);
        EXPECT_EQ(k.topCell, TopCellFlag);
    }
}

// F 64 values that no generator family builds are refused, naming the accepted values.
TEST_F(DataSetsF1to99, GridAlgorithmsOfNoFamilyAreRefused)
{
    // The rows stand at the edges of the gaps: 16 to 29, the single value 34, and 39 to 99. Both
    // 33 and 100 are accepted right beside a refused number.
    const struct { int algorithm; bool ok; } cases[] = {
        {15, true}, {16, false}, {28, false}, {29, false}, {30, true}, {33, true}, {34, false},
        {38, true}, {39, false}, {99, false}, {100, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.algorithm);
        ResetStore();
        const auto code = ReadControl("F 64 " + std::to_string(k.algorithm) + "\n");
        if (k.ok) {
            EXPECT_FALSE(code);
        } else {
            EXPECT_EQ(1, code);
            // The message is searched for anywhere in the log and must name the refused number.
            // The list of accepted values in it has to change together with the ranges the reader
            // takes.
            EXPECT_NE(std::string::npos,
                      Log().find("Error for F 64 in control: the grid algorithm " + std::to_string(k.algorithm) +
                                 " does not exist, accepted are 0 to 15, 30 to 33, 35 to 38 and 100 to 500\n"));
        }
    }
}

// Three settings hang together here. F 86 gives one number to both the dry and the shallow limit;
// F 94 gives its first to the minimum depth and its second to both limits.
TEST_F(DataSetsF1to99, DepthLimitsOfF86AndF94SetEachOther)
{
    ASSERT_FALSE(ReadControl("F 86 0.4\n"));
    EXPECT_DOUBLE_EQ(0.4, DryDepthLimit);
    EXPECT_DOUBLE_EQ(0.4, ShallowDepthLimit);
    EXPECT_DOUBLE_EQ(0.1, MinimumDepth);

    ResetStore();
    ASSERT_FALSE(ReadControl("F 86 0.4\nF 94 0.2 0.3\n"));
    EXPECT_DOUBLE_EQ(0.2, MinimumDepth);
    EXPECT_DOUBLE_EQ(0.3, ShallowDepthLimit);
    EXPECT_DOUBLE_EQ(0.3, DryDepthLimit);

    ResetStore();                                  // the one read last decides
    ASSERT_FALSE(ReadControl("F 94 0.2 0.3\nF 86 0.4\n"));
    // The minimum depth is back at 0.1 although F 94 had set 0.2 just before. F 86 therefore sets
    // it as well and does not merely leave it alone, which the first case could not tell.
    EXPECT_DOUBLE_EQ(0.1, MinimumDepth);
    EXPECT_DOUBLE_EQ(0.4, ShallowDepthLimit);
    EXPECT_DOUBLE_EQ(0.4, DryDepthLimit);
}

// Switching temperature on needs at least one component, so the count rises from 0 to 1. A larger
// count from F 50 is kept: 3 stays 3.
TEST_F(DataSetsF1to99, TemperatureComponentNamesComponentZeroAndRaisesTheCount)
{
    ASSERT_FALSE(ReadControl("F 67 1\n"));
    EXPECT_EQ(1, NoComponents);
    // The trailing blanks are part of the stored name, and the comparison fails without them.
    EXPECT_STREQ("Temperature        ", WQComponentName[0]);

    ResetStore();
    ASSERT_FALSE(ReadControl("F 50 3 F 67 1\n"));
    EXPECT_EQ(3, NoComponents);
    EXPECT_STREQ("Temperature        ", WQComponentName[0]);

    ResetStore();
    // With 0 neither side effect may happen: the count stays 0 and entry zero has no name.
    ASSERT_FALSE(ReadControl("F 67 0\n"));
    EXPECT_EQ(0, NoComponents);
    EXPECT_STREQ("", WQComponentName[0]);
}

TEST_F(DataSetsF1to99, GeodataSearchRangeIsOptional)
{
    // The passes column shows whether the reader is still in step after F 47: it is 3 only if F 20
    // was read as a data set of its own, and 1 otherwise. A range of 1e10 means that no second
    // number was taken.
    const struct { const char* text; double snap, range; int passes; } cases[] = {
        {"F 47 0.1", 0.1, 1e10, 1},
        {"F 47 0.1 250", 0.1, 250.0, 1},
        {"F 47 0.1\nF 20 3", 0.1, 1e10, 3},         // the next data set is not taken for the value
        {"F 47 x 7", 0.05, 1e10, 1},                // no first value: no second one either
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        ASSERT_FALSE(ReadControl(std::string(k.text) + "\n"));
        EXPECT_EQ(k.snap, GeodataSnapDistance);
        EXPECT_EQ(k.range, GeodataSearchRange);
        EXPECT_EQ(k.passes, RunChoicePasses);
    }
}

// An unreadable value is no error for the data sets tried here: the reading succeeds, and neither
// the setting nor the ones that depend on it may change.
TEST_F(DataSetsF1to99, SideEffectsFollowAReadValueOnly)
{
    // Each check reads the global settings when it is called, so it has to run after ReadControl.
    // For F 41 and F 42 the mode takes the number of the data set read last, while the value of
    // the other one is kept: F 41 2 F 42 -3 gives mode 42 with depth 2 still stored. F 95 turns
    // the shallow wall mode to 2 by itself but does not replace the 3 set earlier by F 92. F 65
    // ends with both limits at 2 although its last numbers are 0 and 1.
    const struct { const char* text; std::function<bool()> holds; } cases[] = {
        {"F 16 0.05", [] { return Roughness == 0.05 && LogInflowRoughness == 0.05; }},
        {"F 16 x", [] { return Roughness == -2.0 && LogInflowRoughness == 0.0; }},
        {"F 41 2 F 42 -3", [] { return NonErodibleLevelMode == 42 && NonErodibleDepth == 2.0; }},
        {"F 42 -3 F 41 2", [] { return NonErodibleLevelMode == 41 && NonErodibleLevel == -3.0; }},
        {"F 42 -3 F 41 x", [] { return NonErodibleLevelMode == 42; }},
        {"F 51 0.0001", [] { return CoriolisFlag == 1 && CoriolisParameter == 0.0001; }},
        {"F 51 x", [] { return CoriolisFlag == 0; }},
        {"F 80 -0.0001 0.5", [] { return CoriolisFlag == 1 && CoriolisImplicitFactor == 0.5; }},
        {"F 63 1", [] { return ConvectionScheme[8] == 1 && ConvectionScheme[9] == 1 && ConvectionScheme[7] == 0; }},
        {"F 63 2", [] { return ConvectionScheme[8] == 0 && ConvectionScheme[9] == 0; }},
        {"F 75 12", [] { return TemperatureBuoyancy == 1 && ReferenceTemperature == 12.0; }},
        {"F 93 5", [] { return SupercriticalAveraging == 1 && F93Value == 5.0; }},
        {"F 95 1 0.3", [] { return ShallowWallMode == 2; }},
        {"F 92 3 F 95 1 0.3", [] { return ShallowWallMode == 3; }},
        {"F 65 100 100 100 0 1", [] { return MaxNestLinks == 2 && MaxConnectingSurfaces == 2; }},
    };
    for (const auto& k : cases) {
        // The check returns just true or false, so the trace is what names the failing row.
        SCOPED_TRACE(k.text);
        ResetStore();
        ASSERT_FALSE(ReadControl(std::string(k.text) + "\n"));
        EXPECT_TRUE(k.holds());
    }
}

// The message follows from reading F 27, not from its value: it comes for 1 and again for 0,
// although the setting ends at 0.
TEST_F(DataSetsF1to99, SedimentSOUIsReportedEachTimeItIsRead)
{
    ASSERT_FALSE(ReadControl("F 27 1\nF 27 0\n"));
    EXPECT_EQ(2, CountOf(Log(), "Using SOU scheme for sediment calculations\n"));
    EXPECT_EQ(0, SedimentSOU);
}

// The settings are checked in the order of the text, so the first failure points to the place
// where the reader lost its position.
TEST_F(DataSetsF1to99, DataSetsAreReadOnOneLineAcrossLinesAndInsideComments)
{
    // Several on one line; F 33 and F 52 continued on the next lines; data sets inside
    // lower-case comments and glued to a word; F 30 stopped early by the next letter; an
    // upper-case word whose letter is followed by no number is comment text.
    ASSERT_FALSE(ReadControl("F 24 3 F 37 1 F 64 11 F 48 7\n"
                             "F 33\n 0.5\n 20 inner iterations\n"
                             "roughness in meters F 16 0.05 then xF 8 0.5 glued\n"
                             "F 52 3.5\n 1 -0.5 F 53 10 20 30 40\n"
                             "F 30 1 2 3\nF 20 4 Friction is free text\n"
                             "F 47 0.2 F 99 6\n"));
    EXPECT_EQ(3, TurbulenceModel);
    EXPECT_EQ(1, FlagTSC);
    EXPECT_EQ(11, GridAlgorithm);
    EXPECT_EQ(7, OutputCode);
    // The two numbers of F 33 stand on lines of their own, and the words after 20 are passed over.
    EXPECT_EQ(0.5, TimeStep);
    EXPECT_EQ(20, InnerIterations);
    // This value comes from the middle of a lower-case sentence, so the reader does not need a
    // data set to start a line.
    EXPECT_EQ(0.05, Roughness);
    // The letter F counts even when glued to the x before it.
    EXPECT_EQ(0.5, F8Value);
    EXPECT_EQ(3.5, Wind[0]);
    EXPECT_EQ(1.0, Wind[1]);
    EXPECT_EQ(-0.5, Wind[2]);
    // F 53 follows on the line that completes F 52, so the reader has to stop after the third wind
    // value and pick up the next data set from there.
    EXPECT_EQ(40, TimeoInterval);
    EXPECT_EQ(3, BedConcentrationFlags[2]);
    // F 30 got three numbers; its fourth entry stays 0 because the F of F 20 ends the list.
    EXPECT_EQ(0, BedConcentrationFlags[3]);
    // Friction, on the same line, begins with the same letter but has no number after it, so it
    // neither changes the 4 nor ends the reading.
    EXPECT_EQ(4, RunChoicePasses);
    EXPECT_EQ(0.2, GeodataSnapDistance);
    // The number after F 47 0.2 belongs to F 99, so the optional range keeps its default.
    EXPECT_EQ(1e10, GeodataSearchRange);
    // As the last data set of the text, F 99 arrives only if everything before it was passed in
    // step.
    EXPECT_EQ(6, GridRegenerationInterval);
}
