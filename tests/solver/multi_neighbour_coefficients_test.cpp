// A 2:1 non-conforming vertical interface built by hand: coarse cell 2 faces the finer column of
// cells 3 (bottom) and 4 (top) on its east side. Its list coefficients (power law and second-order
// upwind), the p' lists, and solves across the interface; then the regular-grid second-order
// upwind assembly on a row of three unit cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/pressure_correction.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "solver/convection_diffusion.h"
#include "solver/equation_system.h"
#include "solver/multi_neighbour_coefficients.h"
#include "solver_fixture.h"

namespace {

// Cells: 1 coarse (west), 2 coarse, 3 and 4 the finer column, 5 and 6 the finer column east of it.
// Surfaces: 1 = 1|2 (area 2), 2 = 2|3, 3 = 2|4, 4 = 3|4 (horizontal), 5 = 3|5, 6 = 4|6, 7 = 5|6.
// Half widths 0.5 everywhere, so every face diffusion is g times its area.
class NonConformingInterface : public SolverTest {
protected:
    void Build()
    {
        MultiNeighbourCells = 1;
        Allocate();
        NoCells = 6;
        NoSurfaces = 7;
        FirstCell = 1, LastCell = 6, FirstSurface = 1, LastSurface = 7;
        Face(1, 1, 2, 2, 4, 2.0);
        Face(2, 2, 3, 2, 4, 1.0);
        Face(3, 2, 4, 2, 4, 1.0);
        Face(4, 3, 4, 6, 5, 1.0);
        Face(5, 3, 5, 2, 4, 1.0);
        Face(6, 4, 6, 2, 4, 1.0);
        Face(7, 5, 6, 6, 5, 1.0);
        if (Fmulti) Fmulti[2] = Fmulti[3] = 1;
        Ccelle[1] = 2, Ccellw[2] = 1, Csurfe[1] = 1, Csurfw[2] = 1;
        CnoE[2] = 2, CnbListE[2][0] = 3;
        for (int c : {3, 4}) Ccellw[c] = 2, Ccelle[c] = c + 2, Csurfw[c] = c - 1, Csurfe[c] = c + 2;
        for (int c : {5, 6}) Ccellw[c] = c - 2, Csurfw[c] = c;
        Ccellt[3] = 4, Ccellb[4] = 3, Csurft[3] = Csurfb[4] = 4;
        Ccellt[5] = 6, Ccellb[6] = 5, Csurft[5] = Csurfb[6] = 7;
        for (int c = 1; c <= 6; ++c) Cidist[c] = Cjdist[c] = Ckdist[c] = 0.5, Cnut[c] = CnutVertical[c] = 1.0;
    }

    static void Face(int s, int c1, int c2, int t1, int t2, double area)
    {
        Fcell1[s] = c1, Fcell2[s] = c2, Ftype1[s] = t1, Ftype2[s] = t2;
        Farea[s] = area;
        Fdist1[s] = Fdist2[s] = 0.5;
    }

    // A D of a face with half widths d1 (Fcell1, the coarse cell) and d2, area 1: the neighbour n's
    // viscosity weighted by d1, the cell c's by d2.
    static double PowerLawDiffusion(int s, int c, int n)
    {
        const double w = 1.0 / (Fdist1[s] + Fdist2[s] + 1e-20);
        const double d = (Fdist1[s] * Cnut[n] + Fdist2[s] * Cnut[c]) * w * Farea[s] * w;
        return std::pow(std::max(0.0, 1.0 - 0.1 * std::fabs(Fflux[s]) / d), 5) * d;
    }

    // Cap as the sum of the six coefficients and the lists; cells 1, 5, 6 imposed at `values`.
    static void SolveWithImposed(double west, double east)
    {
        for (int c = 1; c <= 6; ++c) {
            Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c] + MultiNeighbourListSum(c, false);
            Csource[c] = 0.0;
            Cf[c] = 0.0;
        }
        Impose(1, west), Impose(5, east), Impose(6, east);
        SolverIterations[1] = 1;
        for (int sweep = 0; sweep < 200; ++sweep) SolveEquation();   // lists: one sweep pair per solve
    }
};

