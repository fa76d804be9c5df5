// The set-up of a flow computation on a 2 x 2 x 2 box of unit cells (cell 1 the bottom and cell 2
// the top cell of the first column): norms, inflow turbulence, relaxation, initial fields,
// profiles and roughness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "flow/flow_fixture.h"
#include "helpers/reader_fixture.h"

namespace {

class FlowSetup : public StoreTest {
protected:
    FlowSetup() { Fresh(); }
    ~FlowSetup() override { ResetFlowState(); }

    void Fresh(const std::function<void()>& beforeGrid = {})
    {
        ResetStore();
        ResetFlowState();
        if (beforeGrid) beforeGrid();
        BuildFlowBox();
        for (double& r : ResidualNorm) r = 0.0;
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
    }
    // Inflow group 1 through surfaces 1 and 2 of 100 m2 together.
    static void InflowGroup(double discharge)
    {
        DischargeGroup& d = DischargeGroups[1];
        d.type = 1;
        d.discharge = discharge;
        d.noSurfaces = 2;
        d.surfaces[0] = 1, d.surfaces[1] = 2;
        Farea[1] = 60.0, Farea[2] = 40.0;
    }
};

TEST_F(FlowSetup, WithoutGroupsWindOrF200TheNormsAndFieldsTakeTheirDefaults)
{
    InitializeSolverParameters();
    EXPECT_EQ(0.1, ResidualNorm[1]);
    EXPECT_EQ(0.1, ResidualNorm[3]);
    EXPECT_EQ(10.0, ResidualNorm[4]);
    EXPECT_EQ("Relaxation: 0.800000 0.200000 0.500000 0.500000\n", Log());
    EXPECT_DOUBLE_EQ(1.25, RelaxVelocityInverse);
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_EQ(1e-4, Ck[c]);          // the F 200 defaults
        EXPECT_EQ(1e-4, Ceps[c]);
    }
    EXPECT_EQ(1, BlockRecords[0].firstCell);
    EXPECT_EQ(8, BlockRecords[0].lastCell);
}

TEST_F(FlowSetup, InflowTurbulenceAndNormsFollowTheDischarge)
{
    // 2000 l/s through 100 m2: U just below 0.02 m/s, 0.0025 U^2 just below 1e-6, so k = 1e-6.
    const struct { double discharge, k, eps, momentum; } cases[] = {
        {2000.0, 1e-6, 8e-7 * std::sqrt(1e-6 / 100.0), 0.1 + 2000.0 * 0.02},
        {5000.0, 6.25e-6, 0.8 * 6.25e-6 * std::sqrt(6.25e-6 / 100.0), 0.1 + 5000.0 * 0.05},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.discharge);
        Fresh();
        InflowGroup(k.discharge);
        InitializeSolverParameters();
        const double q = 10.0 + k.discharge;
        EXPECT_EQ(100.0, DischargeGroups[1].area);
        EXPECT_NEAR(k.k, DischargeGroups[1].k, 1e-6 * k.k);
        EXPECT_NEAR(k.eps, DischargeGroups[1].epsilon, 1e-6 * k.eps);
        EXPECT_NEAR(k.k, Ck[5], 1e-6 * k.k);
        EXPECT_NEAR(k.eps, Ceps[5], 1e-6 * k.eps);
        EXPECT_EQ(q, ResidualNorm[4]);
        EXPECT_NEAR(q * k.k, ResidualNorm[5], 1e-6 * q * k.k);
        EXPECT_NEAR(q * k.eps, ResidualNorm[6], 1e-6 * q * k.eps);
        EXPECT_NEAR(k.momentum, ResidualNorm[2], 1e-4);
    }
}

// A block that holds the inflow surfaces takes the inflow turbulence of one process (5000 l/s
// through 100 m2); a block whose group 1 lies outside its grid starts from 0.01.
TEST_F(FlowSetup, BlockFilesTakeTheNormsFromGroupOneAlone)
{
    const double k = 6.25e-6, eps = 0.8 * k * std::sqrt(k / 100.0);
    for (bool holdsInflow : {true, false}) {
        SCOPED_TRACE(holdsInflow);
        Fresh();
        FileBlockNumber = 2;
        InflowGroup(5000.0);
        if (!holdsInflow) DischargeGroups[1].noSurfaces = 0;
        InitializeSolverParameters();
        const double kIn = holdsInflow ? k : 0.01, epsIn = holdsInflow ? eps : 0.01;
        EXPECT_NEAR(kIn, DischargeGroups[1].k, 1e-6 * kIn);
        EXPECT_NEAR(epsIn, DischargeGroups[1].epsilon, 1e-6 * epsIn);
        EXPECT_NEAR(kIn, Ck[5], 1e-6 * kIn);
        EXPECT_NEAR(epsIn, Ceps[5], 1e-6 * epsIn);
        EXPECT_EQ(5000.0, ResidualNorm[1]);
        EXPECT_EQ(5000.0, ResidualNorm[4]);
        EXPECT_NEAR(5000.0 * kIn, ResidualNorm[5], 5e-3 * kIn);
        EXPECT_NEAR(5000.0 * epsIn, ResidualNorm[6], 5e-3 * epsIn);
    }

    Fresh();
    FileBlockNumber = 1;
    InflowGroup(0.0);
    EXPECT_EQ(-1, ExitCodeOf([] { InitializeSolverParameters(); }));
    EXPECT_EQ("Error in setting residual norms: flux = 0.000000. Use the F 237 data\n"
              "To set the discharge in group 1 to a reasonable value\n\n",
              Log());
}

