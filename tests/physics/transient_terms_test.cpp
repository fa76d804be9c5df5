// Time terms on a chain of three unit cells (m = 1000 Volume / TimeStep = 500 kg/s): the forms
// that must agree, the time-averaged neighbour term, the refused F 61 weight of 1, the corner-cell
// and pseudo-time terms; the -10 presets of F 223 and the G 25 active range.
#include "helpers/fatal.h"
#include "unit_box_fixture.h"

namespace {

class PhysicsTransientTerms : public UnitBoxTest {
protected:
    // Cells 1, 2, 3 from west to east, unit volumes; old values 1, 2, 5, current values 10.
    void Build()
    {
        Allocate();
        Box(3, 1, 1);
        Geometry();
        TimeStep = 2.0;
        Equation = 1;
        const double old[4] = {0.0, 1.0, 2.0, 5.0};
        for (int c = 0; c <= 3; ++c) {
            Cf_old[c] = old[c];
            Cf[c] = c == 0 ? 0.0 : 10.0;
        }
    }
};

// Cell 2 with Cae 3 (old 5 east) and Caw 4 (old 1 west): the simple form gives 500 x 2 = 1000.
TEST_F(PhysicsTransientTerms, FormsAgreeWhenTheirExtraTermsVanish)
{
    Build();
    Cae[2] = 3.0, Caw[2] = 4.0;
    for (int c = 0; c <= 3; ++c) CfScratch[c] = 1.5;
    const struct { const char* form; int threeLevel; double f; double* old2; double source; } cases[] = {
        {"simple", 0, 0.0, nullptr, 1000.0},
        {"three levels, equal old levels", 1, 0.0, Cf_old, 1000.0},
        {"three levels", 1, 0.0, CfScratch, 500.0 * (2 * 2.0 - 1.5)},
        {"three levels, no second level", 1, 0.0, nullptr, 1000.0},
        {"averaged, f 0", -1, 0.0, nullptr, 1000.0},
        {"averaged, f 0.5", 0, 0.5, nullptr, 1000.0 + 1.0 * (3 * 5.0 + 4 * 1.0)},
        {"averaged, f 0.2", -1, 0.2, CfScratch, 1000.0 + 0.25 * (3 * 5.0 + 4 * 1.0)}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.form);
        ThreeLevelTime = k.threeLevel;
        TimeAveragingFactor = k.f;
        Cf_old2 = k.old2;
        Cap[2] = 1.0, Csource[2] = 1.0;
        AddTransientTerm(2, 2);
        EXPECT_DOUBLE_EQ(501.0, Cap[2]);
        EXPECT_DOUBLE_EQ(1.0 + k.source, Csource[2]);
    }
}

TEST_F(PhysicsTransientTerms, AveragingWeightOfOneIsRefused)
{
    Build();
    TimeAveragingFactor = 1.0;
    EXPECT_EQ(std::optional<int>(1), ExitCodeOf([] { AddTransientTerm(1, 3); }));
    EXPECT_NE(std::string::npos, Log().find("F 61"));
}

