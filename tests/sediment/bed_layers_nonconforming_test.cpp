// The bed update on grids with several neighbours on a side (TSC1): the imbalance with and without
// listed neighbours, the two-layer and the multi-layer updates, and the checks of a column.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/table_alloc.h"
#include "sediment/bed_layers_fixture.h"

namespace {

class NonConformingBed : public BedLayersTest {
protected:
    static constexpr double A = 0.05;

    // The several-neighbour counts, lists and coefficients of F 137, empty, in the store (the
    // generator of such grids is not part of this build, so the box channel is built without).
    static void AddNeighbourLists()
    {
        MultiNeighbourCells = 1;
        const std::size_t cells = std::size_t(MaxCeller), levels = std::size_t(NoLevels);
        double bytes = 0.0;
        for (int** p : {&CnoE, &CnoW, &CnoN, &CnoS}) *p = static_cast<int*>(AllocateZeroed(cells, sizeof(int)));
        for (int*** t : {&CnbListE, &CnbListW, &CnbListN, &CnbListS}) *t = AllocateTable2<int>(cells, levels, bytes);
        for (double*** t : {&CaeList, &CawList, &CanList, &CasList}) *t = AllocateTable2<double>(cells, levels, bytes);
    }

    // Coefficients and concentrations around the bottom cell of the middle column, and its source
    // and drain: an imbalance of every kind of term.
    static void SetImbalanceInputs(int b)
    {
        const int c = Bcellt[b];
        Can[c] = 0.3, Cas[c] = 0.2, Cae[c] = 1.5, Caw[c] = 2.5, Cat[c] = 0.7;
        for (int s = 1; s <= NoSizes; ++s) {
            if (CatSize) CatSize[s][c] = 0.4 + 0.1 * s;
            for (int n : {Ccelle[c], Ccellw[c], Ccellt[c]}) conc[s][n] = 1e-4 * (s + n);
            conc[s][c] = 2e-4 * s;
            Bpickup[s][b] = 1e-3 * (s % 2 ? 1.0 : -0.5);
            Boutflow[s][b] = 3.0;
        }
    }

