// Coefficients of the suspended-sediment equation, one face at a time on a box channel of unit
// cells: boundary faces, the settling flux at the water surface and between cells, the floor of a
// high-Peclet horizontal face, side faces, per-size rows, the F 61 scaling and the F 137 refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "sediment/suspended_sediment_coefficients.h"
#include "suspended_sediment_fixture.h"

namespace {

class SedimentCoefficients : public SuspendedSedimentTest {
protected:
    // Two columns of three unit cells: cells 1..3 (west column, from the bed) and 4..6.
    void Build2x3(int sizes = 1, int flag = 2, double dt = 10.0)
    {
        Build(BoxChannel{.ni = 2, .nj = 1, .nk = 3, .length = 2.0, .width = 1.0, .depth = 3.0}, sizes, flag, dt);
        Fill(Cnut, 2.0);
        Fill(CnutVertical, 0.5);
    }
};

TEST_F(SedimentCoefficients, OneFaceCases)
{
    Build2x3();
    FallVelocity[1] = 0.1;                                // P = 1000 w / nu = 200 on the inner horizontal faces
    const int inflow = Csurfw[1];
    Fflux[inflow] = 2.0;
    const int side = Csurfe[1];                           // between cells 1 and 4
    Fflux[side] = 1000.0;
    AssembleSedimentCoefficients(1, NoSurfaces);

    // a boundary face: the existing cell only gets its upwind part
    const double f = Fflux[inflow];
    EXPECT_DOUBLE_EQ(Fcell1[inflow] == 1 ? std::max(-f, 0.0) : std::max(f, 0.0), Caw[1]);
    // the bed face carries no settling flux, the water surface of a column without flux does
    EXPECT_EQ(0.0, Cab[1]);
    EXPECT_NEAR(1000.0 * 0.1 * Fareaz[Csurft[3]], Cat[3], 1e-12);
    EXPECT_NEAR(100.0, Cat[3], 1e-12);
    // horizontal face 1|2 with P above 20: the floor (MinGamma / nu) D alone, plus the settling into cell 1
    const double floor = MinGamma / 0.5 * 0.5;
    EXPECT_NEAR(floor, Cab[2], 1e-15);
    EXPECT_NEAR(floor + 100.0, Cat[1], 1e-12);
    // side face: max(F 76, MinGamma / nu) D whatever its Peclet number, plus upwind convection
    const struct {
        double factor, diffusion;
    } cases[] = {{1.0, 2.0}, {0.7, 1.4}, {1e-5, MinGamma}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.factor);
        HorizontalDiffusionFactor = k.factor;
        AssembleSedimentCoefficients(1, NoSurfaces);
        EXPECT_NEAR(k.diffusion, Cae[1], 1e-12);
        EXPECT_NEAR(k.diffusion + 1000.0, Caw[4], 1e-9);
    }
}

// Each size's rows are those of the single-size assembly with its fall velocity; the side
// coefficients are shared and the same for every size.
TEST_F(SedimentCoefficients, SizesDifferOnlyInTheirVerticalRows)
{
    Build2x3(2);
    const double w[3] = {0.0, 0.001, 0.004};
    FallVelocity[1] = w[1], FallVelocity[2] = w[2];
    Fflux[Csurfe[2]] = 0.3;
    Fflux[Csurft[4]] = -0.02;
    AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
    const std::vector<double> cat[3] = {{}, Values(CatSize[1]), Values(CatSize[2])};
    const std::vector<double> cab[3] = {{}, Values(CabSize[1]), Values(CabSize[2])};
    const std::vector<double> sides[4] = {Values(Cae), Values(Caw), Values(Can), Values(Cas)};
    EXPECT_NE(cat[1], cat[2]);
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE(s);
        FallVelocity[1] = w[s];
        AssembleSedimentCoefficients(1, NoSurfaces);
        EXPECT_EQ(Values(Cat), cat[s]);
        EXPECT_EQ(Values(Cab), cab[s]);
        EXPECT_EQ(Values(Cae), sides[0]);
        EXPECT_EQ(Values(Caw), sides[1]);
        EXPECT_EQ(Values(Can), sides[2]);
        EXPECT_EQ(Values(Cas), sides[3]);
    }
}

// F 61 multiplies every coefficient by (1 - F 61), and only in a transient run.
TEST_F(SedimentCoefficients, TimeAveragingScalesOnlyATransientRun)
{
    const struct {
        double dt, weight, factor;
    } cases[] = {{10.0, 0.25, 0.75}, {1e-9, 0.25, 1.0}, {10.0, 0.0, 1.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dt);
        SCOPED_TRACE(k.weight);
        ResetStore();
        Build2x3(2, 2, k.dt);
        FallVelocity[1] = 0.01, FallVelocity[2] = 0.02;
        Fflux[Csurfe[1]] = 0.5;
        TimeAveragingFactor = 0.0;
        AssembleSedimentCoefficients(1, NoSurfaces);
        const std::vector<double> one[3] = {Values(Cae), Values(Caw), Values(Cat)};
        AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
        const std::vector<double> two[2] = {Values(CatSize[2]), Values(CabSize[2])};
        TimeAveragingFactor = k.weight;
        AssembleSedimentCoefficients(1, NoSurfaces);
        const std::vector<double> single[3] = {Values(Cae), Values(Caw), Values(Cat)};
        AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
        for (int c = 0; c < NoCells; ++c) {
            for (int m = 0; m < 2; ++m) EXPECT_DOUBLE_EQ(k.factor * one[m][c], single[m][c]);
            EXPECT_DOUBLE_EQ(k.factor * one[2][c], single[2][c]);
            EXPECT_DOUBLE_EQ(k.factor * one[0][c], Cae[c + 1]);   // shared side coefficients scaled once
            EXPECT_DOUBLE_EQ(k.factor * two[0][c], CatSize[2][c + 1]);
            EXPECT_DOUBLE_EQ(k.factor * two[1][c], CabSize[2][c + 1]);
        }
    }
}

// With F 137 both routines end in the list coefficients of the sides facing several cells: here a
// run without the lists, which that step refuses.
TEST_F(SedimentCoefficients, SeveralNeighboursOnASideGoToTheListCoefficients)
{
    for (const bool multiSize : {false, true}) {
        SCOPED_TRACE(multiSize);
        ResetStore();
        Build2x3(multiSize ? 2 : 1);
        MultiNeighbourCells = 1;
        EXPECT_EQ(1, ExitCodeOf([multiSize] {
                      if (multiSize) AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
                      else AssembleSedimentCoefficients(1, NoSurfaces);
                  }));
        EXPECT_TRUE(Contains(Log(), "Error: F 137 1 asks for the coefficients of cells with several neighbours, but "
                                    "this run has not allocated their lists\n"))
            << Log();
    }
}

}  // namespace
