// Pressure-gradient sources of the coupled solver's momentum rows on a 4 x 3 x 3 box of unit
// cells: exact for a linear pressure, the one-sided differences of both orders at the ends of a
// row, and no gradient across a blocked neighbour.
#include <cmath>
#include <string>

#include "common/reader_state.h"
#include "flow/flow_steps.h"
#include "flow/solve_flow_coupled.h"
#include "flow/water_solve.h"
#include "helpers/box_channel.h"
#include "helpers/fatal.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "physics/unit_box_fixture.h"

namespace {

class PressureGradientSources : public UnitBoxTest {
protected:
    void SetUp() override { CoupledBox(4, 3, 3); }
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

// The coupled driver on a 12 x 2 x 5 box channel (1 m cells across, 0.2 m layers), 100 l/s in
// through the first cross-section and out through the last, rough bed (F 70 1) under a fixed lid.
class CoupledChannel : public StoreTest {
protected:
    ~CoupledChannel() override
    {
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
        NumThreads = 0;
        SolverType = 0;
    }
    int Run(int iterations, void (*settings)() = [] {}, void (*built)() = [] {})
    {
        CoupledSolverMode = 1;
        WallMode = 1;
        Roughness = 0.02;
        iterGlobalMax = iterations;
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = 100.0;
            d.xyno = 2;
            for (int b = 0; b < 2; ++b) {
                d.x[b] = g == 1 ? 0.0 : 12.0;
                d.y[b] = b + 0.5;
            }
        }
        settings();
        box_ = BoxChannel{.ni = 12, .nj = 2, .nk = 5, .length = 12.0, .width = 2.0, .depth = 1.0};
        BuildBoxChannel(box_);
        built();
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return SolveFlowCoupled();
    }
    double FluxInto(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= 2; ++b)
            for (int k = 1; k <= 5; ++k) sum += Fflux[Csurfw[BoxCell(box_, a, b, k)]];
        return sum;
    }
    BoxChannel box_;
};

// A few iterations, sequential, with threads and with F 164 27: p' is solved, the five rows and
// p' report their residuals, and the log holds the driver's lines.
TEST_F(CoupledChannel, SolvesTheRowsAndThePressureCorrection)
{
    const struct { int threads, solver; } cases[] = {{0, 0}, {2, 0}, {0, 27}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 206 " << k.threads << " F 164 " << k.solver);
        NumThreads = k.threads;
        SolverType = k.solver;
        ASSERT_EQ(0, Run(3));
        double pres = 0.0;
        for (int c = 1; c <= NoCells; ++c) pres = std::max(pres, std::fabs(Pres[c]));
        EXPECT_GT(pres, 0.0);
        for (int e : {1, 2, 3, 4, 5, 6}) EXPECT_GT(MaxResidual[e], 0.0) << e;
        const std::string log = Log();
        EXPECT_TRUE(Contains(log, "Iter: 3, Resid: "));
        EXPECT_TRUE(Contains(log, "Cont: "));
        ResetStore();
    }
}

TEST_F(CoupledChannel, RefusesMultiNeighbourListsAndCoarseLevels)
{
    const struct { void (*set)(); const char* message; } cases[] = {
        {[] { MultiNeighbourCells = 1; }, "Error: F 170 1 with F 137 1"},
        {[] { CoarseGridLevels = 2; }, "Error: F 170 1 with F 152 2"}};
    for (const auto& k : cases) {
        k.set();
        CoupledSolverMode = 1;
        const auto code = ExitCodeOf([] { RefuseCoupledSolverCombinations(); });
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(1, *code);
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
        MultiNeighbourCells = 0;
        CoarseGridLevels = 0;
    }
}

// A residual above F 301 stops the run as diverged; a transient run never stops as converged.
TEST_F(CoupledChannel, DivergedAndTransientRuns)
{
    for (auto built : {+[] { DivergenceLimit = 1e-30; }}) {
        ASSERT_EQ(0, Run(50, [] {}, built));
        EXPECT_TRUE(Contains(Log(), "Solution diverged\n"));
        EXPECT_EQ(1, StopFlag);
        EXPECT_EQ(1, Iter);
        ResetStore();
        StopFlag = 0;
        dir.Write("boogie.mpi1", "");
    }
    ASSERT_EQ(0, Run(5, [] { TimeStep = 100.0; }));
    EXPECT_FALSE(Contains(Log(), "Solution converged\n"));
    EXPECT_FALSE(Contains(Log(), "Solution diverged\n"));
    EXPECT_EQ(5, Iter);
}

TEST_F(CoupledChannel, Converges)
{
    ASSERT_EQ(0, Run(3000));
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
    std::printf("converged after %d iterations\n", Iter);
    EXPECT_LT(std::fabs(Cont), 1e-6 * 100.0);
    for (int a = 2; a <= 12; ++a) EXPECT_NEAR(100.0, FluxInto(a), 0.2) << a;
}

}  // namespace
