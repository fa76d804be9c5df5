// The two-layer bed updates by deposition (F 37 2) and by continuity (F 37 1): conservation of
// every size in each branch, sound layers, armouring, the one-size rules, the defect of erosion
// the bed cannot supply, and the warning lines.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sediment/bed_layers_fixture.h"

namespace {

class TwoLayerBed : public BedLayersTest {
protected:
    static constexpr double A = 0.05;        // active-layer thickness, m

    void Update(bool continuity) const
    {
        if (continuity) UpdateBedLayersContinuity(A);
        else UpdateBedLayersDeposition(A);
    }
};

struct SeveralSizeCase {
    const char* name;
    double t1, t0;
    std::vector<double> f1, f0, u;
};

// Each size's volume in the two layers changes by its change u, or by what the active layer held
// when the erosion asks for more; the layers stay sound and Bedmove differs from the thickness
// change by what the defect books.
TEST_F(TwoLayerBed, EveryBranchConservesEachSize)
{
    const SeveralSizeCase cases[] = {
        {"deposition onto thick layers", A, 1.0, {0.6, 0.4}, {0.5, 0.5}, {0.004, 0.001}},
        {"deposition onto thin layers", A, 0.002, {0.3, 0.3, 0.4}, {0.2, 0.2, 0.6}, {0.001, 0.0005, 0.002}},
        {"deposition onto empty layer 0, below A", 0.01, 0.0, {0.5, 0.5}, {0.5, 0.5}, {0.01, 0.02}},
        {"deposition onto empty layer 0, beyond A", 0.03, 0.0, {0.2, 0.3, 0.5}, {0.2, 0.3, 0.5}, {0.02, 0.01, 0.03}},
        {"deposition of one size, erosion of another", A, 0.5, {0.5, 0.5}, {0.7, 0.3}, {0.01, -0.004}},
        {"one size swapped for another at no net change", A, 0.5, {0.5, 0.5}, {0.7, 0.3}, {0.004, -0.004}},
        {"three sizes exchanged within 1e-9 net", A, 0.5, {0.2, 0.3, 0.5}, {0.7, 0.2, 0.1}, {0.002, -0.0015, -0.0005}},
        {"erosion within the active layer", A, 1.0, {0.4, 0.6}, {0.9, 0.1}, {-0.002, -0.01}},
        {"erosion through the active into the inactive layer", A, 0.004, {0.3, 0.3, 0.4}, {0.5, 0.25, 0.25},
         {-0.003, -0.004, -0.001}},
        {"erosion with layer 0 empty", 0.04, 0.0, {0.5, 0.5}, {0.5, 0.5}, {-0.01, -0.005}},
        {"erosion of a size absent from the stack", A, 1.0, {0.6, 0.0, 0.4}, {0.8, 0.0, 0.2}, {-0.001, -0.02, 0.0}},
        {"erosion of more than the active layer holds", A, 1.0, {0.9, 0.1}, {0.5, 0.5}, {-0.001, -0.03}},
    };
    for (const bool continuity : {false, true})
        for (const SeveralSizeCase& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (continuity ? ", continuity" : ", deposition"));
            ResetStore();
            Build(int(k.u.size()), continuity ? 1 : 2);
            const int b = 2;
            SetLayer(b, 1, k.t1, k.f1);
            SetLayer(b, 0, k.t0, k.f0);
            std::vector<double> before, expected;
            double thickness = k.t1 + k.t0, sum = 0.0;
            for (int s = 1; s <= NoSizes; ++s) {
                SetTwoLayerChange(b, s, k.u[s - 1], continuity);
                before.push_back(SizeVolume(b, s));
                expected.push_back(std::max(k.u[s - 1], -k.f1[s - 1] * k.t1));
                sum += k.u[s - 1];
            }
            Update(continuity);

            for (int s = 1; s <= NoSizes; ++s)
                EXPECT_NEAR(expected[s - 1], SizeVolume(b, s) - before[s - 1], 1e-12 * (k.t1 + k.t0)) << "size " << s;
            EXPECT_NEAR(sum, Bedmove[b], 1e-15);
            const double change = LayerThickness(1, b) + LayerThickness(0, b) - thickness;
            const double kg = Barea[b] * 1000.0 * SedimentDensity * SolidFraction;
            EXPECT_NEAR((Bedmove[b] - change) * kg, NonErodibleDefect, 1e-9 * kg);
            ExpectSoundLayers(b, 1);
            if (LayerThickness(0, b) > 0.0) {
                EXPECT_DOUBLE_EQ(A, LayerThickness(1, b));
            }
            EXPECT_EQ("", NewLog());
        }
}

