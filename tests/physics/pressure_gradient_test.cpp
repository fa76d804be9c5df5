// Pressure-gradient sources on boxes of unit cells: central and one-sided differences of scheme 0,
// the second-order boundary form of scheme 3, still water on a sloping grid under schemes 0 and 1,
// cells without neighbours, the schemes that add nothing or are refused, the inlet pressure cap
// and the column pressure integral.
#include <cmath>

#include "helpers/fatal.h"
#include "physics/pressure_gradient.h"
#include "unit_box_fixture.h"

namespace {

class PhysicsPressureGradient : public UnitBoxTest {
protected:
    void SetUp() override { Allocate(); }

    // Pressure of every cell from its centre.
    template <class F>
    static void PressureField(F p)
    {
        for (int c = 1; c <= NoCells; ++c) Pres[c] = p(Cxcenter[c], Czcenter[c]);
    }

    static double SourceOf(int equation, int c)
    {
        Equation = equation;
        Fill(Csource, 0.0);
        AddPressureGradientSource(1, NoCells);
        return Csource[c];
    }
};

// 3 x 1 x 3 box, p = x^2 + z^3 at the centres (0.5, 1.5, 2.5). Faces normal to x have Fareax 1 and
// the others 0, so the U source is -Dx and the W source -Dz.
TEST_F(PhysicsPressureGradient, CentralInsideOneSidedAtTheEdges)
{
    Box(3, 1, 3);
    Geometry();
    PressureField([](double x, double z) { return x * x + z * z * z; });
    const struct { int scheme, equation, i, k; double difference; } cases[] = {
        {0, 1, 0, 1, 2.0},  {0, 1, 1, 1, 3.0},   {0, 1, 2, 1, 4.0},    // p(1.5) - p(0.5), half of p(2.5) - p(0.5), ...
        {0, 3, 1, 0, 3.25}, {0, 3, 1, 1, 7.75},  {0, 3, 1, 2, 12.25},
        {3, 1, 0, 1, 1.0},  {3, 1, 1, 1, 3.0},   {3, 1, 2, 1, 5.0},    // second order: exact 2x for x^2
        {3, 3, 1, 0, 3.25}};                                           // first order in z
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 114 " << k.scheme << " equation " << k.equation << " cell " << k.i
                                        << "," << k.k);
        PressureGradientScheme = k.scheme;
        EXPECT_NEAR(-k.difference, SourceOf(k.equation, Cell(k.i, 0, k.k)), 1e-12);
    }
}

// Still water, p = 9810 (10 - z), on a grid whose bed slopes in x: the pressure differs between
// neighbouring centres, so the two-term pressure form of scheme 5 pushes the water; the
// piezometric pressure of scheme 1 does not differ.
TEST_F(PhysicsPressureGradient, StillWaterOnASlopeHasNoHorizontalForceInScheme1)
{
    Box(3, 1, 3);
    for (int p = 1; p <= NoPoints; ++p) Pz[p] += 0.3 * Px[p];
    Geometry();
    PressureField([](double, double z) { return 9810.0 * (10.0 - z); });
    PressureGradientScheme = 5;
    EXPECT_GT(std::fabs(SourceOf(1, Cell(1, 0, 1))), 100.0);
    PressureGradientScheme = 1;
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_NEAR(0.0, SourceOf(1, c), 1e-8) << c;
        EXPECT_NEAR(0.0, SourceOf(2, c), 1e-8) << c;
    }
}

// A column of two cells and a column of one: no horizontal force in any scheme, no vertical one
// in the single cell; scheme 20 without its replacement arrays counts no replacement neighbours.
TEST_F(PhysicsPressureGradient, CellsWithoutNeighboursGetNoForceAlongThatAxis)
{
    Box(1, 1, 2);
    Box(1, 1, 1, 5.0);
    Geometry();
    PressureField([](double x, double z) { return 1000.0 + 7.0 * x + 9810.0 * (3.0 - z); });
    for (int scheme : {0, 1, 2, 3, 4, 5, 9, 20}) {
        SCOPED_TRACE(scheme);
        PressureGradientScheme = scheme;
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(0.0, SourceOf(1, c)) << c;
            EXPECT_EQ(0.0, SourceOf(2, c)) << c;
        }
        EXPECT_NEAR(0.0, SourceOf(3, 3), 1e-15);
        EXPECT_NEAR(9810.0, SourceOf(3, 1), 1e-9);
    }
}

TEST_F(PhysicsPressureGradient, Schemes8AndNegativeAddNothingAnd6And7AreRefused)
{
    Box(3, 1, 3);
    Geometry();
    PressureField([](double x, double z) { return x + z; });
    const struct { int scheme; bool refused; } cases[] = {{8, false}, {-1, false}, {6, true}, {7, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scheme);
        PressureGradientScheme = k.scheme;
        Fill(Csource, 2.0);
        Equation = 1;
        const auto code = ExitCodeOf([] { AddPressureGradientSource(1, NoCells); });
        EXPECT_EQ(k.refused ? std::optional<int>(1) : std::nullopt, code);
        for (int c = 1; c <= NoCells && !k.refused; ++c) EXPECT_EQ(2.0, Csource[c]);
    }
    EXPECT_NE(std::string::npos, Log().find("F 114 7"));
}

// F 317: pressures above P0 + 9810 become P0, the pressure of the inlet column's bottom cell.
TEST_F(PhysicsPressureGradient, InletCapSetsHighPressuresToTheReference)
{
    Box(3, 1, 3);
    Geometry();
    BlockInletPressureColumn[1] = 1;
    Fill(Pres, 50.0);
    Pres[1] = 100.0;
    Pres[5] = 100.0 + 9810.0;
    Pres[6] = 100.0 + 9811.0;
    CapBlockPressure();
    EXPECT_EQ(100.0 + 9810.0, Pres[5]);
    EXPECT_EQ(100.0, Pres[6]);
    EXPECT_EQ(50.0, Pres[7]);
    BlockInletPressureColumn[1] = 0;
    Pres[6] = 1e6;
    CapBlockPressure();
    EXPECT_EQ(1e6, Pres[6]);
}

// Column of three unit cells from z = 0 with pressures 30, 20, 10, integrated down from the top cell.
TEST_F(PhysicsPressureGradient, ColumnIntegralFromALevelToTheTop)
{
    Box(1, 1, 3);
    Geometry();
    Pres[1] = 30.0, Pres[2] = 20.0, Pres[3] = 10.0;
    const struct { int cell; double z, integral; } cases[] = {
        {3, 1.5, 20.0}, {3, 2.0, 10.0}, {3, -1.0, 60.0}, {3, 3.5, 0.0}, {2, 0.25, 42.5}, {0, 0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.cell << " " << k.z);
        EXPECT_DOUBLE_EQ(k.integral, IntegratePressureBelowLevel(k.cell, k.z));
    }
}

}  // namespace
