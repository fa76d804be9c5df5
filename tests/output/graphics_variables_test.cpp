// The G 24 letters: their quantities in a known column, the diameter of letter a, letters whose
// arrays the run lacks, the names of the writers and the legacy VTK naming rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "output/graphics_variables.h"
#include "output/output_fixture.h"

namespace {

// Checks the graphics letters on grids small enough to work out by hand, comparing quantities,
// names and list lengths with literal expectations. The tests of cell and node values share one
// column of three cells, whose velocity, k, roughness and temperature differ from cell to cell, so
// a read from the wrong cell or array shows in the result. Tests change the global run arrays
// directly, so the order of statements within a test matters.
class OutputGraphicsVariables : public OutputTest {
protected:
    // One column of three cells, 0.5 m high each, over a 1 m x 1 m bed cell.
    static void BuildColumn()
    {
        NoComponents = 1;
        BuildBoxChannel({.ni = 1, .nj = 1, .nk = 3, .length = 1.0, .width = 1.0, .depth = 1.5});
        const double u[4] = {0, 0.3, 0.6, 0.0}, v[4] = {0, 0.4, 0.0, 1.0}, k[4] = {0, 0.01, 0.03, 0.02};
        for (int c = 1; c <= 3; ++c) Cu[c] = u[c], Cv[c] = v[c], Ck[c] = k[c], Croughness[c] = 0.07;
        // Differs from the 0.07 of the cells, so the expectations for r and h show which roughness
        // was read.
        Broughness[Cbedcell[1]] = 0.15;
        const double temperature[4] = {0.5, 1.0, 2.0, 4.0};   // entry 0 belongs to no cell
        // Starts at 0 because the expectation for letter x includes entry 0; its 0.5 makes that
        // term visible.
        for (int c = 0; c <= 3; ++c) Ccomp[0][c] = temperature[c];
    }
};

}  // namespace

TEST_F(OutputGraphicsVariables, QuantitiesOfAKnownColumn)
{
    BuildColumn();
    ASSERT_EQ(3, NoCells);
    // The speeds are |(0.3, 0.4)| = 0.5, |(0.6, 0)| = 0.6 and |(0, 1)| = 1.0, so the column mean
    // is 2.1 / 3 = 0.7.
    const double speedSum = 0.5 + 0.6 + 1.0, depth = 1.5;
    // A, C, D and F are column values, the same whichever cell is asked. For C the unit vectors
    // (0.6, 0.8) and (0, 1) have the cross product 0.6, an angle of about 36.87 degrees. Letter h
    // divides the bed roughness by the depth from the surface to the cell's bottom, and i counts
    // the cells from this one to the surface.
    const struct { char letter; int cell; double expected; } cases[] = {
        {'A', 2, depth * speedSum * 1e6 / 3},
        {'B', 3, 0.0},                                       // flat bed
        {'C', 1, std::asin(0.6) * 57.29746936176985},        // bottom (0.3, 0.4), top (0, 1)
        {'D', 3, speedSum / 3},
        {'F', 1, (speedSum / 3) / std::sqrt(9.81 * depth)},
        {'J', 1, 0.03}, {'J', 3, 0.02},
        {'V', 3, 1.0}, {'u', 1, 0.5},
        {'h', 1, 0.15 / 1.5}, {'h', 3, 0.15 / 0.5},
        {'i', 1, 3}, {'i', 3, 1},
        {'m', 2, 300 * 0.03},
        {'r', 2, 0.15},
        {'k', 2, 0.03},
        {'S', 1, 0.0}, {'#', 1, 0.0}, {'z', 1, 0.0},          // no quantity, and a node letter
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(1, k.letter) + " in cell " + std::to_string(k.cell));
        // The tolerance grows with the value: about 1e-3 for A, which is 1.05e6, but 1e-9 where 0
        // is expected.
        EXPECT_NEAR(k.expected, CellQuantity(k.letter, k.cell, 0), 1e-9 * (1 + std::fabs(k.expected)));
    }
    Broughness[Cbedcell[1]] = 0.0;                           // below 1e-15: the cell roughness
    EXPECT_DOUBLE_EQ(0.07, CellQuantity('r', 1, 0));
    NoLevels = 12;                                           // three cells: C3 is entry 0
    // The four weights add up to 0, so a uniform temperature would give 0; here the sum is
    // -1.5135.
    EXPECT_NEAR(-0.222 * 4 - 0.639 * 2 + 0.444 * 1 + 0.417 * 0.5, CellQuantity('x', 2, 0), 1e-12);
}

