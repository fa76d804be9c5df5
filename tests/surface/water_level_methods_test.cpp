// The node rule of the free-surface update (one reference, two references, statistics form, the
// Froude and slope limits, dry corners, the order of the nodes) and the uniform shift of method 3,
// on small box channels of 1 m cells whose surface is at 1 m.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "common/reader_state.h"
#include "flow/water_solve.h"
#include "helpers/text.h"
#include "solver/equation_system.h"
#include "surface/surface_limiters.h"
#include "surface/surface_reference.h"
#include "surface/water_level_box.h"
#include "surface/water_level_methods.h"

namespace {

constexpr double Head = 1.01937e-4;      // m per Pa

class NodeRule : public WaterLevelBox {
protected:
    // A fresh store (`settings` run before the arrays are sized) and box; one reference at level
    // 1 and pressure 0, every cell at pressure p, no velocity.
    void Start(int ni, int nj, double p, std::initializer_list<std::array<int, 2>> dry = {},
               void (*settings)() = nullptr)
    {
        ResetStore();
        if (settings) settings();
        Build(ni, nj, 2, dry);
        SetAllLevels(1.0);
        for (int c = 1; c <= NoCells; ++c) Pres[c] = p, Cu[c] = Cv[c] = 0.0;
        ZRef = 1.0, PresRef = 0.0;
        iSurfLocal = Top(ni + 1, 2), iSurfLocal2 = 0;
    }
};

TEST_F(NodeRule, PressureAboveTheReferenceRaisesTheNodeByTheRelaxedHead)
{
    Start(3, 3, 981.0);
    ApplyNodeRule();
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            EXPECT_NEAR(1.0 + 981.0 * Head * 0.1, Level(i, j), 1e-12) << i << " " << j;   // about 0.01 m
            EXPECT_EQ(Level(i, j), Copy(i, j));
        }
    // a node above the reference at the reference pressure falls back by r times the difference
    Start(3, 3, 0.0);
    SetLevel(2, 2, 1.5);
    ApplyNodeRule();
    EXPECT_NEAR(1.45, Level(2, 2), 1e-12);
    EXPECT_EQ(1.0, Level(3, 3));
}

TEST_F(NodeRule, DryCornersCountForNothingAndAFullyDryNodeStays)
{
    Start(3, 3, 0.0, {{2, 2}, {2, 3}, {3, 2}, {3, 3}});
    Pres[Top(4, 4)] = 981.0;
    ApplyNodeRule();
    EXPECT_EQ(1.0, Level(2, 2));                                  // its four columns are dry
    EXPECT_NEAR(1.0 + 981.0 * Head * 0.1, Level(4, 4), 1e-12);     // one wet column: its pressure alone
    EXPECT_NEAR(1.0 + 981.0 * Head * 0.1 / 2, Level(3, 4), 1e-12); // (4, 4) and (4, 5) wet, (3, *) dry
}

// Columns of another block touch a node without slot 0 naming them: with two blocks or more the
// missing corners are found through the cell neighbours, twice over. Around node (2, 2) only
// column (3, 3) is named; the pressure sits in column (2, 2), found in the second pass only.
TEST_F(NodeRule, MissingCornersAreCompletedTwiceWhenBlocksMeet)
{
    for (const auto& [blocks, rise] : {std::pair{1, 0.0}, std::pair{2, 981.0 / 4 * Head * 0.1}}) {
        SCOPED_TRACE(blocks);
        Start(3, 3, 0.0);
        Pres[Top(2, 2)] = 981.0;
        for (const auto& [i, j] : {std::pair{2, 2}, std::pair{2, 3}, std::pair{3, 2}}) ColumnLevels[i][j][0] = 0.0;
        NoBlocks = blocks;                       // record 2 lies outside the grid's nodes
        ApplyNodeRule();
        EXPECT_NEAR(1.0 + rise, Level(2, 2), 1e-12);
    }
}

TEST_F(NodeRule, TwoReferencesWeighTheNearerOneMore)
{
    // reference cells in columns (2, 2) and (5, 2), centres at x 0.5 and 3.5; node (3, j) lies at
    // x 2, halfway, and takes the mean of the two levels
    Start(4, 2, 0.0);
    iSurfLocal = Top(2, 2), iSurfLocal2 = Top(5, 2);
    ZRef = 1.0, ZRef2 = 1.2, PresRef2 = 0.0;
    ApplyNodeRule();
    EXPECT_NEAR(1.0 + 0.1 * 0.1, Level(3, 1), 1e-12);
    EXPECT_NEAR(1.0 + 0.1 * 0.1, Level(3, 2), 1e-12);
    EXPECT_LT(Level(1, 1), Level(3, 1));                          // nearer the first reference
    EXPECT_GT(Level(5, 1), Level(3, 1));
}

