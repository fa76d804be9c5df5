// Eddy viscosity on boxes of unit cells: the closures of the turbulence models with the cap and the
// epsilon factor, the stratification damping and its exponent, the wind of model 7 from the timei
// series, slices in threads equal to one call over the whole range, and one call on one thread
// equal to the same call on four.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"
#include "physics/boundary.h"
#include "physics/eddy_viscosity.h"
#include "solver/equation_system.h"

namespace {

class DiscretisationEddyViscosity : public StoreTest {
protected:
    ~DiscretisationEddyViscosity() override { stime = 0.0; }

    // The store with the settings given before (components, transient tables), then the box.
    static void Box(int nx, int ny, int nz)
    {
        AllocateSmallGrid();
        AddBox(nx, ny, nz);
        ASSERT_FALSE(ExitCodeOf([] { metric(); }));
    }
    static void Fill(double* a, double v)
    {
        for (int c = 1; c <= NoCells; ++c) a[c] = v;
    }
};

TEST_F(DiscretisationEddyViscosity, ClosuresOfTheModelsWithCapAndEpsilonFactor)
{
    Box(1, 1, 1);
    // k 0.02, eps 0.001: 90 k^2/eps = 36, RNG 84.5 k^2/eps = 33.8; k 1: 90000, capped at F 88 1000
    const struct { int model, equation; double k, eps, art, expected; } cases[] = {
        {0, 1, 0.02, 0.001, 0.0, 36.001},
        {0, 5, 0.02, 0.001, 0.0, 36.001},
        {0, 6, 0.02, 0.001, 0.0, 36.001 * 0.7692},
        {0, 1, 1.0, 0.001, 0.0, 1000.0},
        {0, 6, 1.0, 0.001, 0.0, 769.2},
        {0, 1, 0.02, 0.0, 0.0, 1000.0},                   // epsilon 0: finite through the 1e-20
        {2, 6, 0.02, 0.001, 0.0, 36.001 * 0.7692},
        {14, 6, 0.02, 0.001, 0.0, 36.001},
        {1, 1, 0.02, 0.001, 0.0, 33.801},
        {1, 6, 0.02, 0.001, 0.0, 33.801},
        {1, 1, 1.0, 0.001, 0.0, 1000.0},
        {4, 1, 0.02, 0.001, 0.5, 0.501},
        {6, 6, 0.02, 0.001, 0.0, 0.001},
        {15, 1, 2.0, 0.001, 0.5, 2000.0},                 // k / eps without base or cap
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "model " << k.model << ", equation " << k.equation << ", k " << k.k
                                        << ", eps " << k.eps);
        TurbulenceModel = k.model;
        Equation = k.equation;
        ArtEddyVisc = k.art;
        Ck[1] = k.k;
        Ceps[1] = k.eps;
        ComputeEddyViscosity(1, 1);
        EXPECT_NEAR(k.expected, Cnut[1], 1e-9 * k.expected);
        if (k.model <= 7) {
            EXPECT_EQ(Cnut[1], CnutVertical[1]);
        }
    }
}

