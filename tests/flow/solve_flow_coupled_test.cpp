// Pressure-gradient sources of the coupled solver's momentum rows on a 4 x 3 x 3 box of unit
// cells: exact for a linear pressure, the one-sided differences of both orders at the ends of a
// row, and no gradient across a blocked neighbour.
#include <cmath>

#include "flow/solve_flow_coupled.h"
#include "physics/unit_box_fixture.h"

namespace {

class PressureGradientSources : public UnitBoxTest {
protected:
    void SetUp() override
    {
        CoupledSolverMode = 1;
        Allocate();
        WallMode = 0;
        Box(4, 3, 3);
        Geometry();
        FirstCell = 1;
        LastCell = NoCells;
    }
    void TearDown() override { PressureGradientSourceMode = 0; }

    static void Run()
    {
        for (int k = 0; k <= 4; ++k) Fill(CsourceSize[k], 0.0);
        AddPressureGradientSources();
    }
};

TEST_F(PressureGradientSources, LinearPressureGivesItsGradient)
{
    const double a = 3.0, b = -2.0, c = 5.0;              // Pa/m
    for (int cell = 1; cell <= NoCells; ++cell) Pres[cell] = a * Cxcenter[cell] + b * Cycenter[cell] + c * Czcenter[cell];
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PressureGradientSourceMode = mode;
        Run();
        for (int cell : {Cell(1, 1, 1), Cell(0, 0, 0), Cell(3, 2, 2), Cell(2, 1, 2)}) {
            SCOPED_TRACE(cell);
            EXPECT_NEAR(-a, CsourceSize[0][cell], 1e-12);
            EXPECT_NEAR(-b, CsourceSize[1][cell], 1e-12);
            EXPECT_NEAR(-c, CsourceSize[2][cell], 1e-12);
        }
    }
}

// p = x^2 along the row (centres 0.5 .. 3.5): at the ends first order gives 2 and 6, second order
// the exact 1 and 7; a blocked neighbour gives no x gradient, nor a second-order one through it.
TEST_F(PressureGradientSources, OneSidedDifferencesAndBlockedNeighbours)
{
    for (int cell = 1; cell <= NoCells; ++cell) Pres[cell] = Cxcenter[cell] * Cxcenter[cell];
    const int west = Cell(0, 1, 1), east = Cell(3, 1, 1);
    const struct { int mode; double west, east; } cases[] = {{0, 2.0, 6.0}, {1, 1.0, 7.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        PressureGradientSourceMode = k.mode;
        Run();
        EXPECT_NEAR(-k.west, CsourceSize[0][west], 1e-12);
        EXPECT_NEAR(-k.east, CsourceSize[0][east], 1e-12);
        EXPECT_NEAR(0.0, CsourceSize[1][west], 1e-12);
        EXPECT_NEAR(0.0, CsourceSize[2][west], 1e-12);
    }
    const int second = Cell(1, 1, 1);
    Ccelle[second] = -1;                                  // blocked face east of the second cell
    PressureGradientSourceMode = 1;
    Run();
    EXPECT_EQ(0.0, CsourceSize[0][second]);
    EXPECT_EQ(0.0, CsourceSize[0][west]);                 // its second-order cell is blocked
    PressureGradientSourceMode = 0;
    Run();
    EXPECT_NEAR(-2.0, CsourceSize[0][west], 1e-12);
}

}  // namespace
