// Weight of the water by F 181 on columns of unit cells, the TVD limiters and deferred correction
// on a row of four cells, and the corner-cell flux relaxation on a 3 x 3 box.
#include <cmath>
#include <vector>

#include "physics/gravity_tvd.h"
#include "unit_box_fixture.h"

namespace {

class PhysicsGravityTvd : public UnitBoxTest {
protected:
    void SetUp() override { Allocate(); }

    static double Sum(const double* a, int first, int last)
    {
        double s = 0.0;
        for (int c = first; c <= last; ++c) s += a[c];
        return s;
    }
};

// A column of four equal cells (1..4) and a column of one (5): every mode of F 181 carries the
// same total weight, 9810 N per m3; mode 0 and porous blocks leave it to the pressure.
TEST_F(PhysicsGravityTvd, WeightModesGiveTheSameColumnTotals)
{
    Box(1, 1, 4);
    Box(1, 1, 1, 5.0);
    Geometry();
    const struct { int mode, porous; double column, single; } cases[] = {
        {1, 0, -4 * 9810.0, -9810.0}, {2, 0, -4 * 9810.0, -9810.0}, {3, 0, -4 * 9810.0, -9810.0},
        {0, 0, 0.0, 0.0},             {2, 1, 0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 181 " << k.mode << " F 236 " << k.porous);
        GravityTermMode = k.mode;
        PorousBlockMode = k.porous;
        Fill(Csource, 0.0);
        AddGravitySources(3, 1, 5);
        EXPECT_DOUBLE_EQ(k.column, Sum(Csource, 1, 4));
        EXPECT_DOUBLE_EQ(k.single, Csource[5]);
        AddGravitySources(1, 1, 5);      // U and V get no weight
        AddGravitySources(2, 1, 5);
        EXPECT_DOUBLE_EQ(k.column, Sum(Csource, 1, 4));
    }
}

TEST_F(PhysicsGravityTvd, LimitersAtSmoothAndReversingProfiles)
{
    const struct { int scheme; double r, psi; } cases[] = {
        {10, 1, 1},  {11, 1, 0.5 * (1.3333 + 0.666667)}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1},
        {16, 1, 1},  {17, 1, 1},  {17, -5, 1},            {18, 1, 0}, {19, 1, 0}, {40, 1, 0},
        {13, -1, 0}, {13, -3, 0}, {14, -1, 0},            {14, -3, 0}, {12, 100, 4}, {15, 5, 2}, {16, 5, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "K 6 " << k.scheme << " r " << k.r);
        EXPECT_DOUBLE_EQ(k.psi, TvdLimiter(k.scheme, k.r));
    }
    EXPECT_NEAR(0.99998, TvdLimiter(11, 1.0), 1e-5);
}

// Cells 1..4 from west to east with U = 1, 2, 4, 8 and the same flux on every x face, boundary
// faces included; scheme 17 (psi 1) adds F 0.5 (q_U - q_UU) where a far upwind cell exists.
TEST_F(PhysicsGravityTvd, CorrectionOnInnerFacesWithAFarUpwindCellOnly)
{
    Box(4, 1, 1);
    Geometry();
    const double u[5] = {0, 1, 2, 4, 8};
    for (int c = 1; c <= 4; ++c) Cu[c] = u[c];
    const struct { const char* what; int equation, scheme; double flux; double source[4]; } cases[] = {
        {"flux east", 1, 17, 1.0, {0.0, -0.5, -0.5, 1.0}},
        {"flux west", 1, 17, -1.0, {-1.0, -1.0, 2.0, 0.0}},
        {"no flux", 1, 17, 0.0, {0, 0, 0, 0}},
        {"upwind scheme", 1, 18, 1.0, {0, 0, 0, 0}},
        {"pressure correction", 4, 17, 1.0, {0, 0, 0, 0}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Equation = k.equation;
        ConvectionScheme[k.equation] = k.scheme;
        Fill(Fflux, 0.0);
        for (int s = Csurfw[1]; s <= Csurfe[4]; ++s) Fflux[s] = k.flux;   // the five x faces
        Fill(Csource, 0.0);
        AddTvdCorrection(1, NoSurfaces);
        for (int c = 1; c <= 4; ++c) EXPECT_DOUBLE_EQ(k.source[c - 1], Csource[c]) << c;
        EXPECT_DOUBLE_EQ(0.0, Sum(Csource, 1, 4));
    }
}

// Centre cell 5 of a 3 x 3 box. Code 1: u = 0.5 (F(n) - F(e)); n is pulled to u, e pushed from u.
// Code 13 (a three-face code) acts only with F 235 >= 9 and F 164 < 20.
TEST_F(PhysicsGravityTvd, CornerFluxesRelaxTowardsTheFormedValue)
{
    Box(3, 3, 1);
    Geometry();
    const int c = 5, n = Csurfn[c], e = Csurfe[c];
    const int ne = Csurfe[Ccelln[c]], en = Csurfn[Ccelle[c]];
    const struct { int code, mode, solver; double R; bool acts; } cases[] = {
        {1, 0, 0, 0.0, true}, {1, 0, 0, 1.0, true}, {1, 0, 0, 0.25, true},
        {13, 9, 0, 1.0, true}, {13, 9, 0, 0.5, true}, {13, 8, 0, 1.0, false}, {13, 9, 21, 1.0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "code " << k.code << " F 235 " << k.mode << " F 164 " << k.solver
                                        << " R " << k.R);
        Ctrekant[c] = k.code;
        CornerCellMode = k.mode;
        SolverType = k.solver;
        CornerFluxRelaxation = k.R;
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.1 * s;
        const std::vector<double> before(Fflux, Fflux + NoSurfaces + 1);
        SmoothCornerCellFluxes(1, NoCells);

        std::vector<double> expected = before;
        const auto pull = [&](int s, double u) { expected[s] = k.R * u + (1 - k.R) * before[s]; };
        const auto push = [&](int s, double u) { expected[s] = (1 - k.R) * before[s] - k.R * u; };
        if (k.acts && k.code == 1) {
            const double u = 0.5 * (before[n] - before[e]);
            pull(n, u), push(e, u);
        }
        if (k.acts && k.code == 13) {
            const double u = 0.5 * (before[ne] - before[en]);
            pull(ne, u), pull(n, u), push(en, u), push(e, u);
        }
        for (int s = 1; s <= NoSurfaces; ++s) EXPECT_DOUBLE_EQ(expected[s], Fflux[s]) << s;
    }
}

}  // namespace
