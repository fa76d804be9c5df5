// Inflow and outflow conditions on a box channel: the standard inflow terms of every equation,
// the discharge sign rules, the discharges from the records and from the timei series, the
// outflow rating and the balancing discharge, the logarithmic, cyclic and measured profiles,
// and the single-process interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

// A 3 x 2 channel, 3 m long, 2 m wide and 1 m deep, two 0.5 m cells per column: group 1 flows
// in through the west end (4 faces, 2 m2), group 2 flows out through the east end.
const BoxChannel Channel{.ni = 3, .nj = 2, .nk = 2, .length = 3.0, .width = 2.0, .depth = 1.0};

int CellOf(int i, int j, int k) { return BoxCell(Channel, i, j, k); }

class BoundaryConditions : public StoreTest {
protected:
    // Groups 1 (inflow, 200 l/s) and 2 (outflow) on the channel ends, listed by the column index.
    void Build(double inflow = 200.0)
    {
        DischargeGroup& in = DischargeGroups[1];
        in.type = 1, in.discharge = inflow, in.k = 0.003, in.epsilon = 0.0004;
        in.xyno = 2, in.x[0] = 0.0, in.y[0] = 0.5, in.x[1] = 0.0, in.y[1] = 1.5;
        DischargeGroup& out = DischargeGroups[2];
        out.type = 0, out.discharge = 1.0;
        out.xyno = 2, out.x[0] = 3.0, out.y[0] = 0.5, out.x[1] = 3.0, out.y[1] = 1.5;
        BuildBoxChannel(Channel);
        ASSERT_EQ(4, DischargeGroups[1].noSurfaces);
        ASSERT_EQ(4, DischargeGroups[2].noSurfaces);
    }
    static void Assemble(int equation)
    {
        Equation = equation;
        std::fill(Cap, Cap + MaxCeller, 0.0);
        std::fill(Csource, Csource + MaxCeller, 0.0);
        boundary();
    }
    // Cells of the west (i = 1) or east (i = 3) end.
    static std::vector<int> EndCells(int i)
    {
        return {CellOf(i, 1, 1), CellOf(i, 1, 2), CellOf(i, 2, 1), CellOf(i, 2, 2)};
    }
    static double CapSum()
    {
        double sum = 0.0;
        for (int c = 1; c <= NoCells; ++c) sum += Cap[c];
        return sum;
    }
    ~BoundaryConditions() override { ProcessCount = 1; }
};

TEST_F(BoundaryConditions, StandardInflowImposesTheMeanVelocityAndTheGroupTurbulence)
{
    Build();
    // 200 l/s through 2 m2: 0.1 m/s along +x; every equation sees a mass flow of 200 kg/s.
    const struct { int equation; double value; } cases[] = {{1, 0.1}, {2, 0.0}, {3, 0.0}, {5, 0.003}, {6, 0.0004}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.equation);
        Assemble(k.equation);
        EXPECT_NEAR(200.0, CapSum(), 1e-9);
        for (int c : EndCells(1)) {
            EXPECT_NEAR(50.0, Cap[c], 1e-9) << "cell " << c;
            EXPECT_NEAR(k.value, Csource[c] / Cap[c], 1e-12) << "cell " << c;
        }
        for (int c = 1; c <= NoCells; ++c) {
            const bool west = Ccellw[c] == 0, east = Ccelle[c] == 0;
            EXPECT_EQ(west ? 1 : east ? -2 : 0, Cgroup[c]) << "cell " << c;
            if (!west) {
                EXPECT_EQ(0.0, Cap[c]) << "cell " << c;
            }
        }
    }

    // Group 2 turned into an inflow of 100 l/s through the east end: 0.05 m/s along -x.
    DischargeGroups[2].type = 1, DischargeGroups[2].discharge = 100.0;
    Assemble(1);
    for (int c : EndCells(3)) {
        EXPECT_EQ(2, Cgroup[c]) << "cell " << c;
        EXPECT_NEAR(-0.05, Csource[c] / Cap[c], 1e-12) << "cell " << c;
    }
}

