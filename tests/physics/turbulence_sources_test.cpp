// k-epsilon sources on a 3 x 3 x 3 box of unit cells (bed and side walls, open top): the
// production of shear, strain and rotation, none in wall cells or for uniform flow, the
// dissipation and epsilon constants of the model variants, and the settings that would leave a
// term unwritten.
#include <cmath>
#include <filesystem>

#include "helpers/fatal.h"
#include "physics/turbulence_sources.h"
#include "unit_box_fixture.h"

namespace {

class TurbulenceSources : public UnitBoxTest {
protected:
    void SetUp() override
    {
        Allocate();
        WallMode = 0;                    // bed and side walls, open top
        Box(3, 3, 3);
        Geometry();
        Fill(Ck, k_);
        Fill(Ceps, eps_);
        Fill(Cnut, nut_);
        centre_ = Cell(1, 1, 1);         // no wall face, neighbours on all six sides
        top_ = Cell(1, 1, 2);            // no wall face, nothing above
    }

    // Velocities linear in the cell centres on top of a uniform flow: u = 0.7 + a . x,
    // v = -0.2 + b . x, w = 0.1 (m/s).
    void Linear(const double a[3], const double b[3])
    {
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 0.7 + a[0] * Cxcenter[c] + a[1] * Cycenter[c] + a[2] * Czcenter[c];
            Cv[c] = -0.2 + b[0] * Cxcenter[c] + b[1] * Cycenter[c] + b[2] * Czcenter[c];
            Cw[c] = 0.1;
        }
    }

    void Sources(int equation)
    {
        Equation = equation;
        Fill(Cap, 7.0);
        Fill(Csource, 5.0);
        ComputeTurbulenceSources(1, NoCells);
    }

    const double k_ = 0.01, eps_ = 0.002, nut_ = 2.0;   // m2/s2, m2/s3, kg/(m s)
    int centre_ = 0, top_ = 0;
};

// Unit cells: P = Cnut (2 A + B) with the gradients of the linear field; the top cell has no
// cell above, so its vertical difference spans only half a cell.
TEST_F(TurbulenceSources, ProductionOfShearStrainAndRotation)
{
    const double s = 0.3;                                // 1/s
    const struct { const char* name; double a[3], b[3], centre, top; } cases[] = {
        {"vertical shear", {0, 0, s}, {0, 0, 0}, s * s, 0.25 * s * s},
        {"horizontal strain", {0, s, 0}, {s, 0, 0}, 4 * s * s, 4 * s * s},
        {"rotation", {0, s, 0}, {-s, 0, 0}, 0.0, 0.0},
        {"normal strain", {s, 0, 0}, {0, -s, 0}, 4 * s * s, 4 * s * s},
        {"uniform", {0, 0, 0}, {0, 0, 0}, 0.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Linear(k.a, k.b);
        Sources(5);
        EXPECT_NEAR(nut_ * k.centre, Csource[centre_], 1e-12);
        EXPECT_NEAR(nut_ * k.top, Csource[top_], 1e-12);
        // the standard epsilon source 1.3 C1 P eps / k
        Sources(6);
        EXPECT_NEAR(1.3 * 1.44 * nut_ * k.centre * eps_ / k_, Csource[centre_], 1e-12);
    }
}

// Every cell with a wall face gets no production before the wall laws, however sheared.
TEST_F(TurbulenceSources, WallCellsHaveNoProduction)
{
    const double a[3] = {0.2, 0.5, 0.9}, b[3] = {-0.4, 0.1, 0.6};
    Linear(a, b);
    Sources(5);
    for (int c = 1; c <= NoCells; ++c) {
        if (c == centre_ || c == top_) {
            EXPECT_GT(Csource[c], 0.0) << c;
            continue;
        }
        EXPECT_EQ(0.0, Csource[c]) << c;
        EXPECT_NEAR(1000.0 * eps_ / k_, Cap[c], 1e-9) << c;
    }
}

// Uniform flow, so P = 0: Cap of k and epsilon by the model, assigned over what was there.
TEST_F(TurbulenceSources, DissipationCoefficientsOfTheModels)
{
    const double none[3] = {0, 0, 0};
    Linear(none, none);
    const double rate = eps_ / k_;                       // 1/s
    const struct { int model, equation; double cap; } cases[] = {
        {0, 5, 1000 * rate},  {0, 6, 1920 * rate},  {1, 5, 1000 * rate},    {1, 6, 1680 * rate},   // RNG: eta 0
        {15, 6, 72 * eps_},   {16, 5, 90 * eps_},   {16, 6, 72 * eps_},     {8, 6, 1920 * rate},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "model " << k.model << " equation " << k.equation);
        TurbulenceModel = k.model;
        Sources(k.equation);
        EXPECT_NEAR(k.cap, Cap[centre_], 1e-9);
        EXPECT_EQ(0.0, Csource[centre_]);
    }
    TurbulenceModel = 0;
    KEpsC2 = 1.8;
    Sources(6);
    EXPECT_NEAR(1800 * rate, Cap[centre_], 1e-9);
}

// RNG epsilon: C2 from eta = sqrt(P / (V Cnut)) k / eps and the source 1.42 P eps / k; the
// k-omega-type models 0.52 P eps / k; F 272 1 the alternative production.
TEST_F(TurbulenceSources, EpsilonSourcesOfTheVariants)
{
    const double s = 0.3, a[3] = {0, 0, s}, b[3] = {0, 0, 0};
    Linear(a, b);
    const double P = nut_ * s * s, rate = eps_ / k_;
    const double eta = s * k_ / eps_, eta3 = eta * eta * eta;
    const double c2r = 1.68 + 0.0845 * eta3 * (1 - eta / 4.38) / (1 + 0.012 * eta3);
    TurbulenceModel = 1;
    Sources(6);
    EXPECT_NEAR(1000 * c2r * rate, Cap[centre_], 1e-9);
    EXPECT_NEAR(1.42 * P * rate, Csource[centre_], 1e-12);
    TurbulenceModel = 15;
    Sources(6);
    EXPECT_NEAR(0.52 * P * rate, Csource[centre_], 1e-12);

    // shear plus normal strain: 2A + B and 2A - B differ
    TurbulenceModel = 0;
    const double a2[3] = {s, 0, s}, b2[3] = {0, -s, 0};
    Linear(a2, b2);
    WallProductionMode = 1;
    Sources(5);
    const double A = 2 * s * s, B = s * s;
    EXPECT_NEAR(nut_ * std::sqrt((2 * A - B) * (2 * A + B)), Csource[centre_], 1e-12);
}

// Models 2 to 7 write nothing; F 272 above 1 and F 121 above 0 would leave a term unset.
TEST_F(TurbulenceSources, ModelsWithoutSourcesAndRefusedVariants)
{
    for (int model : {2, 4, 7}) {
        TurbulenceModel = model;
        Sources(5);
        for (int c = 1; c <= NoCells; ++c) {
            ASSERT_EQ(7.0, Cap[c]) << "model " << model;
            ASSERT_EQ(5.0, Csource[c]) << "model " << model;
        }
    }
    TurbulenceModel = 0;
    const struct { int production, variant; const char* message; } cases[] = {
        {2, 0, "Error: F 272 2 writes no production into the k and epsilon equations; accepted 0 and 1\n"},
        {0, 1, "Error: F 121 1 leaves the dissipation of the k and epsilon equations unset; accepted 0\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        WallProductionMode = k.production;
        TurbulenceSourceVariant = k.variant;
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        EXPECT_EQ(1, ExitCodeOf([] { ComputeTurbulenceSources(1, NoCells); }));
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
    }
}

}  // namespace
