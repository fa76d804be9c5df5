// The multi-layer bed (F 37 3): conservation of each size's solid volume through deposition,
// erosion down the stack, the grading porosity and the rebalancing of the active layer; the error
// lines of the checks; the merge of alike layers.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/log.h"
#include "sediment/bed_layers_fixture.h"

namespace {

struct Layer {
    double t, p;
    std::vector<double> f;
};

class MultiLayerBed : public BedLayersTest {
protected:
    // A stack of layers 0.. in order in bed cell b, the top one last.
    static void SetStack(int b, const std::vector<Layer>& stack)
    {
        for (int l = 0; l < int(stack.size()); ++l) SetLayer(b, l, stack[l].t, stack[l].f, stack[l].p);
        BtopLayer[b] = int(stack.size()) - 1;
    }
};

struct StackCase {
    const char* name;
    int porosity;
    std::vector<Layer> stack;
    std::vector<double> deposit;             // m of bed per size, in the top layer's packing
};

// Each size's solid volume changes by its deposit, or by what the stack held when the demand
// runs out below layer 0, and the accounts book the deposit's solid volume; Bedmove is the new
// total thickness less the old; the layers stay sound.
TEST_F(MultiLayerBed, UpdateConservesEachSizesSolidVolume)
{
    const StackCase cases[] = {
        {"deposition, the surplus moved down", 0,
         {{1.0, 0.5, {0.5, 0.5}}, {0.3, 0.5, {0.4, 0.6}}, {0.05, 0.5, {0.7, 0.3}}}, {0.01, 0.0}},
        {"erosion within the top layer, refilled from below", 0,
         {{1.0, 0.5, {0.5, 0.5}}, {0.3, 0.45, {0.4, 0.6}}, {0.05, 0.55, {0.7, 0.3}}}, {0.0, -0.01}},
        {"erosion through the top layer, other packings below", 0,
         {{1.0, 0.5, {0.5, 0.5}}, {0.3, 0.4, {0.4, 0.6}}, {0.05, 0.6, {0.7, 0.3}}}, {-0.04, 0.002}},
        {"a size absent from the stack", 0,
         {{1.0, 0.5, {1.0, 0.0, 0.0}}, {0.3, 0.5, {0.6, 0.0, 0.4}}, {0.05, 0.5, {0.7, 0.0, 0.3}}},
         {0.001, -0.02, 0.0}},
        {"more erosion than the stack holds", 0,
         {{0.02, 0.5, {0.5, 0.5}}, {0.01, 0.5, {0.2, 0.8}}, {0.05, 0.5, {0.5, 0.5}}}, {-0.5, 0.0}},
        {"a thin top layer refilled from two layers", 0,
         {{1.0, 0.5, {0.5, 0.5}}, {0.002, 0.5, {0.5, 0.5}}, {0.02, 0.5, {0.3, 0.7}}}, {0.0, -0.01}},
        {"porosity from the grading", -1,
         {{1.0, 0.5, {0.5, 0.5}}, {0.3, 0.5, {0.9, 0.1}}, {0.05, 0.5, {0.7, 0.3}}}, {0.01, -0.003}},
        {"three sizes, four layers", 0,
         {{1.0, 0.5, {0.2, 0.3, 0.5}}, {0.2, 0.45, {0.3, 0.3, 0.4}}, {0.1, 0.5, {0.1, 0.8, 0.1}},
          {0.05, 0.6, {0.6, 0.2, 0.2}}},
         {-0.02, 0.01, -0.06}},
    };
    for (const StackCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        ActiveLayerThickness = 0.05;
        PorosityMode = k.porosity;
        Build(int(k.deposit.size()), 3, int(k.stack.size()));
        const int b = 2, top = int(k.stack.size()) - 1;
        SetStack(b, k.stack);
        std::vector<double> before, expected;
        for (int s = 1; s <= NoSizes; ++s) {
            SetMultiLayerDeposit(b, s, k.deposit[s - 1]);
            before.push_back(SolidVolume(b, s, top));
            const double solid = k.deposit[s - 1] * k.stack[top].p;
            expected.push_back(std::max(solid, -before.back()));
        }
        const double thickness = StackThickness(b, top);
        computeChangeThicknessBedlayers();

        for (int s = 1; s <= NoSizes; ++s) {
            EXPECT_NEAR(k.deposit[s - 1], Bdeposit[s][b], 1e-15);
            // booked in the packing of the deposit, which the layers keep through the rescale
            EXPECT_NEAR(k.deposit[s - 1] * k.stack[top].p * Barea[b] * 1000.0, BedChangeSize[s], 1e-12) << "size " << s;
            EXPECT_NEAR(expected[s - 1], SolidVolume(b, s, top) - before[s - 1], 1e-12 * thickness) << "size " << s;
        }
        EXPECT_NEAR(StackThickness(b, top) - thickness, Bedmove[b], 1e-15);
        EXPECT_EQ(top, BtopLayer[b]);
        ExpectSoundLayers(b, top);
        if (StackThickness(b, top) > 0.05) {
            EXPECT_NEAR(0.05, LayerThickness(top, b), 1e-15);
        }
        EXPECT_EQ("", NewLog());
    }
}

// A dry column keeps its layers and gets Bedmove 0; one size keeps fraction 1; a stack thinner
// than the active layer keeps its top layer as the deposit leaves it.
TEST_F(MultiLayerBed, DryColumnsSingleSizesAndThinStacks)
{
    ActiveLayerThickness = 0.5;
    Build(1, 3, 3);
    for (int b = 1; b <= 2; ++b) {
        SetStack(b, {{0.1, 0.5, {1.0}}, {0.1, 0.5, {1.0}}, {0.1, 0.5, {1.0}}});
        SetMultiLayerDeposit(b, 1, 0.02);
    }
    Bcellt[2] = 0;
    computeChangeThicknessBedlayers();
    EXPECT_NEAR(0.12, LayerThickness(2, 1), 1e-15);
    EXPECT_EQ(0.1, LayerThickness(1, 1));
    EXPECT_EQ(1.0, LayerFraction(2, 1, 1));
    EXPECT_NEAR(0.02, Bedmove[1], 1e-15);
    EXPECT_NEAR(0.02 * Barea[1] * 0.5 * 1000.0, BedChangeSize[1], 1e-12);
    EXPECT_NEAR(0.02 * Barea[1] * 0.5 * 1000.0 * SedimentDensity, BedChangeMass, 1e-12);
    EXPECT_EQ(0.1, LayerThickness(2, 2));
    EXPECT_EQ(0.0, Bedmove[2]);
}

// F 264 -1: one size packs at 0.64 in every layer; sizes one octave apart mixed half and half at
// 0.64 + 0.06 x 0.25; each layer keeps its solid volume.
TEST_F(MultiLayerBed, PorosityFollowsTheGrading)
{
    const struct { int sizes; std::vector<double> f; double p; } cases[] = {
        {1, {1.0}, 0.64}, {2, {0.5, 0.5}, 0.655}, {2, {1.0, 0.0}, 0.64}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.p);
        ResetStore();
        PorosityMode = -1;
        ActiveLayerThickness = 100.0;
        Build(k.sizes, 3, 3);
        SetStack(1, {{0.4, 0.5, k.f}, {0.2, 0.6, k.f}, {0.1, 0.7, k.f}});
        const double solid[3] = {0.4 * 0.5, 0.2 * 0.6, 0.1 * 0.7};
        computeChangeThicknessBedlayers();
        for (int l = 0; l <= 2; ++l) {
            EXPECT_NEAR(k.p, BsolidFraction[l][1], 1e-15);
            EXPECT_NEAR(solid[l], LayerThickness(l, 1) * BsolidFraction[l][1], 1e-15);
        }
    }
}

