// Simplified wall laws (F 305 1) and the coupled solver's wall terms on boxes of unit cells with
// bed and side walls and an open top: the u+ function by F 15, the three kernels through the
// hand-over of the main routine, the far-wall epsilon distance, and the five coupled rows.
#include <cmath>

#include "physics/wall_laws.h"
#include "physics/wall_laws_simple.h"
#include "unit_box_fixture.h"

namespace {

TEST(WallLawUplus, ByWallLawType)
{
    const double lnPlus = 2.5 * std::log(100.0) + 5.5 + (3.0 - 2.5 * std::log(10.0)) * std::sin(0.4258 * (std::log(10.0) - 0.811));
    const struct { int law; double yplus, r, uplus; } cases[] = {
        {0, 100.0, 10.0, 2.5 * std::log(300.0)},
        {0, 100.0, 0.01, 1.0},                                 // floored by WallUplusBed
        {5, 5.0, 10.0, 5.0},                                   // sublayer
        {5, 100.0, 10.0, 2.5 * std::log(900.0)},
        {8, 100.0, 10.0, lnPlus},                              // ks+ 10: transitional
        {8, 100.0, 100.0, 2.5 * std::log(900.0)},              // ks+ 1: smooth
        {8, 1000.0, 10.0, 2.5 * std::log(300.0)},              // ks+ 100: rough
        {8, 5.0, 100.0, 2.5 * std::log(45.0) * 5.0 / 11.7},    // inside the sublayer
        {8, 1e-6, 1.0, 0.025},                                 // floor of the law
        {3, 100.0, 7.0, 7.0},                                  // any other law: y / ks
    };
    WallUplusBed = 1.0;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 15 " << k.law << " yplus " << k.yplus << " r " << k.r);
        WallLawType = k.law;
        EXPECT_NEAR(k.uplus, ComputeWallLawUplus(k.yplus, k.r), 1e-12 * std::fabs(k.uplus));
    }
    WallLawType = 8;
    EXPECT_NEAR(15.378, ComputeWallLawUplus(100.0, 10.0), 5e-4);
    WallLawType = 0;
}

class SimplifiedWallLaws : public UnitBoxTest {
protected:
    // The box with uniform k, velocity and bed roughness 0.05 m.
    void Build(int nx, int ny, int nz)
    {
        MinimumK = 1e-20;
        WallUplusBed = 1.0;
        CoupledBox(nx, ny, nz);
        const double values[] = {k_, u_, v_, w_, 0.05};
        double* fields[] = {Ck, Cu, Cv, Cw, Croughness};
        for (int f = 0; f < 5; ++f) Fill(fields[f], values[f]);
    }

    static void Preset(double ap, double source)
    {
        Fill(Cap, ap);
        Fill(Csource, source);
    }

    const double k_ = 0.01, u_ = 0.5, v_ = 0.2, w_ = 0.1;
};

// F 305 1 through the main routine, F 15 0: friction per wall face, k and epsilon per face group,
// cells without a wall keep their coefficients.
TEST_F(SimplifiedWallLaws, HandOverGivesTheKernelsTerms)
{
    Build(3, 3, 3);
    SimpleWallLaws = 1;
    WallLawType = 0;
    Roughness = 0.0;
    Kappa = 0.0;
    const double uplus = 2.5 * std::log(30.0 * 0.5 / 0.05);
    const double a = std::sqrt(300.0 * k_) * 31.62 / uplus;                   // A = 1
    const double speed2 = u_ * u_ + v_ * v_ + w_ * w_;
    const double kCap = std::sqrt(k_) * 164.31676725154983 * uplus / 0.5;
    const double kSource = std::sqrt(300.0 * k_) * 31.62 / uplus * speed2 / 0.5;
    const double eSource = k_ * std::sqrt(k_) * 1.643e29 / 0.2;
    const int centre = Cell(1, 1, 1), bed = Cell(1, 1, 0), west = Cell(0, 1, 1), south = Cell(1, 0, 1);
    const int corner = Cell(0, 0, 0);                                         // west, south and bed walls
    const struct { int equation, cell; double cap, source; } cases[] = {
        {1, bed, a, 0.0},   {3, bed, a, w_ * a}, {1, west, a, u_ * a}, {2, west, a, 0.0},
        {2, south, a, v_ * a}, {1, corner, 3 * a, u_ * a},
        {5, bed, kCap, kSource}, {5, corner, 3 * kCap, 3 * kSource},
        {6, west, 1e30, eSource}, {6, corner, 3e30, 3 * eSource},
        {4, bed, 0.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "equation " << k.equation << " cell " << k.cell);
        Equation = k.equation;
        Preset(7.0, 5.0);
        ApplyWallLaws(1, NoCells);
        EXPECT_NEAR(k.cap, Cap[k.cell], 1e-12 * k.cap);
        EXPECT_NEAR(k.source, Csource[k.cell], 1e-12 * std::fabs(k.source) + 1e-14);
        EXPECT_EQ(7.0, Cap[centre]);
        EXPECT_EQ(5.0, Csource[centre]);
    }
    EXPECT_EQ(0.0, Roughness);                   // the simplified routine stores nothing
    EXPECT_EQ(0.0, Kappa);
    SimpleWallLaws = 0;
}

