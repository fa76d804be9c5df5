// The transport formulas of F 10 on one water column 1 m deep in ten cells, 1 m/s in every cell,
// bed shear 300 k = 2 Pa, one size d = 0.3 mm with w_s = 0.04 m/s, s = 2.65 and F 11's fixed
// Shields parameter 0.047: each published rate is computed here independently and compared with
// q = Bconc x I, I recomputed from its definition; then the column integral, the edge cases, the
// reports and stops, the roughness rows, suspinit and the per-step choice of the routine.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/task_driver.h"
#include "helpers/text.h"
#include "sediment/bed_concentration_fixture.h"
#include "sediment/bed_concentration_formulas.h"
#include "sediment/bed_concentration_rijn.h"

namespace {

constexpr double G = 9.81, Nu = 1e-6, S = 2.65, Shields = 0.047;
constexpr double D = 3e-4, Ws = 0.04, Tau = 2.0, V = 1.0, H = 1.0, Cells = 10;

class TransportFormulas : public BedConcentrationTest {
protected:
    TransportFormulas() { Build(); }
    // `columns` columns of the published column with `sizes` sizes (size n > 1: d / n) on a bed of
    // `layers` layers (F 134), from a fresh store and with an empty process log.
    void Build(int columns = 1, int sizes = 1, int layers = 2)
    {
        ResetStore();
        NoBedLayers = layers;
        BuildColumns({.ni = columns, .nj = 1, .nk = 10, .length = 1.0 * columns, .width = 1.0, .depth = H}, sizes);
        for (int n = 1; n <= sizes; ++n) GrainSize[n] = D / n, FallVelocity[n] = Ws / n;
        SedimentDensity = S;
        CriticalShields = Shields;
        SetFlow(Tau, V);
        FirstBedCell = 1, LastBedCell = NoBedCells;
        std::remove("boogie.mpi1");
    }
    // Bed shear `tau` in the bottom cell, `speed` in every cell of every column.
    void SetFlow(double tau, double speed)
    {
        for (int c = 1; c <= NoCells; ++c) Cu[c] = speed, Cv[c] = 0.0;
        for (int b = 1; b <= NoBedCells; ++b) Ck[Bcellt[b]] = tau / 300.0;
    }
    double Run(char letter, int n = 1)
    {
        SedimentFormula = letter;
        EXPECT_EQ(0, ComputeBedConcentrationFormulas());
        return Bconc[n][1];
    }
    // Transport per unit width of the column: Bconc times the integral of the test.
    double Transport(char letter, double ws = Ws) { return Run(letter) * Integral(ws); }

