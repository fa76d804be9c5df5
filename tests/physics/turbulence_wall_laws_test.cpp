// k and epsilon wall laws on a 3 x 3 x 3 box of unit cells (bed and side walls, open top): the
// k terms of the rough law and their lower bound, the agreement of the k laws with the momentum
// laws at the bed, k imposed by F 15 11, the epsilon wall values and their mean over wall
// groups, and the top-cell epsilon of F 185 1.
#include <cmath>

#include "helpers/fatal.h"
#include "physics/wall_laws.h"
#include "unit_box_fixture.h"

namespace {

class TurbulenceWallLaws : public UnitBoxTest {
protected:
    void SetUp() override
    {
        Allocate();
        WallMode = 0;                    // bed and side walls, open top
    }

    void Build(int nz = 3)
    {
        Box(3, 3, nz);
        Geometry();
        Fill(Ck, k_);
        Fill(Cu, u_);
        Fill(Cv, v_);
        Fill(Cw, w_);
        Fill(Croughness, 0.05);
        Roughness = 0.01;
        bed_ = Cell(1, 1, 0);            // bed wall only
        west_ = Cell(0, 1, 1);           // west wall only
        corner_ = Cell(0, 1, 0);         // west wall and bed
    }

    void Apply(int equation, int first = 1, int last = -1)
    {
        Equation = equation;
        Fill(Cap, 7.0);
        Fill(Csource, 5.0);
        ApplyWallLaws(first, last < 0 ? NoCells : last);
    }

    double Speed2() const { return u_ * u_ + v_ * v_ + w_ * w_; }
    // k terms of one wall group with half width 0.5 m and unit volume.
    double Sink(double uplus) const { return std::sqrt(k_) * 1000 * std::pow(0.09, 0.75) * uplus / 0.5; }
    double Production(double uplus) const { return std::sqrt(300 * k_) * 31.62 / uplus * Speed2() / 0.5; }

