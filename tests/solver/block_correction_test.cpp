// The block correction on a generated box grid (plane errors removed in one application, imposed
// planes, the switches that leave it off, blocks chained by F 98 1), the vertical line solver on a
// column and on thin cells, and the column summation of the coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "solver/block_correction.h"
#include "solver/point_solver.h"
#include "solver_fixture.h"

namespace {

// The box channel of 6 x 5 columns of 3 cells, along i (east) 1, along j (north) 2, vertical 5,
// and 0.1 more on every diagonal so that the system has one solution, the exact solution x*.
class BlockCorrectionBox : public StoreTest {
protected:
    void Build()
    {
        BuildBoxChannel(box_);
        Equation = 4;
        FirstCell = 1;
        LastCell = NoCells;
        exact_.assign(NoCells + 1, 0.0);
        for (int c = 1; c <= NoCells; ++c) {
            Cae[c] = Ccelle[c] ? 1.0 : 0.0;
            Caw[c] = Ccellw[c] ? 1.0 : 0.0;
            Can[c] = Ccelln[c] ? 2.0 : 0.0;
            Cas[c] = Ccells[c] ? 2.0 : 0.0;
            Cat[c] = Ccellt[c] ? 5.0 : 0.0;
            Cab[c] = Ccellb[c] ? 5.0 : 0.0;
            Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c] + 0.1;
            exact_[c] = std::sin(0.37 * c) + 0.01 * c;
        }
        for (int c = 1; c <= NoCells; ++c) {
            const PlainValues x{exact_.data()};
            Csource[c] = Cap[c] * exact_[c] - SixTermSum(CurrentStencil(), x, c);
        }
    }

    // Cf := x* + error(i, j) of each cell's column.
    void Disturb(const std::function<double(int, int)>& error)
    {
        for (int i = 1; i <= box_.ni; ++i)
            for (int j = 1; j <= box_.nj; ++j)
                for (int k = 1; k <= box_.nk; ++k) {
                    const int c = BoxCell(box_, i, j, k);
                    Cf[c] = exact_[c] + error(i, j);
                }
    }

    double WorstError() const
    {
        double worst = 0.0;
        for (int c = 1; c <= NoCells; ++c) worst = std::max(worst, std::fabs(Cf[c] - exact_[c]));
        return worst;
    }

    BoxChannel box_{.ni = 6, .nj = 5, .nk = 3, .length = 6.0, .width = 5.0, .depth = 1.5};
    std::vector<double> exact_;
};

double PlaneOfJ(int, int j) { return 0.3 * j * j - j; }
double PlaneOfI(int i, int) { return 1.0 + 0.5 * i - 0.1 * i * i; }

