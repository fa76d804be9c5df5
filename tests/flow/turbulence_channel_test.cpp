// The water-flow driver with the k-epsilon model and its wall laws on a wide rough channel:
// 60 m long (120 depths, 1 m cells), 1 m wide, 0.5 m deep, 250 l/s (mean velocity 0.5 m/s), bed
// roughness ks 0.02 m (F 16), the bed the only wall (F 70 1) under a fixed lid, frictionless
// sides, 20 layers, every turbulence setting at its default. From the uniform inflow the flow
// develops within about 80 depths; in the last third before the outlet cell the velocity follows
// the rough-wall law u/u* = 2.5 ln(30 z / ks), u* matches sqrt(g h S) of the run's own pressure
// gradient and k in the bottom cell is u*^2 / sqrt(Cmu).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <omp.h>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/solve_flow_coupled.h"
#include "flow/water_solve.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"

namespace {

constexpr int Along = 60, Across = 2, Levels = 20;
constexpr double Length = 60.0, Width = 1.0, Depth = 0.5;
constexpr double Q = 250.0;                          // l/s, that is kg/s of mass flux
constexpr double Ks = 0.02;                          // bed roughness, m

class TurbulenceRoughChannel : public StoreTest {
protected:
    // one thread, as a run without F 206
    TurbulenceRoughChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~TurbulenceRoughChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // Inflow group on the first cross-section, outflow group on the last; task W's driver.
    // `settings` runs after the defaults.
    template <class F = void (*)()>
    int Run(F&& settings = [] {})
    {
        WallMode = 1;
        Roughness = Ks;
        iterGlobalMax = 30000;                       // converges after about 8700 iterations
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = Q;
            d.xyno = Across;
            for (int b = 0; b < Across; ++b) {
                d.x[b] = g == 1 ? 0.0 : Length;
                d.y[b] = (b + 0.5) * Width / Across;
            }
        }
        settings();
        box_ = BoxChannel{.ni = Along, .nj = Across, .nk = Levels, .length = Length, .width = Width, .depth = Depth};
        BuildBoxChannel(box_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return CoupledSolverMode >= 1 ? SolveFlowCoupled() : WaterSolve();
    }

    // Cell a along the channel (from 1 at the inflow), b across it, level k from the bed.
    int Cell(int a, int b, int k) const { return BoxCell(box_, a, b, k); }
    // Mass flux into cross-section a through its upstream faces (a > 1: inner faces), kg/s.
    double FluxInto(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) sum += Fflux[Csurfw[Cell(a, b, k)]];
        return sum;
    }
    double MeanPressure(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) sum += Pres[Cell(a, b, k)];
        return sum / (Across * Levels);
    }

    // Mean of Cu over cross-section a, m/s.
    double MeanVelocity(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) sum += Cu[Cell(a, b, k)];
        return sum / (Across * Levels);
    }

    BoxChannel box_;
    int threads_;
};

TEST_F(TurbulenceRoughChannel, DevelopsTheRoughWallLogLaw)
{
    ASSERT_EQ(0, Run());
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
    EXPECT_LT(std::fabs(Cont), 1e-6 * Q);
    double worstFlux = 0.0;
    for (int a = 2; a <= Along; ++a) worstFlux = std::max(worstFlux, std::fabs(FluxInto(a) - Q) / Q);
    EXPECT_LT(worstFlux, 0.002);

    // u* fitted to the profiles of the last third for 0.1 < z/h < 0.8, u = u* f(z); the outlet
    // cell, which the outflow condition disturbs, is left out
    const int first = 2 * Along / 3 + 1, last = Along - 1, sections = (last - first + 1) * Across;
    auto logLaw = [](double z) { return 2.5 * std::log(30.0 * z / Ks); };
    auto fitted = [](double z) { return z > 0.1 * Depth && z < 0.8 * Depth; };
    double uf = 0.0, ff = 0.0, kBed = 0.0;
    for (int a = first; a <= last; ++a)
        for (int b = 1; b <= Across; ++b) {
            kBed += Ck[Cell(a, b, 1)] / sections;
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k);
                if (!fitted(Czcenter[c])) continue;
                uf += Cu[c] * logLaw(Czcenter[c]);
                ff += logLaw(Czcenter[c]) * logLaw(Czcenter[c]);
            }
        }
    const double ustar = uf / ff;                    // m/s
    double worstProfile = 0.0;
    for (int a = first; a <= last; ++a)
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k);
                if (!fitted(Czcenter[c])) continue;
                const double law = ustar * logLaw(Czcenter[c]);
                worstProfile = std::max(worstProfile, std::fabs(Cu[c] - law) / law);
            }
    EXPECT_LT(worstProfile, 0.05);

    // slope S = -dp/dx / (rho g), least squares over the last third, and u* = sqrt(g h S)
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    const int n = last - first + 1;
    for (int a = first; a <= last; ++a) {
        const double x = (a - 0.5) * Length / Along, p = MeanPressure(a);
        sx += x, sy += p, sxx += x * x, sxy += x * p;
    }
    const double gradient = -(n * sxy - sx * sy) / (n * sxx - sx * sx);   // Pa/m
    const double ustarSlope = std::sqrt(9.81 * Depth * gradient / (1000.0 * 9.81));
    EXPECT_LT(std::fabs(ustar - ustarSlope) / ustarSlope, 0.10) << "u* " << ustar << ", sqrt(g h S) " << ustarSlope;
    const double kWall = ustar * ustar / 0.3;
    EXPECT_LT(std::fabs(kBed - kWall) / kWall, 0.20) << "k " << kBed << ", u*^2 / 0.3 " << kWall;

    RecordProperty("channel", std::to_string(Iter) + " iterations, u* " + std::to_string(ustar) + " m/s, sqrt(g h S) " +
                                  std::to_string(ustarSlope) + " m/s, profile " + std::to_string(worstProfile) +
                                  ", bed k / (u*^2 / 0.3) " + std::to_string(kBed / kWall) + ", flux " +
                                  std::to_string(worstFlux) + ", Cont " + std::to_string(Cont / Q) + " Q");
}

}  // namespace

