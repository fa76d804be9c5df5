// Rows of the coupled five-variable solver on boxes of unit cells (bed and side walls, open top):
// the k and epsilon rows from the production, and the inflow rows of a discharge group with and
// without a time series.
#include <cmath>
#include <vector>

#include "common/reader_state.h"
#include "physics/boundary.h"
#include "physics/coupled_inflow_sources.h"
#include "physics/turbulence_sources.h"
#include "unit_box_fixture.h"

namespace {

class CoupledRows : public UnitBoxTest {
protected:
    void TearDown() override
    {
        TimeiTimes = nullptr;            // the series below live in the test
        TimeiDischarges = nullptr;
        TimeiDischargesInUse = 0;
        NoTimeiSteps = 0;
        for (auto& g : DischargeGroups) g.noSurfaces = 0;
        TurbulenceModel = 0;
    }
    static void ClearRows(double v = 0.0)
    {
        for (int k = 0; k <= 4; ++k) {
            Fill(CapCoupled[k], v);
            Fill(CsourceSize[k], v);
        }
    }
};

// Vertical shear s on the 3 x 3 x 3 box: the centre cell has P = Cnut s^2 (unit cells), the wall
// cells none; the rows are those of the segregated k and epsilon equations, the epsilon production
// of the standard model taken with the epsilon step's viscosity 0.7692 Cnut (1.3 C1 0.7692 P eps / k),
// the RNG model's with its own C2 (1.68 where there is no production).
TEST_F(CoupledRows, TurbulenceRowsByHand)
{
    CoupledBox(3, 3, 3);
    const double k = 0.01, eps = 0.002, nut = 2.0, s = 0.3;
    Fill(Ck, k);
    Fill(Ceps, eps);
    Fill(Cnut, nut);
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.7 + s * Czcenter[c];
        Cv[c] = 0.0;
        Cw[c] = 0.0;
    }
    Cu[0] = Cv[0] = Cw[0] = 9.0;
    const int centre = Cell(1, 1, 1), bed = Cell(1, 1, 0);
    const double rate = eps / (k + 1e-20), P = nut * s * s;
    const struct { int model; double epsProduction, bedEpsCap; } cases[] = {
        {0, 1.3 * 1.44 * 0.7692 * P * rate, 1920.0 * rate}, {1, 1.42 * P * rate, 1680.0 * rate}};
    for (const auto& m : cases) {
        SCOPED_TRACE(m.model);
        TurbulenceModel = m.model;
        ClearRows();
        ComputeCoupledTurbulenceSources();
        EXPECT_NEAR(P, CsourceSize[3][centre], 1e-12);
        EXPECT_EQ(0.0, CsourceSize[3][bed]);
        EXPECT_NEAR(1000.0 * rate, CapCoupled[3][centre], 1e-9);
        EXPECT_NEAR(m.epsProduction, CsourceSize[4][centre], 1e-12);
        EXPECT_NEAR(m.bedEpsCap, CapCoupled[4][bed], 1e-9);
        EXPECT_EQ(0.0, Cu[0] + Cv[0] + Cw[0]);
        for (int r : {0, 1, 2}) EXPECT_EQ(0.0, CapCoupled[r][centre] + CsourceSize[r][centre]);
    }
    TurbulenceModel = 4;                 // no k-epsilon terms
    ClearRows(7.0);
    ComputeCoupledTurbulenceSources();
    EXPECT_EQ(7.0, CapCoupled[3][centre]);
    EXPECT_EQ(7.0, CsourceSize[4][centre]);
}

// A 1 x 2 x 1 box whose two west faces form inflow group 2 (area 2 m2); group 3 has no surfaces.
class CoupledInflow : public CoupledRows {
protected:
    void SetUp() override
    {
        CoupledBox(1, 2, 1);
        cells_[0] = Cell(0, 0, 0);
        cells_[1] = Cell(0, 1, 0);
        DischargeGroup& g = DischargeGroups[2];
        g.type = 1;
        g.noSurfaces = 2;
        g.surfaces[0] = Csurfw[cells_[0]];
        g.surfaces[1] = Csurfw[cells_[1]];
        g.discharge = 500.0;             // l/s
        g.area = 2.0;
        g.k = 0.01;
        g.epsilon = 0.003;
        DischargeGroups[3].type = 1;
        DischargeGroups[3].noSurfaces = 0;
        DischargeGroups[3].discharge = 1e6;
    }

    // Rows of both cells for the mass flux m (kg/(m2 s)); the face area is 1 m2.
    void ExpectRows(double m) const
    {
        for (int c : cells_) {
            const int s = Csurfw[c];
            SCOPED_TRACE(c);
            EXPECT_EQ(m > 0.0 ? 2 : 0, Cgroup[c]);
            for (int k = 0; k <= 4; ++k) EXPECT_NEAR(m, CapCoupled[k][c], 1e-12 * m);
            EXPECT_NEAR(0.001 * m * m * Fnormalx[s] * Fsign[s], CsourceSize[0][c], 1e-12 * m * m);
            EXPECT_NEAR(0.001 * m * m * Fnormaly[s] * Fsign[s], CsourceSize[1][c], 1e-12 * m * m);
            EXPECT_EQ(0.0, CsourceSize[2][c]);
            EXPECT_NEAR(m * 0.01, CsourceSize[3][c], 1e-12 * m);
            EXPECT_NEAR(m * 0.003, CsourceSize[4][c], 1e-12 * m);
        }
    }
    int cells_[2] = {0, 0};
};

TEST_F(CoupledInflow, RecordDischarge)
{
    ClearRows();
    AddInflowBoundarySources();
    ExpectRows(250.0);
    EXPECT_NEAR(1.0, std::fabs(Fnormalx[Csurfw[cells_[0]]] * Fsign[Csurfw[cells_[0]]]), 1e-12);
}

// Series rows at 10, 20, 30 s with 0.2, 0.3, 0.5 m3/s for group 2.
TEST_F(CoupledInflow, TimeSeries)
{
    std::vector<double> times = {10.0, 20.0, 30.0};
    std::vector<std::vector<double>> q(3, std::vector<double>(10, 0.0));
    std::vector<double*> rows;
    for (auto& r : q) rows.push_back(r.data());
    const double values[3] = {0.2, 0.3, 0.5};
    TimeiTimes = times.data();
    TimeiDischarges = rows.data();
    TimeiDischargesInUse = 1;
    const struct { const char* name; int rows; double t, q2; double mass; } cases[] = {
        {"before the second row", 3, 5.0, 0.0, 1000.0 * (1.5 * 0.2 - 0.5 * 0.3) / 2.0},
        {"between rows", 3, 25.0, 0.0, 1000.0 * 0.4 / 2.0},
        {"after the last row", 3, 40.0, 0.0, 1000.0 * 0.5 / 2.0},
        {"one row", 1, 40.0, 0.0, 1000.0 * 0.2 / 2.0},
        {"negative", 1, 0.0, -0.2, 500.0 / 2.0},    // the record's 500 l/s
        {"zero", 1, 0.0, -1.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (int r = 0; r < 3; ++r) q[r][2] = values[r];
        if (k.q2 < -0.5) q[0][2] = 0.0;
        else if (k.q2 < 0.0) q[0][2] = k.q2;
        NoTimeiSteps = k.rows;
        stime = k.t;
        ClearRows();
        AddInflowBoundarySources();
        ExpectRows(k.mass);
    }
}

}  // namespace
