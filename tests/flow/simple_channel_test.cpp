// The water-flow driver with its real momentum and pressure-correction steps on a laminar open
// channel: 4 m long, 0.6 m wide, 0.1 m deep, 0.05 l/s, a no-slip bed under a frictionless fixed lid
// and frictionless sides. Far from both ends the flow is the half Poiseuille profile
// u = 1.5 U (2 z/h - (z/h)^2) with -dp/dx = 3 mu U / h^2, whichever grid direction it runs along.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <omp.h>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

constexpr int Along = 40, Across = 6, Levels = 10;
constexpr double Length = 4.0, Width = 0.6, Depth = 0.1;
constexpr double Q = 0.05;                           // l/s, that is kg/s of mass flux
constexpr double U = 0.001 * Q / (Width * Depth);    // mean velocity, m/s
constexpr double Mu = 0.001;                         // dynamic viscosity of water, kg/(m s)

class SimpleLaminarChannel : public StoreTest {
protected:
    // One thread, as a run with F 206 0 has.
    SimpleLaminarChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~SimpleLaminarChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // Builds the channel along i (x) or along j (y) with the inflow group on its first and the
    // outflow group on its last cross-section, and runs task W's driver; its result.
    int Run(bool alongJ)
    {
        alongJ_ = alongJ;
        TurbulenceModel = 4;                         // constant viscosity, no k and epsilon
        WallLawType = 5;                             // smooth walls: viscous sublayer at y+ < 11.6
        WallMode = 1;                                // only the bed is a wall
        TurbulenceScaleMode = 2;                     // F 200 2 1e-8 1e-8 4e-5 0.05
        TurbulenceScaleK = TurbulenceScaleEps = 1e-8;
        MomentumResidualNorm = 4e-5;                 // rho Q U, kg m/s2
        ContinuityResidualNorm = 0.05;               // 1000 Q, kg/s
        iterGlobalMax = 20000;
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = Q;
            d.xyno = Across;
            for (int b = 0; b < Across; ++b) {
                const double end = g == 1 ? 0.0 : Length, middle = (b + 0.5) * Width / Across;
                d.x[b] = alongJ ? middle : end;
                d.y[b] = alongJ ? end : middle;
            }
        }
        box_ = alongJ ? BoxChannel{Across, Along, Levels, Width, Length, Depth}
                      : BoxChannel{Along, Across, Levels, Length, Width, Depth};
        BuildBoxChannel(box_);
        EXPECT_EQ(Across * Levels, DischargeGroups[1].noSurfaces);
        EXPECT_EQ(Across * Levels, DischargeGroups[2].noSurfaces);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        return WaterSolve();
    }

    // Cell a along the channel (from 1 at the inflow), b across it, level k from the bed.
    int Cell(int a, int b, int k) const { return alongJ_ ? BoxCell(box_, b, a, k) : BoxCell(box_, a, b, k); }
    double Axial(int c) const { return alongJ_ ? Cv[c] : Cu[c]; }
    double Lateral(int c) const { return alongJ_ ? Cu[c] : Cv[c]; }
    // Mass flux into cross-section a through its upstream faces, kg/s.
    double FluxInto(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) sum += Fflux[alongJ_ ? Csurfs[Cell(a, b, k)] : Csurfw[Cell(a, b, k)]];
        return sum;
    }
    double MeanPressure(int a) const
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) sum += Pres[Cell(a, b, k)];
        return sum / (Across * Levels);
    }

    // Checks the developed flow in the cross-sections whose centres lie between 2.4 and 3.4 m.
    void ExpectDevelopedPoiseuilleFlow()
    {
        const int first = 25, last = 34;             // centres at 2.45 .. 3.35 m
        EXPECT_LT(std::fabs(Cont), 1e-6 * Q);
        double defect = 0.0, worstProfile = 0.0, worstLateral = 0.0, worstFlux = 0.0;
        for (int a = first; a <= last; ++a) {
            worstFlux = std::max(worstFlux, std::fabs(FluxInto(a) - Q) / Q);
            for (int b = 1; b <= Across; ++b)
                for (int k = 1; k <= Levels; ++k) {
                    const int c = Cell(a, b, k);
                    const double z = Czcenter[c] / Depth;
                    defect += Csource[c];
                    worstProfile = std::max(worstProfile, std::fabs(Axial(c) - 1.5 * U * (2.0 * z - z * z)) / U);
                    worstLateral = std::max(worstLateral, std::fabs(Lateral(c)) / U);
                }
        }
        // least-squares slope of the cross-section mean pressure along the channel, Pa/m
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        const int n = last - first + 1;
        for (int a = first; a <= last; ++a) {
            const double x = (a - 0.5) * Length / Along, p = MeanPressure(a);
            sx += x, sy += p, sxx += x * x, sxy += x * p;
        }
        const double gradient = -(n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double expected = 3.0 * Mu * U / (Depth * Depth);
        EXPECT_LT(worstFlux, 0.002);
        EXPECT_LT(worstProfile, 0.03);
        EXPECT_LT(std::fabs(gradient - expected) / expected, 0.05) << "-dp/dx " << gradient << " Pa/m";
        EXPECT_LT(worstLateral, 1e-6);
        RecordProperty(alongJ_ ? "along_j" : "along_i",
                       std::to_string(Iter) + " iterations, flux " + std::to_string(worstFlux) + ", profile " +
                           std::to_string(worstProfile) + " U, dp/dx " + std::to_string(gradient / expected - 1.0) +
                           ", defect " + std::to_string(defect / Q) + " Q");
    }

    // Axial velocity of every cell by (a, b, k).
    std::vector<double> AxialField() const
    {
        std::vector<double> u;
        for (int a = 1; a <= Along; ++a)
            for (int b = 1; b <= Across; ++b)
                for (int k = 1; k <= Levels; ++k) u.push_back(Axial(Cell(a, b, k)));
        return u;
    }

    const int threads_;
    BoxChannel box_;
    bool alongJ_ = false;
};

// The whole run is also repeated with the channel along j: the same iterations give the same field.
TEST_F(SimpleLaminarChannel, ConvergesToTheHalfPoiseuilleProfileAlongIAndAlongJ)
{
    ASSERT_EQ(0, Run(false));
    EXPECT_TRUE(Contains(Log(), "Solution converged\n"));
    ExpectDevelopedPoiseuilleFlow();
    const std::vector<double> alongI = AxialField();
    const int iterations = Iter;

    ResetStore();
    std::filesystem::remove(dir.Path() / "boogie.mpi1");
    ASSERT_EQ(0, Run(true));
    EXPECT_TRUE(Contains(Log(), "Solution converged\n"));
    ExpectDevelopedPoiseuilleFlow();
    EXPECT_EQ(iterations, Iter);
    const std::vector<double> alongJ = AxialField();
    double worst = 0.0;
    for (std::size_t n = 0; n < alongI.size(); ++n) worst = std::max(worst, std::fabs(alongI[n] - alongJ[n]));
    EXPECT_LT(worst, 1e-9 * U);
}

}  // namespace