namespace {

// F 51 / F 80 with f = 1e-4 1/s: in the developed last third the depth-mean transverse pressure
// gradient between the two columns balances the Coriolis force, dp/dy = -1000 f u. The last three
// cross-sections before the outlet, which the outflow condition turns, are left out.
TEST_F(TurbulenceRoughChannel, CoriolisForceIsBalancedByATransversePressureGradient)
{
    const double f = 1e-4;
    ASSERT_EQ(0, Run([&] { CoriolisFlag = 1, CoriolisParameter = f; }));
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
    EXPECT_LT(std::fabs(Cont), 1e-6 * Q);
    const int first = 2 * Along / 3 + 1, last = Along - 4;
    double worst = 0.0;
    for (int a = first; a <= last; ++a) {
        double dp = 0.0;
        for (int k = 1; k <= Levels; ++k) dp += (Pres[Cell(a, 2, k)] - Pres[Cell(a, 1, k)]) / Levels;
        const double gradient = dp / (Width / Across), coriolis = -1000.0 * f * MeanVelocity(a);   // Pa/m
        worst = std::max(worst, std::fabs(gradient - coriolis) / std::fabs(coriolis));
    }
    EXPECT_LT(worst, 0.05);
    RecordProperty("Coriolis channel", std::to_string(Iter) + " iterations, largest imbalance " + std::to_string(worst));
}

// F 52 5 m/s along the flow: the wind-driven channel converges and keeps its discharge.
TEST_F(TurbulenceRoughChannel, WindAlongTheFlowConservesMass)
{
    ASSERT_EQ(0, Run([] { Wind[0] = 5.0, Wind[1] = 1.0, Wind[2] = 0.0; }));
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
    EXPECT_LT(std::fabs(Cont), 1e-6 * Q);
    double worstFlux = 0.0;
    for (int a = 2; a <= Along; ++a) worstFlux = std::max(worstFlux, std::fabs(FluxInto(a) - Q) / Q);
    EXPECT_LT(worstFlux, 0.002);
    RecordProperty("wind channel", std::to_string(Iter) + " iterations, flux " + std::to_string(worstFlux));
}

}  // namespace

namespace {

// The coupled solver (F 170 1) and the simplified wall laws (F 305 1) on the same channel: both
// converge with the discharge kept in every cross-section; the largest deviation of the coupled
// profile from 2.5 ln(30 z / ks) u* in the last third is recorded.
class TurbulenceChannelVariant : public TurbulenceRoughChannel,
                                 public testing::WithParamInterface<int> {};

TEST_P(TurbulenceChannelVariant, ConvergesAndKeepsTheDischarge)
{
    const struct { const char* name; void (*set)(); } cases[] = {
        {"F 170 1", [] { CoupledSolverMode = 1, iterGlobalMax = 40000; }}, {"F 305 1", [] { SimpleWallLaws = 1; }}};
    {
        const auto& k = cases[GetParam()];
        SCOPED_TRACE(k.name);
        ASSERT_EQ(0, Run(k.set));
        ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Iter << " iterations";
        EXPECT_LT(std::fabs(Cont), 1e-6 * Q);
        double worstFlux = 0.0;
        for (int a = 2; a <= Along; ++a) worstFlux = std::max(worstFlux, std::fabs(FluxInto(a) - Q) / Q);
        EXPECT_LT(worstFlux, 0.002);
        const int first = 2 * Along / 3 + 1, last = Along - 1;
        auto logLaw = [](double z) { return 2.5 * std::log(30.0 * z / Ks); };
        double uf = 0.0, ff = 0.0;
        for (int a = first; a <= last; ++a)
            for (int kk = 1; kk <= Levels; ++kk) {
                const int c = Cell(a, 1, kk);
                if (Czcenter[c] < 0.1 * Depth || Czcenter[c] > 0.8 * Depth) continue;
                uf += Cu[c] * logLaw(Czcenter[c]);
                ff += logLaw(Czcenter[c]) * logLaw(Czcenter[c]);
            }
        double worstProfile = 0.0;
        for (int a = first; a <= last; ++a)
            for (int kk = 1; kk <= Levels; ++kk) {
                const int c = Cell(a, 1, kk);
                if (Czcenter[c] < 0.1 * Depth || Czcenter[c] > 0.8 * Depth) continue;
                const double law = uf / ff * logLaw(Czcenter[c]);
                worstProfile = std::max(worstProfile, std::fabs(Cu[c] - law) / law);
            }
        RecordProperty(k.name, std::to_string(Iter) + " iterations, u* " + std::to_string(uf / ff) +
                                   " m/s, profile " + std::to_string(worstProfile) + ", flux " +
                                   std::to_string(worstFlux));
        std::printf("%s: %d iterations, u* %g, profile %g, flux %g\n", k.name, Iter, uf / ff, worstProfile, worstFlux);
    }
}

INSTANTIATE_TEST_SUITE_P(CoupledAndSimplified, TurbulenceChannelVariant, testing::Values(0, 1));

}  // namespace