// The receiving layer takes the thickness-weighted solid fraction; each size's solid volume in the
// two layers stays.
TEST_F(MultiLayerBed, TransferConservesSolidVolume)
{
    Build(3, 3, 3);
    SetStack(1, {{0.5, 0.45, {0.2, 0.3, 0.5}}, {0.3, 0.62, {0.6, 0.3, 0.1}}, {0.1, 0.55, {0.1, 0.1, 0.8}}});
    for (const auto& move : {std::pair{2, 1}, std::pair{0, 2}}) {
        double solid[4];
        for (int s = 1; s <= 3; ++s) solid[s] = SolidVolume(1, s, 2);
        const double pf = BsolidFraction[move.first][1], pt = BsolidFraction[move.second][1];
        const double tt = LayerThickness(move.second, 1);
        TransferBedLayerThickness(move.first, move.second, 1, 0.04);
        EXPECT_NEAR((0.04 * pf + tt * pt) / (0.04 + tt), BsolidFraction[move.second][1], 1e-15);
        for (int s = 1; s <= 3; ++s) EXPECT_NEAR(solid[s], SolidVolume(1, s, 2), 1e-15);
        ExpectSoundLayers(1, 2);
    }
}

// A layer whose fractions do not sum to 1: ErosionLayers writes its lines to the process log, the
// F 1 'D' check its own to boogie, and a boogie that cannot be opened ends the run with -3.
TEST_F(MultiLayerBed, FaultyLayersAreReported)
{
    ActiveLayerThickness = 100.0;
    DebugLetter = 'D';
    Build(2, 3, 2);
    SetStack(1, {{0.2, 0.5, {0.3, 0.3}}, {0.1, 0.5, {0.5, 0.5}}});
    computeChangeThicknessBedlayers();
    const std::string lines = "Error in function ErosionLayers: sum of grain sizes inactive layer = 0.600000 for "
                              "bedcell 1\nsize=1, fraction=0.3\nsize=2, fraction=0.3\n"
                              "Thickness of inactive layer: 0.2 meters, movement = 0 meters.\n";
    EXPECT_EQ(lines + lines, NewLog());
    EXPECT_EQ("Error after function computeChangeThicknessBedlayers: sum of grain sizes inactive layer = 0.600000 "
              "for bedcell 1\nsize=1, fraction=0.3\nsize=2, fraction=0.3\nThickness of inactive layer: 0.2 meters\n",
              dir.Read("boogie"));

    std::filesystem::remove(dir.Path() / "boogie");
    std::filesystem::create_directory(dir.Path() / "boogie");
    EXPECT_EQ(-3, ExitCodeOf([] { computeChangeThicknessBedlayers(); }));
    EXPECT_STREQ("cannot open file 'boogie' ", StatusLine);
}

