// SweepBedCells on the bottom cells of boxes of unit cells: convergence of every mode on a plane
// Laplace problem with fixed edges, fixed columns, blocks left out, the diagonal neighbours of
// mode 8, the multigrid start of mode 4; and the two older column-multigrid routines.
#include <gtest/gtest.h>

#include <cmath>

#include "multigrid_fixture.h"
#include "solver/bed_cell_solver.h"
#include "solver/multigrid_correction.h"

namespace {

class BedCells : public MultigridTest {
protected:
    // nx x ny columns of two cells; at the bottom cells coefficient 1 to each side neighbour
    // (and `diagonal` to each diagonal one for mode 8), Cap their sum; the first and last column
    // lines fixed at 0 and 1, every other start value 0.5.
    void Plane(int nx, int ny, double diagonal = 0.0)
    {
        FreeSurfaceMethod = 50;                          // the store then holds the level-correction arrays
        ConvectionScheme[8] = 1;                         // and the second-neighbour (diagonal) arrays
        Allocate(nx + 3, ny + 3, 3);
        Block(nx, ny, 2);
        Laplace(1.0, 0.0);
        nx_ = nx;
        for (int c = 0; c <= NoCells; ++c) Cf[c] = c ? 0.5 : 0.0;
        for (int i = 2; i <= nx + 1; ++i)
            for (int j = 2; j <= ny + 1; ++j) {
                const int c = Bottom(i, j);
                const bool ne = Ccelln[c] && Ccelle[c], se = Ccells[c] && Ccelle[c];
                const bool nw = Ccelln[c] && Ccellw[c], sw = Ccells[c] && Ccellw[c];
                Caee[c] = ne ? diagonal : 0.0, Cass[c] = se ? diagonal : 0.0;
                Cann[c] = nw ? diagonal : 0.0, Caww[c] = sw ? diagonal : 0.0;
                Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Caee[c] + Cass[c] + Cann[c] + Caww[c];
                if (i == 2 || i == nx + 1) Fix(c, i == 2 ? 0.0 : 1.0);
                BLevelCorrection[Cbedcell[c]] = Cf[c];
                BLevelSource[Cbedcell[c]] = Csource[c];
            }
    }
    static int Bottom(int i, int j) { return int(ColumnLevels[i][j][0]); }
    static void Fix(int c, double v)
    {
        Cap[c] = 1e20;
        Csource[c] = 1e20 * v;
        Cf[c] = v;
    }
    // The value of bottom cell c in the array that `mode` works on.
    static double Result(int mode, int c) { return mode == 41 ? BLevelCorrection[Cbedcell[c]] : Cf[c]; }
    double Linear(int i) const { return (i - 2) / double(nx_ - 1); }
    int nx_ = 1;
};

// Every mode reaches the linear profile between the fixed edges (mode 8 with its diagonal
// coefficients), and the fixed columns keep their values; the upper cells are never written.
TEST_F(BedCells, EveryModeConvergesOnAPlaneLaplaceProblem)
{
    const struct { int mode; int calls; double diagonal; } cases[] = {{8, 4, 0.5}, {8, 4, 0.0}, {4, 1, 0.0},
                                                                     {41, 1, 0.0}, {42, 100, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << ", diagonal " << k.diagonal);
        ResetStore();
        Plane(7, 4, k.diagonal);
        BedSweeps = 100;
        for (int n = 0; n < k.calls; ++n) SweepBedCells(k.mode);
        for (int i = 2; i <= 8; ++i)
            for (int j = 2; j <= 5; ++j) {
                EXPECT_NEAR(Linear(i), Result(k.mode, Bottom(i, j)), 1e-9) << i << " " << j;
                EXPECT_EQ(0.5, Cf[Bottom(i, j) + 1]);
            }
    }
    ResetStore();
    Plane(7, 4);
    SweepBedCells(5);                                    // no such mode: nothing
    EXPECT_EQ(0.5, Cf[Bottom(4, 3)]);
}

// A block of a multigrid level or with a G 26 entry other than 1 is left as it was.
TEST_F(BedCells, BlocksOutsideTheFreeSurfaceAreLeftAlone)
{
    for (int mode : {8, 4, 41, 42}) {
        for (int how = 0; how < 2; ++how) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (how ? ", multigrid level" : ", G 26 0"));
            ResetStore();
            Plane(4, 3);
            if (how) BlockRecords[1].mgLevel = 3;
            else FreeSurfaceBlocks[1] = 0;
            SweepBedCells(mode);
            EXPECT_EQ(0.5, Result(mode, Bottom(3, 3)));
        }
    }
}

