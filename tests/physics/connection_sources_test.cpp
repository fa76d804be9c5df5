// Connection sources on a hand fixture: donors 1..4 of the enclosing block 1 feed nest link 1
// into cell 5 of nested block 2 through surface 1 (cell 5 its Fcell2, area vector x); link 2 lets
// the flow leave cell 6 through surface 2 (cell 6 its Fcell1, no Fcell2).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"
#include "physics/connection_sources.h"
#include "solver/equation_system.h"

namespace {

class ConnectionSources : public StoreTest {
protected:
    void Build(int nestedLevel = 1)
    {
        AllocateSmallGrid();
        NoBlocks = 2, NoCells = 6, NoSurfaces = 2;
        BlockRecords[1].firstCell = 1, BlockRecords[1].lastCell = 4;
        BlockRecords[2].firstCell = 5, BlockRecords[2].lastCell = 6, BlockRecords[2].nestLevel = nestedLevel;
        Fcell2[1] = 5, Fareax[1] = 1.0;
        Fcell1[2] = 6, Fareax[2] = 1.0;
        NoNestLinks = 1;
        Link(1, 1, 5, {1, 2, 3, 4});
        for (int d = 1; d <= 4; ++d) Cu[d] = d, Cv[d] = 10.0 * d;
    }
    static void Link(int n, int surface, int cell, std::initializer_list<int> donors)
    {
        NestLinkSurface[n] = surface, NestLinkCell[n] = cell, NestLinkBlock[n] = 2;
        int m = 0;
        for (int d : donors) {
            NestLinkDonors[n][m] = d;
            NestLinkDirections[n][m][0] = 1.0;
            ++m;
        }
    }
    static void Clear()
    {
        for (int c = 1; c <= 6; ++c) Cap[c] = Csource[c] = 0.0;
    }
};

TEST_F(ConnectionSources, DonorsWeighedByTheirVelocityAlongTheLinkFeedTheLinkCell)
{
    Build();
    Equation = 1;
    AddConnectionSources();
    // weights 1..4 / 10; link velocity 3 m/s through 1 m2: 3 m3/s, 3000 kg/s shared 300..1200
    EXPECT_NEAR(3.0, NestLinkFlux[1], 1e-12);
    for (int m = 0; m < 4; ++m) EXPECT_NEAR(300.0 * (m + 1), NestLinkWeights[1][m], 1e-9);
    EXPECT_NEAR(3000.0, Cap[5], 1e-9);
    EXPECT_NEAR(300.0 * 1 + 600.0 * 2 + 900.0 * 3 + 1200.0 * 4, Csource[5], 1e-9);
    EXPECT_EQ(1, BlockNested[2]);
    EXPECT_EQ(0, BlockNested[1]);

    Clear();
    Equation = 2;                      // V keeps the weights of U and takes the donors' V
    AddConnectionSources();
    EXPECT_NEAR(3000.0, Cap[5], 1e-9);
    EXPECT_NEAR(10.0 * 9000.0, Csource[5], 1e-6);
}

TEST_F(ConnectionSources, LinksWithoutInflowAddNothing)
{
    const struct {
        const char* name;
        void (*spoil)();
    } cases[] = {
        {"donors moving perpendicular to the directions", [] { for (int d = 1; d <= 4; ++d) Cu[d] = 0.0; }},
        {"flux out of the nested cell", [] { for (int d = 1; d <= 4; ++d) Cu[d] = -d; }},
        {"F 126: no connection sources", [] { NoConnectionSources = 1; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Build();
        k.spoil();
        Equation = 1;
        AddConnectionSources();
        EXPECT_EQ(0.0, Cap[5]);
        EXPECT_EQ(0.0, Csource[5]);
    }
}

// p': link 1 brings 3 m3/s into the block (donors at 3 m/s), link 2 (donor cell 7 at 2 m/s) takes
// 2 out of it; the link cells' own velocities u5, u6 give o5 = u5 and o6 = -u6. After the F 280
// rule every outflow is scaled so that the block's outflow equals its inflow.
TEST_F(ConnectionSources, PressureCorrectionBalancesEachNestedBlock)
{
    const struct {
        const char* name;
        int option, level;
        double u5, u6, in, out;
    } cases[] = {
        {"F 280 0: both halfway to the cells' own fluxes", 0, 2, 1.0, 1.0, 2.0, -2.0},
        {"F 280 1 at level 1 acts as 0", 1, 1, 1.0, 1.0, 2.0, -2.0},
        {"F 280 1: inflow kept, outflow from the cell", 1, 2, 1.0, 1.0, 3.0, -3.0},
        {"F 280 1: outflow halfway when the cell's flux is no outflow", 1, 2, 1.0, -1.0, 3.0, -3.0},
        {"F 280 1: inflow kept even against the cell's flux", 1, 2, -1.0, 1.0, 3.0, -3.0},
        {"F 280 2: the cells' outflow replaces either flux, nothing left", 2, 2, -1.0, 1.0, 0.0, 0.0},
        {"F 280 2: inflow kept, outflow halfway", 2, 2, 1.0, -1.0, 3.0, -3.0},
        {"other F 280: no blending, outflow dropped", 5, 2, 1.0, 1.0, 3.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Build(k.level);
        NoCells = 7;
        NoNestLinks = 2;
        Link(2, 2, 6, {7, 7, 7, 7});
        for (int d = 1; d <= 4; ++d) Cu[d] = 3.0;
        Cu[7] = 2.0;
        Cu[5] = k.u5, Cu[6] = k.u6;
        F280Option = k.option;
        Equation = 4;
        AddConnectionSources();
        EXPECT_NEAR(k.in, NestLinkFlux[1], 1e-12);
        EXPECT_NEAR(k.out, NestLinkFlux[2], 1e-12);
        EXPECT_NEAR(1000.0 * k.in, Csource[5], 1e-9);
        EXPECT_NEAR(1000.0 * k.out, Csource[6], 1e-9);
        EXPECT_EQ(0.0, Cap[5]);
    }

    // a block without outflow links keeps its inflow
    ResetStore();
    Build(2);
    for (int d = 1; d <= 4; ++d) Cu[d] = 3.0;
    Cu[5] = -1.0;
    F280Option = 1;
    Equation = 4;
    AddConnectionSources();
    EXPECT_NEAR(3.0, NestLinkFlux[1], 1e-12);
    EXPECT_NEAR(3000.0, Csource[5], 1e-9);
}

// Residual fields on a chain of three cells: (sum a_nb phi_nb + S - Cap phi) / Cap into the field
// of the equation, 0 where Cap is 1e15 or more; p' keeps its Csource; F 153 0 writes the caller's.
TEST_F(ConnectionSources, ResidualFieldsOfTheEquations)
{
    ResidualFieldFlag = 1;
    Build();
    NoCells = 3;
    Ccelle[1] = 2, Ccellw[2] = 1, Ccelle[2] = 3, Ccellw[3] = 2;
    Cae[1] = 1.0, Caw[2] = 2.0, Cae[2] = 3.0, Caw[3] = 4.0;
    Cap[1] = 2.0, Cap[2] = 10.0, Cap[3] = 1e15;
    Csource[1] = 1.0, Csource[2] = 2.0, Csource[3] = 5.0;
    Cf[1] = 1.0, Cf[2] = 2.0, Cf[3] = 3.0;
    Equation = 5;
    StoreEquationResidualField(1, 3, nullptr);
    EXPECT_NEAR((1.0 * 2.0 + 1.0 - 2.0 * 1.0) / 2.0, Ck_res[1], 1e-12);
    EXPECT_NEAR((2.0 * 1.0 + 3.0 * 3.0 + 2.0 - 10.0 * 2.0) / 10.0, Ck_res[2], 1e-12);
    EXPECT_EQ(0.0, Ck_res[3]);
    Equation = 4;
    StoreEquationResidualField(1, 3, nullptr);
    EXPECT_EQ(2.0, Cpres_res[2]);
    ResidualFieldFlag = 0;
    double field[4] = {};
    StoreEquationResidualField(1, 2, field);
    EXPECT_NEAR(Ck_res[2], field[2], 1e-12);
}

}  // namespace
