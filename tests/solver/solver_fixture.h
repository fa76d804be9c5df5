// Small equation systems written straight into the coefficient arrays of a fresh store: a chain
// of cells linked east-west, a box numbered column by column from the bed, and a star of one cell
// with its six neighbours and six second neighbours.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/reader_fixture.h"
#include "solver/equation_system.h"

class SolverTest : public StoreTest {
protected:
    // Small capacities, then the store; the settings given before decide which optional arrays exist.
    void Allocate()
    {
        MaxCeller = 2000;
        MaxFlater = 100;
        MaxPoints = 100;
        MaxNestLinks = 0;
        MaxConnectingSurfaces = 5;
        NoGridLinesI = 4;
        NoGridLinesJ = 4;
        NoLevels = 5;
        ASSERT_GT(AllocateUnstructuredArrays(), 0.0);
        Equation = 1;
        for (double& r : ResidualNorm) r = 1.0;
        for (double& r : MaxResidual) r = 0.0;
        NumThreads = 0;
    }

    void Range(int first, int last)
    {
        FirstCell = first;
        LastCell = last;
        NoCells = last;
    }

    // Cells 1..n, cell i east of cell i - 1; Cap the sum of the cell's coefficients.
    void Chain(int n, double ae, double aw)
    {
        for (int c = 1; c <= n; ++c) {
            if (c < n) { Ccelle[c] = c + 1; Cae[c] = ae; }
            if (c > 1) { Ccellw[c] = c - 1; Caw[c] = aw; }
            Cap[c] = Cae[c] + Caw[c];
        }
        Range(1, n);
    }

    int BoxCell(int i, int j, int k) const { return 1 + k + nk_ * (j + nj_ * i); }

    // ni x nj x nk cells, the cells of a column consecutive from the bed; coefficients ax, ay, az
    // towards the neighbours in i, j and k; Cap their sum.
    void Box(int ni, int nj, int nk, double ax, double ay, double az)
    {
        nj_ = nj;
        nk_ = nk;
        for (int i = 0; i < ni; ++i)
            for (int j = 0; j < nj; ++j)
                for (int k = 0; k < nk; ++k) {
                    const int c = BoxCell(i, j, k);
                    if (i + 1 < ni) { Ccelle[c] = BoxCell(i + 1, j, k); Cae[c] = ax; }
                    if (i > 0) { Ccellw[c] = BoxCell(i - 1, j, k); Caw[c] = ax; }
                    if (j + 1 < nj) { Ccelln[c] = BoxCell(i, j + 1, k); Can[c] = ay; }
                    if (j > 0) { Ccells[c] = BoxCell(i, j - 1, k); Cas[c] = ay; }
                    if (k + 1 < nk) { Ccellt[c] = BoxCell(i, j, k + 1); Cat[c] = az; }
                    if (k > 0) { Ccellb[c] = BoxCell(i, j, k - 1); Cab[c] = az; }
                    Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
                }
        Range(1, ni * nj * nk);
    }

    // Cell 1 with Cap 8 and Csource 3; first neighbours 2..7 (east, west, north, south, above,
    // below) with coefficients 1..6 and values 2, 3, 5, 7, 11, 13; second neighbours 8..13 on the
    // same sides with coefficients 0.5..3 and values 17, 19, 23, 29, 31, 37 (when the store holds them).
    // S = 187 with six terms, 495.5 with twelve.
    void Star()
    {
        int* first[6] = {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb};
        double* a[6] = {Cae, Caw, Can, Cas, Cat, Cab};
        double* aa[6] = {Caee, Caww, Cann, Cass, Catt, Cabb};
        const double near[6] = {2, 3, 5, 7, 11, 13}, far[6] = {17, 19, 23, 29, 31, 37};
        for (int d = 0; d < 6; ++d) {
            first[d][1] = 2 + d;
            first[d][2 + d] = 8 + d;
            a[d][1] = d + 1;
            if (aa[d]) aa[d][1] = 0.5 * (d + 1);
            Cf[2 + d] = near[d];
            Cf[8 + d] = far[d];
        }
        Cap[1] = 8.0;
        Csource[1] = 3.0;
        Range(1, 1);
        NoCells = 13;
    }

    static void Impose(int c, double v)
    {
        Cap[c] += 1e20;
        Csource[c] += 1e20 * v;
    }

    static std::vector<double> Values(const double* f, int first, int last)
    {
        return std::vector<double>(f + first, f + last + 1);
    }

private:
    int nj_ = 1, nk_ = 1;
};