// Wind over the four unit top faces: k from the wind speed, eps in equilibrium with the surface law
// at the first cell's half height 0.5 m (Cmu^0.75 k^1.5 / (kappa y)), norms from F = W^2 A; a
// breath of wind takes the fixed scales and norms of 1e-4 times the continuity sum.
TEST_F(FlowSetup, WindTurbulenceFollowsTheSurfaceLaw)
{
    auto k = [](double w) { return 0.5 * 1.2 * 0.0033333 * std::pow(w, 2.5) * 0.001; };
    auto eps = [](double k) { return 2.5 * 0.164317 * std::pow(k, 1.5) / 0.5; };
    const double weak = 10.0 + 0.1 * 1e-4 * 4.0;
    const struct { double w, k, eps, q, norm5, norm6; } cases[] = {
        {10.0, k(10.0), eps(k(10.0)), 10.0 + 40.0, 50.0 * k(10.0), 50.0 * eps(k(10.0))},
        {5.0, k(5.0), eps(k(5.0)), 10.0 + 10.0, 20.0 * k(5.0), 20.0 * eps(k(5.0))},
        {1e-6, 1.99998e-11, 3.599928000360001e-17, weak, 1e-4 * weak, 1e-4 * weak},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        Fresh();
        Wind[0] = c.w;
        InitializeSolverParameters();
        EXPECT_NEAR(c.k, Ck[3], 1e-9 * c.k);
        EXPECT_NEAR(c.eps, Ceps[3], 1e-9 * c.eps);
        EXPECT_NEAR(c.q, ResidualNorm[4], 1e-9 * c.q);
        EXPECT_NEAR(c.norm5, ResidualNorm[5], 1e-9 * c.norm5);
        EXPECT_NEAR(c.norm6, ResidualNorm[6], 1e-9 * c.norm6);
    }
    Wind[0] = 0.0;
}

TEST_F(FlowSetup, RelaxationOutsideItsRangeFallsBackWithAWarning)
{
    const struct { double raw[4], working[4]; int warnings; } cases[] = {
        {{0.0, 2.0, 0.01, 0.5}, {0.001, 0.001, 0.01, 0.5}, 3},
        {{0.001, 1.99, 2.0, 0.02}, {0.001, 1.99, 0.01, 0.02}, 2},
        {{1.0, 0.3, 0.7, 1.5}, {1.0, 0.3, 0.7, 1.5}, 0},
    };
    const int slots[4] = {1, 4, 5, 6};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.warnings);
        Fresh();
        for (int n = 0; n < 4; ++n) RelaxationFactor[slots[n]] = k.raw[n];
        InitializeSolverParameters();
        EXPECT_EQ(k.working[0], RelaxVelocity);
        EXPECT_EQ(1.0 / k.working[0], RelaxVelocityInverse);
        EXPECT_EQ(k.working[1], RelaxPressure);
        EXPECT_EQ(k.working[2], RelaxK);
        EXPECT_EQ(k.working[3], RelaxEpsilon);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(k.working[n], WorkingRelaxation[slots[n]]);
        EXPECT_EQ(k.warnings, CountOf(Log(), "Warning: K 3 relaxation factor"));
        FlowInitialised = 1;             // a later call clamps again without a new warning
        InitializeSolverParameters();
        EXPECT_EQ(k.warnings, CountOf(Log(), "Warning: K 3 relaxation factor"));
        EXPECT_EQ(k.working[0], RelaxVelocity);
    }
    Fresh();
    RelaxationFactor[1] = 0.0;
    InitializeSolverParameters();
    EXPECT_TRUE(Contains(Log(), "Warning: K 3 relaxation factor of equation 1 (U) is 0.000000, outside 0.001 to 2; "
                                "0.001 is used\n"));
}

