// Wall laws on a 3 x 3 x 3 box of unit cells (bed and side walls, open top): clearing of the wall
// cells, the rough bed and side laws, the smooth sublayer, the transitional law against its smooth
// and rough limits, the algebraic length of TurbulenceModel 3, the shallow-column pass, the stored
// constants.
#include <cmath>

#include "helpers/fatal.h"
#include "physics/wall_laws.h"
#include "unit_box_fixture.h"

namespace {

class PhysicsWallLaws : public UnitBoxTest {
protected:
    void SetUp() override
    {
        Allocate();
        WallMode = 0;                    // bed and side walls, open top
        Equation = 1;
    }

    // The box with uniform k, velocity and bed roughness; the 3 x 3 x 3 box names three cells.
    void Build(int nx = 3, int ny = 3, int nz = 3)
    {
        Box(nx, ny, nz);
        Geometry();
        Fill(Ck, k_);
        Fill(Cu, u_);
        Fill(Cv, v_);
        Fill(Cw, w_);
        Fill(Croughness, 0.05);
        if (nx == 3 && ny == 3 && nz == 3) centre_ = Cell(1, 1, 1), bed_ = Cell(1, 1, 0), west_ = Cell(0, 1, 1);
    }

    // Wall-law coefficient V* 31.62 A / u+ with A = 1 and the box's k, kg/s.
    double Friction(double uplus) const { return std::sqrt(1000.0 * 0.3 * k_) * 31.62 / uplus; }

    static void Preset(double ap, double source)
    {
        Fill(Cap, ap);
        Fill(Csource, source);
    }

