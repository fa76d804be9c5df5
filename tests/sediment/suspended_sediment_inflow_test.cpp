// Sediment inflow through the discharge groups of a box channel: timei rows and M data sets,
// uniform and logarithmic distributions, the inspace polynomials, the bed and mass books, and the
// refusals of implausible concentrations and of tables too small for the sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "sediment/sediment_accounts.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "sediment/suspended_sediment_inflow.h"
#include "suspended_sediment_fixture.h"

namespace {

class SedimentInflow : public SuspendedSedimentTest {
protected:
    // 3 x 2 columns of 4 cells (1 x 1 x 0.5 m): inflow group 1 on the west faces of column (1, 1),
    // outflow group 2 on the east faces, inflow group 3 on the west faces of column (1, 2); each
    // column listed from its top cell down, as the group routine lists them.
    void Channel(int sizes = 1, int flag = 2)
    {
        Build(BoxChannel{.ni = 3, .nj = 2, .nk = 4, .length = 3.0, .width = 2.0, .depth = 2.0}, sizes, flag, 10.0);
        Group(1, 1, {1}, 1, 100.0);
        Group(2, 0, {1, 2}, 3, 100.0);
        Group(3, 1, {2}, 1, 60.0);
        stime = 0.0;
    }
    void Group(int g, int type, std::initializer_list<int> js, int i, double discharge)
    {
        DischargeGroup& d = DischargeGroups[g];
        d.type = type;
        d.noSurfaces = 0;
        d.area = 0.0;
        d.discharge = discharge;
        for (int j : js)
            for (int k = box_.nk; k >= 1; --k) {
                const int c = Cell(i, j, k), s = type == 1 ? Csurfw[c] : Csurfe[c];
                d.surfaces[d.noSurfaces++] = s;
                d.area += Farea[s];
            }
    }
    // Concentration that the inflow put into cell c: source over central coefficient added.
    static double Kappa(const double* ap, const double* src, int c) { return src[c] / ap[c]; }
    void Timei(std::initializer_list<double> times)
    {
        NoTimeiSteps = 0;
        for (double t : times) {
            const int r = NoTimeiSteps++;
            TimeiTimes[r] = t;
            for (int g = 1; g <= 9; ++g) TimeiDischarges[r][g] = 0.1 * (r + 1) * g;   // m3/s
            for (int i = 0; i < 20; ++i) TimeiConcentrations[r][i] = 0.001 * (r + 1) + 1e-5 * i;
        }
        TimeiDischargesInUse = 1;
    }
};

// timei: before the first row the first row holds, after the last the last, between them the
// weights, and a series of one row uses that row; group 3, the second inflow group, reads the
// column n + NoSizes.
TEST_F(SedimentInflow, TimeiRowsGiveDischargesAndConcentrations)
{
    const struct {
        const char* name;
        int rows;
        double time, w;                                   // weight of the row before
        int before, after;
    } cases[] = {{"before the first row", 3, 50.0, 1.0, 0, 1}, {"between", 3, 150.0, 0.5, 0, 1},
                 {"after the last row", 3, 500.0, 0.0, 1, 2}, {"one row", 1, 500.0, 1.0, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Channel();
        if (k.rows == 3) Timei({100.0, 200.0, 400.0});
        else Timei({100.0});
        stime = k.time;
        SetSedimentInflowSingleSize();
        auto at = [&](double a, double b) { return k.w * a + (1.0 - k.w) * b; };
        EXPECT_NEAR(1000.0 * at(TimeiDischarges[k.before][1], TimeiDischarges[k.after][1]), GroupDischarge[1], 1e-9);
        EXPECT_NEAR(1000.0 * at(TimeiDischarges[k.before][3], TimeiDischarges[k.after][3]), GroupDischarge[3], 1e-9);
        const int c1 = Cell(1, 1, 2), c3 = Cell(1, 2, 2);
        EXPECT_NEAR(at(TimeiConcentrations[k.before][1], TimeiConcentrations[k.after][1]), Kappa(Cap, Csource, c1), 1e-15);
        EXPECT_NEAR(at(TimeiConcentrations[k.before][2], TimeiConcentrations[k.after][2]), Kappa(Cap, Csource, c3), 1e-15);
        EXPECT_NEAR(GroupDischarge[1] / 2.0 * Farea[Csurfw[c1]], Cap[c1], 1e-9);
    }
}

// Without timei discharges: the M value of the group and size, else timei row 0; the outflow
// group and the cells behind no group get nothing.
TEST_F(SedimentInflow, MDataSetsOrTheFirstTimeiRowGiveTheConcentration)
{
    Channel(3);
    NoMDataSets = 2;
    InflowConcentration[1].value[2] = 0.003;
    InflowConcentration[3].value[2] = 0.005;
    SetSedimentInflowForSize(2);
    EXPECT_NEAR(0.003, Kappa(CapSize[2], CsourceSize[2], Cell(1, 1, 3)), 1e-15);
    EXPECT_NEAR(0.005, Kappa(CapSize[2], CsourceSize[2], Cell(1, 2, 1)), 1e-15);
    EXPECT_EQ(0.0, CapSize[2][Cell(3, 1, 1)]);
    EXPECT_EQ(0.0, CapSize[2][Cell(2, 1, 1)]);
    EXPECT_DOUBLE_EQ(100.0, GroupDischarge[1]);

    NoMDataSets = 0;
    TimeiConcentrations[0][3] = 0.007;
    SetSedimentInflowForSize(3);
    EXPECT_NEAR(0.007, Kappa(CapSize[3], CsourceSize[3], Cell(1, 1, 3)), 1e-15);
}

// Inflow mass = sum of q Farea dt kappa s; the bottom cell books q Farea at its bed cell (per size
// only size 1); a group of discharge 0 adds nothing and books 0.
TEST_F(SedimentInflow, InflowMassAndBoundaryFluxAreBooked)
{
    Channel(2);
    NoMDataSets = 1;
    InflowConcentration[1].value[1] = InflowConcentration[1].value[2] = 0.002;
    InflowConcentration[3].value[1] = InflowConcentration[3].value[2] = 0.004;
    DischargeGroups[3].discharge = 0.0;
    SetSedimentInflowForSize(2);
    const double mass = 100.0 * 10.0 * 0.002 * SedimentDensity;   // kg
    EXPECT_NEAR(mass, InflowMass, 1e-12);
    EXPECT_NEAR(mass, InflowMassSize[2], 1e-12);
    EXPECT_EQ(0.0, InflowMassSize[1]);
    for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(0.0, BboundaryFlux[b]);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(0.0, CapSize[2][Cell(1, 2, k)]);

    SetSedimentInflowForSize(1);
    const int b = Cbedcell[Cell(1, 1, 1)];
    EXPECT_NEAR(100.0 / 2.0 * Farea[Csurfw[Cell(1, 1, 1)]], BboundaryFlux[b], 1e-12);
    EXPECT_EQ(0.0, BboundaryFlux[Cbedcell[Cell(1, 2, 1)]]);
    EXPECT_NEAR(2.0 * mass, InflowMass, 1e-12);
}

// F 202 1: the log weights of a group add up to its discharge, and a cell centred below
// zb + ks/30 weighs 1e-7. F 202 2: each column measures from its own bed.
TEST_F(SedimentInflow, LogarithmicInflowFollowsTheBedOfTheGroup)
{
    Channel();
    Group(1, 1, {1, 2}, 1, 100.0);
    DischargeGroups[3].noSurfaces = 0;
    NoMDataSets = 1;
    InflowConcentration[1].value[1] = 0.002;
    LogInflowMode = 1;
    LogInflowRoughness = 15.0;                           // zb + ks/30 = 0.5 m: the bottom cells (0.25 m) below
    SetSedimentInflowSingleSize();
    double added = 0.0;
    for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 4; ++k) added += Cap[Cell(1, j, k)];
    EXPECT_NEAR(100.0, added, 1e-9);
    EXPECT_NEAR(1e-7 / std::log(1.5), Cap[Cell(1, 1, 1)] / Cap[Cell(1, 1, 2)], 1e-15);
    EXPECT_NEAR(0.002, Kappa(Cap, Csource, Cell(1, 1, 3)), 1e-15);

    // raise the bed of column (1, 2) by 0.5 m
    for (int k = 1; k <= 4; ++k) Czcenter[Cell(1, 2, k)] += 0.5;
    auto weightsEqual = [&] {
        for (int c = 1; c <= NoCells; ++c) Cap[c] = Csource[c] = 0.0;
        SetSedimentInflowSingleSize();
        return std::fabs(Cap[Cell(1, 1, 3)] - Cap[Cell(1, 2, 3)]) < 1e-12 * Cap[Cell(1, 1, 3)];
    };
    LogInflowRoughness = 0.01;
    EXPECT_FALSE(weightsEqual());                        // F 202 1: both from the lowest bed
    LogInflowMode = 2;
    EXPECT_TRUE(weightsEqual());
}

// inspace: the polynomial at a cell, and the time series interpolated, extrapolated after the
// last time (M < 0), the first set before the first time and for a series of one time.
TEST_F(SedimentInflow, InspacePolynomialsAndTheirTimeSeries)
{
    MaxInspaceTimes = 3;
    Channel();
    InspaceFlag = 1;
    const double a[11] = {0, 1e-3, 1e-4, 2e-4, 3e-4, 1e-5, 2e-5, 3e-5, 4e-5, 5e-5, 6e-5};
    for (int m = 1; m <= 10; ++m) InspaceProfiles[1][m] = a[m];
    GroupDischarge[1] = 100.0;
    GroupDischarge[3] = 60.0;
    SetSedimentInflowSingleSize();
    const int c = Cell(1, 2, 3);
    const double x = Cxcenter[c], y = Cycenter[c], d = 2.0 - Czcenter[c];
    const double expected = a[1] + a[2] * x + a[3] * y + a[4] * d + a[5] * x * x + a[6] * y * y + a[7] * d * d +
                            a[8] * x * y + a[9] * x * d + a[10] * y * d;
    EXPECT_NEAR(expected, Kappa(Cap, Csource, c), 1e-15);
    EXPECT_NEAR(60.0 / 2.0 * Farea[Csurfw[c]], Cap[c], 1e-9);

    NoInspaceTimes = 2;
    InspaceTimes[1] = 100.0, InspaceTimes[2] = 200.0;
    InspaceConcentrations[1][1][1] = 0.001;
    InspaceConcentrations[2][1][1] = 0.002;
    const struct {
        int times;
        double time, kappa;
    } cases[] = {{2, 50.0, 0.001}, {2, 150.0, 0.0015}, {2, 300.0, 0.003}, {1, 300.0, 0.001}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.time);
        NoInspaceTimes = k.times;
        stime = k.time;
        for (int e = 1; e <= NoCells; ++e) Cap[e] = Csource[e] = 0.0;
        SetSedimentInflowSingleSize();
        EXPECT_NEAR(k.kappa, Kappa(Cap, Csource, c), 1e-15);
    }
}

