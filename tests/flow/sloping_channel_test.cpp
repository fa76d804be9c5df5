// Whole runs of the water-flow task with the free-surface update (F 36 2, the node rule; the
// regenerating update with methods 2, 4 and 9) on a sloping channel: 150 m long, 1 m wide
// (3 columns), bed slope S0 = 0.001, ks = 0.05 m (F 16),
// 60 x 3 columns of 12 layers, only the bed a wall (F 70 1), q = 0.4115 m2/s with the logarithmic
// inflow profile (F 202 1), an outflow group at the end and the reference cell in the outlet
// column. The normal depth of U = 2.5 sqrt(g h S0) ln(11 h / ks) is 0.50 m (Froude 0.37). The
// grid follows the moving surface by even layers between bed and surface (FollowSurfaceLevels in
// place of the generator, keeping the cell numbers; sloping_channel_run_test runs the program,
// whose regeneration through F 64 2 lays the same layers).
// Also still water over a smooth bump, which has to stay at rest and flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <omp.h>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "surface/column_equations.h"
#include "surface/column_quantities.h"
#include "surface/depth_averaged_levels.h"
#include "surface/free_surface_update.h"
#include "surface/regenerating_update.h"
#include "surface/water_level_methods.h"

namespace {

constexpr int Along = 60, Across = 3, Layers = 12;
constexpr double Length = 150.0, Width = 1.0, S0 = 0.001, Ks = 0.05;
constexpr double UnitDischarge = 0.4115;                   // m2/s
constexpr double Q = 1000.0 * UnitDischarge * Width;       // l/s, kg/s of mass flux
constexpr double NormalDepth = 0.50;
constexpr double G = 9.81;

double LargestMove = 0.0;                // m, of the nodes in the last surface update

// `move`, recording how far the nodes moved.
void Measure(void (*move)())
{
    const BlockRecord& r = BlockRecords[1];
    std::vector<double> before;
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j) before.push_back(ColumnLevels[i][j][NoLevels]);
    move();
    LargestMove = 0.0;
    size_t n = 0;
    for (int i = r.i1 - 1; i <= r.i2; ++i)
        for (int j = r.j1 - 1; j <= r.j2; ++j)
            LargestMove = std::max(LargestMove, std::fabs(ColumnLevels[i][j][NoLevels] - before[n++]));
}

// The level method of the update driver, and the whole regenerating update, measured.
void MoveAndMeasure() { Measure(MoveWaterLevels); }
void RegenerateAndMeasure() { Measure(UpdateFreeSurfaceRegenerating); }

class SlopingChannel : public StoreTest {
protected:
    SlopingChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~SlopingChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        SurfaceSteps = BuiltInSurfaceSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    static double BedAt(double x) { return S0 * (Length - x); }
    static double NodeX(int i) { return Length * (i - 1) / Along; }