    // sum of 2 Ckdist |u| ((h - z)/z z_b/(h - z_b))^Z over the ten cells of 0.1 m, Z = w_s/(0.4 u*)
    static double Integral(double ws = Ws, double tau = Tau, double speed = V)
    {
        const double Z = ws / (0.4 * std::sqrt(tau / 1000.0)), zb = H / Cells / 2.0;
        double I = 0.0;
        for (int k = 0; k < Cells; ++k) {
            const double z = zb + k * H / Cells;
            I += H / Cells * speed * std::pow((H - z) / z * zb / (H - zb), Z);
        }
        return I;
    }
    static double Theta(double tau = Tau, double d = D) { return tau / (1000.0 * G * (S - 1.0) * d); }
    // ppm by weight carried by the whole column as volume per unit width, m2/s
    static double TransportOfPpm(double ct, double speed = V) { return 1e-6 * ct / S * speed * H; }
    static double Ppm(double q, double speed = V) { return q * S / (1e-6 * speed * H); }
};

TEST_F(TransportFormulas, EngelundHansenGivesItsPublishedRate)
{
    const double q = 0.05 * V * V * std::sqrt(D / ((S - 1.0) * G)) * std::pow(Theta(), 1.5);
    EXPECT_NEAR(q, Transport('E'), 1e-9 * q);
    // positive also well below the critical shear (0.228 Pa)
    SetFlow(0.05, V);
    const double low = 0.05 * V * V * std::sqrt(D / ((S - 1.0) * G)) * std::pow(Theta(0.05), 1.5);
    EXPECT_GT(Run('E'), 0.0);
    EXPECT_NEAR(low, Bconc[1][1] * Integral(Ws, 0.05), 1e-9 * low);
    // F 90 4: the grain factor (3 d90 / ks)^0.25 = 0.5 acts on the shear, not on u* of the profile
    SetFlow(Tau, V);
    RoughnessMode = 4;
    for (int c = 1; c <= NoCells; ++c) Croughness[c] = 48.0 * D;
    const double grain = 0.05 * V * V * std::sqrt(D / ((S - 1.0) * G)) * std::pow(Theta(0.5 * Tau), 1.5);
    EXPECT_NEAR(grain, Transport('E'), 1e-9 * grain);
}

TEST_F(TransportFormulas, MeyerPeterMuellerGivesItsPublishedRateAndNothingBelowTheThreshold)
{
    const double q = 8.0 * std::sqrt((S - 1.0) * G * D * D * D) * std::pow(Theta() - Shields, 1.5);
    EXPECT_NEAR(q, Transport('M'), 1e-3 * q);
    // the Shields curve at R = u* d / nu in place of the fixed parameter
    CriticalShields = -0.047;
    const double R = std::sqrt(Tau / 1000.0) * D / Nu, L = std::log10(R);
    const double curve = std::pow(10.0, -0.99863612 - 0.92539586 * L + 0.54283631 * L * L - 0.084544063 * L * L * L);
    const double qc = 8.0 * std::sqrt((S - 1.0) * G * D * D * D) * std::pow(Theta() - curve, 1.5);
    EXPECT_NEAR(qc, Transport('M'), 1e-3 * qc);
    CriticalShields = Shields;
    SetFlow(0.2, V);                             // tau_c = 0.228 Pa
    Bconc[1][1] = 7.0;
    EXPECT_EQ(0.0, Run('M'));
}

// Ackers and White (1973): G_gr = C (F_gr/A - 1)^m, the concentration X = G_gr s d/h (V/u*)^n.
struct AckersWhite {
    double n, A, m, C;
};
AckersWhite AckersWhite1973(double d)
{
    const double dgr = d * std::cbrt(G * (S - 1.0) / (Nu * Nu));
    if (dgr > 60.0) return {0.0, 0.17, 1.5, 0.025};
    const double L = std::log10(dgr);
    return {1.0 - 0.56 * L, 0.23 / std::sqrt(dgr) + 0.14, 9.66 / dgr + 1.34, std::pow(10.0, 2.86 * L - L * L - 3.53)};
}
double AckersWhitePpm(const AckersWhite& k, double d, double tau, double speed)
{
    const double ustar = std::sqrt(tau / 1000.0);
    const double fgr = std::pow(ustar, k.n) / std::sqrt(G * d * (S - 1.0)) *
                       std::pow(speed / (std::sqrt(32.0) * std::log10(10.0 * H / d)), 1.0 - k.n);
    if (fgr <= k.A) return 0.0;
    return 1e6 * k.C * std::pow(fgr / k.A - 1.0, k.m) * S * d / H * std::pow(speed / ustar, k.n);
}

TEST_F(TransportFormulas, AckersWhiteGivesItsPublishedConcentration)
{
    const double ppm = AckersWhitePpm(AckersWhite1973(D), D, Tau, V);
    EXPECT_GT(ppm, 10.0);
    EXPECT_NEAR(ppm, Ppm(Transport('A')), 1e-3 * ppm);
    // coarse sediment (D_gr 76): n 0, A 0.17, m 1.5, C 0.025; F_gr at or below 0.17 gives nothing
    GrainSize[1] = 3e-3;
    SetFlow(Tau, 2.0);
    const double coarse = AckersWhitePpm({0.0, 0.17, 1.5, 0.025}, 3e-3, Tau, 2.0);
    EXPECT_GT(coarse, 0.0);
    EXPECT_NEAR(coarse, Ppm(Run('A') * Integral(Ws, Tau, 2.0), 2.0), 1e-3 * coarse);
    SetFlow(Tau, 0.5);                           // F_gr 0.11
    Bconc[1][1] = 7.0;
    EXPECT_EQ(0.0, Run('A'));
    EXPECT_FALSE(Contains(Log(), "Ackers/White"));
}

TEST_F(TransportFormulas, AckersWhiteBelowItsRangeIsLoggedAndTakesNOne)
{
    const double d = 3e-5;                       // D_gr 0.76
    GrainSize[1] = d;
    AckersWhite k = AckersWhite1973(d);
    k.n = 1.0;
    const double ppm = AckersWhitePpm(k, d, Tau, V);
    EXPECT_NEAR(ppm, Ppm(Transport('A')), 1e-3 * ppm);
    EXPECT_EQ(1, CountOf(Log(), "Ackers/White formula not valid for this situation\n"));
}

// Yang (1973, sand): log C_t = 5.435 - 0.286 log(w d/nu) - 0.457 log(u*/w) + (1.799 - 0.409
// log(w d/nu) - 0.314 log(u*/w)) log((V - V_cr) S / w), V_cr/w = 2.5/(log(u* d/nu) - 0.06) + 0.66.
double YangLog(double ws, double tau, double vcr)
{
    const double ustar = std::sqrt(tau / 1000.0), slope = tau / (1000.0 * G * H);
    const double L1 = std::log10(ws * D / Nu), L2 = std::log10(ustar / ws);
    return 5.435 - 0.286 * L1 - 0.457 * L2 + (1.799 - 0.409 * L1 - 0.314 * L2) * std::log10((V - vcr) * slope / ws);
}
double YangCriticalVelocity(double ws, double bstar) { return (2.5 / (std::log10(bstar) - 0.06) + 0.66) * ws; }
double ShearOfBstar(double bstar) { return 1000.0 * std::pow(bstar * Nu / D, 2.0); }

TEST_F(TransportFormulas, YangGivesItsPublishedConcentration)
{
    const double bstar = std::sqrt(Tau / 1000.0) * D / Nu;
    const double expected = YangLog(Ws, Tau, YangCriticalVelocity(Ws, bstar));
    EXPECT_NEAR(expected, std::log10(Ppm(Transport('Y'))), 0.003);
}

TEST_F(TransportFormulas, YangsCriticalVelocityChangesFormAtBstarSeventyAndStaysFinite)
{
    // w_s 0.44: V = 1 m/s lies between 2.06 w_s (logarithmic form at 70) and 2.5 w_s above it
    const double ws = 0.44;
    FallVelocity[1] = ws;
    SetFlow(ShearOfBstar(69.9), V);
    const double below = Ppm(Transport('Y', ws));
    EXPECT_GT(below, 0.0);
    EXPECT_NEAR(YangLog(ws, ShearOfBstar(69.9), YangCriticalVelocity(ws, 69.9)), std::log10(below), 0.003);
    SetFlow(ShearOfBstar(70.1), V);
    EXPECT_EQ(0.0, Run('Y'));                    // V below V_cr = 2.5 w_s
    // below B* 1.2 the critical velocity keeps its value at 1.2, where the formula still holds
    const double slow = 0.005;
    FallVelocity[1] = slow;
    SetFlow(ShearOfBstar(1.15), V);
    const double low = Run('Y');
    EXPECT_TRUE(std::isfinite(low));
    EXPECT_NEAR(YangLog(slow, ShearOfBstar(1.15), YangCriticalVelocity(slow, 1.2)),
                std::log10(Ppm(low * Integral(slow, ShearOfBstar(1.15)))), 0.003);
}

TEST_F(TransportFormulas, ShenHungGivesItsPolynomial)
{
    const double slope = (Tau + 1e-20) / (9810.0 * H + 1e-20);
    const double Y = std::pow(3.28 * V * std::pow(slope, 0.57) / std::pow(3.28 * Ws, 0.32), 0.0075);
    const double ct = std::pow(10.0, 324214.7 * Y - 107404.5 - 326309.6 * Y * Y + 109503.9 * Y * Y * Y);
    EXPECT_GT(ct, 0.0);
    EXPECT_NEAR(ct, Ppm(Transport('S')), 1e-9 * ct);
}

TEST_F(TransportFormulas, EinsteinBrownGivesItsBedLoadOverTheBottomCellFlux)
{
    const double k = 36.0 * Nu * Nu / (G * D * D * D * (S - 1.0));
    const double rubey = std::sqrt(2.0 / 3.0 + k) - std::sqrt(k);
    const double q = 40.0 * rubey * std::pow(Theta(), 3.0) * std::sqrt((S - 1.0) * G * D * D * D);
    EXPECT_NEAR(q, Run('I') * 2.0 * (H / Cells / 2.0) * V, 1e-5 * q);
}

TEST_F(TransportFormulas, WithoutSettlingTheIntegralIsTheDischargeAndOnlyTheBottomCellCountsFully)
{
    // Z = 0: I = V h, and Bconc is the depth-averaged volume concentration q / (V h)
    FallVelocity[1] = 0.0;
    const double theta = Theta();
    const double qe = 0.05 * V * V * std::sqrt(D / ((S - 1.0) * G)) * std::pow(theta, 1.5);
    const double qm = 8.0 * std::sqrt((S - 1.0) * G * D * D * D) * std::pow(theta - Shields, 1.5);
    const double qa = TransportOfPpm(AckersWhitePpm(AckersWhite1973(D), D, Tau, V));
    EXPECT_NEAR(qe / (V * H), Run('E'), 1e-9 * qe);
    EXPECT_NEAR(qm / (V * H), Run('M'), 1e-3 * qm);
    EXPECT_NEAR(qa / (V * H), Run('A'), 1e-3 * qa);
    // only the bottom cell moves: I = 2 z_b |u_c| = 0.1 m2/s at any Z (its factor is 1)
    FallVelocity[1] = Ws;
    for (int c = 1; c <= NoCells; ++c) Cu[c] = c == Bcellt[1] ? V : 0.0;
    const double depthAveraged = V / Cells;
    const double q = 0.05 * depthAveraged * depthAveraged * std::sqrt(D / ((S - 1.0) * G)) * std::pow(theta, 1.5);
    EXPECT_NEAR(q / 0.1, Run('E'), 1e-9 * q / 0.1);
}

TEST_F(TransportFormulas, AColumnWithoutFlowHasNoBedConcentration)
{
    SetFlow(Tau, 0.0);
    for (char letter : {'E', 'A', 'S', 'Y', 'I', 'M'}) {
        SCOPED_TRACE(letter);
        Bconc[1][1] = 7.0;
        EXPECT_EQ(0.0, Run(letter));
    }
}

TEST_F(TransportFormulas, TheStageOfTheBedformCountsEverySize)
{
    // the coarse size lies below its critical shear (1.52 Pa at 1 Pa): stage 0, not left out
    Build(1, 2);
    GrainSize[1] = 2e-3, GrainSize[2] = D;
    SetFractions(1, {0.5, 0.5});
    SetFlow(1.0, V);
    RoughnessMode = 3;
    Run('E');
    const double tc = Shields * (S - 1.0) * 9810.0 * D, tm = (1.0 - tc) / tc / 2.0;
    const double dm = 0.5 * (2e-3 + D);
    const double B = 0.11 * H * std::pow(dm / H, 0.3) * (1.0 - std::exp(-0.5 * tm)) * (25.0 - tm);
    EXPECT_NEAR(B, Bedform[1], 1e-9 * B);
    EXPECT_EQ(2e-3, Bd90[1]);
    // no relaxation with F 103 2, which also leaves the roughness alone
    RoughnessLayerRule = 2;
    Bedform[1] = 0.0, Broughness[1] = 7.0;
    TimeStep = 1.0;
    Run('E');
    EXPECT_NEAR(B, Bedform[1], 1e-9 * B);
    EXPECT_EQ(7.0, Broughness[1]);
    // the top layer is layer 1 of a two-layer bed also with F 37 3 (no BtopLayer is read)
    FlagTSC = 3;
    BSedDistrib[0][1][1] = 0.0, BSedDistrib[0][2][1] = 1.0;
    Run('E');
    EXPECT_EQ(2e-3, Bd90[1]);
}

TEST_F(TransportFormulas, AMultiLayerBedUsesItsTopLayerAndRefusesOneOutsideTheBed)
{
    Build(1, 1, 3);
    BtopLayer[1] = 2;
    BSedDistrib[2][0][1] = 0.5, BSedDistrib[2][1][1] = 1.0;
    RoughnessMode = 3;
    Run('E');
    const double B = Bedform[1];
    EXPECT_GT(B, 0.0);
    // limited to half the thickness of layers 2 and 0 (layer 1 stays 1 m thick)
    BSedDistrib[2][0][1] = BSedDistrib[0][0][1] = 0.1;
    Run('E');
    ASSERT_GT(B, 0.1);
    EXPECT_DOUBLE_EQ(0.1, Bedform[1]);
    BtopLayer[1] = 4;
    SedimentFormula = 'E';
    EXPECT_EQ(1, ExitCodeOf([] { ComputeBedConcentrationFormulas(); }));
    EXPECT_TRUE(Contains(Log(), "top layer 4 of bed cell 1 is not a bed layer (0 to 3)\n")) << Log();
}

TEST_F(TransportFormulas, RoughnessRowsOfTheFormulas)
{
    Roughness = 0.05;
    const double thick = 1.0, thin = 1e-4;       // two upper layers against d90 = 0.3 mm
    const struct { int rule, mode; double layers; const char* expected; } cases[] = {
        {0, 2, thick, "3 d90"},       {1, 2, thick, "3 d90"},       {0, 3, thick, "bedform"},
        {1, 6, thick, "bedform"},     {0, 3, thin, "max(F 16, 3 L)"}, {1, 3, thin, "F 16"},
        {2, 3, thick, "unchanged"},   {3, 3, thin, "unchanged"},    {0, 1, thick, "unchanged"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.rule) + " " + std::to_string(k.mode) + " " + k.expected);
        RoughnessLayerRule = k.rule, RoughnessMode = k.mode;
        BSedDistrib[0][0][1] = BSedDistrib[1][0][1] = k.layers / 2.0;
        Broughness[1] = 7.0;
        Run('E');
        const double B = Bedform[1];
        const std::string e = k.expected;
        const double expected = e == "3 d90"     ? 3.0 * D
                                : e == "bedform" ? 3.0 * D + 1.1 * B * (1.0 - std::exp(-25.0 * B / (7.3 * H)))
                                : e == "F 16"    ? Roughness
                                : e == "unchanged" ? 7.0
                                                   : std::max(Roughness, 3.0 * k.layers);
        EXPECT_NEAR(expected, Broughness[1], 1e-12);
    }
    // the thin-layer row of F 103 0 differs from van Rijn's max(min(d90, F 16), 3 L)
    RoughnessLayerRule = 0, RoughnessMode = 3;
    BSedDistrib[0][0][1] = BSedDistrib[1][0][1] = thin / 2.0;
    Run('E');
    EXPECT_EQ(Roughness, Broughness[1]);
    concRijn();
    EXPECT_EQ(3.0 * thin, Broughness[1]);
}

