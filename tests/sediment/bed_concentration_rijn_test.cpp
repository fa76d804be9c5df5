// concRijn on small columns: the published formulas of van Rijn's method, the table forms, the
// bedform height and roughness, the guards of the formulas, the fraction reports, and the columns
// it must leave alone; task I's settings check and the F 320 copy of inflow k.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/reader_state.h"
#include "frame/task_driver.h"
#include "sediment/bed_concentration_rijn.h"
#include "sediment/bed_concentration_rules.h"
#include "sediment/bed_concentration_fixture.h"

using namespace bedconc;

namespace {

constexpr double Published = 1e-3;               // relative tolerance against the published values

class ConcRijn : public BedConcentrationTest {
protected:
    ConcRijn() { BuildColumns(); }
    double Run()
    {
        concRijn();
        return Bconc[1][1];
    }
};

TEST_F(ConcRijn, ModesGiveVanRijnsReferenceConcentrationAndBedLoad)
{
    const double flux = 2.0 * A * Speed;         // bottom-cell height times speed, m2/s
    const double T = Stage(), E = Tau - CriticalShear();
    const struct { int mode; double expected; } cases[] = {
        {0, ReferenceConcentration()},
        {1, BedLoadPerWidth() / flux},
        {2, ReferenceConcentration() + BedLoadPerWidth() / flux},
        {3, 0.0053 * std::pow(T, 2.2) * std::sqrt(9.81 * (S - 1.0) * D * D * D) / flux},
        {4, 0.053 * T},
        {5, std::pow(E, 1.5) / (std::pow((S - 1.0) / S, 0.666667) * 2.5 * 9.81) / (1000.0 * S) / flux},
    };
    BedConcentrationMax = 1.0;                   // mode 4 gives 0.11
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        RijnMode = k.mode;
        const double c = Run();
        EXPECT_NEAR(k.expected, c, Published * k.expected);
    }
    // the published magnitudes of the issue
    RijnMode = 0;
    EXPECT_NEAR(1.114e-4, Run(), 1e-3 * 1.114e-4);
    RijnMode = 1;
    EXPECT_NEAR(1.742e-6, Run() * flux, 1e-3 * 1.742e-6);
}

TEST_F(ConcRijn, BedformAndRoughnessOfAThickBed)
{
    RoughnessMode = 3;
    concRijn();
    const double T = Stage(), h = Depth;
    const double B = 0.11 * h * std::pow(D / h, 0.3) * (1.0 - std::exp(-0.5 * T)) * (25.0 - T);
    EXPECT_NEAR(0.0781, B, 1e-4);
    EXPECT_NEAR(B, Bedform[1], 1e-9 * B);
    const double ks = 3.0 * D + 1.1 * B * (1.0 - std::exp(-25.0 * B / (7.3 * h)));
    EXPECT_NEAR(0.0362, ks, 1e-4);
    EXPECT_NEAR(ks, Broughness[1], 1e-9 * ks);
    EXPECT_EQ(D, Bd90[1]);

    // a stage above 25 removes the bedform; thin layers limit it to half their thickness
    for (int c = 1; c <= NoCells; ++c) Ck[c] = 27.0 * CriticalShear() / 300.0;
    concRijn();
    EXPECT_EQ(0.0, Bedform[1]);
    for (int c = 1; c <= NoCells; ++c) Ck[c] = Tau / 300.0;
    BSedDistrib[0][0][1] = 0.01, BSedDistrib[1][0][1] = 0.02;
    concRijn();
    EXPECT_DOUBLE_EQ(0.015, Bedform[1]);
}

TEST_F(ConcRijn, BedformRelaxesTowardsItsNewHeightWithRule2)
{
    RoughnessLayerRule = 2;
    RoughnessMode = 3;
    TimeStep = 10.0;
    Bedform[1] = 0.02;
    concRijn();
    const double T = Stage(), h = Depth;
    const double B = 0.11 * h * std::pow(D / h, 0.3) * (1.0 - std::exp(-0.5 * T)) * (25.0 - T);
    const double r = 2.0 * A * Speed * TimeStep / (7.3 * 0.5 * h * B) * Bconc[1][1];
    ASSERT_LT(r, 1.0);
    EXPECT_NEAR(B - (B - 0.02) * (1.0 - r), Bedform[1], 1e-12);
}

TEST_F(ConcRijn, RouseFactorCarriesTheReferenceConcentrationToTheBottomCell)
{
    RijnReferenceLevelMode = 1;
    const double h = Depth, z = A;
    const struct { double bedform, fall; double a; } cases[] = {
        {0.0, 0.005, 0.005},                     // a = 0.01 h below the cell centre
        {0.2, 0.005, 0.1},                       // a = half the bedform, above the centre
        {0.0, 0.02, 0.005},                      // Z capped at 2, P floored at 0.01
        {1.2, 0.005, 0.6},                       // a above the surface: the smallest factor
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bedform);
        Bedform[1] = k.bedform;
        FallVelocity[1] = k.fall;
        const double Z = std::min(2.5 * k.fall / std::sqrt(0.001 * Tau), 2.0);
        double P;
        if (k.a >= h) P = 1.0 / 0.01;
        else if (z > k.a) P = std::max(std::pow((h - z) / z * (k.a / (h - k.a)), Z), 0.01);
        else P = 1.0 / std::max(std::pow((h - k.a) / k.a * (z / (h - z)), Z), 0.01);
        const double expected = std::min(ReferenceConcentration(k.a) * P, 0.1);
        EXPECT_NEAR(expected, Run(), Published * expected);
    }
}

