// The elastic bed stresses of task N on box channels: vertical equilibrium of a wide layer under
// its own weight, the open sides, the stress rows of each variant, the classification, the
// cell-950 lines, the refusals and the debugging stop.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "sediment/bed_stresses.h"
#include "solver/equation_system.h"

namespace {

class BedStressTest : public StoreTest {
protected:
    // One thread, as a run with F 206 0 has.
    BedStressTest() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~BedStressTest() override { omp_set_num_threads(threads_); }
    void Build(const BoxChannel& box, int passes)
    {
        box_ = box;
        BedStabilityMode = 1;
        StressCoefficientVariant = 9;
        iterGlobalMax = passes;
        for (int n = 1; n <= 3; ++n) SolverIterations[n] = 20;
        BuildBoxChannel(box);
    }
    int Cell(int i, int j, int k) const { return BoxCell(box_, i, j, k); }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
    BoxChannel box_;
    int threads_;
};

// A layer 10 m deep of 10 cells on a fixed bed, 9 x 9 columns wide: sigma_z is the weight of the
// material above, the face forces carry it down, and nothing moves sideways.
TEST_F(BedStressTest, WideLayerCarriesItsOwnWeight)
{
    Build({.ni = 9, .nj = 9, .nk = 10, .length = 90.0, .width = 90.0, .depth = 10.0}, 20);
    ASSERT_EQ(std::nullopt, ExitCodeOf([] { ComputeBedStresses(); })) << Log();
    double largestW = 0.0;
    for (int c = 1; c <= NoCells; ++c) largestW = std::max(largestW, std::fabs(Cw[c]));
    ASSERT_GT(largestW, 0.0);
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] == 0 || Ccellb[c] == 0) continue;
        const double expected = -9810.0 * (10.0 - Czcenter[c]);
        EXPECT_NEAR(expected, Cstress[2][c], 1e-3 * std::fabs(expected)) << c;
    }
    for (int k = 1; k <= 10; ++k) EXPECT_NEAR(0.0, Cu[Cell(5, 5, k)], 1e-9 * largestW) << k;
    // laterally confined in the middle: sigma_x / sigma_z = nu (1 - nu^2), as the variant-9 formula gives
    const double nu = PoissonRatio;
    for (int k = 2; k <= 9; ++k) {
        const int c = Cell(5, 5, k);
        EXPECT_NEAR(nu * (1 - nu * nu), Cstress[0][c] / Cstress[2][c], 1e-3) << k;
    }

    // the bed face and each layer of inner faces carry the weight of the cells above them
    SetStressCoefficients(3, 1, NoSurfaces);
    for (int k = 1; k <= 10; ++k) {
        double force = 0.0, volume = 0.0;
        for (int i = 1; i <= 9; ++i)
            for (int j = 1; j <= 9; ++j) {
                const int c = Cell(i, j, k);
                force += Cab[c] * (Cw[Ccellb[c]] - Cw[c]);
                for (int m = k; m <= 10; ++m) volume += Volume[Cell(i, j, m)];
            }
        EXPECT_NEAR(9810.0 * volume, force, 1e-3 * 9810.0 * volume) << "faces below layer " << k;
    }
}

TEST_F(BedStressTest, NoPassesLeaveZeroDisplacementsAndStresses)
{
    Build({.ni = 3, .nj = 2, .nk = 3}, 0);
    for (int c = 1; c <= NoCells; ++c) Cu[c] = Cv[c] = Cw[c] = Cstress[0][c] = Cstress[1][c] = Cstress[2][c] = 1.0;
    ComputeBedStresses();
    for (int c = 1; c <= NoCells; ++c)
        for (double v : {Cu[c], Cv[c], Cw[c], Cstress[0][c], Cstress[1][c], Cstress[2][c]}) EXPECT_EQ(0.0, v) << c;
}