// A deposit onto the active layer with a fraction sum off by half: the active-layer lines with the
// movement.
TEST_F(MultiLayerBed, ErosionLayersReportsTheActiveLayer)
{
    Build(2, 3, 2);
    SetStack(1, {{0.2, 0.5, {0.5, 0.5}}, {0.1, 0.5, {0.25, 0.25}}});
    ErosionLayers(1, 1, 0.1);
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "Error in function ErosionLayers: sum of grain sizes active layer = %lf for bedcell 1\n"
                  "size=1, fraction=%lg\nsize=2, fraction=%lg\n"
                  "Thickness of active layer: 0.2 meters, movement = 0.1 meters.\n",
                  LayerFractionSum(1, 1), LayerFraction(1, 1, 1), LayerFraction(1, 2, 1));
    EXPECT_NEAR((0.1 * 0.25 + 0.1) / 0.2, LayerFraction(1, 1, 1), 1e-15);
    EXPECT_EQ(expected, NewLog());
}

// A negligible demand takes nothing: neither its size from a layer nor from those below.
TEST_F(MultiLayerBed, NegligibleErosionLeavesTheStack)
{
    Build(2, 3, 3);
    SetStack(1, {{0.5, 0.5, {0.5, 0.5}}, {0.2, 0.5, {0.4, 0.6}}, {0.05, 0.5, {0.7, 0.3}}});
    ErosionLayers(1, 2, -1e-35);
    for (int l = 0; l <= 2; ++l) EXPECT_LT(0.29, LayerFraction(l, 2, 1));
    EXPECT_EQ(0.05, LayerThickness(2, 1));
    EXPECT_EQ(0.2, LayerThickness(1, 1));
}

// Pair measures (t_L + t_(L-1)) x sum |f(L) - f(L-1)|: the lowest L of equal measures; 0 when no
// pair measures below 100000 or the stack has one layer.
TEST_F(MultiLayerBed, MostSimilarLayersAndTheirMerge)
{
    Build(2, 3, 5);
    SetStack(1, {{1.0, 0.5, {0.5, 0.5}}, {1.0, 0.5, {0.4, 0.6}}, {1.0, 0.5, {0.5, 0.5}}, {1.0, 0.5, {0.9, 0.1}},
                 {0.05, 0.5, {0.4, 0.6}}});
    double measure = 0.0;
    EXPECT_EQ(1, FindMostSimilarBedLayers(1, measure));
    EXPECT_NEAR(2.0 * 0.2, measure, 1e-15);
    for (int l = 0; l <= 4; ++l) LayerThickness(l, 1) = 1e6;
    EXPECT_EQ(0, FindMostSimilarBedLayers(1, measure));
    EXPECT_EQ(100000.0, measure);
    BtopLayer[1] = 0;
    EXPECT_EQ(0, FindMostSimilarBedLayers(1, measure));

    // Layer 3 into layer 2, alike packed: thickness-weighted; layer 4 moves down to 3 and the
    // freed slot holds nothing.
    for (int l = 0; l <= 4; ++l) LayerThickness(l, 1) = l == 4 ? 0.05 : 1.0;
    BtopLayer[1] = 4;
    MergeBedLayers(1, 3);
    EXPECT_DOUBLE_EQ(2.0, LayerThickness(2, 1));
    EXPECT_DOUBLE_EQ(0.7, LayerFraction(2, 1, 1));
    EXPECT_DOUBLE_EQ(0.3, LayerFraction(2, 2, 1));
    EXPECT_DOUBLE_EQ(0.5, BsolidFraction[2][1]);
    EXPECT_EQ(0.05, LayerThickness(3, 1));
    EXPECT_EQ(0.6, LayerFraction(3, 2, 1));
    EXPECT_EQ(0.0, LayerThickness(4, 1));
    EXPECT_EQ(4, BtopLayer[1]);

    // Packed differently: each size keeps its solid volume and the packing is the thickness mean.
    BsolidFraction[1][1] = 0.7;
    const double solid = 1.0 * 0.5 * 0.5 + 1.0 * 0.7 * 0.4;
    MergeBedLayers(1, 1);
    EXPECT_DOUBLE_EQ(0.6, BsolidFraction[0][1]);
    EXPECT_NEAR(solid, LayerThickness(0, 1) * BsolidFraction[0][1] * LayerFraction(0, 1, 1), 1e-15);
}

}  // namespace