    // The channel with its surface horizontal at `level`, on a bed falling to 0 at the outlet.
    void Build(int along, double length, double level, double (*bed)(double), bool groups)
    {
        if (groups)
            for (int g = 1; g <= 2; ++g) {
                DischargeGroup& d = DischargeGroups[g];
                d.type = g == 1 ? 1 : 0;
                d.discharge = Q;
                d.xyno = Across;
                for (int b = 0; b < Across; ++b) {
                    d.x[b] = g == 1 ? 0.0 : length;
                    d.y[b] = (b + 0.5) * Width / Across;
                }
            }
        box_ = BoxChannel{.ni = along, .nj = Across, .nk = Layers, .length = length, .width = Width, .depth = level};
        if (MultigridMode > 0) box_.extraCells = 2 * along * Across + 100;   // the multigrid levels
        BuildBoxChannel(box_);
        const BlockRecord& r = BlockRecords[1];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                ColumnLevels[i][j][1] = bed(GridX[i][j]);
                ColumnLevels[i][j][NoLevels] = ColumnLevels[i][j][NoLevels + 1] = level;
            }
        FollowSurfaceLevels();
        metric();
        RebuildColumnIndex();
        Steps = BuiltInFlowSteps();
        SurfaceSteps = BuiltInSurfaceSteps();
        SurfaceSteps.unstructure = FollowSurfaceLevels;
        SurfaceSteps.waterLevels = MoveAndMeasure;
        SurfaceSteps.regenerating = RegenerateAndMeasure;
        ResetFlowDriverState();
    }

    // Steady runs until the flow has converged after an update that moved no node more than 0.5 mm.
    void RunToSteadySurface(int method = 2, int regenerating = 0)
    {
        WallMode = 1;
        Roughness = Ks;
        LogInflowMode = 1;
        LogInflowRoughness = Ks;
        FreeSurfaceMethod = method;
        SurfaceRegenerateVariant = regenerating;
        // every update regenerates the grid and restarts the face fluxes from the velocities
        // (CinvAp cleared): 50 iterations let the flow settle between updates, 10 leave it above 1e-3
        SurfaceUpdateInterval = 50;
        ReferenceCell = TopCell(Along, 2);
        iPres = Along + 1, jPres = 3;            // as the grid reader sets them from the G 6 cell
        iterGlobalMax = 20000;
        LargestMove = 1.0;                       // of the last update made, in this call or before
        for (int run = 0; run < 8; ++run) {
            ASSERT_EQ(0, WaterSolve()) << "run " << run;
            ASSERT_TRUE(Contains(AfterLastRegeneration(), "Solution converged\n")) << "run " << run;
            if (LargestMove < 0.0005) return;
        }
        FAIL() << "the surface still moved " << LargestMove << " m";
    }

    // The log after its last regeneration line: the end of the last call.
    std::string AfterLastRegeneration() const
    {
        const std::string log = Log();
        const size_t at = log.rfind("Regenerating mesh");
        return at == std::string::npos ? log : log.substr(log.find('\n', at) + 1);
    }

    int TopCell(int a, int b) const { return BoxCell(box_, a, b, Layers); }
    int BottomCell(int a, int b) const { return BoxCell(box_, a, b, 1); }
    // Mean column depth of cross-section a (1 at the inflow), m.
    double Depth(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b) sum += Bdepth[Cbedcell[BottomCell(a, b)]];
        return sum / Across;
    }
    // Mean node depth of node line i (x = NodeX(i)), m.
    static double NodeDepth(int i)
    {
        double sum = 0.0;
        for (int j = 1; j <= Across + 1; ++j) sum += ColumnLevels[i][j][NoLevels] - ColumnLevels[i][j][1];
        return sum / (Across + 1);
    }
    static double NodeSurface(int i)
    {
        double sum = 0.0;
        for (int j = 1; j <= Across + 1; ++j) sum += ColumnLevels[i][j][NoLevels];
        return sum / (Across + 1);
    }
    // Falling slope of the surface over node lines first..last (the middle half), least squares.
    static double SurfaceSlope(int first, int last)
    {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = first; i <= last; ++i) {
            const double x = NodeX(i), z = NodeSurface(i);
            sx += x, sy += z, sxx += x * x, sxy += x * z;
        }
        const int n = last - first + 1;
        return -(n * sxy - sx * sy) / (n * sxx - sx * sx);
    }
    // Method 9 with kst 42.8 and the outlet at its normal depth, F 168 and F 239 second value as given.
    void ExpectManningNormalDepth(int multigrid, int sweeps)
    {
        constexpr double Kst = 42.8;
        const double normal = std::pow(UnitDischarge / (Kst * std::sqrt(S0)), 0.6);
        MultigridMode = multigrid;
        Build(Along, Length, normal, BedAt, true);
        BedLaplaceSweeps = sweeps;
        StricklerCoefficient = Kst;
        RunToSteadySurface(9, 1);
        if (HasFatalFailure()) return;
        const int first = Along / 4 + 1, last = 3 * Along / 4 + 1;
        const double slope = SurfaceSlope(first, last);
        double depth = 0;
        for (int a = first; a < last; ++a) depth += Depth(a) / (last - first);
        const double u = UnitDischarge / depth, friction = u * u / (Kst * Kst * std::pow(depth, 4.0 / 3.0));
        std::printf("method 9, F 168 %d, %d sweeps: depths at 20, 50, 80, 100 %% %.4f %.4f %.4f %.4f m (normal %.4f), "
                    "surface slope %.6f, friction slope %.6f\n",
                    multigrid, sweeps, Depth(Along / 5), Depth(Along / 2), Depth(4 * Along / 5), Depth(Along), normal,
                    slope, friction);
        for (int a = Along / 5 + 1; a <= Along; ++a)
            EXPECT_NEAR(normal, Depth(a), 0.03 * normal) << "cross-section " << a;
        EXPECT_NEAR(friction, slope, 0.05 * friction);
        EXPECT_NEAR(S0, slope, 0.10 * S0);
    }
    double FluxInto(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Layers; ++k) sum += Fflux[Csurfw[BoxCell(box_, a, b, k)]];
        return sum;
    }
    // Bed shear stress of cross-section a from the rough-wall law at its bottom cells, Pa.
    double BedShear(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b) {
            const int c = BottomCell(a, b);
            const double ustar = std::hypot(Cu[c], Cv[c]) / (2.5 * std::log(30.0 * Ckdist[c] / Ks));
            sum += 1000.0 * ustar * ustar;
        }
        return sum / Across;
    }

    BoxChannel box_;
    int threads_;
};