// Cell 2 is a corner cell (old 2), cell 1 an ordinary one (old 1); current values 10; the pseudo
// time step 4 s gives mp = 250 kg/s.
TEST_F(PhysicsTransientTerms, CornerAndPseudoTimeTerms)
{
    Build();
    Ctrekant[2] = 1;
    PseudoTimeStep = 4.0;
    const struct { int corner, pseudo, iter, equation; double capC, sourceC, capO, sourceO; } cases[] = {
        {0, 0, 0, 1, 500, 1000, 500, 500},   {1, 0, 0, 1, 1000, 2000, 500, 500},
        {21, 0, 0, 1, 1000, 6000, 500, 500}, {5, 0, 0, 1, 500, 0, 500, 500},
        {0, 1, 0, 1, 750, 3500, 750, 3000},  {0, 2, 0, 1, 750, 3500, 500, 500},
        {0, 3, 3, 1, 750, 3500, 750, 3000},  {0, 3, 2, 1, 500, 1000, 500, 500},
        {1, 2, 0, 5, 500, 1000, 500, 500},   {5, 1, 0, 1, 750, 0, 750, 3000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 235 " << k.corner << " F 292 " << k.pseudo << " Iter " << k.iter
                                        << " equation " << k.equation);
        CornerCellMode = k.corner;
        PseudoTimeMode = k.pseudo;
        Iter = k.iter;
        Equation = k.equation;
        Fill(Cap, 0.0);
        Fill(Csource, 0.0);
        AddTransientTerm(1, 2);
        EXPECT_DOUBLE_EQ(k.capC, Cap[2]);
        EXPECT_DOUBLE_EQ(k.sourceC, Csource[2]);
        EXPECT_DOUBLE_EQ(k.capO, Cap[1]);
        EXPECT_DOUBLE_EQ(k.sourceO, Csource[1]);
        EXPECT_EQ(0.0, Cap[3]);
    }
}

TEST_F(PhysicsTransientTerms, UnsetCoefficientsReadMinusTen)
{
    ConvectionScheme[1] = 1;             // the store then holds the second-neighbour arrays
    Build();
    const struct { int scheme, check; bool second; } cases[] = {{1, 2, true}, {1, 1, false}, {0, 2, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "K 6 " << k.scheme << " F 223 " << k.check);
        ConvectionScheme[1] = k.scheme;
        CoefficientCheck = k.check;
        for (double* a : {Cae, Caw, Can, Cas, Cat, Cab, Caee, Caww, Cann, Cass, Catt, Cabb}) Fill(a, 0.0);
        MarkCoefficientsUnset(2, 2);
        for (double* a : {Cae, Caw, Can, Cas, Cat, Cab}) {
            EXPECT_EQ(-10.0, a[2]);
            EXPECT_EQ(0.0, a[1]);
            EXPECT_EQ(0.0, a[3]);
        }
        for (double* a : {Caee, Caww, Cann, Cass, Catt, Cabb}) EXPECT_EQ(k.second ? -10.0 : 0.0, a[2]);
    }
}

// Three blocks of two cells; the range spans the selected blocks, and what lies between them.
TEST_F(PhysicsTransientTerms, ActiveRangeSpansTheSelectedBlocks)
{
    Allocate();
    for (double x0 : {0.0, 3.0, 6.0}) Box(1, 1, 2, x0);
    const BlockRecord& b2 = BlockRecords[2];
    const struct { const char* what; int entries, coarse, pass[3]; int range[4]; } cases[] = {
        {"no G 25", 0, 0, {0, 0, 0}, {1, 6, 1, NoSurfaces}},
        {"blocks 1 and 3", 3, 0, {1, 0, 1}, {1, 6, 1, NoSurfaces}},
        {"block 2", 3, 0, {0, 1, 0}, {3, 4, b2.firstSurface, b2.lastSurface}},
        {"no block selected", 3, 0, {0, 0, 0}, {6, 1, NoSurfaces, 1}},
        {"negative count", -1, 0, {1, 1, 1}, {2, 3, 4, 5}},
        {"F 152", 0, 1, {0, 0, 0}, {2, 3, 4, 5}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        NoBlockPassEntries = k.entries;
        CoarseGridLevels = k.coarse;
        for (int b = 0; b < 3; ++b) BlockPass[b + 1] = k.pass[b];
        FirstCell = 2, LastCell = 3, FirstSurface = 4, LastSurface = 5;
        SetActiveRangeFromG25();
        EXPECT_EQ(k.range[0], FirstCell);
        EXPECT_EQ(k.range[1], LastCell);
        EXPECT_EQ(k.range[2], FirstSurface);
        EXPECT_EQ(k.range[3], LastSurface);
    }
}

}  // namespace
