// The hydrostatic (F 68 1) and 2D-spread (F 68 3) drivers on the laminar open channel with its 2D
// block: 4 m long, 0.6 m wide, 0.1 m deep, 0.05 l/s, a no-slip bed under a frictionless fixed lid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <omp.h>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/hydrostatic_solve.h"
#include "flow/water_solve.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

constexpr int Along = 40, Across = 6, Levels = 10;
constexpr double Length = 4.0, Width = 0.6, Depth = 0.1;
constexpr double Q = 0.05;                           // l/s, that is kg/s of mass flux
constexpr double U = 0.001 * Q / (Width * Depth);    // mean velocity, m/s

// Cell of column (a along, b across) at level k from the bed, numbered as the generator does.
int Cell(int a, int b, int k) { return k + Levels * ((a - 1) + Along * (b - 1)); }

class ColumnBlockChannel : public StoreTest {
protected:
    ColumnBlockChannel() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
    ~ColumnBlockChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // The channel of one flat block with the 2D block that F 68 `hydrostatic` makes the generator
    // append, the inflow group on its first and the outflow group on its last cross-section.
    void Build(int hydrostatic)
    {
        Hydrostatic = hydrostatic;
        TurbulenceModel = 4;                         // constant viscosity, no k and epsilon
        WallLawType = 5;                             // smooth walls: viscous sublayer at y+ < 11.6
        WallMode = 1;                                // only the bed is a wall
        TurbulenceScaleMode = 2;
        TurbulenceScaleK = TurbulenceScaleEps = 1e-8;
        MomentumResidualNorm = 4e-5;                 // rho Q U, kg m/s2
        ContinuityResidualNorm = 0.05;               // 1000 Q, kg/s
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
        // room for the 2D block: one cell, eight points and six surfaces per column
        const int columns = Along * Across, cells = columns * Levels;
        MaxCeller = cells + columns + 2;
        MaxFlater = 3 * cells + Along * Across + Across * Levels + Along * Levels + 6 * columns + 10;
        MaxPoints = (Along + 1) * (Across + 1) * (Levels + 1) + 8 * columns + 10;
        NoGridLinesI = Along + 2;
        NoGridLinesJ = Across + 2;
        NoLevels = Levels + 1;
        AllocateStructuredArrays();
        AllocateUnstructuredArrays();
        NoBlocks = 1;
        BlockRecord& r = BlockRecords[1];
        r.i1 = 2, r.i2 = Along + 1, r.j1 = 2, r.j2 = Across + 1;
        r.levels = Levels;
        r.fileReal1 = r.fileReal2 = Depth;
        r.active = 1;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                GridX[i][j] = Length * (i - 1) / Along;
                GridY[i][j] = Width * (j - 1) / Across;
                ColumnLevels[i][j][1] = 0.0;
                ColumnLevels[i][j][NoLevels] = Depth;
            }
        Unstructure();
        metric();
        RebuildColumnIndex();
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
    }

    // Discharge through the upstream faces of cross-section a from the 3D velocities, l/s.
    static double VelocityDischarge(int a)
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k), s = Csurfw[c];
                sum += 1000.0 * Cu[c] * Fareax[s];
            }
        return sum;
    }
    // Mass flux into cross-section a through its upstream faces, kg/s.
    static double FluxInto(int a)
    {
        double sum = 0.0;
        for (int b = 1; b <= Across; ++b)
            for (int k = 1; k <= Levels; ++k) sum += Fflux[Csurfw[Cell(a, b, k)]];
        return sum;
    }

    const int threads_;
};

TEST_F(ColumnBlockChannel, SpreadDriverGivesEveryColumnItsTwoDimensionalFlow)
{
    Build(3);
    ASSERT_EQ(2, NoBlocks);
    ASSERT_EQ(Along * Across, BlockRecords[2].lastCell - BlockRecords[2].firstCell + 1);
    iterGlobalMax = 30;
    InnerIterations = 5;
    EXPECT_EQ(1, SolveFlow2DSpread());
    EXPECT_EQ(0, StopFlag);
    const int first2D = BlockRecords[2].firstCell;
    double worstCopy = 0.0, worstQ = 0.0;
    for (int a = 1; a <= Along; ++a)
        for (int b = 1; b <= Across; ++b) {
            const int k2 = first2D + (a - 1) + Along * (b - 1);
            for (int k = 1; k <= Levels; ++k) {
                const int c = Cell(a, b, k);
                worstCopy = std::max({worstCopy, std::fabs(Cu[c] - Cu[k2]), std::fabs(Cv[c] - Cv[k2]),
                                      std::fabs(Pres[c] - Pres[k2]), std::fabs(Cw[c])});
            }
        }
    for (int a = 2; a <= Along; ++a) worstQ = std::max(worstQ, std::fabs(VelocityDischarge(a) - Q) / Q);
    EXPECT_EQ(0.0, worstCopy);
    EXPECT_LT(worstQ, 0.001);
    RecordProperty("spread", "discharge " + std::to_string(worstQ) + ", U2D " + std::to_string(Cu[first2D + 20] / U));
    std::printf("spread worstQ %g u %g U %g\n", worstQ, Cu[first2D + 20], U);
}

TEST_F(ColumnBlockChannel, HydrostaticDriverRunsItsOuterIterations)
{
    Build(1);
    iterGlobalMax = 30;
    InnerIterations = 5;
    EXPECT_EQ(1, SolveFlowHydrostatic());
    EXPECT_EQ(0, StopFlag);
    for (int a = 2; a <= Along; a += 4)
        std::printf("a %d velocity Q %g flux Q %g\n", a, VelocityDischarge(a), FluxInto(a));
}

}  // namespace