TEST_F(NonConformingInterface, PowerLawListsOverwriteTheNeighboursAndClearTheSingleCoefficient)
{
    Build();
    HorizontalDiffusionFactor = 0.5;   // the main assembly's side factor, which the lists do not take
    Cnut[2] = 2.0, Cnut[3] = 4.0;
    Fdist2[2] = Fdist2[3] = 0.25;
    Fflux[2] = -0.4, Fflux[3] = 0.6;   // into cell 2 from cell 3, out of it into cell 4
    AssembleConvectionDiffusionCoefficients(1, NoSurfaces);
    const double ad3 = PowerLawDiffusion(2, 2, 3), ad4 = PowerLawDiffusion(3, 2, 4);
    EXPECT_NEAR(ad3 + 0.4, CaeList[2][0], 1e-12);
    EXPECT_NEAR(ad4, CaeList[2][1], 1e-12);
    EXPECT_NEAR(ad3, Caw[3], 1e-12);
    EXPECT_NEAR(ad4 + 0.6, Caw[4], 1e-12);
    EXPECT_EQ(0.0, Cae[2]);
    EXPECT_NEAR(0.5 * 1.5 * 2.0, Caw[2], 1e-12);   // the ordinary west face keeps the main assembly
}

TEST_F(NonConformingInterface, SecondOrderListsUseTheCellBeyondAndKeepTheNeighbours)
{
    ConvectionScheme[1] = 1;           // second-order lists in the store
    Build();
    Cidist[5] = 1.0;
    Fflux[2] = -0.4, Fflux[3] = 0.6;
    const double l = (2.0 * 0.5 + 1.0) / (0.5 + 1.0);
    const struct {
        const char* name;
        int beyond, toward;
        double list, second;
    } cases[] = {
        {"inflow with a cell beyond and a neighbour toward c", 5, 2, 1.33 * l * 0.4, (1.0 - l) * 0.4},
        {"inflow without a neighbour toward c", 5, 0, l * 0.4, (1.0 - l) * 0.4},
        {"inflow from a cell with no cell beyond: first order", 0, 2, 0.4, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Ccelle[3] = k.beyond, Ccellw[3] = k.toward;
        Caw[3] = 7.0, Caw[4] = 8.0, Cae[2] = 9.0;
        SetMultiNeighbourCoefficients();
        EXPECT_NEAR(PowerLawDiffusion(2, 2, 3) + k.list, CaeList[2][0], 1e-12);
        EXPECT_NEAR(k.second, CaeeList[2][0], 1e-12);
        EXPECT_NEAR(PowerLawDiffusion(3, 2, 4), CaeList[2][1], 1e-12);   // outflow: diffusion alone
        EXPECT_EQ(0.0, CaeeList[2][1]);
        EXPECT_EQ(7.0, Caw[3]);
        EXPECT_EQ(8.0, Caw[4]);
        EXPECT_EQ(0.0, Cae[2]);
    }
}

TEST_F(NonConformingInterface, PressureCorrectionListsByHandEnterTheCentralCoefficient)
{
    Build();
    for (int c = 1; c <= 6; ++c) CinvAp[c] = 0.01 * c;
    Fdist2[2] = 0.25;
    SetPressureCorrectionCoefficients();
    const double to3 = (0.5 * CinvAp[3] + 0.25 * CinvAp[2]) / 0.75 * 1000.0;
    const double to4 = (0.5 * CinvAp[4] + 0.5 * CinvAp[2]) / 1.0 * 1000.0;
    EXPECT_NEAR(to3, CaeList[2][0], 1e-12);
    EXPECT_NEAR(to4, CaeList[2][1], 1e-12);
    EXPECT_NEAR(to3, Caw[3], 1e-12);
    EXPECT_NEAR(to4, Caw[4], 1e-12);
    EXPECT_EQ(0.0, Cae[2]);
    AssemblePressureCorrectionDiagonal();
    EXPECT_NEAR(Caw[2] + to3 + to4, Cap[2], 1e-9);
}

TEST_F(NonConformingInterface, SolvesAcrossTheInterfaceKeepUniformAndLinearFields)
{
    Build();
    // uniform flow: 2 kg/s through the coarse face, 1 through each finer face
    Fflux[1] = 2.0, Fflux[2] = Fflux[3] = Fflux[5] = Fflux[6] = 1.0;
    AssembleConvectionDiffusionCoefficients(1, NoSurfaces);
    SolveWithImposed(1.0, 1.0);
    for (int c : {2, 3, 4}) EXPECT_NEAR(1.0, Cf[c], 1e-10) << c;

    // pure diffusion of the field x (cell centres 0.5, 1.5, 2.5, 3.5)
    for (int s = 1; s <= 7; ++s) Fflux[s] = 0.0;
    AssembleConvectionDiffusionCoefficients(1, NoSurfaces);
    SolveWithImposed(0.5, 3.5);
    EXPECT_NEAR(1.5, Cf[2], 1e-9);
    EXPECT_NEAR(2.5, Cf[3], 1e-9);
    EXPECT_NEAR(2.5, Cf[4], 1e-9);
}

// A row of three unit cells (1, 2, 3 from west to east): surfaces 1 (west edge), 2 = 1|2, 3 = 2|3,
// 4 (east edge); half diffusion on side faces, so f = 0.5.
class SecondOrderUpwindRow : public StoreTest {
protected:
    void Build(double flux)
    {
        ConvectionScheme[1] = 1;
        AllocateSmallGrid();
        AddBox(3, 1, 1);
        ASSERT_FALSE(ExitCodeOf([] { metric(); }));
        Equation = 1;
        for (int c = 1; c <= NoCells; ++c) Cnut[c] = CnutVertical[c] = 1.0;
        HorizontalDiffusionFactor = 0.5;
        for (int s = 1; s <= 4; ++s) Fflux[s] = flux;
        Caw[1] = Caww[1] = Cae[3] = Caee[3] = 9.0;
    }
};

TEST_F(SecondOrderUpwindRow, CoefficientsByHandForBothFlowDirections)
{
    const struct {
        double flux;
        double ae1, aee1, aw2, aww2, ae2, aw3, aww3;
    } cases[] = {
        // east: cell 3 sees 1.5 phi2 - 0.5 phi1 at its west face and gains 0.5 F from its outflow face
        {3.0, 0.5, 0.0, 0.5 + 3.0 + 1.5, 0.0, 0.5, 0.5 + 4.5 + 1.5, -1.5},
        // west: cell 1 sees 1.5 phi2 - 0.5 phi3 at its east face
        {-3.0, 0.5 + 4.5 + 1.5, -1.5, 0.5, 0.0, 0.5 + 3.0 + 1.5, 0.5, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flux);
        ResetStore();
        Build(k.flux);
        ASSERT_FALSE(ExitCodeOf([] { AssembleSecondOrderUpwindCoefficients(1, NoSurfaces); })) << Log();
        EXPECT_NEAR(k.ae1, Cae[1], 1e-12);
        EXPECT_NEAR(k.aee1, Caee[1], 1e-12);
        EXPECT_NEAR(k.aw2, Caw[2], 1e-12);
        EXPECT_NEAR(k.aww2, Caww[2], 1e-12);
        EXPECT_NEAR(k.ae2, Cae[2], 1e-12);
        EXPECT_NEAR(k.aw3, Caw[3], 1e-12);
        EXPECT_NEAR(k.aww3, Caww[3], 1e-12);
        EXPECT_EQ(0.0, Caw[1] + Caww[1] + Cae[3] + Caee[3]);   // edges: nothing enters from outside
    }
}

TEST_F(SecondOrderUpwindRow, IrregularSidesEndTheRunAfterTheirLogLine)
{
    const struct {
        int code;
        void (*spoil)();
        const char* line;
    } cases[] = {
        {-77, [] { Ftype1[3] = 4; }, "Error in second-order upwind coefficients: surface 3, cell 2, side 4\n"},
        {-78, [] { Ftype2[3] = 2; }, "Error in second-order upwind coefficients: surface 3, cell 3, side 2\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        ResetStore();
        Build(0.0);   // even with zero flux
        k.spoil();
        EXPECT_EQ(k.code, ExitCodeOf([] { AssembleSecondOrderUpwindCoefficients(1, NoSurfaces); }));
        EXPECT_NE(std::string::npos, Log().find(k.line)) << Log();
        EXPECT_NEAR(0.5, Cae[1], 1e-12);   // the surface before keeps its coefficients
    }
}

}  // namespace
