// Point Gauss-Seidel sweeps on systems built by hand: the stencil of one cell, the order of the
// forward and backward passes, exact solutions of Laplace systems with imposed values, the
// multi-neighbour lists, the five-variable sweep and the two variants that no task calls.
#include <algorithm>
#include <cmath>

#include "solver/point_solver.h"
#include "solver_fixture.h"

namespace {

class SolverPointSweep : public SolverTest {};

// Each side's coefficient with its own neighbour; with K 6 1 also each second neighbour.
TEST_F(SolverPointSweep, StarTakesEverySideWithItsNeighbour)
{
    ConvectionScheme[1] = 1;                             // the store then holds Caee..Cabb
    Allocate();
    const struct { int scheme; double expected; } cases[] = {{0, 187.0 / 8}, {1, 495.5 / 8}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scheme);
        Star();
        Cf[1] = 0.0;
        ConvectionScheme[1] = k.scheme;
        SweepGaussSeidel(1, 1, 1);
        EXPECT_DOUBLE_EQ(k.expected, Cf[1]);
    }
}

// Asymmetric three-cell chain, one forward pass then one backward pass, by hand:
// forward 0.25, 0.55, 0.8875; backward 0.8875, then (2 x 0.8875 + 3 x 0.25 + 2) / 5 = 0.905,
// then (0.905 + 1) / 4 = 0.47625.
TEST_F(SolverPointSweep, ForwardThenBackwardMatchesHandComputation)
{
    Allocate();
    Ccelle[1] = 2; Cae[1] = 1; Cap[1] = 4; Csource[1] = 1;
    Ccellw[2] = 1; Caw[2] = 3; Ccelle[2] = 3; Cae[2] = 2; Cap[2] = 5; Csource[2] = 2;
    Ccellw[3] = 2; Caw[3] = 1; Cap[3] = 4; Csource[3] = 3;
    SweepGaussSeidel(1, 3, 1);
    EXPECT_NEAR(0.47625, Cf[1], 1e-15);
    EXPECT_NEAR(0.905, Cf[2], 1e-15);
    EXPECT_NEAR(0.8875, Cf[3], 1e-15);
}

// Laplace systems whose exact solution is linear in the cell indices: a chain between two imposed
// ends, and an anisotropic box whose boundary cells are all imposed. Sequential and on four
// slices swept at once (the slices see each other's values only while they run, so the solve is
// repeated); the imposed cells keep their values.
TEST_F(SolverPointSweep, LaplaceSystemsWithImposedValuesReachExactSolution)
{
    Allocate();
    const struct { const char* name; bool box; int threads; } cases[] = {
        {"chain", false, 0}, {"chain on slices", false, 4}, {"box", true, 0}, {"box on slices", true, 4}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (auto* a : {Cae, Caw, Can, Cas, Cat, Cab, Cap, Csource, Cf}) std::fill(a, a + 400, 0.0);
        for (auto* a : {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb}) std::fill(a, a + 400, 0);
        std::vector<double> exact(400, 0.0);
        std::vector<bool> imposed(400, false);
        if (!k.box) {
            const int n = 12;
            Chain(n, 1.0, 1.0);
            for (int c = 1; c <= n; ++c) exact[c] = 1.0 + 2.0 * (c - 1) / (n - 1);
            imposed[1] = imposed[n] = true;
        } else {
            const int ni = 6, nj = 5, nk = 4;
            Box(ni, nj, nk, 1.0, 2.0, 5.0);
            for (int i = 0; i < ni; ++i)
                for (int j = 0; j < nj; ++j)
                    for (int l = 0; l < nk; ++l) {
                        const int c = BoxCell(i, j, l);
                        exact[c] = 1.0 + 0.5 * i - 0.25 * j + 2.0 * l;
                        imposed[c] = i == 0 || j == 0 || l == 0 || i == ni - 1 || j == nj - 1 || l == nk - 1;
                    }
        }
        for (int c = FirstCell; c <= LastCell; ++c)
            if (imposed[c]) Impose(c, exact[c]);
        NumThreads = k.threads;
        SolverIterations[1] = 200;
        // Slices see each other's values only while they run together; when the threads are not
        // scheduled at once each solve is one block-Jacobi step, so enough solves for that case.
        for (int solve = 0; solve < (k.threads > 0 ? 400 : 1); ++solve) SolveEquation();
        for (int c = FirstCell; c <= LastCell; ++c) {
            ASSERT_NEAR(exact[c], Cf[c], imposed[c] ? 1e-14 : 1e-10) << "cell " << c;
        }
    }
}