TEST_F(TransportFormulas, AnEngelundValueAboveTheLimitIsReportedAndKept)
{
    const double tau = 1000.0, ws = 1.0;
    FallVelocity[1] = ws;
    SetFlow(tau, V);
    const double value = Run('E');
    ASSERT_GT(value, 2.65);
    const std::string log = Log();
    char first[80];
    std::snprintf(first, sizeof first, "Error Engelund Bconc(1,1) = %e\n", value);
    ASSERT_TRUE(Contains(log, first)) << log;
    double q, I, tc, speed, slope, theta;
    const auto p = log.find("  engelund,konc,eqshear = ");
    ASSERT_EQ(6, std::sscanf(log.c_str() + p,
                             "  engelund,konc,eqshear = %le %le %le\n  velocity,slope,partfroude = %le %le %le", &q, &I,
                             &tc, &speed, &slope, &theta));
    EXPECT_NEAR(Integral(ws, tau), I, 1e-5 * I);
    EXPECT_NEAR(value * Integral(ws, tau), q, 1e-5 * q);
    EXPECT_NEAR(Shields * (S - 1.0) * 9810.0 * D, tc, 1e-5 * tc);
    EXPECT_NEAR(V, speed, 1e-6);
    EXPECT_NEAR(tau / 9810.0, slope, 1e-5 * slope);
    EXPECT_NEAR(Theta(tau), theta, 1e-5 * theta);
}

