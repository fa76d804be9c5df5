// Conveyance equation of method 9. Rows live on the bottom cell of each column, where the sweep,
// the fixed columns and the node update read them; with TopCellFlag 1 the neighbours, faces and
// distances are those of the top cell.
#include "surface/conveyance_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/block_correction.h"
#include "surface/column_equations.h"
#include "surface/column_quantities.h"

namespace {

double Depth(int i, int j) { return ColumnLevels[i][j][NoLevels] - ColumnLevels[i][j][1]; }
double PlanArea(int c) { return Fareaz[Csurfb[c]]; }

// The cell of column (i, j) whose neighbours and faces the equation reads.
int FaceCell(int c0) { return TopCellFlag == 1 ? TopCellAbove(c0) : c0; }

// Calls visit(i, j, c0) for the columns i1..i2, j1..j2 of the free-surface blocks with a bottom cell.
template <class Visit>
void ForEachColumn(Visit visit)
{
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j)
                if (NodeInGrid(i - 1, j - 1) && NodeInGrid(i, j))
                    if (const int c0 = BottomCellOfColumn(i, j)) visit(i, j, c0);
    }
}

// Strickler coefficient of the side between the columns of bottom cells a and b: W 1 where a
// W 1 data set was read, else Strickler's 26 / ks^(1/6) of the mean bed roughness of the two
// (the cell values, F 16 where a cell has none), so that the levels follow the friction the flow
// has.
double SideStrickler(int a, int b)
{
    if (W1Read) return StricklerCoefficient;
    auto ks = [](int c) { return Croughness && Croughness[c] > 0.0 ? Croughness[c] : Roughness; };
    const double k = 0.5 * (ks(a) + ks(b));
    return k > 0.0 ? 26.0 / std::pow(k, 1.0 / 6.0) : StricklerCoefficient;
}

// Conveyance between column c0 (face cell c) and its neighbour of bottom cell n0 over the faces
// `side` of the column: kst^2 A h^1.33333 / (u (dist c + dist n)), u at least 1 mm/s.
double Conveyance(int c0, int n0, const int* side, double h, double dist)
{
    double A = 0.0, Q = 0.0;
    for (int a = c0; a > 0; a = Ccellt[a])
        if (side[a] > 0) A += Farea[side[a]], Q += Fflux[side[a]];
    if (A <= 0.0) return 0.0;
    const double u = std::max(0.001 * std::fabs(Q) / A, 0.001);
    const double kst = SideStrickler(c0, n0);
    return kst * kst * A * std::pow(h, 1.33333) / (u * dist);
}

// Flux source of one side: the normal velocities of the column's cells and of their neighbours
// through that side, f = h A (u1 - u2) / dist (sign turned when u1 + u2 < 0).
double SideSource(int c0, const int* side, const int* neighbour, double h, double dist)
{
    double A = 0.0, s1 = 0.0, s2 = 0.0;
    int n = 0;
    for (int a = c0; a > 0; a = Ccellt[a]) {
        const int other = neighbour[a], s = side[a];
        if (other == 0 || s <= 0) continue;
        ++n;
        A += Farea[s];
        s1 += Cu[a] * Fnormalx[s] + Cv[a] * Fnormaly[s];
        s2 += Cu[other] * Fnormalx[s] + Cv[other] * Fnormaly[s];
    }
    if (n == 0) return 0.0;
    const double u1 = s1 / n, u2 = s2 / n;
    const double f = h * A * (u1 - u2) / dist;
    return u1 + u2 < 0.0 ? -f : f;
}

constexpr double FixedCap = 1e15;        // a row with a larger Cap holds a fixed level

// Bottom cell of column (i, j) when it is a free row of the level equation, else 0.
int FreeRow(int i, int j)
{
    if (!NodeInGrid(i - 1, j - 1) || !NodeInGrid(i, j)) return 0;
    const int c = BottomCellOfColumn(i, j);
    return c > 0 && Cap[c] < FixedCap ? c : 0;
}

std::vector<CorrectionSums> Lines;        // work space, grown to the longest block side met
std::vector<double> LineP, LineQ;

