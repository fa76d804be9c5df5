// The neighbour weights of the column water-level equations (default form and the F 278 forms of
// method 7), the slope-limited level difference, the value check of the equation rows, and the
// refusal of an F 278 form that names no limiter.
#include <gtest/gtest.h>

#include <string>

#include "surface/surface_limiters.h"
#include "surface/water_level_box.h"

namespace {

// Feeds chosen numbers straight into the limiter, the level difference and the row check, and
// compares the results with values worked out by hand. The limiter tests have no fixture, so they
// set the global switches before each call and zero them at the end. The row tests build a box of
// two columns with two cells each, overwrite pressures or coefficients, and judge the row check by
// what it adds to the log. The last test goes through the control reader and looks at the exit
// code and the end of the log.
TEST(SurfaceLimiter, DefaultAndMethodSevenForms)
{
    const struct {
        int method, form, smoothing;
        double c, x, factor;
    } cases[] = {
        // default form (outside method 7)
        {4, 0, 0, -0.1, 2.0, 0.1},       // upstream, supercritical: 2 x 5 x 0.01
        {4, 0, 0, -0.5, 3.0, 1.5},
        {4, 0, 0, 0.05, 0.5, 0.08},      // downstream, subcritical: 0.025 / 0.5 + 0.03
        {4, 0, 0, 0.4, 0.5, 0.83},
        {4, 0, 0, 0.5, 1.5, 0.0},
        {4, 0, 0, -0.5, 1.0, 0.0},       // x exactly 1
        {4, 0, 0, 0.5, 1.0, 0.0},
        {8, 7, 0, 0.5, 0.5, 1.03},       // F 278 only counts for method 7
        // method 7, form 0: the ramps (x - 1) below x = 2 and (4 - 4x) below x = 0.75
        {7, 0, 0, -0.1, 1.5, 0.025},
        {7, 0, 0, -0.5, 3.0, 0.5},
        {7, 0, 0, 0.05, 0.5, 0.025 * 2.0 + 0.03},
        {7, 0, 0, 0.5, 0.8, 0.53},
        {7, 0, 0, 0.5, 1.5, 0.0},
        {7, 0, 5, 0.5, 1.5, 0.25},       // F 154 5 adds its factor to every result
        {7, 0, 5, 0.05, 0.5, 0.33},
        {7, 1, 0, 0.5, 0.5, 0.25},
        {7, 1, 0, -0.5, 0.5, 0.0},
        {7, 2, 0, 0.5, 0.5, 0.35},
        {7, 2, 0, 0.5, 1.5, 0.1},
        {7, 3, 0, 0.5, 0.3, 0.5},
        {7, 3, 0, 0.5, 1.5, 0.0},
        {7, 4, 0, 0.5, 1.5, 0.25},
        {7, 4, 0, -0.5, 1.5, 0.0},
        {7, 5, 0, -0.9, 3.0, 1.0},
        {7, 6, 0, -0.2, 0.5, 0.0},
        {7, 6, 0, -0.1, 0.5, 1.0},
        {7, 7, 0, 0.0, 0.5, 1.0},
        {7, 7, 0, 0.0, 1.5, 0.5},
        {7, 7, 0, -0.6, 3.0, 0.72},      // 0.36 x 2
        {7, 7, 0, -0.3, 3.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 36 " << k.method << " F 278 " << k.form << " c " << k.c << " x " << k.x);
        FreeSurfaceMethod = k.method;
        LevelDifferenceForm = k.form;
        PointLevelSmoothing = k.smoothing;
        // Set for all rows, although it shows up just where smoothing is 5; the rows with
        // smoothing 0 prove that the factor alone changes nothing.
        PointLevelSmoothingFactor = 0.25;
        EXPECT_NEAR(k.factor, EvaluateSurfaceLimiter(k.c, k.x), 1e-12);
    }
    FreeSurfaceMethod = LevelDifferenceForm = PointLevelSmoothing = 0;
    PointLevelSmoothingFactor = 0.0;
}

TEST(SurfaceLimiter, QuadraticAndLinearPiecesJoinContinuously)
{
    for (int method : {4, 7}) {
        SCOPED_TRACE(method);
        FreeSurfaceMethod = method;
        LevelDifferenceForm = 0;
        // The places where the pieces meet: for negative c, 5 c^2 = 0.2 = |c| at -0.2, and for
        // positive c, 10 c^2 = 0.1 = c at 0.1. The step of 1e-9 to each side changes a continuous
        // factor by far less than the tolerance of 1e-7.
        for (const double c : {-0.2, 0.1}) {
            // Keeps the factor away from zero on both sides of the joint; two zeros would agree
            // without proving anything.
            const double x = c < 0 ? 1.5 : 0.5;
            EXPECT_NEAR(EvaluateSurfaceLimiter(c - 1e-9, x), EvaluateSurfaceLimiter(c + 1e-9, x), 1e-7) << c;
        }
    }
    FreeSurfaceMethod = 0;
}

class SurfaceEquationRows : public WaterLevelBox {};

TEST_F(SurfaceEquationRows, LevelDifferenceFollowsThePressureWithItsSlopeLimited)
{
    Build(2, 1, 2);
    const int a = Top(2, 2), b = Top(3, 2);
    Czcenter[b] += 0.05;                 // top faces 0.05 m apart
    LevelSlopeLimit = 0.1;
    // In the first row 98100 Pa is 10 m of water over a distance of 10 m, slope 1, which the limit
    // cuts to 0.1 x 10 = 1.0 m. In the last, 490.5 Pa is 0.05 m and passes uncut. The 0.05 m
    // between the top faces is then subtracted.
    const struct {
        double pa, pb, d, rise;
    } cases[] = {
        {0.0, 98100.0, 10.0, 1.0},       // slope 1 cut to 0.1
        {98100.0, 0.0, 10.0, -1.0},
        {0.0, 490.5, 10.0, 0.05},        // slope 0.005 within the limit
    };
    for (const auto& k : cases) {
        Pres[a] = k.pa, Pres[b] = k.pb;
        EXPECT_NEAR(k.rise - 0.05, ComputeLimitedLevelDifference(a, b, k.d), 1e-12) << k.pb;
    }
}

TEST_F(SurfaceEquationRows, DoubtfulRowsAreLoggedAndTheRunGoesOn)
{
    Build(2, 1, 2);
    const int p = Bottom(2, 2), q = Bottom(3, 2), upper = Top(2, 2);
    // Gives each cell a row with nothing to report, so that a log entry can come just from the
    // rows altered below.
    for (int c = 0; c <= NoCells; ++c) Cap[c] = 1.0, Cae[c] = Caw[c] = Cas[c] = Can[c] = Cf[c] = Csource[c] = 0.0;
    FreeSurfaceMethod = 7;
    Cap[p] = 1e-6, Cf[p] = 0.1, Cae[p] = 0.5, Csource[p] = 2.0;
    Bfroude[Cbedcell[p]] = 0.75;
    Cap[q] = 1e-6, Cf[q] = 1e-11;        // no correction: nothing to report
    Cap[upper] = 1e-6, Cf[upper] = 0.1;  // not a row of the column equations
    // Comparing the whole log with this copy plus one message also proves that cells q and upper
    // added nothing.
    const std::string before = Log();
    CheckSurfaceAlgorithmValues();
    char expected[400];
    std::snprintf(expected, sizeof expected,
                  "Warning, strange values in surface algorithm, F 36 7, cell %d\n"
                  "Cap, Cae, Caw, Cas, Can, Cf, Csource = 0.000001 0.500000 0.000000 0.000000 0.000000 0.100000 "
                  "2.000000\n"
                  "Froude no.: 0.750000\n",
                  p);
    EXPECT_EQ(before + expected, Log());
}

TEST_F(SurfaceEquationRows, LargeCorrectionOrNegativeNeighbourIsDoubtful)
{
    Build(2, 1, 2);
    const int p = Bottom(2, 2);
    // The sign of a neighbour coefficient counts however small it is, so -1e-9 is logged, and the
    // correction is judged by its size, so -1001 is logged too.
    const struct {
        const char* what;
        double cap, caw, cf;
        bool logged;
    } cases[] = {
        {"sound row", 1.0, 0.1, 0.5, false},
        {"negative neighbour", 1.0, -1e-9, 0.5, true},
        {"correction above 1000", 1.0, 0.1, -1001.0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (int c = 0; c <= NoCells; ++c) Cap[c] = 1.0, Cae[c] = Caw[c] = Cas[c] = Can[c] = Cf[c] = 0.0;
        Cap[p] = k.cap, Caw[p] = k.caw, Cf[p] = k.cf;
        const std::string before = Log();
        CheckSurfaceAlgorithmValues();
        EXPECT_EQ(k.logged, Log() != before);
    }
}

class LevelDifferenceForms : public StoreTest {};

TEST_F(LevelDifferenceForms, FormAboveSevenIsRefusedWithMethodSeven)
{
    const std::string message = "Error for F 278 in control: form 8 names no limiter, F 36 7 accepts 0 to 7\n";
    // The refused text gives F 278 before F 36, so the form cannot be judged by the method known
    // when its own line is read. Method 4 does not use the form and accepts 8.
    const struct {
        const char* control;
        bool refused;
    } cases[] = {{"F 36 7\nF 278 7\n", false}, {"F 278 8\nF 36 7\n", true}, {"F 36 4\nF 278 8\n", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        ResetStore();
        const std::optional<int> code = ReadControl(k.control);
        EXPECT_EQ(k.refused ? std::optional<int>(1) : std::nullopt, code) << AfterHeader(Log());
        const std::string log = Log();
        // The size test comes first because the subtraction is unsigned and would wrap on a log
        // shorter than the message.
        EXPECT_EQ(k.refused, log.size() >= message.size() && log.substr(log.size() - message.size()) == message);
    }
}

}  // namespace
