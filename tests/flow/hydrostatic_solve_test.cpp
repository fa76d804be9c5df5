// The hydrostatic (F 68 1) and 2D-spread (F 68 3) drivers on the laminar open channel with its 2D
// block: 4 m long, 0.6 m wide, 0.1 m deep, 0.05 l/s, a no-slip bed under a frictionless fixed lid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <omp.h>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/depth_averaged_momentum.h"
#include "flow/flow_steps.h"
#include "flow/hydrostatic_solve.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "helpers/channel_runs.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "physics/eddy_viscosity.h"
#include "solver/convection_diffusion.h"
#include "solver/equation_system.h"

namespace {

constexpr int Along = 40, Across = 6, Levels = 10;
constexpr double Length = 4.0, Width = 0.6, Depth = 0.1;
constexpr double Q = 0.05;                           // l/s, that is kg/s of mass flux
constexpr double U = 0.001 * Q / (Width * Depth);    // mean velocity, m/s

bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// Cell of column (a along, b across) at level k from the bed, numbered as the generator does.
int Cell(int a, int b, int k) { return k + Levels * ((a - 1) + Along * (b - 1)); }

class ColumnBlockChannel : public StoreTest {
protected:
    ColumnBlockChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~ColumnBlockChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
        for (double& r : MaxResidual) r = 0.0;       // k and epsilon keep theirs in a laminar run
    }

    // The channel of one flat block with the 2D block that F 68 `hydrostatic` makes the generator
    // append, the inflow group on its first and the outflow group on its last cross-section.
    void Build(int hydrostatic)
    {
        Hydrostatic = hydrostatic;
        SetChannelSettings(Channel{BoxChannel{Along, Across, Levels, Length, Width, Depth}, Q, true});
        // room for the 2D block: one cell, eight points and six surfaces per column
        const int columns = Along * Across, cells = columns * Levels;
        MaxCeller = cells + columns + 2;
        MaxFlater = 3 * cells + Along * Across + Across * Levels + Along * Levels + 6 * columns + 10;
        MaxPoints = (Along + 1) * (Across + 1) * (Levels + 1) + 8 * columns + 10;
        NoGridLinesI = Along + 2;
        NoGridLinesJ = Across + 2;
        NoLevels = Levels + 1;
        AllocateStructuredArrays();
        AllocateUnstructuredArrays();
        NoBlocks = 1;
        BlockRecord& r = BlockRecords[1];
        r.i1 = 2, r.i2 = Along + 1, r.j1 = 2, r.j2 = Across + 1;
        r.levels = Levels;
        r.fileReal1 = r.fileReal2 = Depth;
        r.active = 1;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                GridX[i][j] = Length * (i - 1) / Along;
                GridY[i][j] = Width * (j - 1) / Across;
                ColumnLevels[i][j][1] = 0.0;
                ColumnLevels[i][j][NoLevels] = Depth;
            }
        Unstructure();
        metric();
        RebuildColumnIndex();
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
    }

    // Discharge through the upstream faces of cross-section a from the 3D velocities, l/s.
    static double VelocityDischarge(int a)
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k), s = Csurfw[c];
                sum += 1000.0 * Cu[c] * Fareax[s];
            }
        return sum;
    }
    // Mass flux into cross-section a through its upstream faces, kg/s.
    static double FluxInto(int a)
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) sum += Fflux[Csurfw[Cell(a, b, k)]];
        return sum;
    }

    const int threads_;
};

// The cell of the 2D block under column (a, b).
int ColumnCell(int a, int b) { return BlockRecords[2].firstCell + (a - 1) + Along * (b - 1); }

