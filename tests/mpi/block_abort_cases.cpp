// Runs that must end the whole job: each is started on its own by a test of flumo_tests under
// mpiexec -n 2 (tests/physics/block_exchange_abort_test.cpp), in the directory where the logs
// are read afterwards, and is disabled in the ordinary runs of this program.
#include <gtest/gtest.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "flow/continuity_defect.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "helpers/box_channel.h"
#include "helpers/process_store.h"
#include "physics/block_interfaces.h"
#include "physics/boundary.h"
#include "sediment/morphology_loop.h"
#include "solver/equation_system.h"
#include "mpi/uneven_grid_blocks.h"

namespace {

// The 3-cell box of this rank, `columns` wide, in block mode, working in the current directory.
void BuildBlock(int columns)
{
    NewProcessStore();
    FileBlockNumber = ProcessRank + 1;
    BuildBoxChannel(BoxChannel{.ni = 3, .nj = columns, .nk = 2, .length = 3.0, .width = 1.0 * columns,
                               .depth = 1.0, .x0 = 2.0 * ProcessRank});
}

// Cross-sections of 6 cells upstream and 4 downstream: the first U exchange ends the job.
TEST(BlockAbort, DISABLED_InterfaceCountMismatch)
{
    BuildBlock(ProcessRank == 0 ? 3 : 2);
    Equation = 1;
    boundary();
    ADD_FAILURE() << "the exchange went on";
}

// Node lines of 4 and 3 surface levels: the exchange of the free-surface update ends the job.
TEST(BlockAbort, DISABLED_SurfaceLevelCountMismatch)
{
    BuildBlock(ProcessRank == 0 ? 3 : 2);
    ExchangeBlockWaterLevels();
    ADD_FAILURE() << "the exchange went on";
}

// F 317 names a column beyond the second block's columns 2..3.
TEST(BlockAbort, DISABLED_InletPressureColumnOutsideTheBlock)
{
    BuildBlock(2);
    BlockInletPressureColumn[2] = 9;
    ComputeContinuityDefect();
    ADD_FAILURE() << "the exchange went on";
}

// An input error of the second block alone (logarithmic inflow without a roughness) while the
// first waits for its boundary values.
TEST(BlockAbort, DISABLED_InputErrorOnTheSecondBlockOnly)
{
    BuildBlock(2);
    if (ProcessRank == 1) {
        LogInflowMode = 1;
        LogInflowRoughness = 0.0;
        Roughness = 0.0;
    }
    Equation = 1;
    boundary();
    ADD_FAILURE() << "the exchange went on";
}

// Task S on both blocks, the second without a time step: its entry check ends the job while the
// first waits at the border coupling of its first step.
TEST(BlockAbort, DISABLED_MorphologyEntryErrorOnTheSecondBlockOnly)
{
    NewProcessStore();
    NoSizes = 1;
    FlagTSC = 2;
    TimeStep = ProcessRank == 1 ? 0.0 : 10.0;
    BuildBoxChannel(BoxChannel{.ni = 3, .nj = 2, .nk = 2, .length = 3.0, .width = 2.0, .depth = 1.0,
                               .x0 = 2.0 * ProcessRank});
    NoNDataSets = 1;
    GrainSize[1] = 0.0001;
    FallVelocity[1] = 0.001;
    GrainFraction[0][1] = 1.0;
    Hydrostatic = 2;
    SedimentFormula = 'X';
    iterGlobalMax = 3;
    SedimentIterations = 2;
    morphology_tsc();
    ADD_FAILURE() << "the run went on";
}

// F 319 with blocks of node rows 1..3 and 1..4: the first node line exchange ends the job.
TEST(BlockAbort, DISABLED_UnevenGridRowCountMismatch)
{
    PlaceUnevenBlock(true, ProcessRank == 0 ? 3 : 4);
    Unstructure();
    ADD_FAILURE() << "the exchange went on";
}

// F 319 with one layered block on the first process and two on the second.
TEST(BlockAbort, DISABLED_UnevenGridLayeredBlockCountMismatch)
{
    PlaceUnevenBlock(true, 3, ProcessRank);
    Unstructure();
    ADD_FAILURE() << "the exchange went on";
}

}  // namespace