// A concentration of 1.5: the two lines and exit -1, in the process log for one size and in the
// shared boogie per size.
TEST_F(SedimentInflow, ImplausibleInspaceConcentrationEndsTheRun)
{
    MaxInspaceTimes = 0;
    Channel(2);
    InspaceFlag = 1;
    InspaceProfiles[1][1] = InspaceProfiles[2][1] = 1.5;
    const int c = Cell(1, 1, 4);
    char where[96];
    std::snprintf(where, sizeof where, "Location xyz coordinates: (%lf,%lf,%lf)", Cxcenter[c], Cycenter[c], Czcenter[c]);

    EXPECT_EQ(-1, ExitCodeOf([] { SetSedimentInflowForSize(2); }));
    EXPECT_EQ("Probable error in inspace file. Concentration for size 2 is 1.5\n" + std::string(where),
              dir.Read("boogie"));

    ResetStore();
    Channel(1);
    InspaceFlag = 1;
    InspaceProfiles[1][1] = 1.5;
    EXPECT_EQ(-1, ExitCodeOf([] { SetSedimentInflowSingleSize(); }));
    EXPECT_TRUE(Contains(Log(), "Probable error in inspace file. Concentration for size 1 is 1.5\n" + std::string(where)))
        << Log();
}

// More than 20 sizes end with -2; a size or column past a table ends naming the table.
TEST_F(SedimentInflow, SizesBeyondTheTablesAreRefused)
{
    Channel(21);
    EXPECT_EQ(-2, ExitCodeOf([] { SetSedimentInflowForSize(1); }));
    EXPECT_TRUE(Contains(Log(), "Error in MPI boundary conditions: recompile for more than 20 sediment sizes\n\n"));

    const struct {
        const char* name;
        int sizes, mSets, timei, inspace;
        const char* message;
    } cases[] = {
        {"M record", 20, 1, 0, 0, "size 20 is beyond the 20 entries (0 to 19) of an M data set"},
        {"timei row", 10, 0, 1, 0, "timei concentration column 20 (size 10 of inflow group 3)"},
        {"timei row 0", 20, 0, 0, 0, "size 20 is beyond the 20 columns (0 to 19) of timei row 0"},
        {"inspace", 20, 0, 0, 1, "size 20 is beyond the inspace tables, which hold sizes 1 to 19"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Channel(k.sizes);
        NoMDataSets = k.mSets;
        InspaceFlag = k.inspace;
        if (k.timei) Timei({100.0, 200.0});
        EXPECT_EQ(1, ExitCodeOf([] { SetSedimentInflowForSize(1); }));
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
    }
}

}  // namespace