// Column of three cells at 10, 15 and 20 degrees with speeds 0.1, 0.2, 0.3 m/s (stable): the
// Richardson numbers over the column are 0.58380, 2.93744 (across the middle cell) and 0.88492.
TEST_F(DiscretisationEddyViscosity, StratificationDampsByTheRichardsonNumber)
{
    NoComponents = 1;
    Box(1, 1, 3);
    TurbDensFlag = 1;
    DensityDampingFactor = 1.0;
    const double temp[] = {0.0, 10.0, 15.0, 20.0}, speed[] = {0.0, 0.1, 0.2, 0.3};
    const struct { const char* name; int equation; double exponent, f1, f2, f3; } cases[] = {
        {"viscosity", 1, 0.0, 0.38241668337237816, 0.18144561736816905, 0.31863911239189435},
        {"diffusivity", 5, 0.0, 0.19796323491052548, 0.028246951273266124, 0.12753633579764978},
        {"F 76 third value 1", 1, 1.0, 1.0, 1.0, 1.0},
        {"F 76 third value 0.5", 1, 0.5, std::sqrt(0.38241668337237816), std::sqrt(0.18144561736816905),
         std::sqrt(0.31863911239189435)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Equation = k.equation;
        DampingExponent = k.exponent;
        for (int c = 1; c <= 3; ++c) {
            Ccomp[0][c] = temp[c];
            Cu[c] = speed[c];
            Ck[c] = 0.02;
            Ceps[c] = 0.001;
        }
        ComputeEddyViscosity(1, 3);
        EXPECT_NEAR(36.001 * k.f1, Cnut[1], 1e-9);
        EXPECT_NEAR(36.001 * k.f2, Cnut[2], 1e-9);
        EXPECT_NEAR(36.001 * k.f3, Cnut[3], 1e-9);
    }
}

TEST_F(DiscretisationEddyViscosity, NoDampingWithoutVelocityDifferenceOrStrengthOrStableLayers)
{
    NoComponents = 1;
    Box(1, 1, 3);
    TurbDensFlag = 1;
    Equation = 1;
    const struct { const char* name; double f40, top, middle, bottom, uTop, uBottom, ckdist; } cases[] = {
        {"0.5 (|Ua| - |Ub|) + 1e-8 is 0", 1.0, 20.0, 15.0, 10.0, 0.0, 2e-8, 0.5},
        {"Ri overflows with F 40 0", 0.0, 20.0, 15.0, 10.0, 0.1, 0.1, 1e300},
        {"unstable", 1.0, 5.0, 15.0, 25.0, 0.3, 0.1, 0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        DensityDampingFactor = k.f40;
        const double temp[] = {0.0, k.bottom, k.middle, k.top};
        for (int c = 1; c <= 3; ++c) {
            Ccomp[0][c] = temp[c];
            Ck[c] = 0.02;
            Ceps[c] = 0.001;
        }
        Cu[1] = k.uBottom, Cu[2] = 0.0, Cu[3] = k.uTop;
        Ckdist[2] = k.ckdist;
        ComputeEddyViscosity(2, 2);
        EXPECT_NEAR(36.001, Cnut[2], 1e-9);
    }
}

TEST_F(DiscretisationEddyViscosity, Model7TakesTheWindOfTheTimeiSeries)
{
    TimeStep = 1.0;                                      // transient: the timei tables exist
    Box(1, 1, 2);
    TurbulenceModel = 7;
    WindMode = 1;                                        // E = 1.1 W^2
    // Cnut = 0.001 + 1000 x 0.11 x depth 1 m x sqrt(0.0012 x 1.1 W^2 x 0.001)
    auto expected = [](double w) { return 0.001 + 110.0 * 2.0 * std::sqrt(0.0012 * 1.1 * w * w * 0.001); };
    const struct { const char* name; int rows; double time, wind; } cases[] = {
        {"one row", 1, 50.0, 10.0},
        {"between the rows", 2, 25.0, 5.0},
        {"after the last row", 2, 150.0, 8.0},
        {"before the first row, extrapolated", 2, -50.0, 2.0},
        {"no series: F 52", 0, 0.0, 3.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        NoTimeiSteps = k.rows;
        TimeiTimes[0] = 0.0, TimeiWind[0][0] = k.rows == 1 ? 10.0 : 4.0;
        TimeiTimes[1] = 100.0, TimeiWind[1][0] = 8.0;
        Wind[0] = 3.0;
        stime = k.time;
        ComputeEddyViscosity(1, 2);
        EXPECT_NEAR(expected(k.wind), Cnut[1], 1e-12);
        EXPECT_NEAR(expected(k.wind), Cnut[2], 1e-12);
    }
}

// Columns of four cells cut into slices of three that begin inside columns: near-bed models,
// bedform and bed-slope terms must come out as from one call over the active range.
TEST_F(DiscretisationEddyViscosity, SlicesInThreadsEqualOneCall)
{
    Box(3, 2, 4);
    for (int c = 1; c <= NoCells; ++c) {
        Ck[c] = 1e-12 * (1 + c % 5);                     // y+ of order 1: the damping functions vary
        Ceps[c] = 1e-5 * (1 + c % 3);
        Cu[c] = 1e-5 * (c % 7);                          // column Reynolds numbers below 3000
        Cv[c] = 2e-6 * c;
    }
    for (int b = 1; b <= NoBedCells; ++b) {
        Bdepth[b] = 2.0;
        Bedform[b] = 0.1 * b;
        Bfroude[b] = 0.2;
        Barea[b] = 1.0;
    }
    Equation = 2;
    BedformDepthViscosityFactor = 30.0;
    BedformViscosityMode = 1;
    BedSlopeCorrectionMode = 4;
    BedSlopeCorrectionCoef = 0.3;
    Wind[0] = 6.0;
    for (int model : {0, 7, 8, 9, 11, 13}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        TurbulenceModel = model;
        Fill(Cnut, 0.0);
        Fill(CnutVertical, 0.0);
        ComputeEddyViscosity(FirstCell, LastCell);
        const std::vector<double> nut(Cnut + 1, Cnut + NoCells + 1);
        const std::vector<double> vertical(CnutVertical + 1, CnutVertical + NoCells + 1);
        Fill(Cnut, 0.0);
        Fill(CnutVertical, 0.0);
        const int slices = 7;
        #pragma omp parallel for schedule(static)
        for (int t = 1; t <= slices; ++t) {
            int start, end;
            CutSlice(FirstCell, LastCell, slices, t, start, end);
            ComputeEddyViscosity(start, end);
        }
        for (int c = 1; c <= NoCells; ++c) {
            EXPECT_DOUBLE_EQ(nut[c - 1], Cnut[c]) << "cell " << c;
            EXPECT_DOUBLE_EQ(vertical[c - 1], CnutVertical[c]) << "cell " << c;
        }
    }
}

// Columns of four cells whose top cells differ in height; on four threads the slices of 6 cells
// begin inside columns. Model 5 takes one top cell for the whole range, models 8 and 9 walk each
// column from its bottom: the call gives the same fields on one thread and on four.
TEST_F(DiscretisationEddyViscosity, OneThreadEqualsFourOnSlicesThatBeginInsideColumns)
{
    Box(3, 2, 4);
    for (int c = 1; c <= NoCells; ++c) {
        Ckdist[c] = 0.5 * (1.0 + 0.1 * (c % 5));
        Ck[c] = 1e-12 * (1 + c % 5);
        Ceps[c] = 1e-5 * (1 + c % 3);
        Cu[c] = 1e-5 * (c % 7);
        Cv[c] = 2e-6 * c;
    }
    Wind[0] = 6.0;
    Equation = 1;
    const int saved = omp_get_max_threads();
    for (int model : {5, 8, 9}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        TurbulenceModel = model;
        auto fields = [](int threads) {
            omp_set_num_threads(threads);
            Fill(Cnut, 0.0);
            Fill(CnutVertical, 0.0);
            ComputeEddyViscosity(FirstCell, LastCell);
            std::vector<double> v(Cnut + 1, Cnut + NoCells + 1);
            v.insert(v.end(), CnutVertical + 1, CnutVertical + NoCells + 1);
            return v;
        };
        const std::vector<double> one = fields(1), four = fields(4);
        EXPECT_EQ(one, four);
    }
    omp_set_num_threads(saved);
}

}  // namespace