// One additive correction per grid line of block r (lines of constant i when `alongI`, the
// tridiagonal system running along i; else of constant j), added to the free rows of the line.
// A fixed row takes no correction, so its couplings stay in the diagonal and anchor the lines.
void CorrectLines(const BlockRecord& r, bool alongI)
{
    const int first = alongI ? r.i1 : r.j1, last = alongI ? r.i2 : r.j2;
    const int from = alongI ? r.j1 : r.i1, to = alongI ? r.j2 : r.i2;
    const int count = last - first + 1;
    if (count < 1) return;
    if (int(Lines.size()) < count + 1) Lines.resize(count + 1), LineP.resize(count + 1), LineQ.resize(count + 1);
    auto row = [alongI](int line, int m) { return alongI ? FreeRow(line, m) : FreeRow(m, line); };
    for (int n = 0; n < count; ++n) {
        const int line = first + n;
        CorrectionSums& s = Lines[n + 1];
        s = {0.0, 0.0, 0.0, 0.0};
        for (int m = from; m <= to; ++m) {
            const int c = row(line, m);
            if (c == 0) continue;
            const int e = Ccelle[c], w = Ccellw[c], nn = Ccelln[c], so = Ccells[c];
            // couplings inside the line leave the diagonal, those to the lines before and after go
            // to the tridiagonal system, both only towards free rows of this block
            const int inBefore = alongI ? so : w, inAfter = alongI ? nn : e;
            const int before = alongI ? w : so, after = alongI ? e : nn;
            double d = Cap[c];
            if (inBefore > 0 && m > from && row(line, m - 1) == inBefore) d -= alongI ? Cas[c] : Caw[c];
            if (inAfter > 0 && m < to && row(line, m + 1) == inAfter) d -= alongI ? Can[c] : Cae[c];
            if (before > 0 && n > 0 && row(line - 1, m) == before) s.lower += alongI ? Caw[c] : Cas[c];
            if (after > 0 && n < count - 1 && row(line + 1, m) == after) s.upper += alongI ? Cae[c] : Can[c];
            s.diagonal += d;
            s.rhs += Csource[c] + Cae[c] * Cf[e] + Caw[c] * Cf[w] + Can[c] * Cf[nn] + Cas[c] * Cf[so] - Cap[c] * Cf[c];
        }
    }
    SolveCorrectionChain(Lines.data(), count, LineP.data(), LineQ.data());   // a line without anchor keeps its levels
    for (int n = 1; n <= count; ++n)
        for (int m = from; m <= to; ++m)
            if (const int c = row(first + n - 1, m)) Cf[c] += LineQ[n];
}

}  // namespace

void CorrectWaterLevelLines()
{
    Cf[0] = 0.0;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        CorrectLines(BlockRecords[b], false);
        CorrectLines(BlockRecords[b], true);
    }
}

void SetWaterLevelEquationCoefficients()
{
    for (int c = FirstCell; c <= LastCell; ++c)
        Caw[c] = Cas[c] = Can[c] = Cae[c] = Cat[c] = Cab[c] = Csource[c] = Cap[c] = Cf[c] = 0.0;
    ForEachColumn([](int i, int j, int c0) {
        const int c = FaceCell(c0);
        if (const int W = Ccellw[c]) {
            const double h = std::max(0.5 * (Depth(i - 1, j - 1) + Depth(i - 1, j)), 0.00001);
            const int w0 = BottomCellBelow(W);
            const double t = Conveyance(c0, w0, Csurfw, h, Cidist[c] + Cidist[W]);
            Caw[c0] = t / PlanArea(c0);
            Cae[w0] = t / PlanArea(w0);
        }
        if (const int S = Ccells[c]) {
            const double h = std::max(0.5 * (Depth(i - 1, j - 1) + Depth(i, j - 1)), 0.00001);
            const int s0 = BottomCellBelow(S);
            const double t = Conveyance(c0, s0, Csurfs, h, Cjdist[c] + Cjdist[S]);
            Cas[c0] = t / PlanArea(c0);
            Can[s0] = t / PlanArea(s0);
        }
    });
    ForEachColumn([](int i, int j, int c0) {
        const int c = FaceCell(c0);
        if (Ccelle[c] == 0) Cae[c0] = 0.0;
        if (Ccelln[c] == 0) Can[c0] = 0.0;
        Cap[c0] = Cae[c0] + Caw[c0] + Can[c0] + Cas[c0];
        const int top = NoLevels;
        Cf[c0] = 0.25 * (ColumnLevels[i - 1][j - 1][top] + ColumnLevels[i - 1][j][top] + ColumnLevels[i][j - 1][top] +
                         ColumnLevels[i][j][top]);
        if (F322Option1 == 1) {
            Csource[c0] = Cf[c0] / TimeStep;
            Cap[c0] += 1.0 / TimeStep;
        }
        if (Cap[c0] == 0.0) FixColumnValue(c0, Cf[c0]);   // no wet neighbour, no time term: keeps its start level
    });
}

void AddWaterLevelFluxSources()
{
    ForEachColumn([](int i, int j, int c0) {
        const int b = FaceCell(c0);
        if (const int W = Ccellw[b]) {
            const double h = 0.5 * (Depth(i - 1, j - 1) + Depth(i - 1, j));
            const double f = SideSource(c0, Csurfw, Ccellw, h, Cidist[b] + Cidist[W]);
            const int w0 = BottomCellBelow(W);
            Csource[c0] -= f / PlanArea(c0);
            Csource[w0] += f / PlanArea(w0);
        }
        if (const int S = Ccells[b]) {
            const double h = 0.5 * (Depth(i - 1, j - 1) + Depth(i, j - 1));
            const double f = SideSource(c0, Csurfs, Ccells, h, Cjdist[b] + Cjdist[S]);
            const int s0 = BottomCellBelow(S);
            Csource[c0] -= f / PlanArea(c0);
            Csource[s0] += f / PlanArea(s0);
        }
    });
}

void CheckWaterLevelTimeTerm()
{
    if (FreeSurfaceMethod != 9 || SurfaceRegenerateVariant < 1 || F322Option1 != 1 || TimeStep > 1e-8) return;
    FatalExit(1, " Error in control",
              "Error in control: F 322 first value 1 (time term of the water-level equation, F 36 9) divides by the "
              "time step, and the run is steady (F 33 time step %lg); give a time step in F 33 or F 322 0\n",
              TimeStep);
}
