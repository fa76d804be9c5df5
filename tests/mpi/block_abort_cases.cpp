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
#include "helpers/box_channel.h"
#include "helpers/process_store.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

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

}  // namespace