// The 2D-spread driver copies the flow of each 2D cell into its column and stops on its own
// convergence test long before K 1.
TEST_F(ColumnBlockChannel, SpreadDriverGivesEveryColumnTheFlowOfItsTwoDimensionalCell)
{
    Build(3);
    ASSERT_EQ(2, NoBlocks);
    iterGlobalMax = 2000;
    InnerIterations = 5;
    for (int c = 1; c <= NoCells; ++c) Cw[c] = 1.0;
    EXPECT_EQ(1, SolveFlow2DSpread());
    EXPECT_EQ(0, StopFlag);
    EXPECT_EQ(0, InFlowTask);
    EXPECT_TRUE(EndsWith(Log(), "Solution converged\n")) << Log().substr(Log().size() - 300);
    EXPECT_LT(Iter, 50);
    double worstCopy = 0.0, worstQ = 0.0;
    for (int a = 1; a <= Along; ++a)
        for (int b = 1; b <= Across; ++b) {
            const int d = ColumnCell(a, b);
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k);
                worstCopy = std::max({worstCopy, std::fabs(Cu[c] - Cu[d]), std::fabs(Cv[c] - Cv[d]),
                                      std::fabs(Pres[c] - Pres[d]), std::fabs(Ck[c] - Ck[d]),
                                      std::fabs(Ceps[c] - Ceps[d]), std::fabs(Cnut[c] - Cnut[d]), std::fabs(Cw[c])});
            }
        }
    for (int a = 1; a <= Along; ++a) worstQ = std::max(worstQ, std::fabs(VelocityDischarge(a) - Q) / Q);
    EXPECT_EQ(0.0, worstCopy);
    EXPECT_LT(worstQ, 0.001);
    EXPECT_GT(Pres[ColumnCell(2, 3)], Pres[ColumnCell(Along - 1, 3)]);   // the pressure drives the flow
    char figure[80];
    std::snprintf(figure, sizeof figure, "%.2e after %d outer iterations", worstQ, Iter);
    RecordProperty("largest_discharge_error_over_inflow", figure);
}

// The hydrostatic driver: under the carried pressure every column holds the half-Poiseuille profile
// of the lidded laminar channel and carries the discharge of its 2D cell, W follows from continuity
// with nothing through the bed (a column's net inflow, the group discharge at the edges, enters it
// over its depth), and the driver stops on its own convergence test long before K 1.
TEST_F(ColumnBlockChannel, HydrostaticDriverSolvesTheColumnsUnderTheCarriedPressure)
{
    Build(1);
    iterGlobalMax = 2000;
    InnerIterations = 5;
    EXPECT_EQ(1, SolveFlowHydrostatic());
    EXPECT_EQ(0, StopFlag);
    EXPECT_TRUE(EndsWith(Log(), "Solution converged\n")) << Log().substr(Log().size() - 300);
    EXPECT_LT(Iter, 50);
    double worstDefect = 0.0, worstPressure = 0.0, worstQ = 0.0, worstProfile = 0.0, bed = 0.0, w = 0.0;
    for (int a = 1; a <= Along; ++a) {
        worstQ = std::max(worstQ, std::fabs(VelocityDischarge(a) - Q) / Q);
        for (int b = 1; b <= Across; ++b) {
            double net = 0.0, height = 0.0;
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k);
                net += Fflux[Csurfe[c]] - Fflux[Csurfw[c]] + Fflux[Csurfn[c]] - Fflux[Csurfs[c]];
                height += Ckdist[c];
            }
            bed = std::max(bed, std::fabs(Fflux[Csurfb[Cell(a, b, 1)]]));
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k);
                worstPressure = std::max(worstPressure, std::fabs(Pres[c] - Pres[ColumnCell(a, b)]));
                const double out = Fflux[Csurfe[c]] - Fflux[Csurfw[c]] + Fflux[Csurfn[c]] - Fflux[Csurfs[c]] +
                                   Fflux[Csurft[c]] - Fflux[Csurfb[c]];
                worstDefect = std::max(worstDefect, std::fabs(out - net * Ckdist[c] / height));
                if (a > 3 && a < Along - 2) w = std::max(w, std::fabs(Cw[c]));
                if (a > 15 && a < Along - 5) {    // past the entrance length of the uniform inflow
                    const double eta = (k - 0.5) / Levels;
                    worstProfile = std::max(worstProfile, std::fabs(Cu[c] - 1.5 * U * (2.0 * eta - eta * eta)));
                }
            }
        }
    }
    EXPECT_EQ(0.0, worstPressure);
    EXPECT_LT(worstDefect, 1e-12 * Q);
    EXPECT_EQ(0.0, bed);
    EXPECT_LT(worstQ, 0.001);
    EXPECT_LT(worstProfile, 0.03 * U);
    EXPECT_LT(w, 0.02 * U);
    char figures[160];
    std::snprintf(figures, sizeof figures, "discharge %.2e, profile %.2e, interior |W| %.2e of U after %d outer iterations",
                  worstQ, worstProfile / U, w / U, Iter);
    RecordProperty("largest_errors", figures);
}

