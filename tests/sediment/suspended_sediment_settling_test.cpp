// Settling against turbulent diffusion in the assembled and solved sediment equation: the Rouse
// profile of one column in equilibrium, and the mass of a closed box falling by the deposition of
// its bottom cells in every time step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "sediment/suspended_sediment_coefficients.h"
#include "sediment/suspended_sediment_solver.h"
#include "solver/equation_system.h"
#include "suspended_sediment_fixture.h"

namespace {

using SedimentSettling = SuspendedSedimentTest;

// Sweeps of size s until no value changes by more than 1e-15 of the largest.
void SolveToConvergence(int s)
{
    std::vector<double> before(NoCells + 1);
    for (int call = 0; call < 20000; ++call) {
        std::copy(Cf, Cf + NoCells + 1, before.begin());
        SolveSuspendedSedimentEquation(s);
        double change = 0.0, largest = 1e-300;
        for (int c = 1; c <= NoCells; ++c) {
            change = std::max(change, std::fabs(Cf[c] - before[c]));
            largest = std::max(largest, std::fabs(Cf[c]));
        }
        if (change <= 1e-15 * largest) return;
    }
    FAIL() << "no convergence";
}

// One column of 40 layers, depth h, eddy viscosity 1000 kappa u* z (1 - z/h) + MinGamma, bottom
// cell held at 1, no flux through the water surface: c(z)/c(zr) follows the Rouse profile with
// Z = w / (kappa u*), zr the centre of the first cell above 0.1 h, and no net flux crosses any face.
TEST_F(SedimentSettling, EquilibriumColumnFollowsTheRouseProfile)
{
    const double h = 2.0, ustar = 0.05, kappa = 0.4;
    const BoxChannel box{.ni = 1, .nj = 1, .nk = 40, .length = 1.0, .width = 1.0, .depth = h};
    for (double z : {0.3, 0.6, 1.0}) {
        SCOPED_TRACE(z);
        ResetStore();
        Build(box, 1, 3, 0.0);
        SolverType = 21;
        FallVelocity[1] = z * kappa * ustar;
        for (int c = 1; c <= NoCells; ++c) {
            const double zc = Czcenter[c];
            Cnut[c] = CnutVertical[c] = 1000.0 * kappa * ustar * zc * (1.0 - zc / h) + MinGamma;   // kg/(m s)
        }
        AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
        CompleteSizeEquation(1, 0.0);
        const int bottom = Cell(1, 1, 1);
        CapSize[1][bottom] = 1e30;
        CsourceSize[1][bottom] = 1e30;
        SolvedVariable variable(conc[1]);
        SolveToConvergence(1);

        const int r = Cell(1, 1, 5);                      // centre 0.1125 h
        const double zr = Czcenter[r], cr = conc[1][r];
        double worst = 0.0;
        for (int k = 6; k <= 40; ++k) {
            const int c = Cell(1, 1, k);
            const double zc = Czcenter[c];
            if (zc >= 0.7 * h) break;
            const double rouse = std::pow(((h - zc) / zc) * (zr / (h - zr)), z);
            worst = std::max(worst, std::fabs(conc[1][c] / cr / rouse - 1.0));
        }
        EXPECT_LT(worst, 0.01);
        const double settling = 1000.0 * FallVelocity[1] * Fareaz[Csurft[bottom]] * conc[1][bottom];
        for (int k = 1; k < 40; ++k) {
            const int c = Cell(1, 1, k), t = Cell(1, 1, k + 1);
            const double up = CabSize[1][t] * conc[1][c] - CatSize[1][c] * conc[1][t];
            EXPECT_LT(std::fabs(up), 1e-6 * settling) << "face above level " << k;
        }
    }
}

// A closed box with a suspension and no pick-up: every step the suspended mass falls by
// 1000 w Fareaz c of the bottom cells times the time step.
TEST_F(SedimentSettling, ClosedBoxLosesExactlyWhatItsBottomCellsDeposit)
{
    const double dt = 5.0;
    Build(BoxChannel{.ni = 3, .nj = 2, .nk = 4, .length = 3.0, .width = 2.0, .depth = 2.0}, 2, 2, dt);
    SolverType = 21;
    FallVelocity[2] = 0.004;
    Fill(Cnut, 0.3);
    Fill(CnutVertical, 0.05);
    for (int c = 1; c <= NoCells; ++c) conc[2][c] = 0.001 * (1.0 + 0.1 * (c % 7));
    AssembleSedimentCoefficientsMultiSize(1, NoSurfaces);
    SolvedVariable variable(conc[2]);
    auto mass = [] {
        double m = 0.0;
        for (int c = 1; c <= NoCells; ++c) m += 1000.0 * Volume[c] * conc[2][c];
        return m;
    };
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        for (int c = 1; c <= NoCells; ++c) conc_old[2][c] = conc[2][c];
        const double before = mass();
        CompleteSizeEquation(2, dt);
        SolveToConvergence(2);
        double deposited = 0.0;
        for (int b = 1; b <= NoBedCells; ++b) {
            const int c = Bcellt[b];
            deposited += 1000.0 * FallVelocity[2] * Fareaz[Csurft[c]] * conc[2][c] * dt;
        }
        EXPECT_GT(deposited, 0.0);
        EXPECT_NEAR(before - deposited, mass(), 1e-9 * before);
    }
}

}  // namespace