// The deposit fills the active layer to A; the rest goes into layer 0 with the same fractions.
TEST_F(TwoLayerBed, DepositionOntoAnEmptyInactiveLayerFillsTheActiveLayer)
{
    Build(2, 2);
    SetLayer(1, 1, 0.02, {1.0, 0.0});
    SetTwoLayerChange(1, 1, 0.01, false);
    SetTwoLayerChange(1, 2, 0.03, false);
    UpdateBedLayersDeposition(A);
    EXPECT_DOUBLE_EQ(A, LayerThickness(1, 1));
    EXPECT_NEAR(0.01, LayerThickness(0, 1), 1e-15);
    for (int s = 1; s <= 2; ++s) EXPECT_DOUBLE_EQ(LayerFraction(1, s, 1), LayerFraction(0, s, 1));
    EXPECT_NEAR(0.5, LayerFraction(1, 2, 1), 1e-15);
}

// Changes of every size of at most 1e-9 leave both layers as they were; a dry column keeps its
// layers and gets Bedmove 0.
TEST_F(TwoLayerBed, TinyChangesAndDryColumnsLeaveTheLayers)
{
    for (const bool continuity : {false, true}) {
        ResetStore();
        Build(2, continuity ? 1 : 2);
        for (int b = 1; b <= 2; ++b) {
            SetLayer(b, 1, A, {0.3, 0.7});
            SetLayer(b, 0, 0.5, {0.6, 0.4});
            SetTwoLayerChange(b, 1, 6e-10, continuity);
            SetTwoLayerChange(b, 2, -2e-10, continuity);
        }
        SetTwoLayerChange(2, 1, 0.01, continuity);
        Bcellt[2] = 0;
        Update(continuity);
        for (int b = 1; b <= 2; ++b) {
            EXPECT_EQ(A, LayerThickness(1, b));
            EXPECT_EQ(0.5, LayerThickness(0, b));
            EXPECT_EQ(0.3, LayerFraction(1, 1, b));
            EXPECT_EQ(0.4, LayerFraction(0, 2, b));
        }
        EXPECT_NEAR(4e-10, Bedmove[1], 1e-22);
        EXPECT_EQ(0.0, Bedmove[2]);
    }
}

// One size: thicknesses by the one-size rules, the fraction stays 1, Bedmove the full change.
TEST_F(TwoLayerBed, OneSizeMovesThicknessOnly)
{
    const struct { const char* name; double t1, t0, u, t1After, t0After; } cases[] = {
        {"erosion within layer 0", A, 0.5, -0.1, A, 0.4},
        {"erosion with layer 0 empty", A, 0.0, -0.02, 0.03, 0.0},
        {"erosion through layer 0 into the active layer", A, 0.01, -0.03, 0.03, 0.0},
        {"erosion larger than both layers", A, 0.01, -0.5, 0.0, 0.0},
        {"erosion larger than the active layer alone", A, 0.0, -0.5, 0.0, 0.0},
        {"a change within 1e-9", A, 0.5, 9e-10, A, 0.5},
        {"deposition onto layer 0", A, 0.5, 0.02, A, 0.52},
        {"deposition onto an empty layer 0, below A", 0.01, 0.0, 0.02, 0.03, 0.0},
        {"deposition onto an empty layer 0, beyond A", 0.03, 0.0, 0.05, A, 0.03},
    };
    for (const bool continuity : {false, true})
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (continuity ? ", continuity" : ", deposition"));
            ResetStore();
            Build(1, continuity ? 1 : 2);
            SetLayer(1, 1, k.t1, {1.0});
            SetLayer(1, 0, k.t0, {1.0});
            SetTwoLayerChange(1, 1, k.u, continuity);
            Update(continuity);
            EXPECT_NEAR(k.t1After, LayerThickness(1, 1), 1e-15);
            EXPECT_NEAR(k.t0After, LayerThickness(0, 1), 1e-15);
            EXPECT_NEAR(k.u, Bedmove[1], 1e-15);
            EXPECT_EQ(1.0, LayerFraction(1, 1, 1));
            EXPECT_EQ(1.0, LayerFraction(0, 1, 1));
            EXPECT_NEAR(k.u * Barea[1] * 1000.0 * SolidFraction, BedChangeSize[1], 1e-12);
            EXPECT_EQ(0.0, NonErodibleDefect);
        }
}

