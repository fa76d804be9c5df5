// Convection-diffusion coefficients of single faces by hand on boxes of unit cells: the face
// diffusion, the power law on horizontal faces against full diffusion on side faces, boundary
// faces, the F 61 scaling, second-order upwind on a stretched chain, the stratification damping,
// the extra exchange of F 176, the refused second-order scheme without its arrays, and the regular-orientation power law
// coefficient1 against the general one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"
#include "solver/convection_diffusion.h"
#include "solver/equation_system.h"

namespace {

class DiscretisationCoefficients : public StoreTest {
protected:
    // The store with the settings given before (second-neighbour arrays, components), then the box.
    static void Box(int nx, int ny, int nz)
    {
        AllocateSmallGrid();
        AddBox(nx, ny, nz);
        ASSERT_FALSE(ExitCodeOf([] { metric(); }));
        Equation = 1;
    }
    static void Fill(double* a, double v)
    {
        for (int c = 1; c <= NoCells; ++c) a[c] = v;
    }
    static void Assemble() { AssembleConvectionDiffusionCoefficients(1, NoSurfaces); }
};

// Box 2 x 1 x 2: cells 1 (bottom) and 2 (above it) west of cells 3 and 4. The side face 1|3 is
// given half widths 0.25 and 0.75, so g = 0.25 Cnut[3] + 0.75 Cnut[1] = 3; the horizontal face 1|2
// has g = (CnutVertical[1] + CnutVertical[2]) / 2 = 2. No flux: the coefficients are a g F 76.
TEST_F(DiscretisationCoefficients, FaceDiffusionByHand)
{
    Box(2, 1, 2);
    const int side = Csurfe[1];
    Fdist1[side] = 0.25, Fdist2[side] = 0.75;
    Cnut[1] = 2.0, Cnut[3] = 6.0, Cnut[2] = 100.0;
    CnutVertical[1] = 1.0, CnutVertical[2] = 3.0;
    const double rng = 1.3900472616068946;
    const struct {
        const char* name;
        int model, equation;
        double h, v;
        int flag;
        double minGamma, side, flat;
    } cases[] = {
        {"k-epsilon", 0, 1, 1.0, 1.0, 0, 0.001, 3.0, 2.0},
        {"F 76 factors", 0, 1, 0.5, 0.25, 0, 0.001, 1.5, 0.5},
        {"RNG multiplier", 1, 5, 1.0, 1.0, 0, 0.001, 3.0 * rng, 2.0 * rng},
        {"model 14, k", 14, 5, 1.0, 1.0, 0, 0.001, 4.5, 3.0},
        {"model 15, epsilon", 15, 6, 1.0, 1.0, 0, 0.001, 1.5, 1.0},
        {"model 6: F 77", 6, 1, 1.0, 1.0, 0, 0.001, 0.2, 0.05},
        {"F 71 3: MinGamma alone on horizontal faces", 0, 1, 1.0, 1.0, 3, 0.001, 3.0, 0.001},
        {"MinGamma floor", 0, 1, 1.0, 1.0, 0, 10.0, 10.0, 10.0},
    };
    ConstantViscosityHorizontal = 0.2, ConstantViscosityVertical = 0.05;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TurbulenceModel = k.model;
        Equation = k.equation;
        HorizontalDiffusionFactor = k.h, VerticalDiffusionFactor = k.v;
        TurbDensFlag = k.flag;
        MinGamma = k.minGamma;
        Assemble();
        EXPECT_NEAR(k.side, Cae[1], 1e-12);
        EXPECT_NEAR(k.side, Caw[3], 1e-12);
        EXPECT_NEAR(k.flat, Cat[1], 1e-12);
        EXPECT_NEAR(k.flat, Cab[2], 1e-12);
    }
    // the reduced pass diffuses with Cnut everywhere and never below MinGamma (no 0/0 at Cnut 0)
    TurbulenceModel = 0, Equation = 1, TurbDensFlag = 0, MinGamma = 0.001;
    HorizontalDiffusionFactor = VerticalDiffusionFactor = 1.0;
    Fill(Cnut, 0.0);
    SetPowerLawCoefficients(1, NoSurfaces);
    EXPECT_NEAR(0.001, Cae[1], 1e-15);
    EXPECT_NEAR(0.001, Cat[1], 1e-15);
}

