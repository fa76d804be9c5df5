// U and V of the hydrostatic and 2D-spread drivers: the 2D block takes the column sums of the 3D
// terms (mode 2), the 3D blocks are solved under a given pressure (mode 3). Sequential: the column
// sums and the error report walk the cells in order.
#include "flow/depth_averaged_momentum.h"

#include <cmath>

#include "common/reader_state.h"
#include "common/settings.h"
#include "flow/flow_steps.h"
#include "flow/momentum.h"
#include "frame/log.h"
#include "physics/pressure_gradient.h"
#include "physics/transient_terms.h"
#include "physics/wall_laws.h"
#include "physics/water_density.h"
#include "physics/wind.h"
#include "solver/equation_system.h"
#include "solver/residuals.h"

namespace {

bool Transient() { return TimeStep > 1e-8; }
bool IsCell(int c) { return c >= 1 && c <= NoCells; }

// Mode 2: the 3D cells get only the boundary terms, and every column's Cap and Csource, summed
// from its top cell down, join those of its 2D cell.
void SumColumnsIntoColumnBlock()
{
    ForEachColumnTop([](int top) {
        for (int c = top, n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n) Cap[c] = Csource[c] = 0.0;
    });
    Need(Steps.boundary, "boundary")();
    int k = FirstColumnBlockCell();
    ForEachColumnTop([&k](int top) {
        double a = 0.0, s = 0.0;
        for (int c = top, n = 0; IsCell(c) && n < NoCells; c = Ccellb[c], ++n) a += Cap[c], s += Csource[c];
        if (IsCell(k)) Cap[k] += a, Csource[k] += s;
        ++k;
    });
}

void AddCoriolis(int n)
{
    const double f = 1000.0 * CoriolisParameter;
    for (int c = FirstCell; c <= LastCell; ++c)
        Csource[c] += n == 1 ? f * Volume[c] * Cv[c] : -f * Volume[c] * Cu[c];
}

// Wind shear 0.0012 g(W) on the top faces; the F 52 speed decides whether there is wind at all.
void AddWindShear(int n)
{
    const WindValues w = WindInForce();
    const double shear = 0.0012 * WindFunction(w.speed) * (n == 1 ? w.dirX : w.dirY);
    for (int c = FirstCell; c <= LastCell; ++c)
        if (Ccellt[c] == 0) Csource[c] += shear * Farea[Csurft[c]];
}

// Running sum of rho Ckdist down one column line: the cell's own term plus that of the cell above.
struct DensityHead {
    int cell = 0;
    double sum = 0.0, above = 0.0;
    void Step(int c)
    {
        cell = c;
        if (!IsCell(c)) return;
        const double own = WaterDensity(Ccomp[0][c]) * Ckdist[c];
        sum += above + own;
        above = own;
    }
};

// Difference of the density heads across the cell: central, one-sided, or none.
double HeadDifference(const DensityHead& plus, const DensityHead& own, const DensityHead& minus)
{
    const bool p = IsCell(plus.cell), m = IsCell(minus.cell);
    if (p && m) return 0.5 * (plus.sum - minus.sum);
    if (p) return plus.sum - own.sum;
    if (m) return own.sum - minus.sum;
    return 0.0;
}

// Baroclinic force of the density heads, walked down each column with its four neighbour lines;
// mode 3 adds it cell by cell, mode 2 adds the column total to the column's 2D cell.
void AddBaroclinicForce(int n, int mode)
{
    const double* area = n == 1 ? Fareax : Fareay;
    int k = mode == 2 ? FirstCell : 0;
    auto column = [&](int top) {
        DensityHead own, e, w, no, so;
        double total = 0.0;
        for (int c = top, m = 0; IsCell(c) && m < NoCells; c = Ccellb[c], ++m) {
            own.Step(c);
            e.Step(Ccelle[c]);
            w.Step(Ccellw[c]);
            no.Step(Ccelln[c]);
            so.Step(Ccells[c]);
            const double dx = HeadDifference(e, own, w), dy = HeadDifference(no, own, so);
            const double s = -0.5 * 9810.0 *
                             (dx * (area[Csurfe[c]] + area[Csurfw[c]]) + dy * (area[Csurfn[c]] + area[Csurfs[c]]));
            if (mode == 3) Csource[c] += s;
            total += s;
        }
        if (mode == 2 && IsCell(k)) Csource[k] += total;
        ++k;
    };
    if (mode == 2) {
        ForEachColumnTop(column);
        return;
    }
    for (int c = FirstCell; c <= LastCell; ++c)
        if (Ccellt[c] == 0) column(c);
}

int BottomOfColumn(int c)
{
    for (int n = 0; IsCell(Ccellb[c]) && n < NoCells; ++n) c = Ccellb[c];
    return c;
}

int TopOfColumn(int c)
{
    for (int n = 0; IsCell(Ccellt[c]) && n < NoCells; ++n) c = Ccellt[c];
    return c;
}

// The report of a U diagonal below 1e-30 in boogie, and the stop.
void ReportBadDiagonal(int c)
{
    const int bottom = BottomOfColumn(c), top = TopOfColumn(c);
    const int b = Cbedcell ? Cbedcell[bottom] : 0;
    AppendToBoogie("Error 4, Cap(%d) = %e\n", c, Cap[c]);
    AppendToBoogie("Velocities: %e %e %e\n", Cu[c], Cv[c], Cw[c]);
    AppendToBoogie("Volume = %e\n", Volume[c]);
    AppendToBoogie("Neighbour indexes: %d %d %d %d %d %d\n", Ccellt[c], Ccellb[c], Ccelle[c], Ccelln[c], Ccellw[c],
                   Ccells[c]);
    AppendToBoogie("Bed level: %e", Czcenter[bottom] - Ckdist[bottom]);
    if (b > 0) AppendToBoogie("b = %d, i = %d, j = %d\n", b, Bkooi[b], Bkooj[b]);
    AppendToBoogie("Water level: %e", Czcenter[top] + Ckdist[top]);
    SetStatusLine("Error, Cap(%d) = %e\n", c, Cap[c]);
    StopFlag = 1;
}

// Component n (1 U, 2 V); false after a bad U diagonal.
bool SolveComponent(int n, int mode)
{
    Equation = n;
    const bool transient = Transient();
    double* phi = n == 1 ? Cu : Cv;
    const SolvedVariable solved(phi, transient ? (n == 1 ? Cu_old : Cv_old) : nullptr);
    const OlderLevelScope old2(transient && ThreeLevelTime > 0 ? (n == 1 ? Cu_old2 : Cv_old2) : nullptr);
    const int first = FirstCell, last = LastCell;

    for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0.0;
    ApplyWallLaws(first, last);
    AddPressureGradientSource(first, last);
    if (mode == 2) SumColumnsIntoColumnBlock();
    else Need(Steps.boundary, "boundary")();
    if (CoriolisFlag == 1) AddCoriolis(n);
    if (Wind[0] > 1e-10) AddWindShear(n);
    if (TemperatureComponent == 1 && DensityDampingFactor > 0.0 && NoComponents > 0 && Ccomp) AddBaroclinicForce(n, mode);
    if (transient && TransientTermOrder == 1) AddTransientTerm(first, last);
    AddNeighbourSumsAndRelax(n, phi);
    if (transient && TransientTermOrder != 1) AddTransientTerm(first, last);
    if (n == 1)
        for (int c = first; c <= last; ++c) {
            if (Cap[c] < 1e-30) {
                ReportBadDiagonal(c);
                return false;
            }
            CinvAp[c] = 1.0 / Cap[c];
        }
    MaxResidual[n] = 0.0;
    AccumulateResidual(first, last);
    SolveEquation();
    if (NoNestLinks >= 1 && NestingRelaxation > 1e-8 && Cparent) {
        const double g = NestingRelaxation;
        for (int c = 1; c <= NoCells; ++c)
            if (IsCell(Cparent[c])) phi[c] = g * phi[Cparent[c]] + (1.0 - g) * phi[c];
    }
    return true;
}

}  // namespace

int FirstColumnBlockCell()
{
    for (int r = std::min(NoBlocks, MaxBlockRecords - 1); r >= 1; --r)
        if (BlockRecords[r].kind == 1) return BlockRecords[r].firstCell;
    return 0;
}

bool SolveMomentumEquation(int mode)
{
    for (int n = 1; n <= 2; ++n)
        if (!SolveComponent(n, mode)) return false;
    return true;
}