// Friction slope of the law at depth h.
double FrictionSlope(double h)
{
    const double u = UnitDischarge / h;
    const double c = 2.5 * std::log(11.0 * h / Ks);
    return u * u / (c * c * G * h);
}

// Depth `upstream` m above the outlet by standard-step integration of dh/dx = (S0 - Sf)/(1 - Fr^2)
// from the outlet depth h0 (fourth-order Runge-Kutta steps of 0.1 m).
double BackwaterDepth(double h0, double upstream)
{
    auto slope = [](double h) {
        const double fr2 = UnitDischarge * UnitDischarge / (G * h * h * h);
        return (S0 - FrictionSlope(h)) / (1.0 - fr2);
    };
    double h = h0;
    const int steps = int(std::lround(upstream / 0.1));
    const double dx = -upstream / steps;                   // going upstream
    for (int n = 0; n < steps; ++n) {
        const double k1 = slope(h), k2 = slope(h + 0.5 * dx * k1), k3 = slope(h + 0.5 * dx * k2),
                     k4 = slope(h + dx * k3);
        h += dx * (k1 + 2 * k2 + 2 * k3 + k4) / 6.0;
    }
    return h;
}

TEST_F(SlopingChannel, LawGivesTheNormalDepthOfTheCase)
{
    EXPECT_NEAR(S0, FrictionSlope(NormalDepth), 0.002 * S0);
    EXPECT_NEAR(0.731, BackwaterDepth(0.75, 25.0), 0.001);
    EXPECT_NEAR(0.644, BackwaterDepth(0.75, 150.0), 0.001);
}

TEST_F(SlopingChannel, UniformFlowReachesTheNormalDepth)
{
    Build(Along, Length, NormalDepth, BedAt, true);
    RunToSteadySurface();
    if (HasFatalFailure()) return;
    for (int a = Along / 5 + 1; a <= Along; ++a)
        EXPECT_NEAR(NormalDepth, Depth(a), 0.05 * NormalDepth) << "cross-section " << a;
    double worstFlux = 0.0;
    for (int a = 2; a <= Along; ++a) worstFlux = std::max(worstFlux, std::fabs(FluxInto(a) - Q) / Q);
    EXPECT_LT(worstFlux, 0.005);

    const int first = Along / 4 + 1, last = 3 * Along / 4 + 1;
    const double slope = SurfaceSlope(first, last);
    double shear = 0, depth = 0;
    for (int a = first; a < last; ++a) shear += BedShear(a) / (last - first), depth += Depth(a) / (last - first);
    const double shearSlope = shear / (1000.0 * G * depth);
    std::printf("uniform flow: depths at 20, 50, 80, 100 %% of the length %.4f %.4f %.4f %.4f m (normal %.2f), "
                "surface slope %.6f, bed shear slope %.6f, discharge error %.4f %%\n",
                Depth(Along / 5), Depth(Along / 2), Depth(4 * Along / 5), Depth(Along), NormalDepth, slope,
                shearSlope, 100.0 * worstFlux);
    EXPECT_NEAR(shearSlope, slope, 0.05 * shearSlope);
    EXPECT_NEAR(S0, slope, 0.15 * S0);
}