// After a pass the u equation's coefficients are in place: open sides and the top carry none, the
// bed face its own.
TEST_F(BedStressTest, OpenSidesAndTopHaveNoCoefficient)
{
    Build({.ni = 3, .nj = 3, .nk = 3}, 1);
    ComputeBedStresses();
    const int inner = Cell(2, 2, 2);
    for (double a : {Cae[inner], Caw[inner], Can[inner], Cas[inner], Cat[inner], Cab[inner]}) EXPECT_GT(a, 0.0);
    EXPECT_EQ(0.0, Cat[Cell(2, 2, 3)]);
    EXPECT_GT(Cab[Cell(2, 2, 1)], 0.0);
    EXPECT_EQ(0.0, Caw[Cell(1, 2, 2)]);
    EXPECT_EQ(0.0, Cae[Cell(3, 2, 2)]);
    EXPECT_EQ(0.0, Cas[Cell(2, 1, 2)]);
    EXPECT_EQ(0.0, Can[Cell(2, 3, 2)]);
    EXPECT_GT(Cae[Cell(1, 2, 2)], 0.0);
}

// w = a z and u = b x in an inner cell give sigma_x and sigma_z by each variant's formula.
TEST_F(BedStressTest, NormalStressesOfEachVariant)
{
    Build({.ni = 3, .nj = 3, .nk = 3}, 0);
    const double e = YoungModulus, nu = PoissonRatio;
    LameLambda = nu * e / ((1 - 2 * nu) * (1 + nu));
    DoubleShearModulus = e / (1 + nu);
    const double lambda = LameLambda, g2 = DoubleShearModulus, stiff = e / (1 - nu * nu);
    struct Case {
        int variant;
        double a, b, sx, sz;
    };
    const Case cases[] = {
        {9, 1e-4, 2e-4, e * nu * 1e-4 + stiff * 2e-4, stiff * 1e-4},
        {9, 0.0, 2e-4, stiff * 2e-4, 0.0},
        {4, 1e-4, 2e-4, lambda * 1e-4 + (2 * g2 + lambda) * 2e-4, (2 * g2 + lambda) * 1e-4 + lambda * 2e-4},
        {2, 1e-4, 2e-4, g2 * 2e-4, g2 * 1e-4},
    };
    const int c = Cell(2, 2, 2);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variant);
        for (int m = 1; m <= NoCells; ++m) {
            Cw[m] = k.a * Czcenter[m];
            Cu[m] = k.b * Cxcenter[m];
            Cstress[4][m] = 0.0;
            Cstress[5][m] = 3.0;
            Cstress[6][m] = 5.0;
        }
        ComputeNormalStresses(k.variant);
        EXPECT_NEAR(k.sx, Cstress[0][c], 1e-9 * std::fabs(k.sx));
        EXPECT_NEAR(k.sz, Cstress[2][c], 1e-9 * std::fabs(k.sz) + 1e-12);
        if (k.variant != 9) continue;
        EXPECT_DOUBLE_EQ(k.sz != 0.0 ? 5.0 / k.sz : 0.0, Cstress[4][c]);
        EXPECT_DOUBLE_EQ(k.sz != 0.0 ? 3.0 / k.sz : 0.0, Cstress[1][c]);
    }
}

TEST_F(BedStressTest, ClassifiesCellsByStressRatio)
{
    Build({.ni = 1, .nj = 1, .nk = 1}, 0);
    struct Case {
        double sx, sz, r;
        int status;
    };
    const Case cases[] = {{-5, -5, 0, 0}, {3, 0, 1, 1}, {-1, -3, 0.5, 0}, {-1, -19, 0.9, 1}, {-10, 1, 11.0 / 9.0, 2}};
    for (const Case& k : cases) {
        Cstress[0][1] = k.sx;
        Cstress[2][1] = k.sz;
        ClassifyStressRatios();
        EXPECT_NEAR(k.r, CfillRatio[1], 1e-12) << k.sx << " " << k.sz;
        EXPECT_EQ(k.status, CwetStatus[1]) << k.sx << " " << k.sz;
    }
}