// D = 2 on the horizontal face 1|2 and 3 on the side face 1|3: P = |F| / D.
TEST_F(DiscretisationCoefficients, PowerLawOnHorizontalFacesFullDiffusionOnSideFaces)
{
    Box(2, 1, 2);
    const int side = Csurfe[1], flat = Csurft[1];
    Fill(Cnut, 3.0);
    Fill(CnutVertical, 2.0);
    const struct { const char* name; double flat, side, top1, bottom2, east1, west3; } cases[] = {
        {"no flux", 0.0, 0.0, 2.0, 2.0, 3.0, 3.0},
        {"P 5: A = 0.5^5", 10.0, -6.0, 0.0625, 10.0625, 9.0, 3.0},
        {"P 15", 30.0, 45.0, 0.0, 30.0, 3.0, 48.0},
        {"P 25: upwind alone across, full diffusion along", -50.0, 60.0, 50.0, 0.0, 3.0, 63.0},
        {"P 200", -400.0, -600.0, 400.0, 0.0, 603.0, 3.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fflux[flat] = k.flat;
        Fflux[side] = k.side;
        Assemble();
        EXPECT_NEAR(k.top1, Cat[1], 1e-12);
        EXPECT_NEAR(k.bottom2, Cab[2], 1e-12);
        EXPECT_NEAR(k.east1, Cae[1], 1e-12);
        EXPECT_NEAR(k.west3, Caw[3], 1e-12);
    }
}

TEST_F(DiscretisationCoefficients, BoundaryFaceGivesThePresentCellOnlyItsInflow)
{
    Box(2, 1, 2);
    Fill(Cnut, 3.0);
    const int east = Csurfe[3], bed = Csurfb[1];         // Fcell2 0, and Fcell1 0
    const struct { double east, bed, cae3, cab1; } cases[] = {{-7.0, 4.0, 7.0, 4.0}, {7.0, -4.0, 0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "east flux " << k.east << ", bed flux " << k.bed);
        Cae[3] = Cab[1] = -10.0;
        Fflux[east] = k.east;
        Fflux[bed] = k.bed;
        Assemble();
        EXPECT_DOUBLE_EQ(k.cae3, Cae[3]);
        EXPECT_DOUBLE_EQ(k.cab1, Cab[1]);
    }
}

TEST_F(DiscretisationCoefficients, TimeAveragingScalesTheCoefficientsOfTransientRunsOnly)
{
    Box(2, 2, 2);
    for (int c = 1; c <= NoCells; ++c) Cnut[c] = CnutVertical[c] = 0.5 * c;
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.3 * (s % 7) - 1.0;
    double* sides[] = {Cas, Cae, Can, Caw, Cab, Cat};
    TimeAveragingFactor = 0.25;
    Assemble();                                          // steady: F 61 does not scale
    std::vector<double> steady;
    for (double* a : sides) steady.insert(steady.end(), a + 1, a + NoCells + 1);
    TimeStep = 1.0;
    Assemble();
    size_t n = 0;
    for (double* a : sides)
        for (int c = 1; c <= NoCells; ++c, ++n) EXPECT_DOUBLE_EQ(0.75 * steady[n], a[c]) << "cell " << c;
    TimeStep = 1e-20;
    Assemble();
    n = 0;
    for (double* a : sides)
        for (int c = 1; c <= NoCells; ++c, ++n) EXPECT_DOUBLE_EQ(steady[n], a[c]) << "cell " << c;
}

// Chain of cells 1..4 with half widths 0.5, 1, 3, 0.5 and |F| = 2 on every east-west face. Flow to
// the east: face 2|3 extrapolates from U = 2, UU = 1, l = (2 + 0.5) / 1.5; face 3|4 from U = 3,
// UU = 2, l = 7 / 4; face 1|2 has no UU and stays upwind. Flow to the west: face 1|2 from U = 2,
// UU = 3, l = 5 / 4; face 2|3 from U = 3, UU = 4, l = 13 / 7.
TEST_F(DiscretisationCoefficients, SecondOrderUpwindFactorsOnAStretchedGrid)
{
    ConvectionScheme[3] = 1;                             // allocates the second-neighbour arrays
    Box(4, 1, 1);
    Equation = 3;
    const double half[] = {0.0, 0.5, 1.0, 3.0, 0.5};
    for (int c = 1; c <= 4; ++c) Cidist[c] = half[c];
    const struct { const char* name; double flux, diffusion; double ae[5], aee[5], aw[5], aww[5]; } cases[] = {
        {"east", 2.0, 0.0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 10.0 / 3, 29.0 / 6, 3.5},
         {0, 0, 0, -4.0 / 3, -1.5}},
        {"west", -2.0, 0.0, {0, 2.5, 59.0 / 14, 26.0 / 7, 0}, {0, -0.5, -12.0 / 7, 0, 0}, {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0}},
        {"east with diffusion 1", 2.0, 1.0, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 13.0 / 3, 35.0 / 6, 4.5},
         {0, 0, 0, -4.0 / 3, -1.5}},
    };
    MinGamma = 0.0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fill(Cnut, k.diffusion);
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = Ftype1[s] == 2 || Ftype2[s] == 4 ? k.flux : 0.0;
        Assemble();
        for (int c = 1; c <= 4; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << c);
            EXPECT_NEAR(k.ae[c], Cae[c], 1e-12);
            EXPECT_NEAR(k.aee[c], Caee[c], 1e-12);
            EXPECT_NEAR(k.aw[c], Caw[c], 1e-12);
            EXPECT_NEAR(k.aww[c], Caww[c], 1e-12);
        }
    }
}