TEST_F(BoundaryConditions, InflowGroupOfDischargeZeroIsSkippedAndANegativeOneIsAnOutflow)
{
    const struct { double discharge; int mark; double cap; } cases[] = {
        {0.0, 0, 0.0}, {-50.0, -1, 0.0}, {50.0, 1, 12.5}};
    Build();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.discharge);
        DischargeGroups[1].discharge = k.discharge;
        std::fill(Cgroup, Cgroup + MaxCeller, 7);
        Assemble(1);
        EXPECT_DOUBLE_EQ(k.discharge, GroupDischarge[1]);
        for (int c : EndCells(1)) {
            EXPECT_EQ(k.mark, Cgroup[c]) << "cell " << c;
            EXPECT_NEAR(k.cap, Cap[c], 1e-9) << "cell " << c;
        }
    }
}

TEST_F(BoundaryConditions, GroupDischargeFollowsTheRecordsOrTheTimeiSeries)
{
    TimeStep = 1.0;                                  // transient: the timei tables exist
    Build();
    DischargeGroups[3].discharge = 70.0;             // no surfaces

    SetGroupDischarges();
    EXPECT_DOUBLE_EQ(200.0, GroupDischarge[1]);
    EXPECT_DOUBLE_EQ(1.0, GroupDischarge[2]);
    EXPECT_DOUBLE_EQ(70.0, GroupDischarge[3]);

    // Rows at 10, 20 and 40 s: group 1 1, 2, 4 m3/s; group 2 from 0.5 m3/s; group 3 9 m3/s.
    const double times[] = {10.0, 20.0, 40.0}, q1[] = {1.0, 2.0, 4.0};
    for (int r = 0; r < 3; ++r) {
        TimeiTimes[r] = times[r];
        TimeiDischarges[r][1] = q1[r];
        TimeiDischarges[r][2] = 0.5 + q1[r];
        TimeiDischarges[r][3] = 9.0;
    }
    TimeiDischargesInUse = 1;
    const struct { const char* what; int rows; double time, expected; } cases[] = {
        {"between rows", 3, 15.0, 1500.0},
        {"on a row", 3, 20.0, 2000.0},
        {"between the last two rows", 3, 30.0, 3000.0},
        {"before the first row: the first two rows extrapolated", 3, 5.0, 500.0},
        {"on the last row", 3, 40.0, 4000.0},
        {"after the last row", 3, 50.0, 4000.0},
        {"one row, before it", 1, 5.0, 1000.0},
        {"one row, after it", 1, 50.0, 1000.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        NoTimeiSteps = k.rows;
        stime = k.time;
        GroupDischarge[3] = -1.0;
        Assemble(1);
        EXPECT_NEAR(k.expected, GroupDischarge[1], 1e-9);
        EXPECT_NEAR(k.expected + 500.0, GroupDischarge[2], 1e-9);   // group 2 is always interpolated
        EXPECT_EQ(-1.0, GroupDischarge[3]);                        // a group without surfaces is not
        EXPECT_NEAR(k.expected, CapSum(), 1e-6);                    // the inflow carries the discharge in force
    }
    stime = 0.0;
}

TEST_F(BoundaryConditions, OutflowRulesCombineTheRecordAndTheBalancingDischarge)
{
    Build(300.0);
    // Steady, no stored water released: the balancing outflow of group 2 is group 1's 300 l/s.
    RatingLowerFactor = 0.5, RatingUpperFactor = 2.0;
    const struct { int mode; double record, expected; } cases[] = {
        {0, 100.0, 100.0}, {1, 100.0, 100.0}, {2, 100.0, 300.0}, {3, 100.0, 300.0}, {3, 500.0, 500.0},
        {7, 100.0, 300.0}, {4, 100.0, 100.0}, {4, 500.0, 300.0},
        {5, 100.0, 200.0},   // capped at twice the record
        {6, 400.0, 300.0},   // inside the band 200..800
        {6, 1000.0, 500.0},  // raised to half the record
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << k.mode << ", record " << k.record);
        DischargeRatingMode = k.mode;
        DischargeGroups[2].discharge = k.record;
        Assemble(1);
        EXPECT_NEAR(k.expected, GroupDischarge[2], 1e-9);
    }
}

