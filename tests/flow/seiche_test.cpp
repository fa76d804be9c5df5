// Whole transient runs of the water-flow task with the transient free surface (F 36 16, equal
// corner quarters) in a closed basin 10 m long and 1 m wide, flat bed, still depth 0.5 m, 20 x 2
// columns of 8 layers, time step 0.05 s: a seiche keeps its water and its period, and its first
// mode is damped from period to period, never amplified; still water over a bump stays at rest
// (also with F 36 50). The grid follows the moving surface by even layers (FollowSurfaceLevels in
// place of the generator).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <omp.h>
#include <string>
#include <vector>

#include "common/grid_records.h"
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
#include "physics/boundary.h"
#include "surface/free_surface_update.h"
#include "surface/level_change_distribution.h"
#include "surface/transient_surface.h"

namespace {

constexpr int Along = 20, Across = 2, Layers = 8;
constexpr double Length = 10.0, Width = 1.0, Depth = 0.5;

class Basin : public StoreTest {
protected:
    Basin() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~Basin() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        SurfaceSteps = BuiltInSurfaceSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // The basin with bed bed(x) and surface surface(x) at the nodes, transient with 0.05 s.
    void Build(double (*bed)(double), double (*surface)(double))
    {
        TimeStep = 0.05;
        box_ = BoxChannel{.ni = Along, .nj = Across, .nk = Layers, .length = Length, .width = Width, .depth = Depth};
        BuildBoxChannel(box_);
        const BlockRecord& r = BlockRecords[1];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                ColumnLevels[i][j][1] = bed(GridX[i][j]);
                ColumnLevels[i][j][NoLevels] = ColumnLevels[i][j][NoLevels + 1] = surface(GridX[i][j]);
            }
        FollowSurfaceLevels();
        metric();
        RebuildColumnIndex();
        for (int c = 1; c <= NoCells; ++c)      // hydrostatic start under the surface
            Pres[c] = 9810.0 * (surface(Cxcenter[c]) - Czcenter[c]);
        Steps = BuiltInFlowSteps();
        SurfaceSteps = BuiltInSurfaceSteps();
        SurfaceSteps.unstructure = FollowSurfaceLevels;
        ResetFlowDriverState();
        WallMode = 1;
        TurbulenceScaleMode = 2;                // no discharge: the norms are given
        MomentumResidualNorm = ContinuityResidualNorm = 1.0;
        SurfaceTfsOption1 = 0;
        InnerIterations = 10;
        GravityTermMode = 1;                    // F 181 1: the weight in W, the pressure hydrostatic
        PressureGradientScheme = 1;             // F 114 1: piezometric horizontal differences
    }

    // Water volume from the node levels, m3.
    static double Volume()
    {
        double v = 0.0;
        for (int i = 2; i <= Along + 1; ++i)
            for (int j = 2; j <= Across + 1; ++j) {
                double z = 0.0;
                for (const auto& [a, b] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}})
                    z += ColumnLevels[a][b][NoLevels] - ColumnLevels[a][b][1];
                v += 0.25 * z * (Length / Along) * (Width / Across);
            }
        return v;
    }
    // Level at the end wall x = 0, m.
    static double EndLevel() { return 0.5 * (ColumnLevels[1][1][NoLevels] + ColumnLevels[1][Across + 1][NoLevels]); }

    // Amplitude of the standing mode of `half` half wavelengths in the basin, m: the projection of
    // the cross-section mean level onto cos(half pi x / L) (trapezoidal over the node lines).
    static double ModeAmplitude(int half)
    {
        double a = 0.0;
        for (int i = 1; i <= Along + 1; ++i) {
            double eta = 0.0;
            for (int j = 1; j <= Across + 1; ++j) eta += ColumnLevels[i][j][NoLevels] - Depth;
            const double x = (i - 1) * Length / Along, w = (i == 1 || i == Along + 1) ? 0.5 : 1.0;
            a += w * eta / (Across + 1) * std::cos(half * M_PI * x / Length) * 2.0 / Along;
        }
        return a;
    }

    // The surface update, recording the end-wall level, the two first modes and the volume after it.
    static void Record(int first, int block)
    {
        surface_tfs(first, block);
        Levels.push_back(EndLevel() - Depth);
        First.push_back(ModeAmplitude(1));
        Second.push_back(ModeAmplitude(2));
        WorstVolume = std::max(WorstVolume, std::fabs(Volume() - V0) / V0);
    }
    static inline std::vector<double> Levels, First, Second;
    static inline double V0 = 0.0, WorstVolume = 0.0;

    BoxChannel box_;
    int threads_;
};

double Flat(double) { return 0.0; }
double Tilted(double x) { return Depth + 0.01 * std::cos(M_PI * x / Length); }

