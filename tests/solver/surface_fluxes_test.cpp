// Surface mass fluxes on boxes of unit cells: the velocity flux alone under uniform and linear
// pressure in every Rhie-Chow variant, the term by hand on a chain of four cells (missing far
// cells, one-sided differences, limits, corner cells), the time averaging and the refused setting.
#include <gtest/gtest.h>

#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"
#include "solver/surface_fluxes.h"

namespace {

// The settings that select a variant.
struct VariantCase {
    const char* name;
    int mode, variant, freeSurface, corner;
};
constexpr VariantCase AllVariants[] = {
    {"standard", 0, 0, 0, 0},  {"F 113 1", 1, 0, 0, 0},    {"F 113 2", 2, 0, 0, 0},    {"F 113 3", 3, 0, 0, 0},
    {"F 113 4", 4, 0, 0, 0},   {"F 113 5", 5, 0, 0, 0},    {"F 113 6", 6, 0, 0, 0},    {"F 113 7", 7, 0, 0, 0},
    {"F 113 8", 8, 0, 0, 0},   {"density", 0, 1, 0, 0},    {"F 36 11", 0, 0, 11, 0},   {"F 235 13", 0, 0, 0, 13}};

class DiscretisationFluxes : public StoreTest {
protected:
    void SetUp() override { AllocateSmallGrid(); }
    ~DiscretisationFluxes() override { RelaxVelocityInverse = 1.0; }

    static void Box(int nx, int ny, int nz)
    {
        AddBox(nx, ny, nz);
        ASSERT_FALSE(ExitCodeOf([] { metric(); }));
        for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.01;
    }
    static void Select(const VariantCase& v)
    {
        RhieChowMode = v.mode;
        RhieChowVariant = v.variant;
        FreeSurfaceMethod = v.freeSurface;
        CornerCellMode = v.corner;
    }
    static bool Inner(int s) { return Fcell1[s] > 0 && Fcell2[s] > 0; }
};

TEST_F(DiscretisationFluxes, UniformFlowAndPressureGiveTheVelocityFluxInEveryVariant)
{
    Box(3, 2, 2);
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.7;
        Pres[c] = 5000.0;
        Ctrekant[c] = c % 2;                             // corner cells double or limit nothing here
    }
    for (const VariantCase& v : AllVariants) {
        SCOPED_TRACE(v.name);
        Select(v);
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = -1.0;
        ComputeSurfaceFluxes(1, NoSurfaces);
        for (int s = 1; s <= NoSurfaces; ++s) {
            const bool eastWest = Inner(s) && Ftype1[s] == 2;
            EXPECT_NEAR(eastWest ? 1000.0 * Farea[s] * 0.7 : 0.0, Fflux[s], 1e-9) << "surface " << s;
        }
    }
}

TEST_F(DiscretisationFluxes, LinearPressureOnAUniformGridGivesNoRhieChowTerm)
{
    Box(4, 3, 3);
    for (int c = 1; c <= NoCells; ++c) {
        Pres[c] = 1000.0 * Cxcenter[c] - 400.0 * Cycenter[c] + 2500.0 * Czcenter[c] + 7.0;
        Cu[c] = 0.1 * Cxcenter[c];
        Cv[c] = -0.2 * Cycenter[c];
        Cw[c] = 0.05 * Czcenter[c];
        CinvAp[c] = 0.02;
    }
    for (const VariantCase& v : AllVariants) {
        SCOPED_TRACE(v.name);
        Select(v);
        ComputeSurfaceFluxes(1, NoSurfaces);
        for (int s = 1; s <= NoSurfaces; ++s) {
            const int c1 = Fcell1[s], c2 = Fcell2[s];
            double expected = 0.0;
            // F 113 2 closes surfaces whose corners 3, 4 are no higher than 1, 2: here all but east-west
            const bool dry = v.mode == 2 && Ftype1[s] != 2;
            if (Inner(s) && !dry)
                expected = 500.0 * (Fareax[s] * (Cu[c1] + Cu[c2]) + Fareay[s] * (Cv[c1] + Cv[c2]) +
                                    Fareaz[s] * (Cw[c1] + Cw[c2]));
            EXPECT_NEAR(expected, Fflux[s], 1e-9) << "surface " << s;
        }
    }
}