    const double k_ = 0.01, u_ = 0.5, v_ = 0.2, w_ = 0.1;
    int centre_ = 0, bed_ = 0, west_ = 0;   // no wall; bed wall only; west wall only
};

TEST_F(PhysicsWallLaws, WallCellsAreClearedThenCarryOnlyWallTerms)
{
    Build();
    for (int law : {1000, 0}) {
        SCOPED_TRACE(law);
        WallLawType = law;
        Preset(7.0, 5.0);
        ApplyWallLaws(1, NoCells);
        const int topCentre = Cell(1, 1, 2);
        for (int c : {centre_, topCentre}) {
            EXPECT_EQ(7.0, Cap[c]);
            EXPECT_EQ(5.0, Csource[c]);
        }
        for (int c = 1; c <= NoCells; ++c) {
            if (c == centre_ || c == topCentre) continue;
            EXPECT_NE(7.0, Cap[c]) << c;
            if (law == 1000) {
                EXPECT_EQ(0.0, Cap[c]) << c;
                EXPECT_EQ(0.0, Csource[c]) << c;
            }
        }
        // the bed normal has no x part: U gets the friction in Cap and no source
        EXPECT_DOUBLE_EQ(law == 0 ? Friction(std::log(30 * 0.5 / 0.05) / 0.4) : 0.0, Cap[bed_]);
        EXPECT_EQ(0.0, Csource[bed_]);
    }
}

// Bed: u+ = (2.5 c0 + 1) max(F 139, ln(30 y / ks) / 0.4) with the cell's ks, floored at 1e-6.
TEST_F(PhysicsWallLaws, RoughBedTakesTheCellRoughnessAndConcentration)
{
    Build();
    Equation = 3;                        // W: the bed normal carries the whole velocity
    const struct { double ks, c0, uplusBed, uplus; } cases[] = {
        {0.05, 0.0, 1.0, std::log(300.0) / 0.4},      {0.05, 0.2, 1.0, 1.5 * std::log(300.0) / 0.4},
        {0.0, 0.0, 1.0, std::log(1.5e7) / 0.4},       {-1.0, 0.0, 1.0, std::log(1.5e7) / 0.4},
        {5.0, 0.0, 1.0, std::log(3.0) / 0.4},         {5.0, 0.0, 3.0, 3.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "ks " << k.ks << " c0 " << k.c0 << " F 139 " << k.uplusBed);
        Croughness[bed_] = k.ks;
        conc[0][bed_] = k.c0;
        WallUplusBed = k.uplusBed;
        Preset(0.0, 0.0);
        ApplyWallLaws(bed_, bed_);
        EXPECT_NEAR(Friction(k.uplus), Cap[bed_], 1e-12);
        EXPECT_NEAR(w_ * Friction(k.uplus), Csource[bed_], 1e-12);
    }
}

// A vertical wall damps only the velocity along it: U (normal to a west wall) gets Cap a and the
// source a U back, V gets Cap a alone, W gets Cap a and never a source.
TEST_F(PhysicsWallLaws, SideWallsActOnTheWallParallelVelocityOnly)
{
    Build();
    Fill(Croughness, 0.0);               // side walls use F 16, not the cell roughness
    const double a = Friction(std::log(30 * 0.5 / 1e-6) / 0.4);
    const double source[4] = {0.0, u_ * a, 0.0, 0.0};
    for (int eq : {1, 2, 3}) {
        SCOPED_TRACE(eq);
        Equation = eq;
        Preset(0.0, 0.0);
        ApplyWallLaws(west_, west_);
        EXPECT_NEAR(a, Cap[west_], 1e-12);
        EXPECT_NEAR(source[eq], Csource[west_], 1e-12);
    }
}

// Smooth walls (F 15 5) in the sublayer: a = V* 31.62 A / y+ = 31.62 sqrt(1000) 1e-6 A / y, whatever k,
// also for k = 0 with no floor set.
TEST_F(PhysicsWallLaws, SmoothSublayerFrictionIsIndependentOfK)
{
    Build();
    WallLawType = 5;
    const struct { double k, minimumK; } cases[] = {{0.0, 1e-20}, {1e-12, 1e-20}, {1e-9, 1e-20}, {0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "k " << k.k << " F 138 " << k.minimumK);
        Ck[bed_] = k.k;
        MinimumK = k.minimumK;
        Preset(0.0, 0.0);
        ApplyWallLaws(bed_, bed_);
        EXPECT_NEAR(31.62 * std::sqrt(1000.0) * 1e-6 / 0.5, Cap[bed_], 1e-15);
        EXPECT_NEAR(0.99991e-3 / 0.5, Cap[bed_], 1e-8);
    }
}

// Transitional roughness (F 15 8): a small ks+ gives the smooth law of F 15 5, a large one the
// rough bed law of F 15 0.
TEST_F(PhysicsWallLaws, TransitionalLawMeetsItsSmoothAndRoughLimits)
{
    Build();
    const struct { const char* limit; double ks; int law; } cases[] = {{"smooth", 1e-7, 5}, {"rough", 0.05, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.limit);
        Croughness[bed_] = k.ks;
        double expected[2];
        int n = 0;
        for (int law : {k.law, 8}) {
            WallLawType = law;
            Preset(0.0, 0.0);
            ApplyWallLaws(bed_, bed_);
            expected[n++] = Cap[bed_];
        }
        EXPECT_GT(expected[0], 0.0);
        EXPECT_NEAR(expected[0], expected[1], 1e-12 * expected[0]);
    }
}

// F 15 9 at the bed: u+ := u+ + f u+^2 with f = 0.1 for a velocity out of the bed of 0.4 u* or
// more and -0.025 for one into it of 0.1 u* or more; with no normal velocity it is F 15 8.
TEST_F(PhysicsWallLaws, BedCorrectionFollowsTheNormalVelocity)
{
    Build();
    Equation = 1;
    const struct { double w, f; } cases[] = {{0.0, 0.0}, {1.0, 0.1}, {-1.0, -0.025}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.w);
        Cw[bed_] = k.w;
        double a[2];
        for (int law : {8, 9}) {
            WallLawType = law;
            Preset(0.0, 0.0);
            ApplyWallLaws(bed_, bed_);
            a[law - 8] = Cap[bed_];
        }
        const double uplus = Friction(1.0) / a[0];
        EXPECT_NEAR(a[0] / (1.0 + k.f * uplus), a[1], 1e-12 * a[0]);
    }
}