// The seiche of 0.01 m in 40 s: its period, and the amplitude of the first mode falling from period
// to period. The end-wall level also holds the second mode, which the first feeds at twice its
// frequency (a 2 % wave in a basin whose shallow-water waves do not disperse) and which lifts the
// end-wall peaks of one sign while it lowers the others.
TEST_F(Basin, SeicheKeepsItsWaterAndItsPeriodAndIsDamped)
{
    Build(Flat, Tilted);
    FreeSurfaceMethod = 16;
    iterGlobalMax = 800;
    V0 = Volume();
    Levels = {EndLevel() - Depth};
    First = {ModeAmplitude(1)};
    Second = {ModeAmplitude(2)};
    WorstVolume = 0.0;
    Steps.surfaceTfs = Record;
    WaterSolve();
    const std::vector<double>& level = Levels;
    std::vector<double> crossings, peaks;      // of the first mode: s, by linear interpolation; m
    double peak = 0.0;
    for (size_t n = 1; n < First.size(); ++n) {
        peak = std::max(peak, std::fabs(First[n]));
        if ((First[n - 1] > 0) == (First[n] > 0)) continue;
        crossings.push_back(0.05 * (n - 1 + First[n - 1] / (First[n - 1] - First[n])));
        peaks.push_back(peak);
        peak = 0.0;
    }
    ASSERT_GE(crossings.size(), 8u);
    const double period = (crossings.back() - crossings.front()) / (0.5 * double(crossings.size() - 1));
    for (size_t k = 2; k < peaks.size(); ++k) EXPECT_LT(peaks[k], peaks[k - 2]) << "period " << k / 2;
    const double periods = 0.5 * double(peaks.size() - 1);
    const double damping = 1.0 - std::pow(peaks.back() / peaks.front(), 1.0 / periods);
    const int onePeriod = int(std::lround(period / 0.05));
    double amplitude = 0.0;                    // largest end-wall departure in the second period
    for (int n = onePeriod - onePeriod / 4; n <= onePeriod + onePeriod / 4 && n < int(level.size()); ++n)
        amplitude = std::max(amplitude, std::fabs(level[n]));
    double second = 0.0;
    for (double a : Second) second = std::max(second, std::fabs(a));
    std::printf("seiche: period %.3f s (2 L / sqrt(g h) = 9.03 s), first mode %.5f m falling to %.5f m in %.1f "
                "periods (%.2f %% per period), second mode up to %.5f m, end wall after one period %.5f m, largest "
                "volume change %.5f %%\n",
                period, peaks.front(), peaks.back(), periods, 100.0 * damping, second, amplitude, 100.0 * WorstVolume);
    EXPECT_LT(WorstVolume, 0.001);
    EXPECT_NEAR(9.03, period, 0.903);
    EXPECT_GT(damping, 0.0);
    EXPECT_GT(amplitude, 0.005);
    EXPECT_LT(amplitude, 0.01);
    EXPECT_LT(second, 0.25 * peaks.front());
}

// A smooth bump 0.05 m high in the middle of the basin.
double Bump(double x) { return x > 3.0 && x < 7.0 ? 0.025 * (1.0 + std::cos(M_PI * (x - 5.0) / 2.0)) : 0.0; }
double Still(double) { return Depth; }

TEST_F(Basin, StillWaterOverABumpStaysAtRest)
{
    const struct { const char* name; int method; } cases[] = {{"F 36 16", 16}, {"F 36 50 with F 105 1", 50}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        FreeSurfaceMethod = k.method;                  // before the store is sized
        Build(Bump, Still);
        GravityTermMode = 0;                           // reduced pressure, as F 36 16 and 50 leave it
        PressureGradientScheme = 0;
        for (int c = 1; c <= NoCells; ++c) Pres[c] = 0.0;
        SurfaceUpdateInterval = 1;
        iterGlobalMax = 100;
        const double v0 = Volume();
        WaterSolve();
        EXPECT_EQ(100, Iter);
        double worstLevel = 0.0, worstSpeed = 0.0;
        for (int i = 1; i <= Along + 1; ++i)
            for (int j = 1; j <= Across + 1; ++j)
                worstLevel = std::max(worstLevel, std::fabs(ColumnLevels[i][j][NoLevels] - Depth));
        for (int c = 1; c <= NoCells; ++c)
            worstSpeed = std::max(worstSpeed, std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c] + Cw[c] * Cw[c]));
        std::printf("still water, %s: largest level departure %.3e m, largest speed %.3e m/s, volume change %.3e\n",
                    k.name, worstLevel, worstSpeed, std::fabs(Volume() - v0) / v0);
        EXPECT_LT(worstLevel, 0.001);
        EXPECT_LT(worstSpeed, 0.001);
        EXPECT_NEAR(v0, Volume(), 1e-4 * v0);
    }
}

}  // namespace