// An error constant on each plane of constant j (or of constant i) is removed in one
// application, also when every cell of the first plane of constant j is imposed: that plane gets
// D = 1e30 and no correction of its own, and keeps its values.
TEST_F(BlockCorrectionBox, PlaneErrorsAreRemovedInOneApplication)
{
    Build();
    ASSERT_EQ(BoxCell(box_, 1, 1, 1), int(ColumnLevels[2][2][0]));
    const struct { const char* name; double (*error)(int, int); bool imposedPlane; } cases[] = {
        {"planes of constant j", PlaneOfJ, false},
        {"planes of constant i", PlaneOfI, false},
        {"first plane of j imposed", PlaneOfJ, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Build();
        if (k.imposedPlane)
            for (int i = 1; i <= box_.ni; ++i)
                for (int l = 1; l <= box_.nk; ++l) {
                    const int c = BoxCell(box_, i, 1, l);
                    Cap[c] += 1e20;
                    Csource[c] += 1e20 * exact_[c];
                }
        if (k.imposedPlane) Disturb([](int i, int j) { return j == 1 ? 0.0 : PlaneOfJ(i, j); });
        else Disturb(k.error);
        ASSERT_GT(WorstError(), 0.1);
        const long calls = BlockCorrectionCalls[4];
        ApplyBlockCorrection();
        EXPECT_EQ(calls + 1, BlockCorrectionCalls[4]);
        EXPECT_LT(WorstError(), 1e-10);
        if (k.imposedPlane) {
            EXPECT_NEAR(exact_[BoxCell(box_, 3, 1, 2)], Cf[BoxCell(box_, 3, 1, 2)], 1e-14);
        }
    }
}

// K 6 1 with second-neighbour arrays, F 137 and an F 98 value other than 0 and 1 leave Cf as it is.
TEST_F(BlockCorrectionBox, SwitchesThatLeaveCfUnchanged)
{
    const struct { const char* name; std::function<void()> set; } cases[] = {
        {"K 6 1", [] { ConvectionScheme[4] = 1; }},
        {"F 137", [] { MultiNeighbourCells = 1; }},
        {"F 98 2", [] { BlockCorrectionFlag = 2; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        ConvectionScheme[1] = 1;                         // the store then holds Caee..Cabb
        Build();
        k.set();
        Disturb(PlaneOfJ);
        const std::vector<double> before(Cf, Cf + NoCells + 1);
        ApplyBlockCorrection();
        EXPECT_EQ(before, std::vector<double>(Cf, Cf + NoCells + 1));
    }
}

// The box cut into two blocks along i (columns 2..4 and 5..7): an error constant on each plane of
// constant i is removed in one application only when F 98 1 chains the planes across both blocks.
TEST_F(BlockCorrectionBox, ChainedBlocksShareOneSystem)
{
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        ResetStore();
        BlockCorrectionFlag = flag;
        Build();
        BlockRecords[2] = BlockRecords[1];
        BlockRecords[1].i2 = 4;
        BlockRecords[2].i1 = 5;
        NoBlocks = 2;
        Disturb(PlaneOfI);
        ApplyBlockCorrection();
        if (flag == 1) EXPECT_LT(WorstError(), 1e-10);
        else EXPECT_GT(WorstError(), 1e-3);
    }
}

class VerticalLines : public SolverTest {};

// One column of five cells, no horizontal neighbours: the pass returns the exact solution of its
// tridiagonal system.
TEST_F(VerticalLines, OneColumnIsSolvedExactly)
{
    EpsilonVerticalLines = 1;                            // the store then holds CtdmaP, CtdmaQ
    Allocate();
    Box(1, 1, 5, 0.0, 0.0, 3.0);
    for (int c = 1; c <= 5; ++c) {
        Cat[c] *= 1.0 + 0.1 * c;
        Cap[c] += 0.5 * c;
        Csource[c] = 2.0 * c - 3.0;
        Cf[c] = 100.0;
    }
    SolveVerticalLines();
    for (int c = 1; c <= 5; ++c)
        EXPECT_NEAR(Csource[c], Cap[c] * Cf[c] - Cat[c] * Cf[Ccellt[c]] - Cab[c] * Cf[Ccellb[c]], 1e-12) << c;
}

// Thin cells (vertical coupling 10000 times the horizontal): an error that varies only in the
// vertical, the same in every column, is removed by one pass to a small remainder.
TEST_F(VerticalLines, ThinCellsLoseAVerticalErrorInOnePass)
{
    EpsilonVerticalLines = 1;
    Allocate();
    const int ni = 5, nj = 4, nk = 4;
    Box(ni, nj, nk, 1.0, 1.0, 1e4);
    std::vector<double> exact(LastCell + 1, 0.0);
    for (int c = 1; c <= LastCell; ++c) {
        Cap[c] += 1.0;
        exact[c] = std::cos(0.3 * c);
    }
    for (int c = 1; c <= LastCell; ++c) Csource[c] = Cap[c] * exact[c] - SixTermSum(CurrentStencil(), PlainValues{exact.data()}, c);
    const double error[nk] = {1.5, -0.5, -1.5, 0.5};
    for (int i = 0; i < ni; ++i)
        for (int j = 0; j < nj; ++j)
            for (int k = 0; k < nk; ++k) Cf[BoxCell(i, j, k)] = exact[BoxCell(i, j, k)] + error[k];
    SolveVerticalLines();
    double worst = 0.0;
    for (int c = 1; c <= LastCell; ++c) worst = std::max(worst, std::fabs(Cf[c] - exact[c]));
    EXPECT_LT(worst, 0.01);
}

// Columns of a 2 x 2 box of three cells (i 1, j 2, vertical 5) summed into cells 13..16, and one
// coarse cell 17 of a 2 x 2 level over them: it sums the columns' own coefficients before their
// lateral coefficients are added to their diagonals.
TEST_F(VerticalLines, ColumnSumsAndOneCoarseLevel)
{
    MultigridMode = 3;                                   // the store then holds Cmultigrid
    Allocate();
    Box(2, 2, 3, 1.0, 2.0, 5.0);
    for (int c = 1; c <= 12; ++c) Csource[c] = c;
    NoBlocks = 1;
    BlockRecords[1].kind = 0;
    BlockRecords[1].firstCell = 1;
    BlockRecords[1].lastCell = 12;
    BlockRecords[2].kind = 2, BlockRecords[2].mgLevel = 2, BlockRecords[2].firstCell = 13, BlockRecords[2].lastCell = 16;
    BlockRecords[3].kind = 2, BlockRecords[3].mgLevel = 3, BlockRecords[3].firstCell = 17, BlockRecords[3].lastCell = 17;
    const int children[4] = {13, 14, 16, 15};            // (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j)
    for (int m = 0; m < 4; ++m) Cmultigrid[17][m + 1] = children[m];
    SumColumnCoefficients(3, 0.0);

    EXPECT_DOUBLE_EQ(1 + 2 + 3, Csource[13]);
    EXPECT_DOUBLE_EQ(3.0, Cae[13]);                      // column (0, 0): east and north neighbours
    EXPECT_DOUBLE_EQ(6.0, Can[13]);
    EXPECT_DOUBLE_EQ(0.0, Caw[13]);
    EXPECT_DOUBLE_EQ(29.0 + 9.0, Cap[13]);               // 3 + 6 + 4 x 5, then the laterals
    EXPECT_DOUBLE_EQ(3.0, Caw[16]);
    EXPECT_DOUBLE_EQ(6.0, Cas[16]);
    EXPECT_DOUBLE_EQ(78.0, Csource[17]);
    EXPECT_DOUBLE_EQ(4 * 29.0, Cap[17]);                 // no lateral coupling leaves the box
    EXPECT_DOUBLE_EQ(0.0, Cae[17] + Caw[17] + Can[17] + Cas[17]);
}

}  // namespace