TEST_F(TransportFormulas, EinsteinOnABottomCellAtRestUnderMovingWaterEndsTheRun)
{
    Cu[Bcellt[1]] = 0.0;
    SedimentFormula = 'I';
    EXPECT_EQ(1, ExitCodeOf([] { ComputeBedConcentrationFormulas(); }));
    EXPECT_TRUE(EndsWith(Log(), "Einsteins formula not valid for this situation")) << Log();
}

TEST_F(TransportFormulas, DryColumnsKeepTheirValuesAndThreadsChangeNothing)
{
    // four columns under different shear, the third dry
    Build(4);
    for (int b = 1; b <= 4; ++b) Ck[Bcellt[b]] = 0.5 * b / 300.0;
    Bcellt[3] = 0;
    Bconc[1][3] = Bd90[3] = Bedform[3] = Broughness[3] = 7.0;
    RoughnessMode = 3;
    const int saved = omp_get_max_threads();
    for (char letter : {'E', 'Y', 'A'}) {
        SCOPED_TRACE(letter);
        std::vector<double> one;
        for (int threads : {1, 4}) {
            omp_set_num_threads(threads);
            Run(letter);
            std::vector<double> values;
            for (int b = 1; b <= 4; ++b) values.insert(values.end(), {Bconc[1][b], Bedform[b], Broughness[b]});
            if (threads == 1) one = values;
            else EXPECT_EQ(one, values);
        }
        EXPECT_GT(Bconc[1][4], Bconc[1][1]);
        EXPECT_EQ(7.0, Bconc[1][3]);
        EXPECT_EQ(7.0, Bd90[3]);
        EXPECT_EQ(7.0, Bedform[3]);
    }
    omp_set_num_threads(saved);
}