// Mode 8 finds a diagonal neighbour through either side neighbour; at a corner the missing
// diagonals read entry 0 of Cf, which holds 0.
TEST_F(BedCells, NinePointUpdateFindsTheDiagonalNeighbours)
{
    Plane(3, 3);
    auto value = [](int i, int j) { return 10.0 * i + j; };
    for (int i = 2; i <= 4; ++i)
        for (int j = 2; j <= 4; ++j) Fix(Bottom(i, j), value(i, j));
    const int c = Bottom(3, 3);
    Caee[c] = 0.1, Cass[c] = 0.2, Cann[c] = 0.3, Caww[c] = 0.4;
    Cap[c] = 5.0, Csource[c] = 0.0;
    BedSweeps = 1;
    const double expected = (value(4, 3) + value(2, 3) + value(3, 4) + value(3, 2) + 0.1 * value(4, 4) +
                             0.2 * value(4, 2) + 0.3 * value(2, 4) + 0.4 * value(2, 2)) / 5.0;
    SweepBedCells(8);
    EXPECT_NEAR(expected, Cf[c], 1e-12);
    Ccelle[Ccells[c]] = 0;                               // south-east through the east neighbour
    Ccellw[Ccelln[c]] = 0;                               // north-west through the west neighbour
    Cf[c] = 0.0;
    SweepBedCells(8);
    EXPECT_NEAR(expected, Cf[c], 1e-12);

    Fix(c, value(3, 3));
    const int corner = Bottom(2, 2);
    Cap[corner] = 2.5, Csource[corner] = 0.0;
    Caee[corner] = 0.5, Cass[corner] = Cann[corner] = Caww[corner] = 1.0;   // no such neighbours
    Cf[0] = 0.0;
    SweepBedCells(8);
    EXPECT_NEAR((value(3, 2) + value(2, 3) + 0.5 * value(3, 3)) / 2.5, Cf[corner], 1e-12);
}

// Mode 4 with F 239 second value 10 or more never takes the multigrid start; with 0 the result
// is the multigrid start alone.
TEST_F(BedCells, ModeFourTakesTheMultigridStartOnlyForFewSweeps)
{
    const struct { int sweeps; } cases[] = {{10}, {0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sweeps);
        std::vector<double> results[2];
        for (int multigrid = 0; multigrid < 2; ++multigrid) {
            ResetStore();
            MultigridMode = 1;
            Plane(8, 6);
            MultigridMode = multigrid;
            BedLaplaceSweeps = k.sweeps;
            SweepBedCells(4);
            results[multigrid] = Values(Cf, 1, NoCells);
        }
        if (k.sweeps >= 10) {
            EXPECT_EQ(results[0], results[1]);
        } else {
            ResetStore();
            MultigridMode = 1;
            Plane(8, 6);
            SolveBedCellMultigrid();
            EXPECT_EQ(Values(Cf, 1, NoCells), results[1]);
            EXPECT_NE(results[0], results[1]);
        }
    }
}

// The multigrid start: a fixed column stays fixed, the 2 x 2 parent of a fixed child is nearly
// fixed, and a 2 x 2 cell whose children have no horizontal coefficient gets Cap 100.
TEST_F(BedCells, MultigridStartKeepsFixedColumns)
{
    MultigridMode = 2;
    Plane(8, 6);
    SolveBedCellMultigrid();
    for (int j = 2; j <= 7; ++j) {
        EXPECT_NEAR(0.0, Cf[Bottom(2, j)], 1e-12);
        EXPECT_NEAR(1.0, Cf[Bottom(9, j)], 1e-12);
    }
    EXPECT_GE(Cap[CoarseAt(2, 2, 3)], 2e20);
    EXPECT_GT(Cf[Bottom(5, 4)], 0.0);

    ResetStore();
    MultigridMode = 2;
    Plane(4, 4);
    for (int c = 1; c <= NoCells; ++c) Cae[c] = Caw[c] = Can[c] = Cas[c] = 0.0, Cap[c] = 1.0;
    SolveBedCellMultigrid();
    EXPECT_EQ(100.0, Cap[CoarseAt(2, 4, 3)]);
}

