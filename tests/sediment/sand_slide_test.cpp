// The sand slide on porous blocks of square 1 m columns with an inclined surface: the infinite-
// slope check, the angle of repose as threshold, cohesion, body labels, the stop of stable
// slides, the F 1 'D' lines and the earlier form with its stop test.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "sediment/bed_stability_fixture.h"
#include "helpers/fatal.h"
#include "sediment/sand_slide.h"

namespace {

class SandSlideTest : public BedStabilityTest {
protected:
    // A porous block of 10 x 5 columns (one cell each, 1 m thick, top at 5 m) tilted by tan psi,
    // with the settings of the infinite-slope check: no groundwater, no strength, tan phi 0.6.
    void BuildSlope(double tanPsi, int cells = 1)
    {
        BedStabilityMode = 2;
        FillRatioParam = 0.0;
        FillRatioThreshold = 0.6;
        SlideStrength[0] = SlideStrength[1] = 0.0;
        Build({{2, 11, 2, 6, cells, 5.0, 1.0, 1}});
        Tilt(tanPsi);
    }
    // Column tops before the slide, by bed cell.
    static std::vector<double> Tops()
    {
        std::vector<double> t(NoBedCells + 1, 0.0);
        for (int b = 1; b <= NoBedCells; ++b) t[b] = ColumnTop(b);
        return t;
    }
    static int Bodies()
    {
        int n = 0;
        for (int k = 0; k < UsedSlideBodies; ++k) n += BVal[k] > 0;
        return n;
    }
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)))
    {
        char text[400];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        return text;
    }
};

TEST_F(SandSlideTest, InfiniteSlopeGivesTanPhiOverTanPsi)
{
    BuildSlope(0.8);
    ASSERT_GT(Fnormalz[Csurft[Bcellt[1]]], 0.0);   // top faces face upwards
    const std::vector<double> tops = Tops();
    ComputeSandSlide();
    ASSERT_EQ(1, Bodies());
    for (int b = 1; b <= NoBedCells; ++b) {
        const bool interior = Bkooi[b] > 2 && Bkooi[b] < 11;
        EXPECT_EQ(interior, BslideLabel[b] == BVal[0]) << "bed cell " << b;
        EXPECT_EQ(interior, Bslide[b] < -1e-8) << "bed cell " << b;
        // After a slide no level lies above the top or below 0.01 m above the bottom; the
        // columns outside the body keep their levels.
        EXPECT_LE(BwaterLevel[b], tops[b] + 1e-12);
        EXPECT_GE(BwaterLevel[b], ColumnBottom(b) + 0.01 - 1e-12);
        if (!interior) {
            EXPECT_DOUBLE_EQ(tops[b], BwaterLevel[b]);
        }
    }
    EXPECT_LT(BwaterLevel[Bed(6, 4)], tops[Bed(6, 4)] - 1e-3);   // the body slid
    EXPECT_NEAR(0.75, ComputeSlideSafetyFactor(0), 0.75e-9);
    EXPECT_NEAR(0.75, kSafetyFactor[0], 0.75e-9);
}

TEST_F(SandSlideTest, AngleOfReposeIsTheThreshold)
{
    const struct { double tanPsi; int bodies; } cases[] = {{0.59, 0}, {0.61, 1}, {0.0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tanPsi);
        ResetStore();
        BuildSlope(k.tanPsi);
        const std::vector<double> tops = Tops();
        ComputeSandSlide();
        EXPECT_EQ(k.bodies, Bodies());
        if (k.bodies > 0) continue;
        for (int b = 1; b <= NoBedCells; ++b) {
            EXPECT_EQ(0, BslideLabel[b]);
            EXPECT_DOUBLE_EQ(tops[b], BwaterLevel[b]);
        }
    }
}