TEST_F(FlowSetup, RoughnessComesFromF16OrTheStricklerCoefficient)
{
    const struct { double f16, strickler, ks; } cases[] = {
        {-2.0, 50.0, 0.019770609664},    // the defaults: (26 / 50)^6
        {-1.0, 26.0, 1.0},
        {0.05, 50.0, 0.05},
        {1e-7, 50.0, 1e-5},              // at least 1e-5
        {-1.0, 2600.0, 1e-5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.f16);
        Fresh();
        Roughness = k.f16;
        StricklerCoefficient = k.strickler;
        InitializeSolverParameters();
        EXPECT_NEAR(k.ks, Roughness, 1e-12);
        for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Roughness, Croughness[c]);
    }
}

// The record's p only above 0; else the pressure starts from 0 or the hydrostatic pressure, also
// where the arrays still hold the pressure of an earlier flow (a second control file read in the
// same process keeps the arrays).
TEST_F(FlowSetup, G18RecordGivesTheStartValuesAndAPressureOnlyAboveZero)
{
    const struct { double p; int gravity; double stale, bottom, top; } cases[] = {
        {0.0, 1, 0.0, 9810.0 * 1.5, 9810.0 * 0.5},   // hydrostatic from the column top
        {1000.0, 1, 0.0, 1000.0, 1000.0},
        {0.0, 0, 0.0, 0.0, 0.0},
        {0.0, 0, 2500.0, 0.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "p " << k.p << ", stale " << k.stale);
        Fresh();
        std::fill(Pres, Pres + NoCells + 1, k.stale);
        NoInitialValues = 2;
        InitialValues[1] = {0.0, 9.0, 9.0, 9.0, 9.0, 9.0, 9.0};
        InitialValues[2] = {0.0, 0.5, -0.2, 0.01, k.p, 0.003, 0.0004};
        GravityTermMode = k.gravity;
        InitializeSolverParameters();
        EXPECT_EQ(k.bottom, Pres[1]);
        EXPECT_EQ(k.top, Pres[2]);
        EXPECT_EQ(0.5, Cu[3]);
        EXPECT_EQ(-0.2, Cv[3]);
        EXPECT_EQ(0.01, Cw[3]);
        EXPECT_EQ(0.003, Ck[3]);
        EXPECT_EQ(0.0004, Ceps[3]);
    }

    // A later call keeps the flow and the fluxes, and still sets norms and roughness.
    FlowInitialised = 1;
    Cu[3] = 7.0;
    Fflux[4] = 2.0;
    ResidualNorm[4] = 0.0;
    Croughness[3] = 0.0;
    InitializeSolverParameters();
    EXPECT_EQ(7.0, Cu[3]);
    EXPECT_EQ(2.0, Fflux[4]);
    EXPECT_EQ(10.0, ResidualNorm[4]);
    EXPECT_EQ(Roughness, Croughness[3]);
}

TEST_F(FlowSetup, TemperatureProfileIsLinearInsideAndTakesTheNearestEndOutside)
{
    const struct { const char* name; int n; double points[3][2]; double bottom, top; } cases[] = {
        {"three points", 3, {{1.8, 20.0}, {1.0, 16.0}, {0.2, 10.0}}, 12.25, 18.5},
        {"cells above and below", 2, {{1.2, 20.0}, {0.8, 10.0}}, 10.0, 20.0},
        {"one point", 1, {{1.0, 7.0}}, 7.0, 7.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh([] { NoComponents = 1; });
        TemperatureComponent = 1;
        NoTemperatureProfilePoints = k.n;
        for (int p = 0; p < k.n; ++p) TemperatureProfile[p][0] = k.points[p][0], TemperatureProfile[p][1] = k.points[p][1];
        InitializeSolverParameters();
        EXPECT_DOUBLE_EQ(k.bottom, Ccomp[0][1]);    // centre at z = 0.5
        EXPECT_DOUBLE_EQ(k.top, Ccomp[0][2]);       // centre at z = 1.5
    }
}

// The temperature and component profiles are initial fields: a later set-up (a restart, the next
// time step of a transient or morphological run) keeps the transported values.
TEST_F(FlowSetup, ProfilesApplyOnAFirstStartOnly)
{
    for (int initialised : {0, 1}) {
        SCOPED_TRACE(initialised);
        Fresh([] { NoComponents = 2; });
        TemperatureComponent = 1;
        NoTemperatureProfilePoints = 1;
        TemperatureProfile[0][0] = 1.0, TemperatureProfile[0][1] = 7.0;
        NoComponentProfiles = 1;
        ComponentProfileIndex[0] = 1;
        ComponentProfileCount[0] = 1;
        ComponentProfiles[0][0][0] = 1.0, ComponentProfiles[0][0][1] = 3.0;
        for (int c = 1; c <= NoCells; ++c) Ccomp[0][c] = Ccomp[1][c] = 15.0;
        FlowInitialised = initialised;
        InitializeSolverParameters();
        EXPECT_EQ(initialised ? 15.0 : 7.0, Ccomp[0][1]);
        EXPECT_EQ(initialised ? 15.0 : 3.0, Ccomp[1][2]);
    }
}

}  // namespace