TEST_F(TransportFormulas, TaskSRefusesAFallVelocityTheFormulaDividesBy)
{
    FallVelocity[1] = 0.0;
    const struct { char letter; int fixed; bool refused; } cases[] = {
        {'S', 0, true}, {'Y', 0, true}, {'E', 0, false}, {'A', 0, false}, {'Y', 1, false}, {'R', 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.letter);
        SedimentFormula = k.letter, FixedBedConcentration = k.fixed;
        EXPECT_EQ(k.refused, ThrowsFatal([] { CheckSedimentFormulaSettings(); }));
    }
    // through the task driver, before the morphology loop that would call the formula
    ResetStore();
    dir.Write("control", "F 2 S\nF 10 Y\nS 1 0.0003 0\n");
    EXPECT_EQ(1, ExitCodeOf([] { RunTasks(); }));
    EXPECT_TRUE(Contains(Log(), "Error in control file: F 10 Y divides by the fall velocity, which must be above 0 "
                                "for every size; the S 1 data set gives 0.000000 m/s\n"))
        << Log();
}

TEST_F(TransportFormulas, EachStepCallsTheRoutineOfItsLetter)
{
    RijnMode = 0;
    const double rijn = (concRijn(), Bconc[1][1]);
    const double engelund = Run('E');
    const struct { char letter; int fixed; double expected; } cases[] = {
        {'R', 0, rijn}, {'E', 0, engelund}, {'E', 1, 7.0}, {'X', 0, 7.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.letter);
        SedimentFormula = k.letter, FixedBedConcentration = k.fixed;
        Bconc[1][1] = 7.0;
        ComputeBedConcentration();
        EXPECT_EQ(k.expected, Bconc[1][1]);
    }
}