TEST_F(BedStressTest, Cell950IsReportedOncePerPassOnLargeGrids)
{
    Build({.ni = 10, .nj = 10, .nk = 10}, 2);
    ComputeBedStresses();
    const std::string shared = dir.Read("boogie");
    EXPECT_EQ(2, Count(shared, "Forces cell 950 (Newton): "));
    EXPECT_EQ(2, Count(shared, "Stresses cell 950 (Pa): "));
    EXPECT_STREQ("Iter 1", StatusLine2);

    ResetStore();
    Build({.ni = 9, .nj = 10, .nk = 10}, 2);   // 900 cells
    ComputeBedStresses();
    EXPECT_EQ(4, Count(dir.Read("boogie"), "cell 950"));
}

TEST_F(BedStressTest, SharedLogThatCannotBeOpenedEndsTheRun)
{
    Build({.ni = 10, .nj = 10, .nk = 10}, 1);
    std::filesystem::create_directory(dir.Path() / "boogie");
    EXPECT_EQ(-3, ExitCodeOf([] { ComputeBedStresses(); }));
    EXPECT_STREQ("cannot open file 'boogie' ", StatusLine);
}

TEST_F(BedStressTest, RefusesCoefficientVariantsAndElasticConstantsItCannotUse)
{
    Build({.ni = 2, .nj = 2, .nk = 2}, 1);
    StressCoefficientVariant = 4;
    EXPECT_EQ(1, ExitCodeOf([] { ComputeBedStresses(); }));
    EXPECT_TRUE(Contains(Log(), "Error: F 259 4 sets no coefficients of the bed stresses; use 2, 5 or 9\n")) << Log();
    StressCoefficientVariant = 9;
    PoissonRatio = 0.5;
    EXPECT_EQ(1, ExitCodeOf([] { ComputeBedStresses(); }));
    EXPECT_TRUE(Contains(Log(), "Error: F 247 6.5e+07 0.5 gives no elastic bed")) << Log();
}

// F 156 101 arms the stop in the first pass; the second ends the run with status 1.
TEST_F(BedStressTest, DebuggingStopEndsTheRunInTheSecondPass)
{
    Build({.ni = 2, .nj = 2, .nk = 2}, 3);
    PauseFlag = 101;
    EXPECT_EQ(1, ExitCodeOf([] { ComputeBedStresses(); }));
    EXPECT_TRUE(Contains(Log(), "Debugging stop of F 156 in the bed stresses")) << Log();
    EXPECT_STREQ("Iter 0", StatusLine2);
}

// Variants 2 and 5 give finite displacements that the weight pushes down.
TEST_F(BedStressTest, OtherVariantsSolveToo)
{
    for (int variant : {2, 5}) {
        SCOPED_TRACE(variant);
        ResetStore();
        Build({.ni = 3, .nj = 3, .nk = 4}, 2);
        StressCoefficientVariant = variant;
        ASSERT_EQ(std::nullopt, ExitCodeOf([] { ComputeBedStresses(); })) << Log();
        for (int c = 1; c <= NoCells; ++c) {
            ASSERT_TRUE(std::isfinite(Cw[c]) && std::isfinite(Cu[c]) && std::isfinite(Cstress[2][c])) << c;
            EXPECT_LT(Cw[c], 0.0) << c;
        }
    }
}

}  // namespace

namespace {

// The cell loops of the passes split over threads give the values of one thread.
TEST_F(BedStressTest, ThreadsGiveTheSameStresses)
{
    Build({.ni = 5, .nj = 4, .nk = 4}, 3);
    ComputeBedStresses();
    const std::vector<double> one(Cstress[2], Cstress[2] + NoCells + 1), u(Cu, Cu + NoCells + 1);
    omp_set_num_threads(3);
    ComputeBedStresses();
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_EQ(one[c], Cstress[2][c]) << c;
        EXPECT_EQ(u[c], Cu[c]) << c;
    }
}

}  // namespace