// The regenerating update with the node rule (F 323 1, F 36 2) reaches the depths of the driver's
// (which lie within 0.9 cm of the normal depth): every cross-section within 1 cm.
TEST_F(SlopingChannel, RegeneratingUpdateWithTheNodeRuleReachesTheNormalDepth)
{
    Build(Along, Length, NormalDepth, BedAt, true);
    RunToSteadySurface(2, 1);
    if (HasFatalFailure()) return;
    double worst = 0.0;
    for (int a = Along / 5 + 1; a <= Along; ++a) worst = std::max(worst, std::fabs(Depth(a) - NormalDepth));
    std::printf("regenerating node rule: depths at 20, 50, 80, 100 %% %.4f %.4f %.4f %.4f m, worst departure %.4f m\n",
                Depth(Along / 5), Depth(Along / 2), Depth(4 * Along / 5), Depth(Along), worst);
    for (int a = Along / 5 + 1; a <= Along; ++a) EXPECT_NEAR(NormalDepth, Depth(a), 0.01) << "cross-section " << a;
}

// Method 4 (F 323 1, F 36 4) reaches the same uniform flow: every cross-section of the downstream
// 80 % within 5 % of the normal depth.
TEST_F(SlopingChannel, ColumnEquationOfMethodFourReachesTheNormalDepth)
{
    Build(Along, Length, NormalDepth, BedAt, true);
    RunToSteadySurface(4, 1);
    if (HasFatalFailure()) return;
    std::printf("method 4: depths at 20, 50, 80, 100 %% %.4f %.4f %.4f %.4f m (normal %.2f)\n", Depth(Along / 5),
                Depth(Along / 2), Depth(4 * Along / 5), Depth(Along), NormalDepth);
    for (int a = Along / 5 + 1; a <= Along; ++a)
        EXPECT_NEAR(NormalDepth, Depth(a), 0.05 * NormalDepth) << "cross-section " << a;
}

// Method 9 (F 323 1, F 36 9): the conveyance equation with kst = 42.8 (26/ks^(1/6)) and the outlet at
// the Manning-Strickler normal depth 0.49 m: every cross-section of the downstream 80 % within 3 %
// of it, the surface slope within 5 % of the friction slope of the run's own velocity and depth
// and within 10 % of S0; with the default 350 point sweeps, and with the multigrid start (F 168 2)
// and 9 sweeps.
TEST_F(SlopingChannel, ConveyanceEquationOfMethodNineReachesTheNormalDepth) { ExpectManningNormalDepth(0, 350); }
TEST_F(SlopingChannel, ConveyanceEquationWithTheMultigridStartReachesTheNormalDepth) { ExpectManningNormalDepth(2, 9); }

TEST_F(SlopingChannel, BackwaterCurveFollowsTheStandardStep)
{
    Build(Along, Length, 0.75, BedAt, true);
    RunToSteadySurface();
    if (HasFatalFailure()) return;
    const double outlet = NodeDepth(Along + 1);
    double previous = outlet;
    for (int d = 25; d <= 150; d += 25) {
        const int i = Along + 1 - d * Along / int(Length);
        const double computed = NodeDepth(i), expected = BackwaterDepth(outlet, d);
        std::printf("backwater: %3d m upstream, depth %.4f m, standard step %.4f m\n", d, computed, expected);
        EXPECT_NEAR(expected, computed, 0.02) << d << " m upstream";
        EXPECT_LT(computed, previous + 1e-9) << d << " m upstream";
        EXPECT_GT(computed, NormalDepth) << d << " m upstream";
        previous = computed;
    }
}