// Settling alone: u = conc x bottom area x fall velocity x time step / (SolidFraction x area).
TEST_F(TwoLayerBed, SettlingDepositsThroughTheBottomSurface)
{
    Build(2, 2);
    SetLayer(1, 1, A, {0.5, 0.5});
    SetLayer(1, 0, 1.0, {0.5, 0.5});
    conc[2][Bcellt[1]] = 1e-4;
    UpdateBedLayersDeposition(A);
    EXPECT_NEAR(1e-4 * FallVelocity[2] * Step / SolidFraction, Bedmove[1], 1e-18);
}

// Fine sediment leaves an armoured active layer: it coarsens, keeps its thickness while layer 0
// refills it, and the fine volume lost is the thickness lost.
TEST_F(TwoLayerBed, ErosionOfTheFineSizeArmoursTheActiveLayer)
{
    Build(2, 2);
    SetLayer(1, 1, A, {0.5, 0.5});
    SetLayer(1, 0, 0.1, {0.9, 0.1});
    double fine = LayerFraction(1, 2, 1), coarse = LayerFraction(1, 1, 1);
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        SetTwoLayerChange(1, 2, -0.004, false);
        const double fineVolume = SizeVolume(1, 2), thickness = LayerThickness(1, 1) + LayerThickness(0, 1);
        UpdateBedLayersDeposition(A);
        EXPECT_LT(LayerFraction(1, 2, 1), fine);
        EXPECT_GT(LayerFraction(1, 1, 1), coarse);
        EXPECT_DOUBLE_EQ(A, LayerThickness(1, 1));
        const double lost = thickness - LayerThickness(1, 1) - LayerThickness(0, 1);
        EXPECT_NEAR(lost, fineVolume - SizeVolume(1, 2), 1e-15);
        EXPECT_NEAR(0.004, lost, 1e-15);
        fine = LayerFraction(1, 2, 1);
        coarse = LayerFraction(1, 1, 1);
    }
}

// Erosion of a size the active layer lacks: the layers keep their state and the defect books the
// whole demand.
TEST_F(TwoLayerBed, ErosionWithoutMaterialIsBookedAsDefect)
{
    Build(2, 2);
    SetLayer(1, 1, A, {1.0, 0.0});
    SetLayer(1, 0, 1.0, {1.0, 0.0});
    SetTwoLayerChange(1, 2, -0.01, false);
    UpdateBedLayersDeposition(A);
    EXPECT_NEAR(-0.01, Bedmove[1], 1e-15);
    EXPECT_EQ(A, LayerThickness(1, 1));
    EXPECT_EQ(1.0, LayerThickness(0, 1));
    EXPECT_NEAR(-0.01 * Barea[1] * 1000.0 * SedimentDensity * SolidFraction, NonErodibleDefect, 1e-12);
}

// The continuity form's deposition rule onto a thinner active layer sums its fractions to A/t1:
// the sum warning and the fraction error lines, exactly.
TEST_F(TwoLayerBed, FractionSumOutsideItsRangeIsReported)
{
    Build(2, 1);
    Iter = 7;
    SetLayer(1, 1, 0.04, {1.0, 0.0});
    SetLayer(1, 0, 1.0, {0.5, 0.5});
    SetTwoLayerChange(1, 1, 0.001, true);
    UpdateBedLayersContinuity(A);
    char expected[1024];
    const double f = LayerFraction(1, 1, 1), sum = LayerFractionSum(1, 1);
    EXPECT_NEAR(A / 0.04, sum, 1e-12);
    std::snprintf(expected, sizeof expected,
                  "Warning, SumG = %lf at i,j=2 2\n"
                  "Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n"
                  "TSC error, fractions: Iter=7, b=1, c=%d, l=1, i=2, j=2\n"
                  "BSedDistrib[l=1,b=1] = %lf %lf %lf %lf\n"
                  "bedmove = %lg, thick2=%lg, SumG=%lg, midA[1]=%lg\n",
                  sum, Bedmove[1], Bedmove[1], LayerThickness(0, 1), Bcellt[1], f, LayerThickness(1, 1),
                  LayerFraction(0, 1, 1), LayerThickness(0, 1), Bedmove[1], Bedmove[1], sum, 0.041);
    EXPECT_EQ(expected, NewLog());
}

TEST_F(TwoLayerBed, ErosionBelowTheFixedBedIsWarned)
{
    Build(2, 2);
    Bedmove[1] = -0.25;
    SetLayer(1, 0, 0.125, {1.0, 0.0});
    LogErosionBelowFixedBed(1, -0.5, -0.75);
    EXPECT_EQ("Warning, erosion -0.500000 below fixed bed at i,j=2 2\n"
              "Bedmove = -0.250000, bedmove = -0.750000, InactiveThickness = 0.125000\n",
              NewLog());
}

}  // namespace