TEST_F(NodeRule, FroudeLimitRaisesAShallowFastNode)
{
    Start(3, 3, 0.0);
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 3.0, Cv[c] = 1.0;
    SurfaceFroudeLimit = 0.8;
    ApplyNodeRule();
    const double depth = (9.0 + 1.0) / (0.8 * 0.8 * 9.81);       // 1.59 m keeps Fr at 0.8
    EXPECT_NEAR(depth, Level(2, 2) - ColumnLevels[2][2][1], 1e-12);
    // at or below 0.5 the limit is off, and with two references it does not apply
    const double limits[] = {0.5, 0.8};
    for (double F : limits) {
        Start(3, 3, 0.0);
        for (int c = 1; c <= NoCells; ++c) Cu[c] = 3.0;
        SurfaceFroudeLimit = F;
        if (F > 0.5) iSurfLocal2 = Top(2, 2), ZRef2 = 1.0;
        ApplyNodeRule();
        EXPECT_NEAR(1.0, Level(2, 2), 1e-12) << F;
    }
}

// Nodes 10 m apart: the slope limit 0.01 keeps a node within 0.1 m of each neighbour in the block.
TEST_F(NodeRule, SlopeLimitKeepsTheNodeNearItsNeighboursAndLaterNodesSeeEarlierOnes)
{
    auto start = [this](double p) {
        ResetStore();
        BuildBoxChannel({.ni = 2, .nj = 2, .nk = 2, .length = 20.0, .width = 20.0, .depth = 5.0});
        SetAllLevels(5.0);
        for (int c = 1; c <= NoCells; ++c) Pres[c] = p, Cu[c] = Cv[c] = 0.0;
        ZRef = 5.0, PresRef = 0.0, iSurfLocal2 = 0;
        F148Value = 0.01;
    };
    const struct { double pressure, first, last; } cases[] = {
        {98100.0, 5.1, 5.2},                   // wants +1 m; the last node sees its raised neighbours
        {-98100.0, 4.9, 4.8},
    };
    for (const auto& k : cases) {
        start(k.pressure);
        ApplyNodeRule();
        EXPECT_NEAR(k.first, Level(1, 1), 1e-12);
        EXPECT_NEAR(k.first, Level(2, 2), 1e-12);
        EXPECT_NEAR(k.last, Level(3, 3), 1e-12);
    }
    // neighbours at 5.0 and 5.5 leave no level within both bounds: the node stays
    start(98100.0);
    SetLevel(1, 1, 5.2);
    SetLevel(1, 2, 5.5);
    ApplyNodeRule();
    EXPECT_EQ(5.2, Level(1, 1));
}

// Top-cell pressures 100, 110, 120 at samples 1, 2, 3 in every column but the reference column,
// which saw 0: the trend (F 143 1) gives 120 at sample 3, the mean (F 143 2) 110.
TEST_F(NodeRule, StatisticsFormUsesTheTrendOrTheMeanOfEachColumn)
{
    for (const auto& [mode, p] : {std::pair{1, 120.0}, std::pair{2, 110.0}}) {
        SCOPED_TRACE(mode);
        static int m;
        m = mode;
        Start(3, 3, 5000.0, {}, [] { PressureStatisticsMode = m; });   // cell pressures are not read
        iPres = 4, jPres = 2;
        PresRef = 777.0;                                          // replaced by the column's trend
        PresTrendSample = 3;
        for (int i = 2; i <= 4; ++i)
            for (int j = 2; j <= 4; ++j) {
                const bool ref = i == iPres && j == jPres;
                PresTrendCount[i][j] = 3, PresTrendSumN[i][j] = 6, PresTrendSumN2[i][j] = 14;
                PresTrendSumP[i][j] = ref ? 0.0 : 330.0;
                PresTrendSumNP[i][j] = ref ? 0.0 : 680.0;
            }
        ApplyNodeRule();
        EXPECT_NEAR(1.0 + p * Head * 0.1, Level(2, 3), 1e-12);    // columns (2, 3), (2, 4), (3, 4), (3, 3)
        EXPECT_NEAR(1.0 + p * Head * 0.1 * 3 / 4, Level(3, 2), 1e-12);   // (4, 2) among its corners
        EXPECT_NEAR(p, PresTrendSumP[2][2], 1e-9);
    }
}