// k 0 in the wall cells: every law and equation gives finite terms.
TEST_F(SimplifiedWallLaws, ZeroKGivesFiniteTerms)
{
    Build(3, 3, 3);
    Fill(Ck, 0.0);
    Fill(Croughness, 0.0);
    for (int law : {0, 5, 8, 3})
        for (int equation : {1, 2, 3, 5, 6}) {
            SCOPED_TRACE(testing::Message() << "F 15 " << law << " equation " << equation);
            WallLawType = law;
            Equation = equation;
            Preset(0.0, 0.0);
            ApplyWallLawsSimple(1, NoCells);
            for (int c = 1; c <= NoCells; ++c) {
                ASSERT_TRUE(std::isfinite(Cap[c]));
                ASSERT_TRUE(std::isfinite(Csource[c]));
            }
        }
    WallLawType = 0;
}

TEST_F(SimplifiedWallLaws, FarWallEpsilonDistance)
{
    Build(1, 1, 1);
    double dist[2] = {0.0, 1000.0};
    const double k15 = k_ * std::sqrt(k_);
    const struct { int model; double cap, source; } cases[] = {
        {0, 1e30, k15 * 1.643e29 / 400.0}, {13, 1e30, k15 * 1.643e29 / 400.0},
        {16, 1e30, k15 * 1e30 / 219.08}, {14, 0.0, 0.0}, {17, 0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.model);
        TurbulenceModel = k.model;
        Preset(0.0, 0.0);
        FixWallEpsilon(1, dist);
        EXPECT_EQ(k.cap, Cap[1]);
        EXPECT_NEAR(k.source, Csource[1], 1e-12 * k.source);
    }
    TurbulenceModel = 0;
}

// A 1 x 3 x 3 box: its middle cell has an east and a west wall only. The coupled rows take the
// segregated wall laws: friction per wall face (none on U, which is normal to both walls), k and
// epsilon once for the east-or-west group; Roughness is floored at 1e-6 only.
TEST_F(SimplifiedWallLaws, CoupledRowsOfAnEastAndWestWall)
{
    Build(1, 3, 3);
    Roughness = 1e-5;
    Kappa = 0.0;
    for (int k = 0; k <= 4; ++k) {
        Fill(CapCoupled[k], 7.0);
        Fill(CsourceSize[k], 5.0);
    }
    ApplyWallLawsAllEquations();
    EXPECT_EQ(1e-5, Roughness);
    EXPECT_EQ(0.4, Kappa);
    const double cm75 = std::pow(0.09, 0.75);
    const double uplus = 2.5 * std::log(30.0 * 0.5 / 1e-5);
    const double vstar = std::sqrt(1000.0 * 0.3 * k_);
    const double a = vstar * 31.62 / uplus;
    const int c = Cell(0, 1, 1);
    const double cap[5] = {2 * a, 2 * a, 2 * a, 1000.0 * cm75 * std::sqrt(k_) * uplus / 0.5, 1e30};
    const double speed2 = u_ * u_ + v_ * v_ + w_ * w_;
    const double source[5] = {2 * u_ * a, 0.0, 0.0, vstar * 31.62 / uplus * speed2 / 0.5,
                              1e30 * cm75 * k_ * std::sqrt(k_) / (0.5 * 0.4)};
    for (int k = 0; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(cap[k], CapCoupled[k][c], 1e-12 * cap[k]);
        EXPECT_NEAR(source[k], CsourceSize[k][c], 1e-12 * std::fabs(source[k]) + 1e-14);
    }
    // k 0: the floored k keeps the terms finite.
    Fill(Ck, 0.0);
    ApplyWallLawsAllEquations();
    for (int k = 0; k <= 4; ++k)
        for (int cell = 1; cell <= NoCells; ++cell) {
            ASSERT_TRUE(std::isfinite(CapCoupled[k][cell]));
            ASSERT_TRUE(std::isfinite(CsourceSize[k][cell]));
        }
}

}  // namespace