// Every step the first stage calls but the momentum as a double: boundary writes 'b', the
// pressure correction 'p' and puts the scripted residuals and defect in place.
struct StageScript {
    std::string calls;
    double residual = 0.5, cont = 0.0;
    int eddyCalls = 0, failAtEddyCall = 0;
};
StageScript Stage;

class ColumnDriverSteps : public ColumnBlockChannel {
protected:
    void Install()
    {
        Stage = StageScript{};
        Steps.boundary = [] { Stage.calls += 'b'; };
        Steps.solvePressureCorrection = [](int) {
            Stage.calls += 'p';
            for (int e = 1; e <= 6; ++e) MaxResidual[e] = Stage.residual;
        };
        Steps.computeEddyViscosity = [](int, int) {
            if (++Stage.eddyCalls == Stage.failAtEddyCall) RelaxVelocityInverse = 0.0;   // every U diagonal 0
        };
    }
};

TEST_F(ColumnDriverSteps, SteadyFirstStageRunsTwentyTimesF33AndSkipsBoundaryOnlyAtItsFirstIteration)
{
    Build(3);
    Install();
    iterGlobalMax = 2;
    InnerIterations = 3;
    FlowInitialised = 1;
    EXPECT_EQ(1, SolveFlow2DSpread());
    std::string expected = "bbp";                       // U and V each run boundary for the columns
    for (int i = 2; i <= 60; ++i) expected += "bbbp";
    for (int i = 1; i <= 60; ++i) expected += "bbbp";
    EXPECT_EQ(expected, Stage.calls);
    EXPECT_EQ(3, Iter);
    EXPECT_TRUE(Contains(Log(), "Iter: 1, Resid: 5.00e-01 5.00e-01 5.00e-01 5.00e-01 5.00e-01 5.00e-01\n"));
}

// A transient step ends its first stage at the first inner iteration below F 54 and advances the
// time.
TEST_F(ColumnDriverSteps, TransientStepEndsTheFirstStageWhenConverged)
{
    TimeStep = 2.0;                                  // before the grid: the old-value arrays exist
    Build(3);
    Install();
    Stage.residual = 0.001;                          // below F 54 (0.002)
    iterGlobalMax = 3;
    EXPECT_EQ(1, SolveFlow2DSpread());
    EXPECT_EQ("b" "bbp" "bbbp" "bbbp", Stage.calls);
    EXPECT_DOUBLE_EQ(6.0, stime);
}