// Chain of cells 1..4 from west to east at pressures 0, 1, 5, 6 and u = 1: surfaces 2, 3, 4 join
// cells 1|2, 2|3, 3|4. With CinvAp 0.2, RelaxVelocityInverse 2 and F 21 -0.5 the term is
// R = 0.2 dp m3/s. Surface 3 has both far cells: dp = 1 - 5 + (2.5 + 2.5) / 2 = -1.5. Surfaces 2
// and 4 miss one: with F 113 3 the missing central difference becomes the compact one (dp 0.75),
// the one-sided second-order difference of F 113 6 gives dp 0 there.
TEST_F(DiscretisationFluxes, RhieChowTermOfTheVariantsByHandOnAChain)
{
    Box(4, 1, 1);
    const double p[] = {0.0, 0.0, 1.0, 5.0, 6.0};
    for (int c = 1; c <= 4; ++c) {
        Pres[c] = p[c];
        Cu[c] = 1.0;
        CinvAp[c] = 0.2;
    }
    RelaxVelocityInverse = 2.0;
    RhieChowRelaxation = -0.5;
    ASSERT_EQ(2, Csurfe[1]);
    ASSERT_EQ(4, Csurfe[3]);
    const struct { VariantCase v; int cornerCell; double r2, r3, r4; } cases[] = {
        {{"standard", 0, 0, 0, 0}, 0, 0.0, -0.3, 0.0},
        {{"F 113 1", 1, 0, 0, 0}, 0, 0.0, -0.3, 0.0},
        {{"F 113 3", 3, 0, 0, 0}, 0, 0.15, -0.3, 0.15},
        {{"F 113 4 limits to 0.2 t", 4, 0, 0, 0}, 0, 0.15, -0.2, 0.15},
        {{"F 113 6", 6, 0, 0, 0}, 0, 0.0, -0.3, 0.0},
        {{"F 113 7", 7, 0, 0, 0}, 0, 0.0, -0.2, 0.0},
        {{"F 113 8 ordinary cells", 8, 0, 0, 0}, 0, 0.0, -0.3, 0.0},
        {{"F 113 8 corner cell", 8, 0, 0, 0}, 2, 0.0, -0.2, 0.0},
        {{"F 235 13 corner cell", 0, 0, 0, 13}, 2, 0.0, -0.6, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.v.name);
        Select(k.v);
        for (int c = 1; c <= 4; ++c) Ctrekant[c] = c == k.cornerCell ? 3 : 0;
        ComputeSurfaceFluxes(1, NoSurfaces);
        EXPECT_NEAR(0.0, Fflux[1], 1e-12);
        EXPECT_NEAR(1000.0 * (1.0 + k.r2), Fflux[2], 1e-9);
        EXPECT_NEAR(1000.0 * (1.0 + k.r3), Fflux[3], 1e-9);
        EXPECT_NEAR(1000.0 * (1.0 + k.r4), Fflux[4], 1e-9);
        EXPECT_NEAR(0.0, Fflux[5], 1e-12);
    }
}

// Surface 3 of the chain between cells 2 and 3 with half widths 0.25 and 0.75 across it: cell 2
// weighs 0.75, cell 3 0.25. u_f = 0.75 + 0.75, the mean CinvAp 0.15 + 0.15, and with pressures
// 0, 1, 5, 9 dp = 1 - 5 + 0.75 x 2.5 + 0.25 x 4 = -1.125.
TEST_F(DiscretisationFluxes, EachCellWeighsWithTheOtherCellsHalfWidth)
{
    Box(4, 1, 1);
    const double p[] = {0.0, 0.0, 1.0, 5.0, 9.0}, u[] = {0.0, 7.0, 1.0, 3.0, 7.0}, inv[] = {0.0, 1.0, 0.2, 0.6, 1.0};
    for (int c = 1; c <= 4; ++c) {
        Pres[c] = p[c];
        Cu[c] = u[c];
        CinvAp[c] = inv[c];
    }
    Fdist1[3] = 0.25, Fdist2[3] = 0.75;
    ComputeSurfaceFluxes(1, NoSurfaces);
    EXPECT_NEAR(1000.0 * (1.5 - 0.3 * 1.125), Fflux[3], 1e-9);
}

// Surface 3 of the chain with R = -0.3 m3/s: against t = 0.6 (|R| = 0.5 |t|, opposite sign) F 113 4
// leaves 0.8 t; with t = -0.6 the term keeps its sign and is cut to -0.12.
TEST_F(DiscretisationFluxes, Variant4KeepsTheTermWithinAFifthOfTheVelocityFlux)
{
    Box(4, 1, 1);
    const double p[] = {0.0, 0.0, 1.0, 5.0, 6.0};
    RhieChowMode = 4;
    for (double u : {0.6, -0.6}) {
        for (int c = 1; c <= 4; ++c) {
            Pres[c] = p[c];
            Cu[c] = u;
            CinvAp[c] = 0.2;
        }
        ComputeSurfaceFluxes(1, NoSurfaces);
        EXPECT_NEAR(u > 0 ? 1000.0 * 0.8 * u : 1000.0 * (u - 0.12), Fflux[3], 1e-9) << "u " << u;
    }
}

TEST_F(DiscretisationFluxes, TransientRunsAverageTheFaceVelocityWithTheOldOne)
{
    TimeStep = 1.0;
    ReleaseUnstructuredArrays();
    AllocateSmallGrid();                                 // with the old-time arrays
    Box(2, 1, 2);
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 1.0, Cu_old[c] = 3.0;
        Cw[c] = 0.5, Cw_old[c] = 1.5;
    }
    const int side = Csurfe[1], top = Csurft[2];         // cells 1|3, the open top of cell 2
    const struct { const char* name; double factor; int mode, topFlux; double side, top; } cases[] = {
        {"steady weights", 0.0, 0, 1, 1000.0, 500.0},
        {"F 61", 0.5, 0, 1, 2000.0, 1000.0},
        {"F 61 with F 113 5", 0.5, 5, 0, 1000.0, 0.0},
        {"F 61 with F 113 8", 0.5, 8, 0, 1000.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TimeAveragingFactor = k.factor;
        RhieChowMode = k.mode;
        TopVelocityFlux = k.topFlux;
        ComputeSurfaceFluxes(1, NoSurfaces);
        EXPECT_NEAR(k.side, Fflux[side], 1e-9);
        EXPECT_NEAR(k.top, Fflux[top], 1e-9);
    }
}

TEST_F(DiscretisationFluxes, RefusesAModeThatWouldNeverComputeAFlux)
{
    Box(2, 1, 1);
    RhieChowMode = 9;
    EXPECT_EQ(1, ExitCodeOf([] { ComputeSurfaceFluxes(1, NoSurfaces); }));
    EXPECT_NE(std::string::npos, Log().find("F 113 9")) << Log();
    RhieChowVariant = 1;                                 // the density variant takes the other modes
    EXPECT_FALSE(ExitCodeOf([] { ComputeSurfaceFluxes(1, NoSurfaces); }));
}

}  // namespace