TEST_F(OutputGraphicsVariables, NodeLettersReadTheNodeLevels)
{
    BuildColumn();
    // With the surface at 1.5, y is 1.5 - 0.1 = 1.4 and t is 0.1 - (-0.5) = 0.6. The last case, k,
    // is no node letter and gives 0.
    NodePlanes[1][1][1] = 0.02, NodePlanes[3][1][1] = -0.5, ColumnLevels[1][1][1] = 0.1;
    const struct { char letter; double expected; } cases[] = {
        {'s', 0.02}, {'t', 0.6}, {'v', 1.5}, {'y', 1.4}, {'z', 0.1}, {'k', 0.0}};
    for (const auto& k : cases) EXPECT_DOUBLE_EQ(k.expected, NodeQuantity(k.letter, 1, 1)) << k.letter;
    EXPECT_TRUE(IsNodeLetter('y'));
    EXPECT_FALSE(IsNodeLetter('Y'));
}

// Sizes 1 (coarsest) to 3 (finest) of 4, 2 and 1 mm with fractions 0.2, 0.3 and 0.5.
TEST_F(OutputGraphicsVariables, LetterAInterpolatesTheDiameterOfTheFinerFraction)
{
    NoSizes = 3;
    BuildBoxChannel({.ni = 1, .nj = 1, .nk = 1});
    const double d[4] = {0.0, 0.004, 0.002, 0.001}, f[4] = {0.0, 0.2, 0.3, 0.5};
    for (int s = 1; s <= 3; ++s) GrainSize[s] = d[s], BSedDistrib[1][s][1] = f[s];
    // Each size sits at the middle of its share of the cumulative fraction, counted from the
    // finest: 0.25, 0.65 and 0.9. P = 0.5 lies (0.5 - 0.25) / 0.4 = 0.625 of the way from size 3
    // to size 2, giving 1.625 mm.
    const struct { double p; double expected; } cases[] = {
        {0.2, 0.001},                                        // the finest half holds more than P
        {0.5, 0.625 * 0.002 + 0.375 * 0.001},                // between sizes 2 and 3
        {1.0, 0.004},                                        // nothing coarser: the coarsest
    };
    for (const auto& k : cases) {
        GraphicsDepthFraction = k.p;
        EXPECT_NEAR(k.expected, BedLayerDiameter(1), 1e-15) << k.p;
    }
    // With a single size there is nothing to interpolate, so its diameter comes back although P is
    // still 1.0 from the loop.
    NoSizes = 1;
    GrainSize[1] = 0.003;
    EXPECT_DOUBLE_EQ(0.003, BedLayerDiameter(1));
}

TEST_F(OutputGraphicsVariables, LettersWhoseArraysTheRunLacksGiveZero)
{
    BuildColumn();                                           // no vegetation, stresses, fill ratio, F 37 = 3
    // A non-null result means that an array is missing; the quantity must then be 0 rather than a
    // read through that array.
    for (const char letter : std::string("PTGN")) {
        EXPECT_NE(nullptr, MissingQuantityArray(letter, 0)) << letter;
        EXPECT_EQ(0.0, CellQuantity(letter, 1, 0)) << letter;
    }
    // Components count from 0, so with NoComponents = 1 only index 0 exists.
    EXPECT_NE(nullptr, MissingQuantityArray('q', 1));        // component 1 of one component
    EXPECT_EQ(nullptr, MissingQuantityArray('q', 0));
    for (const char letter : std::string("kEHKRWLabfhlr")) EXPECT_EQ(nullptr, MissingQuantityArray(letter, 0)) << letter;
}