double Bump(double x) { return x > 8.0 && x < 12.0 ? 0.025 * (1.0 + std::cos(M_PI * (x - 10.0) / 2.0)) : 0.0; }

TEST_F(SlopingChannel, StillWaterStaysFlatAndAtRest)
{
    constexpr int Cells = 20;
    Build(Cells, 20.0, 0.5, Bump, false);
    TurbulenceScaleMode = 2;                       // no discharge: the norms are given
    MomentumResidualNorm = ContinuityResidualNorm = 1.0;
    FreeSurfaceMethod = 2;
    ReferenceCell = TopCell(Cells, 2);
    iPres = Cells + 1, jPres = 3;
    SurfaceUpdateInterval = 1;
    iterGlobalMax = 50;
    const double volume0 = FourTimesSurfaceVolume();
    WaterSolve();                                  // converges after some updates, the rest follow
    while (SurfaceUpdates < 50) UpdateFreeSurface();
    WaterSolve();
    EXPECT_LE(50, SurfaceUpdates);
    double worstLevel = 0.0, worstSpeed = 0.0;
    for (int i = 1; i <= Cells + 1; ++i)
        for (int j = 1; j <= Across + 1; ++j) worstLevel = std::max(worstLevel, std::fabs(ColumnLevels[i][j][NoLevels] - ZRef));
    for (int c = 1; c <= NoCells; ++c) worstSpeed = std::max(worstSpeed, std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c] + Cw[c] * Cw[c]));
    std::printf("still water: largest level departure %.3e m, largest speed %.3e m/s\n", worstLevel, worstSpeed);
    EXPECT_NEAR(0.5, ZRef, 1e-12);
    EXPECT_LT(worstLevel, 1e-6);
    EXPECT_LT(worstSpeed, 1e-6);
    EXPECT_NEAR(volume0, FourTimesSurfaceVolume(), 1e-9 * volume0);
}

int DepthAveragedUpdates = 0;

// The same basin with the depth-averaged surface levels (F 116 1, F 36 4) in place of the node
// rule: after 50 updates every node lies at the reference level.
TEST_F(SlopingChannel, StillWaterStaysFlatWithDepthAveragedLevels)
{
    constexpr int Cells = 20;
    Build(Cells, 20.0, 0.5, Bump, false);
    SurfaceSteps.surface2DLL = [] {
        ++DepthAveragedUpdates;
        surface2DLL();
    };
    TurbulenceScaleMode = 2;
    MomentumResidualNorm = ContinuityResidualNorm = 1.0;
    FreeSurfaceMethod = 4;
    Surface2DMethod = 1;
    ReferenceCell = TopCell(Cells, 2);
    iPres = Cells + 1, jPres = 3;
    SurfaceUpdateInterval = 1;
    iterGlobalMax = 50;
    DepthAveragedUpdates = 0;
    const double volume0 = FourTimesSurfaceVolume();
    const double reference = TopFaceLevel(TopCellOfColumn(iPres, jPres));
    WaterSolve();
    while (DepthAveragedUpdates < 50) UpdateFreeSurface();
    WaterSolve();
    EXPECT_LE(50, DepthAveragedUpdates);
    double worstLevel = 0.0, worstSpeed = 0.0;
    for (int i = 1; i <= Cells + 1; ++i)
        for (int j = 1; j <= Across + 1; ++j)
            worstLevel = std::max(worstLevel, std::fabs(ColumnLevels[i][j][NoLevels] - reference));
    for (int c = 1; c <= NoCells; ++c) worstSpeed = std::max(worstSpeed, std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c] + Cw[c] * Cw[c]));
    std::printf("still water, F 116 1: largest level departure %.3e m, largest speed %.3e m/s\n", worstLevel, worstSpeed);
    EXPECT_NEAR(0.5, reference, 1e-12);
    EXPECT_LT(worstLevel, 1e-6);
    EXPECT_NEAR(volume0, FourTimesSurfaceVolume(), 1e-9 * volume0);
}

}  // namespace