// TurbulenceModel 3 sets k and epsilon in every cell from L, half the horizontal cell size (0.5 m).
TEST_F(PhysicsWallLaws, AlgebraicLengthSetsKAndEpsilonInEveryCell)
{
    Build();
    TurbulenceModel = 3;
    const double cm75 = std::pow(0.09, 0.75), L = 0.5;
    const double uplus = 2.5 * std::log(30 * L / 1e-6);
    Equation = 6;
    Preset(7.0, 5.0);
    ApplyWallLaws(1, NoCells);
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(1e30, Cap[c]) << c;
    const double epsilon = cm75 * 1e30 * std::pow(k_, 1.5) / (0.4 * L);
    EXPECT_NEAR(epsilon, Csource[centre_], 1e-12 * epsilon);

    Equation = 5;
    Preset(7.0, 5.0);
    ApplyWallLaws(centre_, centre_);
    EXPECT_NEAR(std::sqrt(k_) * 1000 * cm75 * uplus / L, Cap[centre_], 1e-10);
    EXPECT_NEAR(Friction(uplus) * (u_ * u_ + v_ * v_ + w_ * w_) / L, Csource[centre_], 1e-10);
}

// F 92 1: in a column shallower than F 86 every cell also gets the bed law at its height above
// the bed; in the bottom cell that doubles the bed friction.
TEST_F(PhysicsWallLaws, ShallowColumnGetsBedTermsOverItsHeight)
{
    Build(1, 1, 2);
    Equation = 3;
    ShallowWallMode = 1;
    const double side = Friction(std::log(30 * 0.5 / 1e-6) / 0.4);
    const double bed = Friction(std::log(30 * 0.5 / 0.05) / 0.4), upper = Friction(std::log(30 * 1.5 / 0.05) / 0.4);
    const struct { double limit, bottomCap, topCap, topSource; } cases[] = {
        {0.001, 4 * side + bed, 4 * side, 0.0}, {10.0, 4 * side + 2 * bed, 4 * side + upper, w_ * upper}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.limit);
        DryDepthLimit = k.limit;
        Preset(7.0, 5.0);
        ApplyWallLaws(1, 2);
        EXPECT_NEAR(k.bottomCap, Cap[1], 1e-10);
        EXPECT_NEAR(k.topCap, Cap[2], 1e-10);
        EXPECT_NEAR(k.topSource, Csource[2], 1e-10);
    }
}

TEST_F(PhysicsWallLaws, EveryCallStoresKappaAndFloorsRoughness)
{
    Build();
    const struct { double given, stored; } cases[] = {{-2.0, 1e-6}, {0.0, 1e-6}, {5e-7, 1e-6}, {1e-6, 1e-6}, {0.01, 0.01}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.given);
        Roughness = k.given;
        Kappa = 0.0;
        Preset(7.0, 5.0);
        ApplyWallLaws(5, 4);             // empty range
        EXPECT_EQ(k.stored, Roughness);
        EXPECT_EQ(0.4, Kappa);
        for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(7.0, Cap[c]);
    }
}

// Without a family (F 120) the wall cells of k are only cleared, as are those of other equations.
TEST_F(PhysicsWallLaws, WithoutTermsWallCellsAreOnlyCleared)
{
    Build();
    const struct { int simple, law, equation; bool refused; } cases[] = {
        {0, 1000, 5, false}, {0, 0, 4, false}, {1, 0, 4, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 305 " << k.simple << " F 15 " << k.law << " equation " << k.equation);
        SimpleWallLaws = k.simple;
        WallLawType = k.law;
        Equation = k.equation;
        Preset(7.0, 5.0);
        const auto code = ExitCodeOf([&] { ApplyWallLaws(1, NoCells); });
        EXPECT_EQ(k.refused, code.has_value());
        if (code) {
            EXPECT_EQ(1, *code);
        } else {
            EXPECT_EQ(0.0, Cap[bed_]);
            EXPECT_EQ(7.0, Cap[centre_]);
        }
    }
}

}  // namespace