TEST_F(BoundaryConditions, BalancingDischargeKeepsTheWaterBalanceAndIsNeverNegative)
{
    Build(300.0);
    const struct {
        const char* what;
        double group3;
        int g7;                      // G 7 first integer of group 3
        double volumeChange, timeStep, updateTime, expected;
    } cases[] = {
        {"inflows add", 50.0, 0, 0.0, 1e-20, 0.0, 350.0},
        {"a G 7 group counts as an outflow", 50.0, 1, 0.0, 1e-20, 0.0, 250.0},
        {"more out than in", 400.0, 1, 0.0, 1e-20, 0.0, 0.0},
        {"2 m3 released over a 10 s step", 0.0, 0, 2.0, 10.0, 0.0, 500.0},
        {"over 10 s between surface updates", 0.0, 0, 2.0, 1.0, 10.0, 500.0},
        {"20 m3 stored over 10 s", 0.0, 0, -20.0, 10.0, 0.0, 0.0},
        {"no time step, no update interval", 0.0, 0, 2.0, 0.0, 0.0, 300.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        GroupDischarge[1] = 300.0, GroupDischarge[2] = 123.0, GroupDischarge[3] = k.group3;
        for (int g = 4; g <= 9; ++g) GroupDischarge[g] = 0.0;
        G7Records[3].integers[0] = k.g7;
        WaterVolumeChange = k.volumeChange;
        TimeStep = k.timeStep;
        SurfaceUpdateTimeOld = 5.0, SurfaceUpdateTime = 5.0 + k.updateTime;
        EXPECT_NEAR(k.expected, ComputeBalancingDischarge(2), 1e-9);
    }
}

TEST_F(BoundaryConditions, SteadyRunWithABalancingOutflowHasAFiniteDischarge)
{
    Build(300.0);
    DischargeRatingMode = 2;
    TimeStep = 0.0;                                  // steady, fixed lid: no surface-update interval
    WaterVolumeChange = 0.5;
    Assemble(1);
    EXPECT_TRUE(std::isfinite(GroupDischarge[2]));
    EXPECT_DOUBLE_EQ(300.0, GroupDischarge[2]);
}

TEST_F(BoundaryConditions, LogarithmicInflowFollowsTheProfileAndCarriesTheDischarge)
{
    Build();
    LogInflowRoughness = 0.01;
    // Column j = 2 of the inflow end stands 0.5 m higher: its own bed with mode 2.
    for (int k = 1; k <= 2; ++k) Czcenter[CellOf(1, 2, k)] += 0.5;
    const struct { int mode; double bedOfRaisedColumn; } cases[] = {{1, 0.0}, {2, 0.5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        LogInflowMode = k.mode;
        Assemble(1);
        EXPECT_NEAR(200.0, CapSum(), 1e-9);
        for (int j = 1; j <= 2; ++j) {
            const double bed = (j == 2) ? k.bedOfRaisedColumn : 0.0;
            const int lower = CellOf(1, j, 1), upper = CellOf(1, j, 2);
            const double expectedRatio = std::log(30.0 * (Czcenter[upper] - bed) / 0.01) /
                                         std::log(30.0 * (Czcenter[lower] - bed) / 0.01);
            EXPECT_NEAR(expectedRatio, (Csource[upper] / Cap[upper]) / (Csource[lower] / Cap[lower]), 1e-12);
            EXPECT_EQ(1, Cgroup[lower]);
        }
        // The velocity is 0.001 q, the mass flux per area: Csource = 0.001 Cap^2 / A.
        const int c = CellOf(1, 1, 1);
        EXPECT_NEAR(0.001 * Cap[c] / 0.5, Csource[c] / Cap[c], 1e-12);
    }
}

TEST_F(BoundaryConditions, LogarithmicInflowWithoutAPositiveRoughnessIsRefused)
{
    Build();
    LogInflowMode = 1;
    for (double ks : {0.0, -2.0}) {
        SCOPED_TRACE(ks);
        LogInflowRoughness = ks;
        const std::size_t logged = Log().size();
        EXPECT_EQ(1, ExitCodeOf([] { Assemble(1); }));
        const std::string message = Log().substr(logged);
        EXPECT_TRUE(Contains(message, "F 202") && Contains(message, "F 16")) << message;
    }
}

TEST_F(BoundaryConditions, CyclicInflowTakesTheProfilesOfTheLastCrossSection)
{
    Build();
    CyclicInterval = 5;
    metric();                                        // levels of the inflow faces
    // Outlet columns (i = 3): U 0.2 and 0.4 at the bed, 0.4 and 0.8 on top: averages 0.3, 0.6.
    const double bedU[] = {0.2, 0.4}, topU[] = {0.4, 0.8};
    for (int j = 1; j <= 2; ++j) {
        Cu[CellOf(3, j, 1)] = bedU[j - 1], Cu[CellOf(3, j, 2)] = topU[j - 1];
        Ck[CellOf(3, j, 1)] = Ck[CellOf(3, j, 2)] = 0.01;
    }
    Iter = 1;
    Assemble(1);                                     // averages, then the standard treatment
    EXPECT_NEAR(0.3, CyclicU[1], 1e-12);
    EXPECT_NEAR(0.6, CyclicU[2], 1e-12);
    EXPECT_TRUE(Contains(Log(), "U, K, E (2) = 0.600000 0.010000 0.000000\n")) << Log();
    for (int c : EndCells(1)) EXPECT_NEAR(0.1, Csource[c] / Cap[c], 1e-12);

    for (int c : EndCells(3)) Cu[c] = 5.0;           // not averaged again before Iter 5
    Iter = 2;
    for (int equation : {1, 2, 5}) {
        SCOPED_TRACE(equation);
        Assemble(equation);
        EXPECT_NEAR(200.0, CapSum(), 1e-9);
        for (int j = 1; j <= 2; ++j) {
            const double expected[] = {0.0, equation == 1 ? 0.3 : equation == 5 ? 0.01 : 0.0,
                                       equation == 1 ? 0.6 : equation == 5 ? 0.01 : 0.0};
            for (int k = 1; k <= 2; ++k) {
                const int c = CellOf(1, j, k);
                EXPECT_NEAR(expected[k], Csource[c] / Cap[c], 1e-12) << "cell " << c;
                EXPECT_EQ(1, Cgroup[c]);
            }
        }
        for (int c : EndCells(3)) EXPECT_EQ(-2, Cgroup[c]);
    }
    Iter = 0;
}

TEST_F(BoundaryConditions, InflowFileFeedsGroupOneUntilItsPointsEnd)
{
    Build();
    // Two points: the first column of the list (top cell first) takes point 2, the second
    // column would take point 3 and is left without inflow and without marks.
    NoInflowPoints = 2, NoInflowLevels = 1;
    InflowU[2][1] = 0.25, InflowV[2][1] = 0.05, InflowK[2][1] = 0.002, InflowEps[2][1] = 0.0003;
    metric();                                        // levels of the inflow faces
    const int bed = CellOf(1, 1, 1), top = CellOf(1, 1, 2);
    const struct { int equation; double value; } cases[] = {{1, 0.25}, {2, 0.0}, {5, 0.002}, {6, 0.0003}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.equation);
        Assemble(k.equation);
        EXPECT_NEAR(50.0, Cap[bed], 1e-9);           // 200 l/s over 2 m2, a 0.5 m2 face
        EXPECT_NEAR(50.0, Cap[top], 1e-9);
        EXPECT_NEAR(k.value, Csource[bed] / Cap[bed], 1e-12);   // file level 1: the bed cell
        EXPECT_EQ(0.0, Csource[top]);                // level 2 is beyond the file's levels
        EXPECT_EQ(1, Cgroup[bed]);
        EXPECT_EQ(1, Cgroup[top]);
        for (int c : {CellOf(1, 2, 1), CellOf(1, 2, 2)}) {
            EXPECT_EQ(0, Cgroup[c]);
            EXPECT_EQ(0.0, Cap[c]);
        }
        for (int c : EndCells(3)) EXPECT_EQ(-2, Cgroup[c]);
    }
}

// With one process the interface rows are not touched; an equation without a variable of its
// own (here the pressure correction) sends nothing even with several processes.
TEST_F(BoundaryConditions, SingleProcessLeavesTheInterfaceRowsAlone)
{
    Build();
    const int n = InterfaceBufferCapacity;
    ASSERT_GT(n, 0);
    for (int e = 0; e < 7; ++e) std::fill(UpstreamInterfaceValues[e], UpstreamInterfaceValues[e] + n, 3.5);
    std::fill(UpstreamInterfaceCoef, UpstreamInterfaceCoef + n, 4.5);
    for (int equation : {1, 2, 3, 5, 6}) Assemble(equation);
    for (int e = 0; e < 7; ++e)
        EXPECT_TRUE(std::all_of(UpstreamInterfaceValues[e], UpstreamInterfaceValues[e] + n,
                                [](double v) { return v == 3.5; }));
    EXPECT_TRUE(std::all_of(UpstreamInterfaceCoef, UpstreamInterfaceCoef + n, [](double v) { return v == 4.5; }));

    ProcessCount = 2;
    EXPECT_FALSE(ExitCodeOf([] { Assemble(4); }));
}

}  // namespace
