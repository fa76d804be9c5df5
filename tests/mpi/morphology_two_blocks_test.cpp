// Task S on a channel of two blocks, one per process (F 308), with Hydrostatic 2: the blocks step
// in lockstep, the sand that enters the first block reaches the second across the shared
// cross-section, and with two sizes the second block books that coupled source as inflow, so its
// mass balance closes; one size couples the same way and books nothing.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cmath>
#include <optional>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "helpers/box_channel.h"
#include "helpers/fatal.h"
#include "helpers/process_store.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "physics/boundary.h"
#include "sediment/sediment_accounts.h"
#include "sediment/morphology_loop.h"
#include "solver/surface_fluxes.h"

namespace {

constexpr double U = 0.1;                // m/s along the channel
constexpr double Kappa = 1e-3;           // inflow concentration of every size
constexpr int Steps = 40;
constexpr double Dt = 50.0;              // s: 40 steps reach the steady state

class TwoBlockMorphology : public ::testing::Test {
protected:
    ~TwoBlockMorphology() override { NewProcessStore(); }

    // The block of this rank: 4 cross-sections of 1 m, the first block's last one shared with the
    // second block's first; inflow group 1 at x = 0 (first block), outflow group 2 at x = 7 m.
    void Build(int sizes)
    {
        NewProcessStore();
        NoSizes = sizes;
        FlagTSC = 2;
        TimeStep = Dt;
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = 1000.0 * U * box.width * box.depth;   // l/s
            d.xyno = box.nj;
            for (int b = 0; b < box.nj; ++b) {
                d.x[b] = g == 1 ? 0.0 : 7.0;
                d.y[b] = (b + 0.5) * box.width / box.nj;
            }
        }
        BoxChannel mine = box;
        mine.x0 = 3.0 * ProcessRank;
        BuildBoxChannel(mine);
        NoNDataSets = 1;
        NoMDataSets = 1;
        for (int s = 1; s <= sizes; ++s) {
            GrainSize[s] = 0.0001 * s;
            FallVelocity[s] = 0.001 * s;
            GrainFraction[0][s] = 1.0 / sizes;
            InflowConcentration[1].value[s] = Kappa;
        }
        Hydrostatic = 2;
        SedimentFormula = 'X';                          // Bconc 0: deposition only
        iterGlobalMax = Steps;
        MinGamma = 0.0;                                 // no diffusion: see the balance below
        SedimentIterations = 200;
        for (int i = 0; i <= NoGridLinesI; ++i)
            for (int j = 0; j <= NoGridLinesJ; ++j) NodePlanes[3][i][j] = -1.0;
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = U;
            Ck[c] = 0.0;
        }
        ComputeSurfaceFluxes(1, NoSurfaces);            // 1000 U A inside, 0 on the block's boundary
    }
    static double Suspended(int s)
    {
        double m = 0.0;
        for (int c = 1; c <= NoCells; ++c) m += conc[s][c] * Volume[c] * 1000.0 * SedimentDensity;
        return m;
    }
    static double Other(double v)
    {
        double theirs = 0.0;
        MPI_Sendrecv(&v, 1, MPI_DOUBLE, 1 - ProcessRank, 71, &theirs, 1, MPI_DOUBLE, 1 - ProcessRank, 71,
                     MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        return theirs;
    }
    std::string Log() const { return dir.Read(LogFileName); }

    static constexpr BoxChannel box{.ni = 4, .nj = 2, .nk = 3, .length = 4.0, .width = 2.0, .depth = 1.0};
    WorkDir dir;                                        // one directory per rank
};

TEST_F(TwoBlockMorphology, StepsInLockstepAndTheSecondBlockBooksTheCoupledSource)
{
    ASSERT_EQ(2, ProcessCount);
    for (int sizes : {1, 2}) {
        SCOPED_TRACE(testing::Message() << sizes << " sizes, block " << ProcessRank + 1);
        Build(sizes);
        ASSERT_EQ(std::nullopt, ExitCodeOf([] { morphology_tsc(); })) << Log();
        EXPECT_NEAR(Steps * Dt, stime, 1e-12);
        EXPECT_EQ(stime, Other(stime));
        EXPECT_TRUE(Contains(Log(), "Time: 2000.000000 seconds\n")) << Log();
        EXPECT_TRUE(Contains(Log(), "Total change in bed levels: "));
        for (int s = 1; s <= sizes; ++s) {
            SCOPED_TRACE(s);
            EXPECT_GT(Suspended(s), 0.0);               // the second block from its neighbour alone
            // the shared cross-section, the first block's last and the second block's first, at the
            // steady state (the coupled source is taken from the concentrations of the step's start)
            for (int j = 1; j <= box.nj; ++j)
                for (int k = 1; k <= box.nk; ++k) {
                    const double mine = conc[s][BoxCell(box, ProcessRank == 0 ? box.ni : 1, j, k)];
                    EXPECT_NEAR(mine, Other(mine), 1e-9 * Kappa) << j << " " << k;
                }
            if (ProcessRank == 0) {
                EXPECT_GT(InflowMassSize[s], 0.0);      // through inflow group 1
                continue;
            }
            if (sizes == 1) {
                EXPECT_EQ(0.0, InflowMass);             // the single-size coupling books none
                continue;
            }
            // The booked source is the sender's coefficient times its concentration; with diffusion
            // the return flux by diffusion out of the border cells would stay unbooked.
            EXPECT_GT(InflowMassSize[s], 0.0);
            const double d1 = InflowMassSize[s] - OutflowMassSize[s] - SuspendedMass2[s] - BedLayerMassChange[s];
            EXPECT_LT(std::fabs(d1), 1e-9 * InflowMassSize[s])
                << InflowMassSize[s] << " in, " << OutflowMassSize[s] << " out, " << SuspendedMass2[s]
                << " suspended, " << BedLayerMassChange[s] << " bed";
        }
    }
}

}  // namespace
