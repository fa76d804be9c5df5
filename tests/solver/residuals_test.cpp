// Equation residuals by hand on small systems: the normalised sum, the mass defect of the pressure
// correction, the skipped imposed cells, the residual fields, concurrent accumulation, the
// large-residual dumps and the refusal of an unset reference.
#include <omp.h>

#include <string>

#include "common/reader_state.h"
#include "solver/equation_system.h"
#include "solver/residuals.h"
#include "solver_fixture.h"

namespace {

class SolverResidual : public SolverTest {
protected:
    // Cells 1..3 of an asymmetric chain at values 1, 2, 3, whose residuals are -1, 1 and -7:
    // 1 x 2 + 1 - 4 x 1, 3 x 1 + 2 x 3 + 2 - 5 x 2, 1 x 2 + 3 - 4 x 3. Cell 4 is imposed at 5 but
    // holds 0, a residual of 5e20 that must not count.
    void ChainWithResiduals()
    {
        Ccelle[1] = 2; Cae[1] = 1; Cap[1] = 4; Csource[1] = 1;
        Ccellw[2] = 1; Caw[2] = 3; Ccelle[2] = 3; Cae[2] = 2; Cap[2] = 5; Csource[2] = 2;
        Ccellw[3] = 2; Caw[3] = 1; Cap[3] = 4; Csource[3] = 3;
        Cap[4] = 1e20; Csource[4] = 5e20;
        Cf[1] = 1; Cf[2] = 2; Cf[3] = 3; Cf[4] = 0;
        Range(1, 4);
        ResidualNorm[1] = 3.0;
    }
};

TEST_F(SolverResidual, NormalisedSumSkipsImposedCells)
{
    ConvectionScheme[1] = 1;
    Allocate();
    ConvectionScheme[1] = 0;
    for (int fields : {0, 1}) {
        SCOPED_TRACE(fields);
        ResidualFieldFlag = fields;
        ChainWithResiduals();
        Cu_res[4] = 99.0;
        EXPECT_DOUBLE_EQ(3.0, ComputeResidual(1, 4));    // (1 + 1 + 7) / 3
        MaxResidual[1] = 0.5;
        AccumulateResidual(1, 4);
        AccumulateResidual(4, 3);                        // an empty range adds 0
        EXPECT_DOUBLE_EQ(3.5, MaxResidual[1]);
        if (fields == 1) {
            EXPECT_DOUBLE_EQ(-0.25, Cu_res[1]);
            EXPECT_DOUBLE_EQ(0.2, Cu_res[2]);
            EXPECT_DOUBLE_EQ(-1.75, Cu_res[3]);
            EXPECT_EQ(99.0, Cu_res[4]);
        }
    }
    // the star of the sweeps at value 0: its residual is the neighbour sum, 187 or 495.5 with K 6 1
    for (int scheme : {0, 1}) {
        Star();
        Cf[1] = 0.0;
        ConvectionScheme[1] = scheme;
        ResidualNorm[1] = 1.0;
        EXPECT_DOUBLE_EQ(scheme == 1 ? 495.5 : 187.0, ComputeResidual(1, 1)) << "K 6 " << scheme;
    }
}

// The pressure correction's residual is the mass defect |Csource|; with residual fields the field
// takes Csource and AccumulateResidual first takes off the net group discharge.
TEST_F(SolverResidual, PressureCorrectionTakesTheMassDefect)
{
    Allocate();
    Equation = 4;
    ResidualNorm[4] = 2.0;
    NetGroupDischarge = 1.5;
    Csource[1] = -2.0; Csource[2] = 3.0; Csource[3] = 0.5;
    Cap[1] = Cap[2] = Cap[3] = 1.0;
    Cap[4] = 1e15; Csource[4] = 1e6;
    Range(1, 4);
    const struct { int fields; double computed, accumulated; } cases[] = {{1, 2.75, 2.0}, {0, 2.75, 2.75}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fields);
        ResidualFieldFlag = k.fields;
        EXPECT_DOUBLE_EQ(k.computed, ComputeResidual(1, 4));
        MaxResidual[4] = 0.25;
        AccumulateResidual(1, 4);
        EXPECT_DOUBLE_EQ(0.25 + k.accumulated, MaxResidual[4]);
    }
    EXPECT_EQ(-2.0, Cpres_res[1]);
    EXPECT_EQ(0.5, Cpres_res[3]);
}

// Slices accumulated at the same time by several threads add up to the sum of the whole range.
TEST_F(SolverResidual, SlicesAccumulatedAtOnceAddUp)
{
    Allocate();
    const int n = 1000;
    for (int c = 1; c <= n; ++c) {
        Cap[c] = 1.0;
        Csource[c] = c % 7;
    }
    Range(1, n);
    const double whole = ComputeResidual(1, n);
    MaxResidual[1] = 0.0;
    #pragma omp parallel for schedule(static) num_threads(4)
    for (int t = 1; t <= 8; ++t) {
        int start, end;
        CutSlice(1, n, 8, t, start, end);
        AccumulateResidual(start, end);
    }
    EXPECT_DOUBLE_EQ(whole, MaxResidual[1]);
}