TEST_F(ConcRijn, EdgeCasesOfTheConcentration)
{
    // below the critical shear nothing is carried
    for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.9 * CriticalShear() / 300.0;
    EXPECT_EQ(0.0, Run());
    for (int c = 1; c <= NoCells; ++c) Ck[c] = Tau / 300.0;
    // a computed 0.3 is stored as the F 256 limit
    RijnMode = 4;
    RijnBedloadCoef = 0.3 / Stage();
    EXPECT_EQ(0.1, Run());
    // one size: d90 = d50 and hiding changes nothing
    RijnMode = 0;
    RijnBedloadCoef = 0.053;
    HidingMode = 2;
    HidingExponent = 1.0;
    EXPECT_NEAR(ReferenceConcentration(), Run(), Published * ReferenceConcentration());
    // the normal-distribution factor of F 90 5 at x = (tau_c / tau - 1) / 0.45
    HidingMode = 0;
    RoughnessMode = 5;
    const double x = std::fabs((CriticalShear() / Tau - 1.0) / 0.45);
    const double phi = 0.5 * std::erfc(-x / std::sqrt(2.0));
    EXPECT_NEAR(ReferenceConcentration() * phi, Run(), Published * ReferenceConcentration());
}

TEST_F(ConcRijn, ShallowColumnWithHighBedformStaysFinite)
{
    // h - 0.5 (d90 + bedform) < 0: the contraction takes its limit 2^(7/3)
    BedformShearMode = 1;
    Bedform[1] = 1.4;                            // a previous bedform of almost 3 h
    const double tauE = Tau * std::pow(2.0, 2.3333333333333335);
    const double T = (tauE - CriticalShear()) / CriticalShear();
    const double expected = 0.015 * D * std::pow(T, 1.5) / (A * std::pow(ParticleParameter(), 0.3));
    const double c = Run();
    EXPECT_TRUE(std::isfinite(c));
    EXPECT_NEAR(expected, c, Published * expected);
    BedformShearMode = 2;
    Bedform[1] = 1.4;
    EXPECT_NEAR(expected, Run(), Published * expected);
    BedformShearMode = 3;                        // max(1, ...) of a negative ratio: no contraction
    Bedform[1] = 1.4;
    EXPECT_NEAR(ReferenceConcentration(), Run(), Published * ReferenceConcentration());
    EXPECT_TRUE(std::isfinite(Bedform[1]) && std::isfinite(Broughness[1]));
}

TEST_F(ConcRijn, GrainFactorOfAFloorlessRoughnessStaysFinite)
{
    RoughnessMode = 4;
    for (int c = 1; c <= NoCells; ++c) Croughness[c] = Roughness;   // F 16 not given: -2
    EXPECT_NEAR(ReferenceConcentration(), Run(), Published * ReferenceConcentration());
    for (int c = 1; c <= NoCells; ++c) Croughness[c] = 48.0 * D;   // K_g = 0.5
    const double tauE = Tau * 0.5;
    const double T = (tauE - CriticalShear()) / CriticalShear();
    const double expected = 0.015 * D * std::pow(T, 1.5) / (A * std::pow(ParticleParameter(), 0.3));
    EXPECT_NEAR(expected, Run(), Published * expected);
}

class ConcRijnSizes : public BedConcentrationTest {};

TEST_F(ConcRijnSizes, TwoEqualFractionsGiveTheirQuantilesAndHiding)
{
    BuildColumns({.ni = 1, .nj = 1, .nk = 5, .length = 1.0, .width = 1.0, .depth = 0.5}, 2);
    SetFractions(1, {0.5, 0.5});
    concRijn();
    EXPECT_EQ(GrainSize[1], Bd90[1]);
    // hiding by d50 = the mean of the two sizes raises tau_c of the coarse size, lowers the fine
    HidingMode = 2;
    HidingExponent = 1.0;
    concRijn();
    const double d50 = 0.5 * (GrainSize[1] + GrainSize[2]);
    for (int n = 1; n <= 2; ++n) {
        const double d = GrainSize[n];
        const double tc = Shields * (S - 1.0) * 9810.0 * d * d / d50;
        const double T = (Tau - tc) / tc;
        const double dstar = d * std::cbrt((S - 1.0) * 9.81 / (Nu * Nu));
        const double expected = 0.015 * d * std::pow(T, 1.5) / (A * std::pow(dstar, 0.3));
        EXPECT_NEAR(expected, Bconc[n][1], Published * expected) << n;
    }
}