    const double k_ = 0.01, u_ = 0.5, v_ = 0.2, w_ = 0.1;
    int bed_ = 0, west_ = 0, corner_ = 0;
};

// Family R: the bed takes u+ = max(F 139 second, (2.5 c0 + 1) 2.5 ln(30 y / ks)) with the cell's
// ks, a side wall 2.5 ln(30 y / F 16); the lower bound is F 139's second value, never its first.
TEST_F(TurbulenceWallLaws, RoughKTermsAndTheirLowerBound)
{
    Build();
    const struct { double cellKs, side, bed, bedUplus, sideUplus; } cases[] = {
        {0.05, 1.0, 1.0, 2.5 * std::log(30 * 0.5 / 0.05), 2.5 * std::log(30 * 0.5 / 0.01)},
        {0.05, 1.0, 50.0, 2.5 * std::log(30 * 0.5 / 0.05), 2.5 * std::log(30 * 0.5 / 0.01)},
        {10.0, 3.0, 1.0, 3.0, 2.5 * std::log(30 * 0.5 / 0.01)},
        {10.0, 30.0, 1.0, 30.0, 30.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "ks " << k.cellKs << " F 139 " << k.bed << " " << k.side);
        Fill(Croughness, k.cellKs);
        WallUplusSide = k.side;
        WallUplusBed = k.bed;
        Apply(5);
        EXPECT_NEAR(Sink(k.bedUplus), Cap[bed_], 1e-9 * Cap[bed_]);
        EXPECT_NEAR(Production(k.bedUplus), Csource[bed_], 1e-9 * Csource[bed_]);
        EXPECT_NEAR(Sink(k.sideUplus), Cap[west_], 1e-9 * Cap[west_]);
        EXPECT_NEAR(Sink(k.bedUplus) + Sink(k.sideUplus), Cap[corner_], 1e-9 * Cap[corner_]);
        EXPECT_EQ(7.0, Cap[Cell(1, 1, 1)]);              // no wall face: untouched
    }
}

// At the bed the k laws take the u+ of the momentum friction a = V* 31.62 A / u+ of the same
// family, and D = V* 31.62 / u+: smooth, transitional (ks+ 0.005, 55 and 2700; with the bed
// correction of F 15 9, here from w), rough, and rough with the sediment factor on u+.
TEST_F(TurbulenceWallLaws, BedKTermsFollowTheMomentumLaw)
{
    Build();
    const double vstar = std::sqrt(300 * k_);
    const struct { int law; double ks, c0; } cases[] = {
        {5, 0.05, 0.0}, {8, 1e-7, 0.0}, {8, 0.001, 0.0}, {8, 0.05, 0.02}, {9, 0.001, 0.01}, {0, 0.05, 0.0},
        {0, 0.05, 0.02}, {19, 0.05, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 15 " << k.law << " ks " << k.ks << " c0 " << k.c0);
        WallLawType = k.law;
        Fill(Croughness, k.ks);
        Fill(conc[0], k.c0);
        Apply(3);
        const double uplus = vstar * 31.62 / Cap[bed_];  // unit bed face
        Apply(5);
        EXPECT_NEAR(Sink(uplus), Cap[bed_], 1e-6 * Cap[bed_]);
        EXPECT_NEAR(Production(uplus), Csource[bed_], 1e-6 * Csource[bed_]);
    }
}

// F 15 11: each wall group imposes k = 3.33333 (|U| / u+)^2 with 1e20, so two groups give the mean.
TEST_F(TurbulenceWallLaws, ImposedKIsTheMeanOfItsWallGroups)
{
    Build();
    WallLawType = 11;
    Apply(5);
    const double bed = 2.5 * std::log(30 * 0.5 / 0.05), side = 2.5 * std::log(30 * 0.5 / 0.01);
    EXPECT_EQ(2e20, Cap[corner_]);
    const double mean = 0.5 * (3.33333 * Speed2() / (bed * bed) + 3.33333 * Speed2() / (side * side));
    EXPECT_NEAR(mean, Csource[corner_] / Cap[corner_], 1e-9 * mean);
    EXPECT_NEAR(3.33333 * Speed2() / (bed * bed), Csource[bed_] / Cap[bed_], 1e-9);
}

// Epsilon of a wall group: Cm75 k^1.5 / (0.4 y), at the bed raised by 2.5 c0 + 1; model 16
// k^1.5 / (0.21908 y); models 14, 15 and 17 none. A cell with walls west and below takes the mean.
TEST_F(TurbulenceWallLaws, EpsilonOfWallCells)
{
    Build();
    const double c0 = 0.04, k15 = k_ * std::sqrt(k_), cm75 = std::pow(0.09, 0.75);
    Fill(conc[0], c0);
    const struct { int model, law; double side, bed; } cases[] = {
        {0, 0, cm75 * k15 / 0.2, cm75 * k15 * (2.5 * c0 + 1) / 0.2},
        {0, 8, cm75 * k15 / 0.2, cm75 * k15 * (2.5 * c0 + 1) / 0.2},
        {13, 5, cm75 * k15 / 0.2, cm75 * k15 * (2.5 * c0 + 1) / 0.2},
        {1, 0, std::pow(0.0845, 0.75) * k15 / 0.2, std::pow(0.0845, 0.75) * k15 * (2.5 * c0 + 1) / 0.2},
        {16, 0, k15 / (0.21908 * 0.5), k15 * (2.5 * c0 + 1) / (0.21908 * 0.5)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "model " << k.model << " F 15 " << k.law);
        TurbulenceModel = k.model;
        WallLawType = k.law;
        Apply(6);
        EXPECT_EQ(1e30, Cap[bed_]);
        EXPECT_NEAR(k.bed, Csource[bed_] / Cap[bed_], 1e-9 * k.bed);
        EXPECT_NEAR(k.side, Csource[west_] / Cap[west_], 1e-9 * k.side);
        EXPECT_EQ(2e30, Cap[corner_]);
        EXPECT_NEAR(0.5 * (k.side + k.bed), Csource[corner_] / Cap[corner_], 1e-9 * k.bed);
    }
    for (int model : {14, 15, 17}) {
        TurbulenceModel = model;
        Apply(6);
        EXPECT_EQ(0.0, Cap[corner_]);
        EXPECT_EQ(0.0, Csource[corner_]);
    }
}

// F 273 4 lowers kappa of a side wall's epsilon by p+ from the pressure difference along it.
TEST_F(TurbulenceWallLaws, PressureGradientLowersSideWallKappa)
{
    Build();
    for (int c = 1; c <= NoCells; ++c) Pres[c] = 2000.0 * Cycenter[c];   // Pa, rising along the west wall
    WallFaceMode = 4;
    Apply(6);
    const double dP = 4000.0 / (4 * 0.5);                // |p north - p south| / (4 h), Pa/m
    const double k15 = k_ * std::sqrt(k_), pplus = 3.16228e-5 / (5196.1 * k15) * dP;
    const double kap = (0.6 * pplus + 0.4) / (pplus + 1.0);
    EXPECT_NEAR(std::pow(0.09, 0.75) * k15 / (kap * 0.5), Csource[west_] / Cap[west_], 1e-12);
}

// F 185 1 with model 16: every top cell also takes k^1.5 / (2 Ckdist F185), which serves grids of
// one cell per column; a layered grid is refused.
TEST_F(TurbulenceWallLaws, TopCellEpsilonOnlyOnGridsOfOneLayer)
{
    TurbulenceModel = 16;
    WallFactorMode = 1;
    WallFactor = 0.43;
    Build(1);
    Apply(6);
    const double k15 = k_ * std::sqrt(k_);
    const double bed = k15 / (0.21908 * 0.5), top = k15 / (2 * 0.5 * 0.43);
    EXPECT_EQ(2e30, Cap[Cell(1, 1, 0)]);
    EXPECT_NEAR(0.5 * (bed + top), Csource[Cell(1, 1, 0)] / Cap[Cell(1, 1, 0)], 1e-9);

    ResetStore();
    Allocate();
    TurbulenceModel = 16;
    WallFactorMode = 1;
    Build(3);
    EXPECT_EQ(1, ExitCodeOf([&] { Apply(6); }));
    EXPECT_TRUE(Contains(Log(), "Error: F 185 1 sets epsilon of the top cells from their full height")) << Log();
    WallFactorMode = 0;
    EXPECT_FALSE(ExitCodeOf([&] { Apply(6); }));
}

}  // namespace