// Lower cell 1 at 10 degrees moving at 0.2 m/s, upper cell 2 at 20 degrees at rest, 1 m apart:
// Ri = 9.81 (r(10) - r(20)) / 0.200001^2 = 0.36718.
TEST_F(DiscretisationCoefficients, StratificationDampingOfHorizontalFaces)
{
    NoComponents = 1;
    Box(1, 1, 2);
    const int flat = Csurft[1];
    const struct { const char* name; double exponent, f40, t1, t2, u1, u2, factor; } cases[] = {
        {"F 76 third value 0", 0.0, 1.0, 10.0, 20.0, 0.2, 0.0, 1.0},
        {"F 76 third value 0, equal speeds", 0.0, 1e6, 10.0, 20.0, 0.2, 0.2, 1.0},
        {"exponent 1", 1.0, 1.0, 10.0, 20.0, 0.2, 0.0, 0.09903289501416652},
        {"exponent 2", 2.0, 1.0, 10.0, 20.0, 0.2, 0.0, 0.09903289501416652 * 0.09903289501416652},
        {"equal speeds: dU = 1e-6", 1.0, 1.0, 10.0, 20.0, 0.2, 0.2, 1.776611221247265e-17},
        {"|U1| - |U2| + 1e-6 is 0", 1.0, 1.0, 10.0, 20.0, 0.0, 1e-6, 1.0},
        {"unstable", 1.0, 1.0, 20.0, 10.0, 0.2, 0.0, 1.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        DampingExponent = k.exponent;
        DensityDampingFactor = k.f40;
        Ccomp[0][1] = k.t1, Ccomp[0][2] = k.t2;
        Cu[1] = k.u1, Cu[2] = k.u2;
        const double f = StratificationDampingFactor(flat, 1, 2);
        if (k.factor == 1.0) {
            EXPECT_EQ(1.0, f);
        } else {
            EXPECT_NEAR(k.factor, f, 1e-12 * k.factor);
        }
    }
    // in the assembly: the horizontal face diffuses with A VerticalDiffusionFactor f D
    TurbDensFlag = 1;
    DensityDampingFactor = 1.0;
    DampingExponent = 1.0;
    Ccomp[0][1] = 10.0, Ccomp[0][2] = 20.0;
    Cu[1] = 0.2, Cu[2] = 0.0;
    Fill(CnutVertical, 2.0);
    Assemble();
    EXPECT_NEAR(2.0 * 0.09903289501416652, Cat[1], 1e-12);
}

// Box 2 x 1 x 2: the side face 1|3 lies on the bed, 2|4 above it; mean speed 0.5 m/s.
TEST_F(DiscretisationCoefficients, ExtraExchangeOfTheModesOfF176)
{
    Box(2, 1, 2);
    Fill(Cu, 0.3);
    Fill(Cv, 0.4);
    Bedform[Cbedcell[1]] = 0.1, Bedform[Cbedcell[3]] = 0.3;
    Bdepth[Cbedcell[1]] = Bdepth[Cbedcell[3]] = 1.0;
    ExtraExchangeCoef = 0.01;                            // mode 1: 1000 x 1 m2 x 0.01 x 0.5 m/s = 5 kg/s
    const int lower = Csurfe[1], upper = Csurfe[2], flat = Csurft[1];
    const struct { int mode; double lower, upper; } cases[] = {
        {1, 5.0, 5.0}, {2, 5.0, 0.0}, {3, 0.5, 0.5}, {4, 0.5, 0.0}, {5, 0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 176 " << k.mode);
        ExtraExchangeMode = k.mode;
        EXPECT_NEAR(k.lower, ExtraHorizontalExchange(lower, 1, 3), 1e-12);
        EXPECT_NEAR(k.upper, ExtraHorizontalExchange(upper, 2, 4), 1e-12);
        EXPECT_EQ(0.0, ExtraHorizontalExchange(flat, 1, 2));
    }
    ExtraExchangeMode = 0;
    Assemble();
    const double plain = Cae[1];
    ExtraExchangeMode = 2;
    Assemble();
    EXPECT_NEAR(plain + 5.0, Cae[1], 1e-12);
    EXPECT_NEAR(plain, Cae[2], 1e-12);
}

TEST_F(DiscretisationCoefficients, RefusesSecondOrderWithoutSecondNeighbourArrays)
{
    Box(2, 1, 1);
    ConvectionScheme[5] = 1;                             // no second-neighbour arrays in this store
    Equation = 5;
    EXPECT_EQ(1, ExitCodeOf([] { Assemble(); }));
}

// The six coefficient arrays of every cell, in one vector.
std::vector<double> AllCoefficients()
{
    std::vector<double> all;
    for (const double* a : {Cas, Cae, Can, Caw, Cab, Cat}) all.insert(all.end(), a + 1, a + NoCells + 1);
    return all;
}

// A 3 x 2 x 3 box with varied viscosities and fluxes (none through the boundary): coefficient1 over
// all surfaces, and on four slices in turn, writes what the general power law writes, bit for bit,
// also with the stratification damping (D times factor times damping) and the extra exchange.
TEST_F(DiscretisationCoefficients, Coefficient1EqualsThePowerLawInOneCallAndOnSlices)
{
    NoComponents = 1;
    Box(3, 2, 3);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int c = 1; c <= NoCells; ++c) {
        Cnut[c] = 0.01 + u(random), CnutVertical[c] = 0.01 + u(random);
        Cu[c] = u(random), Cv[c] = 0.5 * u(random);
        Ccomp[0][c] = 4.0 + 15.0 * u(random);
    }
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = Fcell1[s] > 0 && Fcell2[s] > 0 ? 40.0 * (u(random) - 0.5) : 0.0;
    Equation = 5;
    const struct { const char* name; int damping, extra; } cases[] = {
        {"plain", 0, 0}, {"stratification damping", 1, 0}, {"extra exchange F 176 1", 0, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TurbDensFlag = k.damping, DensityDampingFactor = k.damping, DampingExponent = k.damping;
        ExtraExchangeMode = k.extra, ExtraExchangeCoef = 0.01;
        Assemble();
        const std::vector<double> general = AllCoefficients();
        for (double* a : {Cas, Cae, Can, Caw, Cab, Cat}) Fill(a, -10.0);
        coefficient1(1, NoSurfaces);
        EXPECT_EQ(general, AllCoefficients());
        for (double* a : {Cas, Cae, Can, Caw, Cab, Cat}) Fill(a, -10.0);
        for (int t = 1; t <= 4; ++t) {
            int first, last;
            CutSlice(1, NoSurfaces, 4, t, first, last);
            coefficient1(first, last);
        }
        EXPECT_EQ(general, AllCoefficients());
    }
    EXPECT_EQ("", dir.Read("boogie"));
}

// The face between cells 1 and 2 seen by cell 1 as its west side: one line in boogie, nothing
// written for cell 1, cell 2 takes its west coefficient as always.
TEST_F(DiscretisationCoefficients, Coefficient1ReportsAnIrregularSideAndWritesNothingForIt)
{
    Box(2, 1, 1);
    Fill(Cnut, 3.0);
    const int s = Csurfe[1];
    ASSERT_EQ(1, Fcell1[s]);
    ASSERT_EQ(2, Ftype1[s]);
    Ftype1[s] = 4;
    Fflux[s] = 2.0;
    Fill(Cae, -10.0);
    Fill(Caw, -10.0);
    coefficient1(s, s);
    EXPECT_EQ("Error in coefficient1 computation, surface " + std::to_string(s) + ", cell 1, type 4\n",
              dir.Read("boogie"));
    EXPECT_EQ(-10.0, Caw[1]);
    EXPECT_EQ(-10.0, Cae[1]);
    EXPECT_NEAR(3.0 + 2.0, Caw[2], 1e-12);              // full diffusion on a side face, upwind inflow
}

}  // namespace
