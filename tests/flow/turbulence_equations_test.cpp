// The turbulence step on boxes of unit cells: on one bed cell the k and epsilon equations reduce to
// their wall terms, so one solve gives alpha times the wall value plus (1 - alpha) times the old
// one, with the relaxation factor of each caller and the floors of k and epsilon; on a sheared box
// the step gives the same fields with one thread and with four.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/solver_setup.h"
#include "flow/turbulence_equations.h"
#include "physics/unit_box_fixture.h"
#include "solver/equation_system.h"

namespace {

class TurbulenceEquations : public UnitBoxTest {
protected:
    void SetUp() override
    {
        Allocate();
        WallMode = 1;                    // the bed is the only wall
    }

    void Build(int nx, int ny, int nz)
    {
        Box(nx, ny, nz);
        Geometry();
        FirstCell = FirstSurface = 1;
        LastCell = NoCells;
        LastSurface = NoSurfaces;
        ResidualNorm[5] = ResidualNorm[6] = 1.0;
        WorkingRelaxation[5] = WorkingRelaxation[6] = 0.5;   // as the set-up leaves the K 3 defaults
        Fill(Croughness, ks_);
        Fill(Cu, u_);
    }

    const double u_ = 0.5, ks_ = 0.05;   // m/s, m
};

TEST_F(TurbulenceEquations, BedCellRelaxesTowardItsWallValues)
{
    Build(1, 1, 1);
    const double uplus = 2.5 * std::log(30 * 0.5 / ks_);
    // k where wall production and sink balance: u*^2 / sqrt(Cmu) with u* = U / u+
    const double kWall = std::sqrt(300.0) * 31.62 / (1000 * std::pow(0.09, 0.75)) * u_ * u_ / (uplus * uplus);
    const double k0 = 0.002, cm75 = std::pow(0.09, 0.75);
    const struct { TurbulenceCaller caller; double minimumK, eps0, alphaK, alphaEps; bool floored; } cases[] = {
        {TurbulenceCaller::Modular, 1e-20, 1e-3, 0.5, 0.6, false},
        {TurbulenceCaller::WaterFlowDriver, 1e-20, 1e-3, 0.2, 0.3, false},
        {TurbulenceCaller::Modular, 1.0, -1e3, 0.5, 0.6, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "MinimumK " << k.minimumK << " eps0 " << k.eps0);
        WorkingRelaxation[5] = 0.5, WorkingRelaxation[6] = 0.6;
        RelaxK = 0.2, RelaxEpsilon = 0.3;
        MinimumK = k.minimumK;
        Ck[1] = k0;
        Ceps[1] = k.eps0;
        double* const cf = Cf;
        double* const cfOld = Cf_old;

        SolveTurbulenceEquation(5, k.caller);
        const double kNew = k.floored ? k.minimumK : k.alphaK * kWall + (1 - k.alphaK) * k0;
        EXPECT_NEAR(kNew, Ck[1], 1e-12);
        EXPECT_EQ(5, Equation);

        SolveTurbulenceEquation(6, k.caller);
        const double epsWall = cm75 * std::pow(Ck[1], 1.5) / (0.4 * 0.5);
        const double epsNew = k.floored ? 1e-16 : k.alphaEps * epsWall + (1 - k.alphaEps) * k.eps0;
        EXPECT_NEAR(epsNew, Ceps[1], 1e-12 * epsWall);
        EXPECT_EQ(6, Equation);
        EXPECT_EQ(cf, Cf);
        EXPECT_EQ(cfOld, Cf_old);
    }
}

// Every cell loop of the step threads itself (F 206 4 against 1); the sequential
// solver makes the fields independent of the thread count, the residual sum alike to rounding.
TEST_F(TurbulenceEquations, OneThreadEqualsFour)
{
    Build(4, 3, 5);
    auto run = [&](int threads) {
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 0.1 * Czcenter[c] * Czcenter[c] + 0.02 * Cycenter[c];
            Cv[c] = 0.03 * Cxcenter[c];
            Cw[c] = 0.0;
            Ck[c] = 0.001 + 0.0001 * c;
            Ceps[c] = 0.0005;
        }
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        NumThreads = threads;                    // F 206, with the solver kept sequential
        ThreadSwitches[8] = 1;
        for (int n = 0; n < 3; ++n) {
            SolveTurbulenceEquation(5);
            SolveTurbulenceEquation(6);
        }
        omp_set_num_threads(saved);
        NumThreads = 0;
        std::vector<double> fields(Ck + 1, Ck + NoCells + 1);
        fields.insert(fields.end(), Ceps + 1, Ceps + NoCells + 1);
        fields.push_back(MaxResidual[5]);
        fields.push_back(MaxResidual[6]);
        return fields;
    };
    const std::vector<double> one = run(1), four = run(4);
    ASSERT_EQ(one.size(), four.size());
    for (std::size_t n = 0; n + 2 < one.size(); ++n) ASSERT_EQ(one[n], four[n]) << n;
    for (std::size_t n = one.size() - 2; n < one.size(); ++n) EXPECT_NEAR(one[n], four[n], 1e-12 * one[n]);
}

}  // namespace