// The cohesion c of F 330 adds c A_b / (9810 1.36 d tan psi A_z), summed over the body.
TEST_F(SandSlideTest, CohesionAddsToTheSafetyFactor)
{
    BuildSlope(0.8);
    SlideStrength[1] = 50.0;
    ComputeSandSlide();
    ASSERT_EQ(1, Bodies());
    double bed = 0.0, load = 0.0;
    for (int b = 1; b <= NoBedCells; ++b) {
        if (BslideLabel[b] != BVal[0]) continue;
        const int c = Bcellt[b];
        bed += Farea[Csurfb[c]];
        load += 9810.0 * 1.36 * (ColumnTop(b) - Cf[c]) * 0.8 * Fareaz[Csurft[c]];
    }
    ASSERT_GT(load, 0.0);
    EXPECT_NEAR(0.75 + 50.0 * bed / load, ComputeSlideSafetyFactor(0), 1e-9);
}

TEST_F(SandSlideTest, NoPorousBlockChangesNothing)
{
    BedStabilityMode = 2;
    FillRatioThreshold = 0.6;
    Build({{2, 11, 2, 6, 1, 5.0, 1.0, 0}});
    Tilt(0.8);
    for (int b = 1; b <= NoBedCells; ++b) BwaterLevel[b] = 7.0;
    ComputeSandSlide();
    EXPECT_EQ(0, Bodies());
    for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(7.0, BwaterLevel[b]);
}

// Isolated unstable columns: the first 20 labels in bed-cell order become the bodies; a column at
// the north end of one line and one at the south end of the next are no neighbours.
TEST_F(SandSlideTest, LabelsGiveTheFirstTwentyBodiesInBedCellOrder)
{
    BedStabilityMode = 2;
    Build({{2, 21, 2, 9, 1, 5.0, 1.0, 1}});
    std::vector<int> unstable;
    for (int b = 1; b <= NoBedCells; ++b) {
        const int i = Bkooi[b], j = Bkooj[b];
        const bool free = (i % 2 == 1 && (j == 4 || j == 6)) || (i == 8 && j == 9) || (i == 9 && j == 2);
        Cap[Bcellt[b]] = free ? 1.0 : 1e20;
        if (free) unstable.push_back(b);
    }
    LabelSlideBodies();
    ASSERT_EQ(22u, unstable.size());
    for (int k = 0; k < UsedSlideBodies; ++k) {
        EXPECT_EQ(unstable[k], BVal[k]) << "slot " << k;
        EXPECT_EQ(1, kNoCells[k]);
    }
    for (int b : unstable) EXPECT_EQ(b, BslideLabel[b]);
}

// Two bodies on slopes of 0.65 and 1.0 with a strength per depth of F 330.
class TwoSlides : public SandSlideTest {
protected:
    void Slide(double strength)
    {
        BedStabilityMode = 2;
        FillRatioThreshold = 0.6;
        SlideStopMode = 1;
        SlideStrength[0] = strength;
        Build({{2, 17, 2, 5, 1, 5.0, 1.0, 1}});
        for (int p = 1; p <= NoPoints; ++p) {
            const double x = Px[p];
            Pz[p] += x <= 6.0 ? 0.65 * x : x <= 9.0 ? 3.9 : x <= 15.0 ? 3.9 + (x - 9.0) : 9.9;
        }
        metric();
        tops = Tops();
        DebugLetter = 'D';
        ComputeSandSlide();
    }
    std::vector<double> tops;
};

// Strong enough for both: the second body, moved into slot 0, is examined again and stops too.
TEST_F(TwoSlides, BothStableSlidesStop)
{
    Slide(8000.0);
    EXPECT_EQ(0, Bodies());
    const std::string log = SharedLogText();
    const std::size_t first = log.find("Stopped slide no. 0\n");
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, log.find("Stopped slide no. 0\n", first + 1));
    for (int b = 1; b <= NoBedCells; ++b) {
        EXPECT_EQ(0, BslideLabel[b]);
        EXPECT_DOUBLE_EQ(tops[b], BwaterLevel[b]);
    }
}