TEST_F(ColumnDriverSteps, StopsEndTheDriverAtOnce)
{
    const struct {
        double residual;
        int failAt;
        const char* line;
        const char* status;
        const char* calls;
    } cases[] = {
        {std::nan(""), 0, "Solution diverged\n", "Solution diverged  ", "bbbp"},
        {2e10, 0, "Solution diverged\n", "Solution diverged  ", "bbbp"},
        {0.5, 1, "", "Error, Cap(", "bb"},                // no V, no pressure correction after U
        {0.5, 2, "", "Error, Cap(", "bbbpbb"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        ResetStore();
        Build(3);
        Install();
        Stage.residual = k.residual;
        Stage.failAtEddyCall = k.failAt;
        iterGlobalMax = 2;
        StopFlag = 0;
        EXPECT_EQ(0, SolveFlow2DSpread());
        EXPECT_EQ(1, StopFlag);
        EXPECT_EQ(0, InFlowTask);
        EXPECT_EQ(k.calls, Stage.calls);
        EXPECT_TRUE(StartsWith(StatusLine, k.status)) << StatusLine;
        if (*k.line) {
            EXPECT_TRUE(EndsWith(Log(), k.line)) << Log();
        }
    }
}

TEST_F(ColumnDriverSteps, ContinuityErrorStopsTheFirstStage)
{
    Build(3);
    Install();
    Steps.solvePressureCorrection = [](int) {
        Stage.calls += 'p';
        Csource[FirstCell] = 1.0;                    // 1 kg/s of defect, 20 times the norm
    };
    iterGlobalMax = 2;
    EXPECT_EQ(0, SolveFlow2DSpread());
    EXPECT_EQ("bbbp", Stage.calls);                 // the start applies boundary to a new flow
    EXPECT_TRUE(EndsWith(Log(), "Error in continuity\n")) << Log();
    EXPECT_STREQ("Error in continuity  ", StatusLine);
}

// U and V of the 3D blocks from rest under no pressure and without boundary terms: only the wind
// of a one-row timei series (its row, not the F 52 direction) or the Coriolis force drive them.
TEST_F(ColumnBlockChannel, WindOfAOneRowSeriesAndCoriolisDriveTheColumns)
{
    double times[1] = {0.0}, row[3] = {5.0, 0.0, 1.0};
    double* rows[1] = {row};
    double* const keptTimes = TimeiTimes;
    double** const keptWind = TimeiWind;
    const struct { const char* what; int series, coriolis; double u0; } cases[] = {
        {"one-row wind series towards +y", 1, 0, 0.0},
        {"Coriolis on a flow along x", 0, 1, 0.01},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        Build(1);
        FirstCell = FirstSurface = 1;
        LastCell = BlockRecords[1].lastCell;
        LastSurface = BlockRecords[1].lastSurface;
        for (int c = 1; c <= NoCells; ++c) Cu[c] = k.u0, Cv[c] = Cw[c] = Pres[c] = 0.0;
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
        Wind[0] = k.series ? 3.0 : 0.0, Wind[1] = 1.0, Wind[2] = 0.0;   // F 52 speed switches the wind on
        TimeiTimes = times, TimeiWind = rows, NoTimeiSteps = k.series;
        CoriolisFlag = k.coriolis;
        CoriolisParameter = 1e-4;
        RelaxVelocity = 0.8, RelaxVelocityInverse = 1.25;
        ResidualNorm[1] = ResidualNorm[2] = 1.0;
        Steps.boundary = [] {};
        Equation = 1;
        ComputeEddyViscosity(FirstCell, LastCell);
        AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
        EXPECT_TRUE(SolveMomentumEquation(3));
        TimeiTimes = keptTimes, TimeiWind = keptWind, NoTimeiSteps = 0;
        const int top = Cell(20, 3, Levels), bed = Cell(20, 3, 1);
        if (k.series) {
            EXPECT_GT(Cv[top], Cv[bed]);
            EXPECT_GT(Cv[bed], 0.0);
            for (int c = FirstCell; c <= LastCell; ++c) EXPECT_EQ(0.0, Cu[c]) << c;
        } else {
            EXPECT_LT(Cv[top], 0.0);                 // deflected to the right of the flow
            EXPECT_GT(Cu[top], 0.0);
        }
    }
}

int BadDiagonalCell = 0;

TEST_F(ColumnBlockChannel, BadUDiagonalIsReportedInBoogieAndLeavesVUnsolved)
{
    Build(1);
    InitializeSolverParameters();
    FirstCell = FirstSurface = 1;
    LastCell = BlockRecords[1].lastCell;
    LastSurface = BlockRecords[1].lastSurface;
    const int c = Cell(3, 2, 1);
    for (int n = 1; n <= NoCells; ++n) Cu[n] = 0.01, Cv[n] = 0.02, Cw[n] = 0.03;
    Equation = 1;
    ComputeEddyViscosity(FirstCell, LastCell);
    AssembleConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    RelaxVelocityInverse = 1.0;
    // the wall law and coefficients give every cell a diagonal; one cell loses it
    BadDiagonalCell = c;
    Steps.boundary = [] { Cap[BadDiagonalCell] = -1e6; };
    MaxResidual[2] = 7.0;
    EXPECT_FALSE(SolveMomentumEquation(3));
    EXPECT_EQ(1, StopFlag);
    EXPECT_EQ(7.0, MaxResidual[2]);
    EXPECT_EQ(0.02, Cv[c]);
    const std::string boogie = dir.Read("boogie");
    char head[200];
    std::snprintf(head, sizeof head, "Error 4, Cap(%d) = %e\nVelocities: %e %e %e\nVolume = %e\n", c, Cap[c], 0.01,
                  0.02, 0.03, Volume[c]);
    EXPECT_TRUE(StartsWith(boogie, head)) << boogie;
    char tail[300];
    const int b = Cbedcell[c], top = Cell(3, 2, Levels);
    std::snprintf(tail, sizeof tail, "Neighbour indexes: %d 0 %d %d %d %d\nBed level: %eb = %d, i = %d, j = %d\nWater level: %e",
                  Ccellt[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccells[c], Czcenter[c] - Ckdist[c], b, Bkooi[b], Bkooj[b],
                  Czcenter[top] + Ckdist[top]);
    EXPECT_TRUE(EndsWith(boogie, tail)) << boogie;
    char status[100];
    std::snprintf(status, sizeof status, "Error, Cap(%d) = %e\n", c, Cap[c]);
    EXPECT_STREQ(status, StatusLine);
}

TEST_F(ColumnBlockChannel, MapMismatchIsRefusedWithBothCounts)
{
    Build(3);
    BlockRecords[2].lastCell -= 1;
    EXPECT_EQ(1, ExitCodeOf([] { SolveFlow2DSpread(); }));
    EXPECT_TRUE(Contains(Log(), "the 2D block (last block record) holds 239 cells, the 3D blocks have 240 water "
                                "columns\n"))
        << Log();
    ResetStore();
    Build(0);                                        // no 2D block at all
    Hydrostatic = 1;
    EXPECT_EQ(1, ExitCodeOf([] { SolveFlowHydrostatic(); }));
    EXPECT_TRUE(Contains(Log(), "holds 0 cells, the 3D blocks have 240 water columns\n")) << Log();
}

// Vertical fluxes of the channel's columns from a net inflow that balances in the columns across
// b = 1 and not elsewhere; water-surface and bed faces carry 7, inner faces 2, W 0.3 before.
class VerticalVelocity : public ColumnBlockChannel {
protected:
    void Prepare()
    {
        ResetStore();
        Build(1);
        FirstCell = FirstSurface = 1;
        LastCell = NoCells;                          // the 2D block's one-cell columns as well
        LastSurface = NoSurfaces;
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
        for (int c = 1; c <= NoCells; ++c) {
            Fflux[Csurft[c]] = Ccellt[c] == 0 ? 7.0 : 2.0;
            if (Ccellb[c] == 0) Fflux[Csurfb[c]] = 7.0;
            Cw[c] = 0.3;
            const int k = (c - 1) % Levels + 1;
            const bool balanced = c <= Along * Levels;   // b = 1
            Csource[c] = c > Along * Across * Levels ? 5.0 : balanced ? (k % 2 == 0 ? 0.1 * k : -0.1 * (k + 1))
                                                                  : 0.01 * k + 0.003 * c;
        }
        for (int a = 1; a <= Along; ++a) {           // make each column across b = 1 sum to zero
            double sum = 0.0;
            for (int k = 1; k <= Levels; ++k) sum += Csource[Cell(a, 1, k)];
            Csource[Cell(a, 1, Levels)] -= sum;
        }
    }
    // Net inflow summed from the top down to cell k, and from the bottom up to it.
    static double FromTop(int a, int b, int k)
    {
        double t = 0.0;
        for (int m = Levels; m >= k; --m) t += Csource[Cell(a, b, m)];
        return t;
    }
    static double FromBottom(int a, int b, int k)
    {
        double t = 0.0;
        for (int m = 1; m <= k; ++m) t += Csource[Cell(a, b, m)];
        return t;
    }
    static double MeanFaceW(int c) { return (Fflux[Csurft[c]] + Fflux[Csurfb[c]]) * 5e-4 / Farea[Csurft[c]]; }
    // The one-cell columns of the 2D block keep everything.
    static void ExpectOneCellColumnsUntouched()
    {
        for (int c = BlockRecords[2].firstCell; c <= BlockRecords[2].lastCell; ++c) {
            EXPECT_EQ(0.3, Cw[c]);
            EXPECT_EQ(7.0, Fflux[Csurft[c]]);
            EXPECT_EQ(7.0, Fflux[Csurfb[c]]);
        }
    }
};

TEST_F(VerticalVelocity, ModesZeroAndOneCarryTheMassBalanceDownAndUp)
{
    Prepare();
    SetVerticalVelocityFromContinuity(0);
    std::vector<double> inner0;
    for (int a = 1; a <= Along; a += 13)
        for (int b = 1; b <= Across; b += 5) {
            const int bottom = Cell(a, b, 1), top = Cell(a, b, Levels);
            EXPECT_EQ(7.0, Fflux[Csurfb[bottom]]);
            EXPECT_EQ(7.0, Fflux[Csurft[top]]);
            for (int k = 2; k <= Levels; ++k) {
                const int c = Cell(a, b, k);
                EXPECT_NEAR(-FromTop(a, b, k), Fflux[Csurfb[c]], 1e-12);
                EXPECT_DOUBLE_EQ(MeanFaceW(c), Cw[c]);
                if (b == 1) inner0.push_back(Fflux[Csurfb[c]]);
            }
            EXPECT_DOUBLE_EQ(MeanFaceW(bottom), Cw[bottom]);
        }
    ExpectOneCellColumnsUntouched();

    Prepare();
    SetVerticalVelocityFromContinuity(1);
    std::vector<double> inner1;
    for (int a = 1; a <= Along; a += 13)
        for (int b = 1; b <= Across; b += 5) {
            EXPECT_EQ(7.0, Fflux[Csurft[Cell(a, b, Levels)]]);
            EXPECT_EQ(7.0, Fflux[Csurfb[Cell(a, b, 1)]]);
            for (int k = 1; k < Levels; ++k) {
                const int c = Cell(a, b, k);
                EXPECT_NEAR(FromBottom(a, b, k), Fflux[Csurft[c]], 1e-12);
                EXPECT_DOUBLE_EQ(MeanFaceW(c), Cw[c]);
                if (b == 1) inner1.push_back(Fflux[Csurft[c]]);
            }
        }
    ExpectOneCellColumnsUntouched();
    ASSERT_EQ(inner0.size(), inner1.size());
    for (std::size_t n = 0; n < inner0.size(); ++n) EXPECT_NEAR(inner0[n], inner1[n], 1e-12) << n;
}

TEST_F(VerticalVelocity, ModesTwoAndThreeTakeWFromEachCellAndModeFourBalancesTheColumn)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Prepare();
        SetVerticalVelocityFromContinuity(mode);
        for (int a = 1; a <= Along; a += 13)
            for (int b = 1; b <= Across; b += 5)
                for (int k = 1; k <= Levels; ++k) {
                    const int c = Cell(a, b, k);
                    const double area = Farea[Csurft[c]];
                    const double w = mode == 2 ? -0.001 * Csource[c] / area : -2e-4 * Csource[c] / area + 0.8 * 0.3;
                    EXPECT_DOUBLE_EQ(w, Cw[c]);
                    if (k == Levels) {
                        EXPECT_EQ(7.0, Fflux[Csurft[c]]);
                        continue;
                    }
                    const double pair = Cw[c] + Cw[Ccellt[c]];
                    EXPECT_DOUBLE_EQ(mode == 2 ? pair * 500.0 * area : pair * 100.0 * area + 0.8 * 2.0, Fflux[Csurft[c]]);
                }
        ExpectOneCellColumnsUntouched();
    }

    Prepare();
    SetVerticalVelocityFromContinuity(4);
    for (int a = 1; a <= Along; a += 13)
        for (int b = 2; b <= Across; b += 3) {
            EXPECT_NEAR(0.0, FromTop(a, b, 1), 1e-12);          // the column's net inflow is gone
            const int bottom = Cell(a, b, 1);
            EXPECT_EQ(7.0, Fflux[Csurfb[bottom]]);
            EXPECT_NEAR(Csource[bottom], Fflux[Csurft[bottom]], 1e-12);   // so the bottom cell balances too
        }
    ExpectOneCellColumnsUntouched();
}

}  // namespace