TEST_F(ConcRijnSizes, DryColumnsAndInactiveBlocksKeepTheirValues)
{
    BuildColumns({.ni = 2, .nj = 1, .nk = 5, .length = 2.0, .width = 1.0, .depth = 0.5});
    for (int b = 1; b <= 2; ++b) Bconc[1][b] = Bd90[b] = Bedform[b] = Broughness[b] = 7.0;
    RoughnessMode = 3;
    Bcellt[2] = 0;
    concRijn();
    EXPECT_NE(7.0, Bconc[1][1]);
    EXPECT_EQ(7.0, Bconc[1][2]);
    EXPECT_EQ(7.0, Bd90[2]);
    EXPECT_EQ(7.0, Bedform[2]);
    EXPECT_EQ(7.0, Broughness[2]);
    BlockRecords[1].active = 0;
    Bconc[1][1] = 7.0;
    concRijn();
    EXPECT_EQ(7.0, Bconc[1][1]);
}

TEST_F(ConcRijnSizes, FractionChecksAreLoggedToTheSharedLogAndTheRunGoesOn)
{
    BuildColumns({.ni = 1, .nj = 1, .nk = 5, .length = 1.0, .width = 1.0, .depth = 0.5}, 2);
    SetFractions(1, {1.5, 0.25});
    BSedDistrib[0][1][1] = 0.75;
    Iter = 12;
    concRijn();
    EXPECT_EQ("Error 1 in concRijn: One size fraction is above unity\n"
              "At iteration 12, bed cell 1, cell 1, size 1, 2d index (2,2), Top=1\n"
              "BSedDistrib[1,1] = 1.500000 1.000000 0.750000 1.000000\n"
              "Error 2 in concRijn. Fractions do not sum up to unity but to 1.750000\n"
              "At iteration 12, bed cell 1, cell no 1, 2d cell no (2,2)\n"
              "BSedDistrib[1], size[1] = 1.500000 1.000000 0.750000 1.000000\n"
              "BSedDistrib[1], size[2] = 0.250000 1.000000 0.250000 1.000000\n",
              SharedLog());
    EXPECT_TRUE(std::isfinite(Bconc[1][1]) && Bconc[1][1] > 0.0);
    // an empty top layer is not summed
    std::filesystem::remove("boogie");
    SetFractions(1, {0.5, 0.25});
    BSedDistrib[1][0][1] = 0.0;
    concRijn();
    EXPECT_EQ("", SharedLog());
}

TEST_F(ConcRijnSizes, AnUnopenableSharedLogEndsTheRun)
{
    BuildColumns();
    SetFractions(1, {1.5});
    std::filesystem::create_directory("boogie");
    EXPECT_EQ(-3, ExitCodeOf([] { concRijn(); }));
    EXPECT_STREQ("cannot open file 'boogie' ", StatusLine);
}

TEST_F(ConcRijnSizes, TaskIRefusesFormulasThatDoNotExist)
{
    BuildColumns();
    const struct { int* setting; int value; const char* message; } cases[] = {
        {&RijnMode, 6, "Error in control file: F 84 6 names no van Rijn formula (0 to 5 are accepted)\n"},
        {&CriticalShieldsVariant, 4, "Error in control file: F 251 4 names no critical Shields curve (0 to 3 are accepted)\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        RijnMode = CriticalShieldsVariant = 0;
        *k.setting = k.value;
        std::filesystem::remove("boogie.mpi1");
        Bconc[1][1] = 7.0;
        EXPECT_EQ(1, ExitCodeOf([] { Tasks.byLetter['I' - 'A'](); }));
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
        EXPECT_EQ(7.0, Bconc[1][1]);
    }
    RijnMode = CriticalShieldsVariant = 0;
    GrainSize[1] = 0.0;                          // a size without diameter would give NaN
    EXPECT_EQ(1, ExitCodeOf([] { Tasks.byLetter['I' - 'A'](); }));
    EXPECT_TRUE(Contains(Log(), "Error, diameter for size 1 = 0.000000\n"));
}

// F 320 on a channel whose inflow group lies on the west end: the bottom cells of the first
// cross-section take k of the cell one (mode 1) or two (mode 2) cells downstream.
TEST_F(ConcRijnSizes, InflowTurbulentEnergyIsCopiedFromTheCellsBehind)
{
    DischargeGroup& g = DischargeGroups[1];
    g.type = 1;
    g.discharge = 100.0;
    g.xyno = 2;
    g.x[0] = g.x[1] = 0.0;
    g.y[0] = 0.5, g.y[1] = 1.5;
    const BoxChannel box{.ni = 4, .nj = 2, .nk = 3, .length = 4.0, .width = 2.0, .depth = 1.5};
    BuildColumns(box);
    ASSERT_GT(DischargeGroups[1].noSurfaces, 0);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        for (int c = 1; c <= NoCells; ++c) Ck[c] = c;
        InflowKCopyMode = mode;
        concRijn();
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(BoxCell(box, 1 + mode, j, 1), Ck[BoxCell(box, 1, j, 1)]);
            EXPECT_EQ(BoxCell(box, 1, j, 2), Ck[BoxCell(box, 1, j, 2)]);   // not on the bed
        }
        EXPECT_EQ(BoxCell(box, 2, 1, 1), Ck[BoxCell(box, 2, 1, 1)]);
    }
}

}  // namespace