// Method 3 moves every node of the 3D blocks by the reference level minus the reference node's
// level, and with F 1 E writes a header once and a line per update to boogie-t.
TEST_F(NodeRule, UniformShiftMovesEveryNodeAndWritesTheSeries)
{
    Start(3, 2, 0.0);
    FreeSurfaceBlocks[1] = 0;                                     // method 3 takes every 3D block
    DebugLetter = 'E';
    iPres = 4, jPres = 2;
    iSurfLocal = Top(4, 2);
    SurfaceSeriesHeaderWritten = 0;
    for (int update = 1; update <= 2; ++update) {
        ZRef = Level(iPres, jPres) + 0.2;
        FreeSurfaceMethod = 3;
        MoveWaterLevels();
    }
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(1.4, Level(i, j), 1e-12);
            EXPECT_EQ(Level(i, j), Copy(i, j));
        }
    const std::string text = dir.Read("boogie-t");
    const std::string header = "Time     dh    Czcenter   Ckdist   iSurfLocal  iPres  jPres   zval   ZRef\n";
    ASSERT_EQ(0u, text.rfind(header, 0)) << text;
    EXPECT_EQ(1, CountOf(text, "Time "));
    char line[200];
    std::snprintf(line, sizeof line, "%lf %lf %lf %lf %d %d %d %lf %lf\n", 0.0, 0.2, Czcenter[iSurfLocal],
                  Ckdist[iSurfLocal], iSurfLocal, 4, 2, 1.4, 1.4);
    EXPECT_TRUE(EndsWith(text, line)) << text;
    EXPECT_EQ(3, CountOf(text, "\n"));
}

// A series file that cannot be opened costs the line and one warning; the shift goes on.
TEST_F(NodeRule, UnopenableSeriesFileLeavesAWarning)
{
    Start(2, 2, 0.0);
    std::filesystem::create_directory(dir.Path() / "boogie-t");
    DebugLetter = 'E';
    iPres = 3, jPres = 2;
    ZRef = 1.3;
    ShiftSurfaceToReference();
    EXPECT_NEAR(1.3, Level(1, 1), 1e-12);
    EXPECT_EQ(1, CountOf(Log(), "Warning: cannot open file 'boogie-t', the water-surface line of this update is lost\n"));
    EXPECT_EQ(0, SurfaceSeriesHeaderWritten);
}

}  // namespace

namespace {

// The column methods inside the update driver, on a box at rest at the reference level.
class ColumnMethods : public NodeRule {
protected:
    void StartAtRest(int method)
    {
        Start(3, 3, 0.0, {}, [] { FreeSurfaceMethod = 9; });
        FreeSurfaceMethod = method;
        LevelDifferenceForm = 5;
        ComputeFroudeAndDepth(1, NoBedCells);
    }
};

TEST_F(ColumnMethods, ASurfaceAtTheReferenceStaysWhereItIs)
{
    for (const int method : {4, 5, 7, 8, 9, 10}) {
        SCOPED_TRACE(method);
        StartAtRest(method);
        TimeStep = 1.0, Equation = 4;
        MoveWaterLevels();
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) ASSERT_NEAR(1.0, Level(i, j), 1e-9) << i << " " << j;
        EXPECT_EQ(Level(2, 2), Copy(2, 2));
    }
}

// Method 9 solves every column alone from the method-7 set-up: the corrections are added with the
// relaxation, so only the nodes of the fixed reference column move.
TEST_F(ColumnMethods, MethodNineAddsItsCorrectionsWithTheRelaxation)
{
    StartAtRest(9);
    ZRef = 1.1;                                  // the reference column's correction is 0.1
    MoveWaterLevels();
    for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(0.0, Cae[c] + Caw[c] + Can[c] + Cas[c] + Caee[c] + Cann[c]) << c;
    EXPECT_NEAR(1.0 + 0.1 * 0.1, Level(4, 1), 1e-9);   // the column (4, 2) alone
    EXPECT_NEAR(1.0 + 0.1 * 0.1 / 2, Level(3, 1), 1e-9);
    EXPECT_NEAR(1.0 + 0.1 * 0.1 / 4, Level(3, 2), 1e-9);
    EXPECT_EQ(1.0, Level(1, 1));
    EXPECT_EQ(1.0, Level(2, 3));
}

// Method 10 lowers ZRef by the reference cell's head and keeps it for the next update.
TEST_F(ColumnMethods, MethodTenLowersTheReferenceLevel)
{
    StartAtRest(10);
    Pres[iSurfLocal] = 9810.0;
    MoveWaterLevels();
    EXPECT_NEAR(1.0 - 9810.0 * Head, ZRef, 1e-12);
}

}  // namespace