TEST_F(OutputGraphicsVariables, NamesOfTheUnstructuredAndBrickWriters)
{
    // The percentage is cut, not rounded: 0.29 * 100 falls just below 29 in binary and prints as
    // 28. It is padded to two places, hence "D 5". For q the ParaView name carries the size and
    // the Tecplot name the level.
    const struct { char letter; int level, size; double p; const char* paraView; const char* tecplot; } cases[] = {
        {'a', 0, 0, 0.29, "D28_level1", ",\"D28 layer 1\""},
        {'a', 3, 0, 0.05, "D 5_level3", ",\"D 5 layer 3\""},
        {'c', 2, 1, 0.5, "Sediment_conc_size_1", ",\"Sediment conc. lev 2 size 1\""},
        {'f', 2, 3, 0.5, "Bed_sediment_fraction_size_3", ",\"Bed sediment fraction, size 3\""},
        {'q', 4, 1, 0.5, "Water_Quality_1 ", ",\"Water Quality 4 \""},
        {'E', 5, 0, 0.5, "Residual_epsilon", ",\"Residual epsilon 5 \""},
        {'H', 1, 0, 0.5, "Residual_horizontal velocity", ",\"Residual horizontal velocity 1 \""},
        {'u', 1, 0, 0.5, "Horiz_velocity", ",\"Horiz. velocity\""},
        {'g', 1, 0, 0.5, "Error", ",\"Water_level\""},
        {'#', 1, 0, 0.5, "Error", ",\"Error\""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.paraView);
        GraphicsDepthFraction = k.p;
        const OutputVariable item{k.level, k.size, k.letter};
        EXPECT_EQ(k.paraView, ParaViewUnstructuredName(item));
        EXPECT_EQ(k.tecplot, TecplotBrickName(item));
    }
    EXPECT_STREQ("Slide movement (meters)", GraphicsNameFormat('M', GraphicsColumn::ParaViewPlan));
    // The format is returned unfilled: %c stands where the quotation marks go and %d takes the
    // layer.
    EXPECT_STREQ(",%cSediment layer %d thickness%c", GraphicsNameFormat('L', GraphicsColumn::TecplotPlan));
}

TEST(OutputVtkNames, HaveNoBlanksAndAreUniqueInAFile)
{
    // Inner blanks become underscores and a trailing blank is dropped; brackets and slashes stay.
    const struct { const char* name; const char* vtk; } cases[] = {
        {"Residual_horizontal velocity", "Residual_horizontal_velocity"},
        {"Water_Quality_1 ", "Water_Quality_1"},
        {"D 5_level1", "D_5_level1"},
        {"Slide movement (meters)", "Slide_movement_(meters)"},
        {"Roughness/Depth", "Roughness/Depth"},
    };
    for (const auto& k : cases) EXPECT_EQ(k.vtk, VtkAttributeName(k.name));
    VtkNameSet names;
    // A reserved name counts as used, so even the first Velocity added below gets a suffix.
    names.Reserve("Velocity");
    EXPECT_EQ("Error", names.Add("Error", 3));
    // The suffix is the number passed in, not a running count, and is added only when the name is
    // taken.
    EXPECT_EQ("Error_7", names.Add("Error", 7));
    EXPECT_EQ("Velocity_8", names.Add("Velocity", 8));
    EXPECT_EQ("Error_9", names.Add("Error", 9));
}

TEST_F(OutputGraphicsVariables, DivergenceReportFillsTheDefaultList)
{
    // An empty list gets the nine defaults, plus R and K with residual fields. A filled list keeps
    // its entries and gains only that pair, if both fit: 294 becomes 296, while 295 stays as it
    // is.
    const struct { int count, residualFields, expected; const char* letters; } cases[] = {
        {0, 0, 9, "yvmpsuwiz"}, {0, 1, 11, "yvmpsuwizRK"}, {294, 1, 296, nullptr}, {295, 1, 295, nullptr}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.count);
        NoOutputVariables = k.count;
        for (int n = 0; n < k.count; ++n) OutputVariables[n] = OutputVariable{0, 0, 'k'};
        ResidualFieldFlag = k.residualFields;
        FillDefaultOutputVariables();
        ASSERT_EQ(k.expected, NoOutputVariables);
        // The null letters of the long lists skip this comparison; their count and last entry are
        // checked instead.
        for (int n = 0; k.letters && n < k.expected; ++n) EXPECT_EQ(k.letters[n], OutputVariables[n].letter) << n;
        if (k.expected == 296) {
            EXPECT_EQ('K', OutputVariables[295].letter);
            EXPECT_EQ(1, OutputVariables[295].level);
        }
    }
}