namespace {

// F 52: the top cell's k and epsilon are imposed from the wind (1.99998e-6 E, and 0.164317 x 2.5
// x ks^1.5 / Ckdist), under-relaxed like every value of the step; the cells below keep theirs
// from the equation alone.
TEST_F(TurbulenceEquations, WindImposesKAndEpsilonInTheTopCell)
{
    Build(1, 1, 3);
    const int top = 3;
    const double k0 = 2e-3, eps0 = 1e-3, alpha = 0.5;
    const double ks = 1.99998e-6 * 31.36;                // E(5.6) = 31.36
    Fill(Ck, k0);
    Fill(Ceps, eps0);
    Wind[0] = 5.6, Wind[1] = 1.0;
    SolveTurbulenceEquation(5);
    EXPECT_NEAR(alpha * ks + (1.0 - alpha) * k0, Ck[top], 1e-12);
    SolveTurbulenceEquation(6);
    const double epsWind = 0.164317 * 2.5 * std::pow(ks, 1.5) / Ckdist[top];
    EXPECT_NEAR(alpha * epsWind + (1.0 - alpha) * eps0, Ceps[top], 1e-12);
    Wind[0] = Wind[1] = 0.0;
}

}  // namespace
// A 2 x 1 x 2 box whose west column (cells 1, 2) faces the east column (3, 4) through lists from
// cell 1: the k system counts the list coefficients in Cap, so Cap alpha less all neighbour
// coefficients (the sources and wall terms) is the same as without lists; F 261 3 restricts k.
TEST_F(TurbulenceEquations, ListCoefficientsEnterTheCentralCoefficientOfK)
{
    const auto sourcePart = [this](bool lists) {
        ResetStore();
        MultiNeighbourCells = lists ? 1 : 0;
        NestingOption = 3;
        Allocate();
        WallMode = 1;
        Build(2, 1, 2);
        for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.01 * c, Ceps[c] = 0.001, Cv[c] = 0.1 * c;
        if (lists) CnoE[1] = 2, CnbListE[1][0] = Ccelle[1];
        EXPECT_FALSE(ExitCodeOf([] { SolveTurbulenceEquation(5, TurbulenceCaller::Modular); })) << Log();
        double neighbours = Cae[1] + Caw[1] + Can[1] + Cas[1] + Cat[1] + Cab[1];
        if (lists) {
            EXPECT_EQ(0.0, Cae[1]);
            EXPECT_GT(CaeList[1][0], 0.0);
            neighbours += CaeList[1][0] + CaeList[1][1];
        }
        return Cap[1] * WorkingRelaxation[5] - neighbours;
    };
    const double plain = sourcePart(false);
    EXPECT_NEAR(plain, sourcePart(true), 1e-9 * std::fabs(plain));
}
