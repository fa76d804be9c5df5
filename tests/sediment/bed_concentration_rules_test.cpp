// The shared rules of the bed-concentration formulas against hand values: quantiles of the
// grain-size curve, the four critical Shields curves, hiding, the normal distribution, the Rouse
// carry-down, the bedform limits and the roughness table.
#include <gtest/gtest.h>

#include <cmath>

#include "common/settings.h"
#include "common/store.h"
#include "sediment/bed_concentration_rules.h"

namespace {

// Checks each shared bed-concentration rule by direct call, without building a grid or running
// concRijn. Expected values are typed in as constants or recomputed from the formula beside the
// assertion. The rules read sizes, hiding and roughness settings from global variables, so a test
// must set those before it calls a rule. The store is reset before and after each test, which
// keeps one test's settings out of the next.
class BedConcentrationRules : public ::testing::Test {
protected:
    BedConcentrationRules() { ResetStore(); }
    ~BedConcentrationRules() override { ResetStore(); }
    // Starts the count afresh and increments before storing, so the first size lands at index 1
    // and slot 0 is not written. The fraction arrays below therefore begin with an unused 0.0. The
    // tests list sizes from coarse to fine.
    void Sizes(std::initializer_list<double> d)
    {
        NoSizes = 0;
        for (double v : d) GrainSize[++NoSizes] = v;
    }
};

TEST_F(BedConcentrationRules, QuantilesInterpolateBetweenClassCentres)
{
    Sizes({1e-3, 2e-4});
    // F at a class is half its own fraction plus all finer ones: 0.25 + 0.5 = 0.75 for the coarse
    // size, 0.25 for the fine.
    const double half[] = {0.0, 0.5, 0.5};
    EXPECT_EQ(1e-3, GrainSizeQuantile(half, 0.9));      // F_1 = 0.75 never passes 0.9
    EXPECT_DOUBLE_EQ(0.5 * (1e-3 + 2e-4), GrainSizeQuantile(half, 0.5));
    const double fine[] = {0.0, 0.1, 0.9};
    EXPECT_EQ(2e-4, GrainSizeQuantile(fine, 0.4));      // F_2 = 0.45 passes at the finest class
    Sizes({1e-3, 5e-4, 2e-4});
    // The F values in the note run from the finest class to the coarsest. The 0.5 quantile falls
    // between 0.15 and 0.55, so the weight of the finer size is 0.05 / 0.4 = 0.125.
    const double three[] = {0.0, 0.2, 0.5, 0.3};         // F = 0.15, 0.55, 0.9
    EXPECT_DOUBLE_EQ(0.125 * 2e-4 + 0.875 * 5e-4, GrainSizeQuantile(three, 0.5));   // w = 2 (0.55 - 0.5) / 0.8
    Sizes({3e-4});
    const double one[] = {0.0, 0.3};
    EXPECT_EQ(3e-4, GrainSizeQuantile(one, 0.9));
    EXPECT_EQ(3e-4, GrainSizeQuantile(one, 0.5));
}

TEST_F(BedConcentrationRules, ShieldsCurvesMatchHandValues)
{
    const double R[] = {0.1, 1.0, 10.0, 100.0, 1000.0};
    // One row per curve variant, one column per entry of R.
    const double expected[4][5] = {
        {0.6, 0.100314538614, 0.0342184447741, 0.0442145181058, 0.0624927},
        {0.134061431421, 0.0593422026265, 0.0190938108772, 0.0260672291984, 0.030074956104},
        {0.0441920400898, 0.0360827792936, 0.0323773843359, 0.0635790811961, 0.0750279504033},
        {0.185256357325, 0.108791820825, 0.0360132525037, 0.0419529069963, 0.0476878020311},
    };
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 5; ++k) EXPECT_NEAR(expected[v][k], CriticalShieldsCurve(v, R[k]), 1e-9) << v << " " << R[k];
    EXPECT_NEAR(0.0624927, CriticalShieldsCurve(0, 500.0), 1e-3 * 0.0624927);   // the branches meet
    EXPECT_EQ(CriticalShieldsCurve(1, 0.01), CriticalShieldsCurve(1, 0.001));   // R' limited below
}

TEST_F(BedConcentrationRules, HidingFactorsMatchHandValues)
{
    Sizes({1e-3, 2e-4});
    const double f[] = {0.0, 0.3, 0.7};
    // d50 is 4.4e-4. The mode 2 values are (d / d50)^0.8, for the coarse size 2.2727^0.8 = 1.9286.
    // The mode 4 values compare each size with every other, weighted by fraction: 0.7333 / 0.2667
    // = 2.75 for the coarse one, and 2.75^0.8 = 2.2463.
    const double d50 = 0.7 * 2e-4 + 0.3 * 1e-3;
    HidingExponent = 0.8;
    const struct { int mode, n; double expected; } cases[] = {
        {2, 1, 1.92858088875202}, {2, 2, 0.532184051347678}, {4, 1, 2.24629171376006},
        {4, 2, 0.722981180798466}, {0, 1, 1.0}, {3, 2, 1.0},
    };
    for (const auto& k : cases) {
        HidingMode = k.mode;
        EXPECT_NEAR(k.expected, HidingFactor(k.n, d50, f), 1e-9 * k.expected) << k.mode << " " << k.n;
    }
    Sizes({1e-3});
    HidingMode = 2;
    // A single size gives exactly 1 even though d50 differs from it; the power law would give
    // 2^0.8 = 1.74.
    EXPECT_EQ(1.0, HidingFactor(1, 5e-4, f));
}