    static void SetTwoLayers(int b)
    {
        SetLayer(b, 1, A, std::vector<double>(NoSizes, 1.0 / NoSizes));
        SetLayer(b, 0, 0.5, std::vector<double>(NoSizes, 1.0 / NoSizes));
    }
};

// Without listed neighbours the change of every size is the continuity form's.
TEST_F(NonConformingBed, WithoutListsGivesTheContinuityChange)
{
    for (const int sizes : {1, 2, 3}) {
        SCOPED_TRACE(sizes);
        ResetStore();
        Build(sizes, 1);
        const int b = 2;
        SetImbalanceInputs(b);
        SetTwoLayers(b);
        UpdateBedLayersContinuity(A);
        const double bedmove = Bedmove[b];
        std::vector<double> perSize(BedChangeSize + 1, BedChangeSize + 1 + sizes);
        ClearSedimentTotals();
        SetTwoLayers(b);
        TSC1(A);
        EXPECT_NE(0.0, bedmove);
        EXPECT_NEAR(bedmove, Bedmove[b], 1e-14 * std::fabs(bedmove));
        for (int s = 1; s <= sizes; ++s) EXPECT_NEAR(perSize[s - 1], BedChangeSize[s], 1e-14 * std::fabs(perSize[s - 1]));
    }
}

// A listed neighbour's coefficient and concentration enter the imbalance; with one size only
// Bedmove and BedChangeSize change.
TEST_F(NonConformingBed, ListedNeighboursEnterTheImbalance)
{
    Build(1, 1);
    AddNeighbourLists();
    const int b = 2, c = Bcellt[b], first = Ccelle[c];
    CnoE[c] = 2;
    CnbListE[c][0] = first;
    CaeList[c][0] = 1.25;
    CaeList[c][1] = 0.75;
    CnoW[c] = 1;
    CnbListW[c][0] = Ccellw[c];
    CawList[c][0] = 2.0;
    conc[1][first] = 2e-3;
    conc[1][first + 1] = 4e-3;
    conc[1][Ccellw[c]] = 1e-3;
    SetLayer(b, 1, A, {1.0});
    SetLayer(b, 0, 0.5, {1.0});
    TSC1(A);
    const double u = 0.001 * (1.25 * 2e-3 + 0.75 * 4e-3 + 2.0 * 1e-3) * Step / (SolidFraction * Barea[b]);
    EXPECT_NEAR(u, Bedmove[b], 1e-18);
    EXPECT_NEAR(u * Barea[b] * 1000.0 * SolidFraction, BedChangeSize[1], 1e-15);
    EXPECT_EQ(A, LayerThickness(1, b));
    EXPECT_EQ(0.5, LayerThickness(0, b));
}

// Two layers and two or three sizes: each size changes by u, or by what the active layer and the
// layer below could give; the layers stay sound.
TEST_F(NonConformingBed, TwoLayerUpdateConservesEachSize)
{
    const struct { const char* name; double t1, t0; std::vector<double> f1, f0, u; } cases[] = {
        {"deposition into a full active layer", A, 0.5, {0.5, 0.5}, {0.2, 0.8}, {0.01, 0.004}},
        {"deposition filling a thin active layer", 0.02, 0.5, {0.3, 0.3, 0.4}, {0.5, 0.25, 0.25}, {0.01, 0.0, 0.005}},
        {"deposition beyond A into layer 0", 0.02, 0.5, {0.5, 0.5}, {0.3, 0.7}, {0.03, 0.02}},
        {"erosion refilled from layer 0", A, 0.5, {0.5, 0.5}, {0.9, 0.1}, {0.0, -0.01}},
        {"erosion beyond layer 0", A, 0.004, {0.4, 0.6}, {0.5, 0.5}, {-0.005, -0.01}},
        {"erosion of more than the active layer holds", A, 0.5, {0.9, 0.1}, {0.5, 0.5}, {-0.001, -0.03}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Build(int(k.u.size()), 1);
        const int b = 1;
        SetLayer(b, 1, k.t1, k.f1);
        SetLayer(b, 0, k.t0, k.f0);
        std::vector<double> before;
        for (int s = 1; s <= NoSizes; ++s) {
            SetTwoLayerChange(b, s, k.u[s - 1], true);
            before.push_back(SizeVolume(b, s));
        }
        TSC1(A);
        for (int s = 1; s <= NoSizes; ++s)
            EXPECT_NEAR(std::max(k.u[s - 1], -k.f1[s - 1] * k.t1), SizeVolume(b, s) - before[s - 1], 1e-12)
                << "size " << s;
        ExpectSoundLayers(b, 1);
        EXPECT_LE(LayerThickness(1, b), std::max(A, k.t1) + 1e-15);
        EXPECT_EQ("", NewLog());
    }
}

// A fraction of the top layer outside 0..1 is reported with three lines per size and the run goes
// on; a negative active layer ends it with -44.
TEST_F(NonConformingBed, ColumnChecks)
{
    Build(2, 1);
    Iter = 3;
    SetLayer(1, 1, 1e-10, {1.5, -0.5});
    SetLayer(1, 0, 0.5, {0.5, 0.5});
    TSC1(A);
    const std::string expected = "Error in TSC1: Iter=3, b=1, c=" + std::to_string(Bcellt[1]) +
                                 ", l=1, i=2, j=2\n"
                                 "BSedDistrib[1,1] = 1.500000 0.000000 0.500000 0.500000\n"
                                 "dummy = 5e-11, thick2=0, SumG=1, midA[1]=1.5e-10\n"
                                 "Error in TSC1: Iter=3, b=1, c=" + std::to_string(Bcellt[1]) +
                                 ", l=2, i=2, j=2\n"
                                 "BSedDistrib[2,1] = -0.500000 0.000000 0.500000 0.500000\n"
                                 "dummy = 5e-11, thick2=0, SumG=1, midA[2]=0\n";
    EXPECT_EQ(expected, NewLog());

    SetLayer(1, 1, -5e-10, {0.5, 0.5});
    EXPECT_EQ(-44, ExitCodeOf([] { TSC1(A); }));
    EXPECT_TRUE(EndsWith(Log(), "Error, negative bed layer at i,j=2 2\n"));
}

struct MultiCase {
    const char* name;
    int layers, top;
    std::vector<double> u;
    int topAfter;
    double topThickness;                     // of the top layer after the update, m
};

// More than two layers: net deposition raises the top layer while there is room above layer 2;
// low in the stack or with the stack full the deposit is mixed or the most alike pair merged, so
// the top never leaves the table. Each size's solid volume changes by u x SolidFraction; net
// erosion leaves the stack as it was.
TEST_F(NonConformingBed, MultiLayerUpdateKeepsTheStackInItsTable)
{
    const MultiCase cases[] = {
        {"room above layer 2: a new top layer", 5, 2, {0.01, 0.002}, 3, 0.012},
        {"deposit with erosion of one size", 5, 2, {0.01, -0.004}, 3, 0.01},
        {"top layer 1: a deposit like it mixed into it", 4, 1, {0.0052, 0.0048}, 1, 0.07},
        {"top layer 1: layers 0 and 1 more alike, merged", 4, 1, {0.04, 0.0}, 1, 0.04},
        {"full stack: layers 0 and 1 merged", 3, 2, {0.003, 0.02}, 2, 0.023},
        {"full stack: a deposit like the top mixed into it", 3, 2, {0.001, 0.009}, 2, 0.08},
        {"net erosion leaves the stack", 4, 2, {0.001, -0.02}, 2, 0.07},
    };
    for (const MultiCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Build(2, 3, k.layers);
        const int b = 1;
        const std::vector<std::vector<double>> f = {{0.5, 0.5}, {0.52, 0.48}, {0.1, 0.9}, {0.7, 0.3}};
        for (int l = 0; l <= k.top; ++l) SetLayer(b, l, 0.05 + 0.01 * l, f[l], 0.5 + 0.02 * l);
        BtopLayer[b] = k.top;
        std::vector<double> before;
        for (int s = 1; s <= 2; ++s) {
            SetTwoLayerChange(b, s, k.u[s - 1], true);
            before.push_back(SolidVolume(b, s, NoBedLayers - 1));
        }
        const std::vector<double> topFractions = {LayerFraction(k.top, 1, b), LayerFraction(k.top, 2, b)};
        TSC1(A);
        EXPECT_EQ(k.topAfter, BtopLayer[b]);
        EXPECT_NEAR(k.topThickness, LayerThickness(BtopLayer[b], b), 1e-15);
        const bool deposits = k.u[0] + k.u[1] > 0.0;
        for (int s = 1; s <= 2; ++s) {
            const double change = deposits ? k.u[s - 1] * SolidFraction : 0.0;
            EXPECT_NEAR(change, SolidVolume(b, s, NoBedLayers - 1) - before[s - 1], 1e-15) << "size " << s;
        }
        if (!deposits) {
            EXPECT_EQ(topFractions[1], LayerFraction(k.top, 2, b));
        }
        ExpectSoundLayers(b, BtopLayer[b]);
        EXPECT_NEAR(k.u[0] + k.u[1], Bedmove[b], 1e-15);
    }
}

// Deposits of changing composition onto a full stack of three layers, step after step.
TEST_F(NonConformingBed, AFullStackNeverRaisesItsTopLayer)
{
    Build(2, 1, 3);
    SetLayer(1, 0, 0.5, {0.5, 0.5});
    SetLayer(1, 1, 0.1, {0.3, 0.7});
    SetLayer(1, 2, 0.05, {0.8, 0.2});
    BtopLayer[1] = 2;
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        SetTwoLayerChange(1, 1, step % 3 ? 0.01 : 0.0, true);
        SetTwoLayerChange(1, 2, step % 2 ? 0.0 : 0.02, true);
        TSC1(A);
        EXPECT_EQ(2, BtopLayer[1]);
        ExpectSoundLayers(1, 2);
        EXPECT_EQ(0.0, LayerThickness(3, 1));
    }
}

}  // namespace