// The multigrid start corrects the start values: from the solution itself it changes nothing (a
// start replaced by the coarse levels' own solution would lose it), and with F 168 1 from a start
// away from 0 it moves the values towards the solution, not towards 0.
TEST_F(BedCells, MultigridStartKeepsAndImprovesTheStartValues)
{
    for (int multigrid : {1, 2}) {
        SCOPED_TRACE(multigrid);
        ResetStore();
        MultigridMode = multigrid;
        Plane(8, 6);
        for (int i = 3; i <= 8; ++i)
            for (int j = 2; j <= 7; ++j) Cf[Bottom(i, j)] = Linear(i);
        SolveBedCellMultigrid();
        for (int i = 2; i <= 9; ++i)
            for (int j = 2; j <= 7; ++j) EXPECT_NEAR(Linear(i), Cf[Bottom(i, j)], 1e-9) << i << " " << j;

        ResetStore();
        MultigridMode = multigrid;
        Plane(8, 6);                             // start 0.5 between the edges at 0 and 1
        SolveBedCellMultigrid();
        double before = 0.0, after = 0.0;
        for (int i = 3; i <= 8; ++i)
            for (int j = 2; j <= 7; ++j) {
                before = std::max(before, std::fabs(0.5 - Linear(i)));
                after = std::max(after, std::fabs(Cf[Bottom(i, j)] - Linear(i)));
            }
        EXPECT_LT(after, before);
    }
}

// The older source-sum form with F 168 1 gives what the pressure form of the correction gives
// on a system whose central coefficients are the sums of the neighbour coefficients (the pressure
// form also carries a cell's own central coefficient, which the older form drops).
TEST_F(BedCells, ColumnMultigridSumIsTheColumnLevelOfThePressureForm)
{
    std::vector<double> results[2];
    for (int run = 0; run < 2; ++run) {
        ResetStore();
        Allocate(7, 6, 4);
        Block(5, 4, 3);
        Laplace(1.0, 2.0);
        for (int c = 1; c <= NoCells; ++c) Csource[c] = std::cos(double(c)), Cf[c] = 0.3;
        Equation = 4;
        BuildMultigridLevels();
        if (run == 0) ApplyMultigridCorrection();
        else SolveColumnMultigridSum();
        results[run] = Values(Cf, 1, NoCells);
    }
    EXPECT_EQ(results[0], results[1]);
}

// The older residual form adds the column mean of the residual field to the variable: with coarse
// coefficients that leave a uniform field as it is, every cell gains the common column mean,
// whether the 2 x 2 levels are smoothed (limit 5) or not (limit 1).
TEST_F(BedCells, ColumnMultigridResidualAddsTheColumnMean)
{
    for (int limit : {1, 5}) {
        SCOPED_TRACE(limit);
        ResetStore();
        MultigridMode = 3;
        Allocate(7, 6, 4);
        Block(4, 4, 3);
        BuildMultigridLevels();
        for (int c = NoCells + 1; c <= BlockRecords[CoarsestLevelRecord()].lastCell; ++c) {
            Cae[c] = Ccelle[c] ? 1.0 : 0.0, Caw[c] = Ccellw[c] ? 1.0 : 0.0;
            Can[c] = Ccelln[c] ? 1.0 : 0.0, Cas[c] = Ccells[c] ? 1.0 : 0.0;
            Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c], Csource[c] = 0.0;
        }
        for (int c = 1; c <= NoCells; ++c) {
            Cv_res[c] = 0.2 + 0.1 * (c % 3 - 1);         // mean 0.2 over each column of three
            Cv[c] = 1.0;
        }
        Equation = 2;
        const double* before = Cf;
        SolveColumnMultigridResidual(limit);
        EXPECT_EQ(before, Cf);
        for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(1.2, Cv[c], 1e-12) << c;
    }
}

}  // namespace