// The first has a factor above 1.1 and stops; the second moves into slot 0 with its own
// statistics and stays.
TEST_F(TwoSlides, StableSlideStopsAndTheNextKeepsItsStatistics)
{
    Slide(2000.0);
    EXPECT_NE(std::string::npos, SharedLogText().find("Stopped slide no. 0\n"));
    ASSERT_EQ(1, Bodies());
    int cells = 0;
    double high = -1e9, low = 1e9;
    for (int b = 1; b <= NoBedCells; ++b) {
        if (Bkooi[b] <= 7) {
            EXPECT_EQ(0, BslideLabel[b]);
            EXPECT_DOUBLE_EQ(tops[b], BwaterLevel[b]);
        }
        if (BslideLabel[b] != BVal[0]) continue;
        EXPECT_GT(Bkooi[b], 7);
        ++cells;
        high = std::max(high, tops[b]), low = std::min(low, tops[b]);
    }
    EXPECT_EQ(cells, kNoCells[0]);
    EXPECT_NEAR(high - low, kHeight[0], 1e-12);
    EXPECT_LT(ComputeSlideSafetyFactor(0), 1.1);
}

TEST_F(SandSlideTest, DebugLinesHaveTheirFormats)
{
    BuildSlope(0.0);
    DebugLetter = 'D';
    ComputeSandSlide();
    EXPECT_EQ("Sand slide not converged, BVal = 0, diff = 0.000000\n"
              "Sand slide data, diffmax = 0.000000, sf1, sf2 = 10.000000 10.000000",
              SharedLogText());

    const std::size_t before = SharedLogText().size();
    ResetStore();
    BuildSlope(0.8);
    DebugLetter = 'D';
    ComputeSandSlide();
    const std::string body = Format("0, BVal = %d, diff = %lf, kLevel = %lf kHeight = %lf, kLength = %lf\n", BVal[0],
                                    (kLevel[0] - Cf[Bcellt[kMidCell[0]]]) / (kHeight[0] + 1e-20), kLevel[0],
                                    kHeight[0], kLength[0]);
    EXPECT_EQ("Sand slide data, diffmax = 0.000000, sf1, sf2 = 0.750000 0.750000" + body, SharedLogText().substr(before));
    EXPECT_NEAR(7.0, kLength[0], 1e-9);
    EXPECT_NEAR(0.8 * 7.0, kHeight[0], 1e-9);
}

// A shared log that cannot be opened for a 'D' line ends the process with -3 after its status.
TEST_F(SandSlideTest, UnopenableSharedLogEndsWithMinusThree)
{
    BuildSlope(0.8);
    DebugLetter = 'D';
    std::filesystem::create_directory(dir.Path() / "boogie");
    EXPECT_EQ(-3, ExitCodeOf([] { ComputeSandSlide(); }));
    EXPECT_STREQ("cannot open file 'boogie' ", StatusLine);
}

TEST_F(SandSlideTest, DebuggingHoldEndsTheRun)
{
    BuildSlope(0.8);
    PauseFlag = 101;
    EXPECT_EQ(1, ExitCodeOf([] { ComputeSandSlide(); }));
    EXPECT_NE(std::string::npos, NewLog().find("F 156 4"));
}

// The earlier form drives with 13500 sin(psi) per column, without the area: on a slope of 0.7 it
// finds the surface stable where the area form (13500 tan psi A_z) does not.
TEST_F(SandSlideTest, EarlierFormDrivesWithTheSine)
{
    BuildSlope(0.7);
    ComputeSandSlideAlt();
    EXPECT_EQ(0, Bodies());
    ComputeSandSlide();
    EXPECT_EQ(1, Bodies());
}

// E = 1000 K + kHeight / kLength H_m 13341.6 A_s - 13341.6 H_m tan phi A_s without groundwater:
// a body on a slope of 0.8 moves (E > 0) with tan phi 0.6, stops with 0.9, moves again when the
// flow above carries enough energy, and never stops without cells above its bottom cells.
TEST_F(SandSlideTest, StopTestOfTheEarlierForm)
{
    const struct { int cells; double tanPhi, speed; int stops; } cases[] = {
        {2, 0.6, 0.0, 0}, {2, 0.9, 0.0, 1}, {2, 0.9, 3.0, 0}, {1, 0.9, 0.0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.cells << " " << k.tanPhi << " " << k.speed);
        ResetStore();
        BuildSlope(0.8, k.cells);
        ComputeSandSlide();
        ASSERT_EQ(1, Bodies());
        FillRatioThreshold = k.tanPhi;
        for (int c = 1; c <= NoCells; ++c) Cu[c] = k.speed;
        EXPECT_EQ(k.stops, CheckSlideStability(0));
    }
}

}  // namespace