TEST_F(TransportFormulas, SuspinitNamesTheFormulaAndComputes)
{
    const struct { char letter; const char* line; } cases[] = {
        {'A', "Using Ackers and White's formula\n"},
        {'E', "Using Engelund-Hansen's total load formula\n"},
        {'I', "Using Einstein's beload formula\n"},
        {'M', "Using Mayer-Peter-Mueller's bedload formula\n"},
        {'R', "Using van Rijn's method with parameters: 0.015000 1.500000 0.300000\n"},
        {'S', "Using Shen and Hung's formula\n"},
        {'Y', "Using Yang's streampower formula\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.letter);
        std::remove("boogie.mpi1");
        SedimentFormula = k.letter;
        Bconc[1][1] = 7.0;
        EXPECT_EQ(0, suspinit());
        EXPECT_EQ(std::string(k.line) + "Have calculated bed sediment concentration\n", Log());
        EXPECT_NE(7.0, Bconc[1][1]);
    }
    // a debug letter adds its status lines and the routine's name
    std::remove("boogie.mpi1");
    DebugLetter = 'D';
    suspinit();
    EXPECT_STREQ(" Initializing sediment conc.", StatusLine);
    EXPECT_STREQ(" In suspinit", StatusLine2);
    EXPECT_EQ(0u, Log().find(" In suspinit\n\nUsing Yang's streampower formula\n"));
}

TEST_F(TransportFormulas, SuspinitRefusesAnUnknownLetterAndSkipsAMissingDiameter)
{
    SedimentFormula = 'X';
    Bconc[1][1] = 7.0;
    EXPECT_EQ(1, ExitCodeOf([] { suspinit(); }));
    EXPECT_EQ(7.0, Bconc[1][1]);
    EXPECT_EQ("Error in bed concentration calling - suspinit\n", Log());
    std::remove("boogie.mpi1");
    SedimentFormula = 'E';
    GrainSize[1] = 0.0;
    Bconc[1][1] = 7.0;
    EXPECT_EQ(0, suspinit());
    EXPECT_EQ("Using Engelund-Hansen's total load formula\nError, diameter for size 1 = 0.000000\n", Log());
    EXPECT_EQ(7.0, Bconc[1][1]);
}

}  // namespace