// A cell with a listed east side takes the listed cells 40, 41, 42 with the list coefficients;
// a negative count adds nothing; with K 6 1 the list's second neighbours count but the vertical
// ones do not; K 4 5 still makes one forward and one backward sweep. By hand, cell 1 (Cap 8):
// list 1 x 1 + 2 x 10 + 3 x 100 = 321, above 0.5 x 2 = 1, west cell 2 (Cap 2, 1 x cell 1);
// forward 322 / 8, cell 2 half of that, backward (322 + 20.125) / 8. With K 6 1 the list's far
// cells add 0.5 x 8 + 0.25 x 16 + 0.125 x 32 = 12.
TEST_F(SolverPointSweep, ListedNeighboursTakeOneSweepPairWhateverTheCount)
{
    MultiNeighbourCells = 1;
    ConvectionScheme[1] = 1;
    Allocate();
    const struct { int scheme; double cell1, cell2; } cases[] = {
        {0, (322 + 20.125) / 8, 20.125}, {1, (334 + 20.875) / 8, 20.875}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scheme);
        std::fill(Cf, Cf + 50, 0.0);
        Range(1, 39);
        for (int c = 3; c <= 39; ++c) Cap[c] = 1.0;
        CnoE[1] = 3; CnbListE[1][0] = 40;
        CaeList[1][0] = 1; CaeList[1][1] = 2; CaeList[1][2] = 3;
        CaeeList[1][0] = 0.5; CaeeList[1][1] = 0.25; CaeeList[1][2] = 0.125;
        Cf[40] = 1; Cf[41] = 10; Cf[42] = 100;
        Ccelle[40] = 44; Ccelle[41] = 45; Ccelle[42] = 46;
        Cf[44] = 8; Cf[45] = 16; Cf[46] = 32;
        CnoN[1] = -1; Ccelln[1] = 43; Can[1] = 1; Cf[43] = 1000;
        Ccellt[1] = 47; Cat[1] = 0.5; Cf[47] = 2;
        Ccellt[47] = 48; Catt[1] = 1; Cf[48] = 64;
        Ccellw[1] = 2; Caw[1] = 1; Cap[1] = 8;
        Ccelle[2] = 1; Cae[2] = 1; Cap[2] = 2;
        ConvectionScheme[1] = k.scheme;
        SolverIterations[1] = 5;
        SolveEquation();
        EXPECT_DOUBLE_EQ(k.cell1, Cf[1]);
        EXPECT_DOUBLE_EQ(k.cell2, Cf[2]);
    }
}

// Every variable of the coupled sweep takes its own source and inverted central coefficient
// a = 1 / (v + 2) with the shared neighbour coefficients: two cells linked with 1, source
// s = v + 1 in cell 1: forward s a, s a^2; backward s a^2, s a (1 + a^2).
TEST_F(SolverPointSweep, FiveVariablesShareTheNeighbourCoefficients)
{
    CoupledSolverMode = 1;
    Allocate();
    Chain(2, 1.0, 1.0);
    for (int v = 0; v < 5; ++v) {
        CapCoupled[v][1] = CapCoupled[v][2] = 1.0 / (v + 2);
        CsourceSize[v][1] = v + 1;
    }
    SweepFiveVariables(1, 2, 1);
    for (int v = 0; v < 5; ++v) {
        const double a = 1.0 / (v + 2), s = v + 1;
        EXPECT_DOUBLE_EQ(s * a * (1 + a * a), CfCoupled[v][1]) << "variable " << v;
        EXPECT_DOUBLE_EQ(s * a * a, CfCoupled[v][2]) << "variable " << v;
    }
}

// The variants that no task calls: the horizontal sweep ignores the vertical neighbours and the
// source; the flagged sweep runs forward only and sets cells without fill to 0.
TEST_F(SolverPointSweep, HorizontalAndFlaggedVariants)
{
    PorousBlockMode = 1;                                 // the store then holds CfillRatio and CwetStatus
    Allocate();
    Chain(2, 1.0, 1.0);
    Cap[1] = Cap[2] = 4.0;
    Csource[1] = Csource[2] = 100.0;
    Ccellt[1] = 3; Cat[1] = 1.0; Cf[3] = 50.0;
    Cf[2] = 8.0;
    SweepGaussSeidelHorizontal(1, 2, 1);                 // forward 2, 0.5; backward 0.5, 0.125
    EXPECT_DOUBLE_EQ(0.125, Cf[1]);
    EXPECT_DOUBLE_EQ(0.5, Cf[2]);

    Cf[1] = 7.0;
    Cf[2] = 8.0;
    CfillRatio[1] = 0.5;
    CfillRatio[2] = 2.0;
    SweepGaussSeidelFlagged(1, 2, 1);                    // cell 1 empty, cell 2 (0 + 100) / 4
    EXPECT_EQ(0.0, Cf[1]);
    EXPECT_DOUBLE_EQ(25.0, Cf[2]);
}

}  // namespace