// Without residual fields a cell whose residual passes the threshold (or 10000, not for the
// pressure correction) is written to the log; F 1 'E' adds its neighbourhood.
TEST_F(SolverResidual, LargeResidualsAreDumpedWithoutResidualFields)
{
    Allocate();
    const struct { const char* name; int fields; int equation; double factor; double source; bool dumped; } cases[] = {
        {"above 10000", 0, 1, 1e12, 20000.0, true},
        {"below both tests", 0, 1, 1e12, 5000.0, false},
        {"above the threshold", 0, 1, 1.0, 0.5, true},
        {"with residual fields", 1, 1, 1.0, 20000.0, false},
        {"pressure above 10000 only", 0, 4, 1e12, 20000.0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        dir.Write("boogie.mpi1", "");
        for (int c = 1; c <= 3; ++c) Cap[c] = 1.0;
        Csource[2] = k.source;
        Range(1, 3);
        NoCells = 10;                                    // threshold 1 x factor / 10, at least 0.01
        Equation = k.equation;
        ResidualFieldFlag = k.fields;
        LargeResidualFactor = k.factor;
        ComputeResidual(1, 3);
        const bool dumped = Log().find("Large residual for f(2,") != std::string::npos;
        EXPECT_EQ(k.dumped, dumped) << Log();
    }
    dir.Write("boogie.mpi1", "");
    Equation = 1;
    ResidualFieldFlag = 0;
    LargeResidualFactor = 1e12;
    Csource[2] = 20000.0;
    Cf[2] = 1.5;
    DebugLetter = 'E';
    ComputeResidual(1, 3);
    const std::string log = Log();
    EXPECT_EQ(0u, log.find("Large residual for f(2,1) : 19998.5, value: 1.500000\n"
                           "Source, ap, anb = 20000 1 0 0 0 0 0 0\n")) << log;
    EXPECT_NE(std::string::npos, log.find("\nEps-data south: 0 0 0 0 0 0 0 0 0 0\n\n")) << log;
}

// An unset reference (below 1e-10) ends the run with a non-zero status after the routine's message.
TEST_F(SolverResidual, UnsetReferenceEndsWithNonZeroStatus)
{
    CoupledSolverMode = 1;
    Allocate();
    Range(1, 3);
    const struct { const char* name; void (*run)(); const char* logged; } cases[] = {
        {"ComputeResidual", [] { ComputeResidual(1, 3); },
         "Error residual not set\nThis error often occurs when the inflow discharge is not set\n\n"},
        {"AccumulateResidual", [] { AccumulateResidual(1, 3); },
         "Error, residual not set for Equation no. 5\nThis error often occur when inflow discharges are not set.\n\n"},
        {"ComputeResidualFields", [] { ComputeResidualFields(); }, "Error, residual not set for equation no. 3\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        dir.Write("boogie.mpi1", "");
        Equation = 5;
        for (double& r : ResidualNorm) r = 1.0;
        ResidualNorm[5] = 1e-11;
        ResidualNorm[3] = 0.0;
        const auto code = ExitCodeOf(k.run);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(0, *code);
        EXPECT_EQ(k.logged, Log());
    }
}

// Coupled residuals by hand from the unknowns as they are. Variable 0: cell 1 1 x 4 + 1 - 3 / 0.5
// = -1, field -0.5; cell 2 2 x 3 + 2 - 4 / 0.25 = -8, field -2; MaxResidual[1] = 9 / 3. Variable 1
// has no central coefficient: its field stays and its sum is 0; the unknowns are unchanged.
TEST_F(SolverResidual, CoupledResidualFieldsByHand)
{
    CoupledSolverMode = 1;
    Allocate();
    Ccelle[1] = 2; Cae[1] = 1;
    Ccellw[2] = 1; Caw[2] = 2;
    Range(1, 2);
    for (int eq = 1; eq <= 6; ++eq) ResidualNorm[eq] = 3.0;
    CfCoupled[0][1] = 3; CfCoupled[0][2] = 4;
    CapCoupled[0][1] = 0.5; CapCoupled[0][2] = 0.25;
    CsourceSize[0][1] = 1; CsourceSize[0][2] = 2;
    CfCoupled[1][1] = 6; CfCoupled[1][2] = 8;
    CfCoupled[4][1] = 1; CapCoupled[4][1] = 0.5;   // epsilon: |0 - 1 / 0.5| / 3
    Cv_res[1] = 7;
    MaxResidual[2] = 5.0;
    ComputeResidualFields();
    EXPECT_DOUBLE_EQ(-0.5, Cu_res[1]);
    EXPECT_DOUBLE_EQ(-2.0, Cu_res[2]);
    EXPECT_EQ(3, CfCoupled[0][1]);
    EXPECT_EQ(4, CfCoupled[0][2]);
    EXPECT_EQ(6, CfCoupled[1][1]);
    EXPECT_EQ(7, Cv_res[1]);
    EXPECT_DOUBLE_EQ(3.0, MaxResidual[1]);
    EXPECT_EQ(0.0, MaxResidual[2]);
    EXPECT_DOUBLE_EQ(2.0 / 3.0, MaxResidual[6]);
}

}  // namespace