TEST_F(BedConcentrationRules, NormalDistributionMatchesTheStandardOne)
{
    for (double x : {0.0, 1.0, 2.0, 3.5})
        EXPECT_NEAR(0.5 * std::erfc(-x / std::sqrt(2.0)), StandardNormalDistribution(x), 1e-6) << x;
}

TEST_F(BedConcentrationRules, RouseCarryDownIsBoundedAndSymmetricInItsBranches)
{
    const double h = 0.5, Z = 0.7;
    // centre above a: the profile factor; below a: the inverse of the mirrored one
    EXPECT_NEAR(std::pow((h - 0.05) / 0.05 * (0.01 / (h - 0.01)), Z), RouseCarryDown(0.05, 0.01, h, Z), 1e-15);
    EXPECT_NEAR(1.0 / std::pow((h - 0.1) / 0.1 * (0.05 / (h - 0.05)), Z), RouseCarryDown(0.05, 0.1, h, Z), 1e-12);
    // Within this small distance of a the result is exactly 1, not a power close to it.
    EXPECT_EQ(1.0, RouseCarryDown(0.05, 0.05 + 9e-6, h, Z));
    EXPECT_EQ(1.0, RouseCarryDown(0.05, 0.05 - 9e-6, h, Z));
    // Unfloored this would be (9 * 2e-5)^2, about 3e-8.
    EXPECT_EQ(RouseFactorMin, RouseCarryDown(0.05, 1e-5, h, 2.0));     // floored
    EXPECT_EQ(1.0 / RouseFactorMin, RouseCarryDown(0.05, h, h, Z));    // a at the surface
    // Here h - a is negative, and a negative base with exponent 0.7 would give NaN, so the limit
    // has to be taken before the power.
    EXPECT_EQ(1.0 / RouseFactorMin, RouseCarryDown(0.05, 0.7, h, Z));  // above it
}

TEST_F(BedConcentrationRules, BedformNeverExceedsThreeDepthsOrHalfTheLayers)
{
    const double h = 0.01, dm = 0.05, tm = 4.0;   // formula 0.0324 m, above 3 h
    const double B = 0.11 * h * std::pow(dm / h, 0.3) * (1.0 - std::exp(-0.5 * tm)) * (25.0 - tm);
    ASSERT_GT(B, 3.0 * h);
    EXPECT_DOUBLE_EQ(3.0 * h, BedformHeight(h, dm, tm, 1.0));
    // The last argument is the layer limit itself, returned unchanged when it is the smallest
    // bound.
    EXPECT_DOUBLE_EQ(0.004, BedformHeight(h, dm, tm, 0.004));
    // Above a stage of 25 the factor 25 - tm turns negative, so the height is held at zero.
    EXPECT_EQ(0.0, BedformHeight(h, dm, 25.5, 1.0));
    EXPECT_EQ(0.0, BedformHeight(0.5, 2e-4, 0.0, 1.0));
}

TEST_F(BedConcentrationRules, RoughnessTableOfTheLayerRules)
{
    Roughness = 0.01;
    const double d90 = 0.002, B = 0.05, h = 0.5, keep = 9.0;
    const double bedform = BedformRoughness(d90, B, h);
    EXPECT_DOUBLE_EQ(3 * d90 + 1.1 * B * (1.0 - std::exp(-25.0 * B / (7.3 * h))), bedform);
    const double thick = 1.0, thin = 0.001, thinner = 0.0001;
    // keep is the value handed back when the rule or mode selects no formula. Thin layers under
    // rule 0 give max(min(0.002, 0.01), 0.003) = 0.003; at L = 0.0001 the grain size 0.002 wins
    // over 0.0003.
    const struct { int rule, mode; double layers, expected; } cases[] = {
        {0, 2, thick, 3 * d90}, {0, 3, thick, bedform}, {0, 6, thick, bedform},
        {0, 2, thin, 0.003}, {0, 4, thinner, 0.002},          // max(min(d90, ks), 3 L)
        {2, 5, thin, 0.003}, {1, 2, thick, 3 * d90}, {1, 3, thin, 0.01},
        {3, 3, thick, bedform}, {3, 2, thin, 0.01},     // max(ks, 3 L)
        {0, 2, d90, 0.006},                             // L = d90 counts as thin
        {0, 1, thick, keep}, {0, 7, thick, keep}, {4, 3, thick, keep},
    };
    for (const auto& k : cases) {
        RoughnessLayerRule = k.rule;
        RoughnessMode = k.mode;
        EXPECT_DOUBLE_EQ(k.expected, BedRoughness(d90, k.layers, B, h, keep)) << k.rule << " " << k.mode << " " << k.layers;
    }
    // With ks lowered to 0.001, 3 L = 0.003 becomes the larger term, the side of rule 3's maximum
    // that the table does not reach.
    Roughness = 0.001;
    RoughnessLayerRule = 3;
    EXPECT_DOUBLE_EQ(0.003, BedRoughness(d90, thin, B, h, keep));
}

}  // namespace
