// Two processes whose flow steps report different residuals leave the iterations together: the
// monitor's stops and the transient early exit are decided on the residual agreed over both.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/store.h"
#include "flow/flow_fixture.h"
#include "frame/log.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"

namespace {

class TwoBlockFlow : public ::testing::Test {
protected:
    TwoBlockFlow() { NewProcessStore(); }
    ~TwoBlockFlow() override { NewProcessStore(); }

    static void NewProcessStore()
    {
        const int rank = ProcessRank, count = ProcessCount;
        ResetStore();
        ResetFlowState();
        ProcessRank = rank;
        ProcessCount = count;
        BuildLogFileName();
    }
    // The box of this rank with the doubles in place; `beforeGrid` may change what is allocated.
    static void Prepare(void (*beforeGrid)() = nullptr)
    {
        InstallFlowDoubles();
        if (beforeGrid) beforeGrid();
        BuildFlowBox();
    }
    std::string Log() const { return dir.Read(LogFileName); }

    WorkDir dir;                         // one directory per rank
};

TEST_F(TwoBlockFlow, ConvergenceWaitsForTheSlowerBlock)
{
    ASSERT_EQ(2, ProcessCount);
    Prepare();
    const int convergesAt = ProcessRank == 0 ? 3 : 6;
    Script.residual = [convergesAt](int, int outer, int) { return outer < convergesAt ? 0.5 : 1e-4; };
    EXPECT_EQ(0, WaterSolve());
    EXPECT_EQ(6, Script.OuterIterations());
    EXPECT_EQ(6, Iter);
    EXPECT_EQ(1, CountOf(Log(), "Solution converged\n"));
    EXPECT_EQ(1, Script.writes);
}

TEST_F(TwoBlockFlow, DivergenceOfOneBlockStopsBothInTheSameIteration)
{
    ASSERT_EQ(2, ProcessCount);
    Prepare();
    FileBlockNumber = ProcessRank + 1;   // a block run: no convergence stop, norms from group 1
    DischargeGroups[1].discharge = 100.0;
    iterGlobalMax = 10;
    const bool diverges = ProcessRank == 1;
    Script.residual = [diverges](int, int outer, int) {
        return diverges && outer == 4 ? std::numeric_limits<double>::quiet_NaN() : 0.5;
    };
    EXPECT_EQ(0, WaterSolve());
    EXPECT_EQ(4, Script.OuterIterations());
    EXPECT_EQ(1, StopFlag);
    EXPECT_STREQ("Solution diverged  ", StatusLine);
    EXPECT_TRUE(Contains(Log(), "Solution diverged after 1 inner and 4 outer iterations\nMax residual is nan\n"));
}

TEST_F(TwoBlockFlow, TransientStepEndsWhenBothBlocksAreBelowF54)
{
    ASSERT_EQ(2, ProcessCount);
    Prepare([] { TimeStep = 1.0; });
    iterGlobalMax = 2;
    InnerIterations = 6;
    const int belowAt = ProcessRank == 0 ? 2 : 4;
    Script.residual = [belowAt](int, int, int inner) { return inner < belowAt ? 0.1 : 0.001; };
    EXPECT_EQ(1, WaterSolve());
    std::vector<int> perOuter;
    for (const FlowCall& c : Script.calls) {
        if (c.inner == 1) perOuter.push_back(0);
        ++perOuter.back();
    }
    EXPECT_EQ((std::vector<int>{4, 4}), perOuter);
    EXPECT_EQ(4, InnerIterationsUsed);
}

// Block mode: one block converges early and the time steps of the other never do; both run
// every outer and inner iteration and write their results once at the end.
TEST_F(TwoBlockFlow, BlockModeRunsEveryIterationOnBothBlocksAndEachWritesItsResults)
{
    ASSERT_EQ(2, ProcessCount);
    Prepare([] { TimeStep = 1.0; });
    FileBlockNumber = ProcessRank + 1;
    DischargeGroups[1].discharge = 100.0;
    iterGlobalMax = 5;
    InnerIterations = 3;
    const double residual = ProcessRank == 0 ? 1e-5 : 0.5;
    Script.residual = [residual](int, int, int) { return residual; };
    EXPECT_EQ(1, WaterSolve());
    EXPECT_EQ(15u, Script.calls.size());
    EXPECT_EQ(5, Script.OuterIterations());
    EXPECT_EQ(1, Script.writes);
    EXPECT_EQ(0, CountOf(Log(), "Solution converged\n"));
}

// A grid changed on the second block only: both blocks take over the changed grid (geometry,
// set-up, boundary conditions) in the same inner iteration, so their exchanges stay paired.
TEST_F(TwoBlockFlow, GridChangeOnOneBlockRefreshesBoth)
{
    ASSERT_EQ(2, ProcessCount);
    Prepare();
    FileBlockNumber = ProcessRank + 1;
    DischargeGroups[1].discharge = 100.0;
    iterGlobalMax = 4;
    static int refreshedAt;
    refreshedAt = 0;
    Steps.boundary = [] { refreshedAt = OuterIteration; };
    auto momentum = Steps.solveVelocityComponents;
    static decltype(momentum) scripted;
    scripted = momentum;
    Steps.solveVelocityComponents = [](int inner) {
        if (ProcessRank == 1 && OuterIteration == 2) GridChangedFlag = 1;
        scripted(inner);
    };
    EXPECT_EQ(1, WaterSolve());
    EXPECT_EQ(3, refreshedAt);
    EXPECT_EQ(2, Script.metrics);        // the start of the run and the refresh
    EXPECT_EQ(0, GridChangedFlag);
}

}  // namespace
