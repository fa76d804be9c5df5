// The steps of one SIMPLE iteration on boxes of unit cells: the continuity defect with the group
// discharges in force, the p' coefficients, diagonal, solve, reference shift and corrections, the
// pressure limiter, the boundary-and-source assembly and the report of a bad U coefficient.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/continuity_defect.h"
#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
#include "helpers/text.h"
#include "physics/boundary_sources.h"
#include "physics/unit_box_fixture.h"
#include "solver/equation_system.h"

namespace {

class SimpleStep : public UnitBoxTest {
protected:
    SimpleStep() { Allocate(); }
    ~SimpleStep() override { ResetFlowDriverState(); }
};

using SimpleContinuityDefect = SimpleStep;
using SimplePressureCorrection = SimpleStep;
using SimpleSources = SimpleStep;

TEST_F(SimpleContinuityDefect, IsTheNetMassInflowOfEveryCell)
{
    Box(2, 2, 2);
    Geometry();
    // Random fluxes on the inner faces; the defect of a cell is what flows in minus what flows out.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> flux(-1.0, 1.0);
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = Fcell1[s] > 0 && Fcell2[s] > 0 ? flux(random) : 0.0;
    ComputeContinuityDefect();
    for (int c = 1; c <= NoCells; ++c) {
        double in = 0.0;
        for (int s = 1; s <= NoSurfaces; ++s) in += Fcell2[s] == c ? Fflux[s] : Fcell1[s] == c ? -Fflux[s] : 0.0;
        EXPECT_NEAR(in, Csource[c], 1e-14) << "cell " << c;
    }

    // A row of three cells: the middle one passes 1 kg/s on, the last only receives it.
    ResetStore();
    Allocate();
    Box(3, 1, 1);
    Geometry();
    Fflux[Csurfe[Cell(0, 0, 0)]] = Fflux[Csurfe[Cell(1, 0, 0)]] = 1.0;
    ComputeContinuityDefect();
    EXPECT_DOUBLE_EQ(-1.0, Csource[Cell(0, 0, 0)]);
    EXPECT_DOUBLE_EQ(0.0, Csource[Cell(1, 0, 0)]);
    EXPECT_DOUBLE_EQ(1.0, Csource[Cell(2, 0, 0)]);
}

TEST_F(SimpleContinuityDefect, GroupCellsCarryTheDischargeInForceWithTheOutflowRating)
{
    Box(3, 1, 1);
    Geometry();
    // 2 l/s in through the west face of the first cell, out through the east face of the last.
    const int in = Cell(0, 0, 0), out = Cell(2, 0, 0);
    DischargeGroup& g1 = DischargeGroups[1];
    g1.type = 1, g1.discharge = 2.0, g1.noSurfaces = 1, g1.surfaces[0] = Csurfw[in];
    DischargeGroup& g2 = DischargeGroups[2];
    g2.type = 0, g2.discharge = 0.5, g2.noSurfaces = 1, g2.surfaces[0] = Csurfe[out];
    const struct { const char* what; int rating; double outflow, net; } cases[] = {
        {"record discharges", 0, 0.5, 1.5},
        {"F 287 2: the outflow balances the inflow", 2, 2.0, 0.0},
        {"F 287 4: the smaller of record and balance", 4, 0.5, 1.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        DischargeRatingMode = k.rating;
        ComputeContinuityDefect();
        EXPECT_DOUBLE_EQ(2.0, Csource[in]);
        EXPECT_DOUBLE_EQ(0.0, Csource[Cell(1, 0, 0)]);
        EXPECT_DOUBLE_EQ(-k.outflow, Csource[out]);
        EXPECT_DOUBLE_EQ(k.outflow, GroupDischarge[2]);
        EXPECT_DOUBLE_EQ(k.net, NetGroupDischarge);
    }
}

TEST_F(SimpleContinuityDefect, LevelChangeWithoutATimeStepIsRefused)
{
    Box(1, 1, 1);
    Geometry();
    WaterLevelChangeMode = 2;
    EXPECT_EQ(1, ExitCodeOf([] { ComputeContinuityDefect(); }));
    EXPECT_TRUE(EndsWith(Log(), "Error for F 271 in control: the water-level change 2 needs a time step (F 17, F 33) "
                                "above 1e-8 s, given 1e-20\n"));
}

TEST_F(SimplePressureCorrection, CoefficientIsThousandTimesAreaSquaredWithTheInterpolatedInvAp)
{
    Box(2, 1, 1);
    Geometry();
    const int c1 = Cell(0, 0, 0), c2 = Cell(1, 0, 0), s = Csurfe[c1];
    Fdist1[s] = 0.2, Fdist2[s] = 0.6;                // each cell weighted by the other's half width
    CinvAp[c1] = 0.004, CinvAp[c2] = 0.001;
    for (double* a : {Cae, Caw, Can, Cas, Cat, Cab}) Fill(a, -10.0);
    SetPressureCorrectionCoefficients();
    const double expected = (0.2 * 0.001 + 0.6 * 0.004) / 0.8 * 1000.0 * 1.0 * 1.0;   // A = 1 m2
    EXPECT_DOUBLE_EQ(expected, Cae[c1]);
    EXPECT_DOUBLE_EQ(expected, Caw[c2]);
    for (double* a : {Can, Cas, Cat, Cab}) {            // faces with one cell couple nothing
        EXPECT_EQ(0.0, a[c1]);
        EXPECT_EQ(0.0, a[c2]);
    }
    EXPECT_EQ(0.0, Caw[c1]);
    EXPECT_EQ(0.0, Cae[c2]);
}

// Two cells with 0.001 m/s along x: 1 kg/s crosses their face and nothing leaves the pair, so
// p' must take that flux back. With CinvAp 0.002 the coefficient is 2 kg/s per Pa, and the sweeps
// from p' = 0 settle at p'1 = -0.5 Pa, p'2 = 0, shifted by -0.001 Pa to the reference cell.
TEST_F(SimplePressureCorrection, CorrectionsTakeTheDefectBackAndMovePressureByTheRelaxedPCorrection)
{
    const struct { int special; double p1, p2, pres1, pres2, flux, u; } cases[] = {
        {0, -0.501, -0.001, 5.0 + 0.3 * -0.501, 5.0 + 0.3 * -0.001, 0.0, 0.0},
        {100, -0.001, -0.001, -0.2, 0.2, 1.0, 0.001},     // F 258 100: Pres := 0.2 Csource
        {101, -0.001, -0.001, 4.8, 5.2, 1.0, 0.001},      // 101: Pres += 0.2 Csource
        {1, -0.001, -0.001, 5.0, 5.0, 1.0, 0.001},        // other values: nothing
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.special);
        ResetStore();
        Allocate();
        Box(2, 1, 1);
        Geometry();
        const int c1 = Cell(0, 0, 0), c2 = Cell(1, 0, 0), s = Csurfe[c1];
        ASSERT_EQ(CfOwn, Cf);
        ResidualNorm[4] = 1.0;
        RelaxPressure = 0.3;
        PressureCorrectionSpecial = k.special;
        for (int c : {c1, c2}) {
            Cu[c] = 0.001;
            CinvAp[c] = 0.002;
            Pres[c] = 5.0;
        }
        SolvePressureCorrection(1);
        EXPECT_EQ(4, Equation);
        EXPECT_DOUBLE_EQ(-1.0, Csource[c1]);
        EXPECT_DOUBLE_EQ(1.0, Csource[c2]);
        EXPECT_DOUBLE_EQ(2.0, Cap[c1]);
        EXPECT_DOUBLE_EQ(2.0, MaxResidual[4]);         // |-1| + |1| kg/s over a norm of 1
        EXPECT_NEAR(k.p1, Cf[c1], 1e-15);
        EXPECT_NEAR(k.p2, Cf[c2], 1e-15);
        EXPECT_NEAR(k.pres1, Pres[c1], 1e-15);
        EXPECT_NEAR(k.pres2, Pres[c2], 1e-15);
        EXPECT_NEAR(k.flux, Fflux[s], 1e-13);
        EXPECT_NEAR(k.u, Cu[c1], 1e-16);
        EXPECT_NEAR(k.u, Cu[c2], 1e-16);
        EXPECT_DOUBLE_EQ(0.0, Cont);
        EXPECT_DOUBLE_EQ(1.0, DefMax);
        EXPECT_EQ(c1, DefMaxCell);
    }
}

// A lone cell, all its faces walls: its p' diagonal is 1e-20 on the sequential path and 1 on the
// threaded one (F 206 > 0 unless the eighth G 50 value is 1).
TEST_F(SimplePressureCorrection, CellWithoutNeighboursKeepsTheCentralCoefficientOfItsPath)
{
    Box(1, 1, 1);
    Geometry();
    ResidualNorm[4] = 1.0;
    const struct { int threads, eighth; double cap; } cases[] = {{0, 0, 1e-20}, {2, 0, 1.0}, {2, 1, 1e-20}, {2, 2, 1.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 206 " << k.threads << ", G 50 eighth value " << k.eighth);
        NumThreads = k.threads;
        ThreadSwitches[7] = k.eighth;
        SolvePressureCorrection(1, PressureStepCaller::WaterFlowDriver);
        EXPECT_EQ(k.cap, Cap[1]);
        EXPECT_DOUBLE_EQ(-0.001, Cf[1]);             // the reference cell itself
    }
}

// The storage of a moving surface stays on the p' diagonal of a transient run: F 36 50 takes the
// top-face term Barea^2 1000 CinvAp on the top cell (its top face carries that cell's velocity
// flux), F 284 1 spreads Barea 0.3 10 / (2 9.81 0.05) over both cells of the column; a fixed lid
// and a steady run keep the plain sum of the neighbour coefficients.
TEST_F(SimplePressureCorrection, SurfaceStorageStaysOnTheCentralCoefficient)
{
    const double spread = 1.0 * 0.3 * 10 / (2 * 9.81 * 0.05);
    const struct { int method, storage; double dt, bottom, top; } cases[] = {
        {50, 0, 0.05, 0.0, 1000.0 * 0.002}, {2, 1, 0.05, spread, spread}, {0, 1, 0.05, 0.0, 0.0}, {50, 0, 0.0, 0.0, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 36 " << k.method << ", F 284 " << k.storage << ", dt " << k.dt);
        ResetStore();
        Allocate();
        Box(1, 1, 2);
        Geometry();
        const int bottom = Cell(0, 0, 0), top = Cell(0, 0, 1);
        ASSERT_EQ(top, Ccellt[bottom]);
        ASSERT_EQ(bottom, Bcellt[Cbedcell[bottom]]);
        Barea[Cbedcell[bottom]] = 1.0;
        FreeSurfaceMethod = k.method, SurfaceStorageMode = k.storage, TimeStep = k.dt;
        RelaxPressure = 0.3, InnerIterations = 10;
        Fill(CinvAp, 0.002);
        SetPressureCorrectionCoefficients();
        AssemblePressureCorrectionDiagonal();
        const double between = Cat[bottom];                  // 1000 A^2 CinvAp of the face between them
        EXPECT_DOUBLE_EQ(2.0, between);
        EXPECT_DOUBLE_EQ(between + k.bottom, Cap[bottom]);
        EXPECT_DOUBLE_EQ(between + k.top, Cap[top]);
    }
}

// A corner cell of a flat 3 x 3 grid has two horizontal neighbours and is limited to within
// t = 9810 F136 (0.5 + 0.5) of the neighbour nearest in pressure; a cell with three is not limited.
TEST_F(SimplePressureCorrection, SingleLayerLimiterClampsToTheNearestNeighbourAndOnATieToTheFirstOfSNWE)
{
    const double t = 9810.0 * 1e-5;
    const struct { const char* what; double east, north, corner; } cases[] = {
        {"north nearer", 1.0, -0.5, -0.5 + t},
        {"east nearer", 1.0, -2.0, 1.0 - t},
        {"tie: north before east", 1.0, -1.0, -1.0 + t},
        {"within the limit", 0.05, -1.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        Allocate();
        Box(3, 3, 1);
        Geometry();
        SingleLayerPressureLimit = 1e-5;
        Fill(Pres, 0.0);
        const int corner = Cell(0, 0, 0), east = Cell(1, 0, 0), north = Cell(0, 1, 0);
        Pres[east] = k.east;
        Pres[north] = k.north;
        Pres[Cell(1, 1, 0)] = 50.0;                  // the middle cell: four neighbours, never limited
        LimitSingleLayerPressures();
        EXPECT_NEAR(k.corner, Pres[corner], 1e-12);
        EXPECT_EQ(50.0, Pres[Cell(1, 1, 0)]);
    }
}

TEST_F(SimpleSources, SourcesOfLaterWorkAreRefusedByTheirDataSets)
{
    const struct { const char* what; int equation; void (*set)(); const char* message; } cases[] = {
        {"F 316 1 with one process: no neighbours", 1, [] { InterfacePressureCoupling = 1; }, nullptr},
        {"F 316 2 with one process: no neighbours", 2, [] { InterfacePressureCoupling = 2; }, nullptr},
        {"F 52 on V: wind stress", 2, [] { Wind[0] = 3.5; }, nullptr},
        {"F 67 without F 40: no density-gradient source", 3, [] { TemperatureComponent = 1; }, nullptr},
        {"F 51: Coriolis sources", 1, [] { CoriolisFlag = 1; }, nullptr},
        {"F 18 on W: sediment buoyancy", 3, [] { SedimentBuoyancyFactor = 0.5; }, nullptr},
        {"F 52 on W: no wind stress", 3, [] { Wind[0] = 3.5; }, nullptr},
        {"F 18 on U: no sediment buoyancy", 1, [] { SedimentBuoyancyFactor = 0.5; }, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        Allocate();
        Box(1, 1, 1);
        Geometry();
        k.set();
        Equation = k.equation;
        const SolvedVariable solved(k.equation == 1 ? Cu : k.equation == 2 ? Cv : Cw);
        const std::optional<int> code = ExitCodeOf([] { ApplyBoundaryConditionsAndSources(); });
        if (!k.message) {
            EXPECT_FALSE(code);
            continue;
        }
        EXPECT_EQ(1, code);
        EXPECT_TRUE(EndsWith(Log(), std::string("Error: ") + k.message + " is not available in this build\n")) << Log();
    }
}

// Doubling keeps the solution: Cap and Csource grow by the same multiple of the current value.
TEST_F(SimpleSources, SteepBedNeighboursAreDoubledOnceForEverySteepCellAfterTheDeadEndDiagonal)
{
    Box(3, 1, 1);
    Geometry();
    const int c[3] = {Cell(0, 0, 0), Cell(1, 0, 0), Cell(2, 0, 0)};
    const double phi[3] = {1.0, 2.0, 3.0};
    for (int n = 0; n < 3; ++n) {
        Cu[c[n]] = phi[n];
        Cap[c[n]] = 1.0;
        Csource[c[n]] = 0.0;
        Barea[Cbedcell[c[n]]] = n < 2 ? 2.0 : 1.0;   // columns of the first two cells 2 m2 over a 1 m2 bed face
    }
    SteepBedDiagonal = 3;
    ExtraDiagonalFlag = 1;
    Cdeadend[c[2]] = 1;
    Equation = 1;
    const SolvedVariable solved(Cu);
    ApplyBoundaryConditionsAndSources();
    // own doubling and the neighbour's; the dead end's 1 + 1000 V doubled once, as a neighbour
    const double cap[3] = {4.0, 4.0, 2002.0}, source[3] = {3.0 * 1.0, 3.0 * 2.0, 1001.0 * 3.0};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_DOUBLE_EQ(cap[n], Cap[c[n]]);
        EXPECT_DOUBLE_EQ(source[n], Csource[c[n]]);
    }
}

TEST_F(SimpleSources, BadUCentralCoefficientEndsTheRunWithTheCellsReport)
{
    Box(1, 1, 1);
    Geometry();
    WallLawType = 1;                                 // no wall friction: nothing puts anything on the diagonal
    TurbulenceModel = 4;
    ResidualNorm[1] = 1.0;
    EXPECT_EQ(1, ExitCodeOf([] { SolveVelocityComponents(1); }));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Error 2, Cap(1) = 0.000000e+00\nVelocities: 0.000000e+00 0.000000e+00 0.000000e+00\n"
                           "Volume = 1.000000e+00, Ckdist = 5.000000e-01\nNeighbour indexes: 0 0 0 0 0 0\n"))
        << log;
    EXPECT_TRUE(EndsWith(log, "Bed level: 0.000000e+00\nb = 1, i = 1, j = 1\nWater level: 1.000000e+00\n")) << log;
    EXPECT_STREQ("Error, Cap(1) = 0.000000e+00\n", StatusLine);
    EXPECT_EQ(1, StopFlag);
}

}  // namespace

// F 74 places the time term of a transient run before (0) or after (1 and 2) the under-relaxation:
// on a lone cell with nothing else on its diagonal, the relaxed term gives r old + (1 - r) u and
// the unrelaxed one the old value itself. F 74 2 keeps the term as 1 does; without it the cell
// would have no central coefficient at all.
TEST_F(SimpleSources, TimeTermOfEveryF74OrderReachesTheMomentumEquation)
{
    const struct { int order; double u; } cases[] = {{0, 0.8 * 0.3}, {1, 0.3}, {2, 0.3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.order);
        ResetStore();
        TimeStep = 1.0;                                  // transient: the old-value arrays exist
        Allocate();
        Box(1, 1, 1);
        Geometry();
        ResetFlowDriverState();                          // relaxation 0.8 for the velocities
        WallLawType = 1;                                 // no wall friction on the diagonal
        TurbulenceModel = 4;
        ResidualNorm[1] = ResidualNorm[2] = ResidualNorm[3] = 1.0;
        TransientTermOrder = k.order;
        const int c = Cell(0, 0, 0);
        Cu[c] = 0.0;
        Cu_old[c] = 0.3;
        ASSERT_FALSE(ExitCodeOf([] { SolveVelocityComponents(1); })) << Log();
        EXPECT_NEAR(k.u, Cu[c], 1e-12);
    }
}
