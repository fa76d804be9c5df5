// Methods 2, 10 and 5/6 of the node water levels.
#include "surface/pressure_continuity_levels.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_reader.h"
#include "solver/bed_cell_solver.h"
#include "solver/equation_system.h"
#include "surface/column_equations.h"
#include "surface/column_quantities.h"
#include "surface/surface_reference.h"
#include "surface/water_level_methods.h"

namespace {

constexpr double Method10HeadPerPascal = 0.0001019;   // the factor of method 10

// Bottom cells of the columns around node (i, j): (i, j), (i, j+1), (i+1, j+1), (i+1, j).
void NodeCorners(int i, int j, int c[4])
{
    c[0] = BottomCellOfColumn(i, j), c[1] = BottomCellOfColumn(i, j + 1);
    c[2] = BottomCellOfColumn(i + 1, j + 1), c[3] = BottomCellOfColumn(i + 1, j);
}

void SetNode(int i, int j, double z)
{
    ColumnLevels[i][j][NoLevels] = z;
    ColumnLevels[i][j][NoLevels + 1] = z;
}

double Flux(int s) { return s > 0 ? Fflux[s] : 0.0; }

// The time step of a steady run (the program's 1e-20 and anything up to 1e-8) is no time step.
bool SteadyLevelRun() { return TimeStep <= 1e-8; }

// Sum of Fflux over the faces `side` of every cell of the column from bottom cell c up.
double ColumnFlux(int c, const int* side)
{
    double sum = 0.0;
    for (int a = c; a > 0; a = Ccellt[a]) sum += Flux(side[a]);
    return sum;
}

// Height of one side of column c..t from the z of its upper corners (cell t) over its lower
// ones (cell c).
double SideHeight(int t, const int* top1, const int* top2, int c, const int* low1, const int* low2)
{
    return Pz[top1[t]] + Pz[top2[t]] - Pz[low1[c]] - Pz[low2[c]] + 1e-20;
}

}  // namespace

void ComputeFreeSurfaceOption2()
{
    Pres[0] = 0.0;
    PointLevelReference ref{};
    ref.presRef = GlobPresRef, ref.zRef = GlobZRef, ref.froudeWithTwo = true;
    const int g = BottomCellOfColumn(iPres, jPres);
    const int g2 = ReferenceCell2 != 0 ? BottomCellOfColumn(iPres2, jPres2) : 0;
    if (g2 > 0) {
        ref.two = true;
        ref.x1 = Cxcenter[g], ref.y1 = Cycenter[g], ref.x2 = Cxcenter[g2], ref.y2 = Cycenter[g2];
        ref.presRef2 = PresRef2, ref.zRef2 = ZRef2;
    }
    ref.meanPressure = (ReferencePressureMode == 6 || ReferencePressureMode == 7) && BmeanPressure;
    MovePointLevelsByPressure(ref);
}

void ComputeWaterLevelsFromPressure(int ref, double x)
{
    Pres[0] = 0.0;
    Cf[0] = 0.0;
    Ccells[0] = Ccellw[0] = Ccelln[0] = Ccelle[0] = 0;
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellb[c] != 0) continue;
        Caw[c] = Cas[c] = Can[c] = Cae[c] = Csource[c] = 0.0;
        Cap[c] = 0.0001;
        Cf[c] = x;
    }
    ForEachFreeSurfaceNode([&](int i, int j, const BlockRecord&) {
        const int p = BottomCellOfColumn(i, j);
        if (p == 0) return;
        const int t = TopCellAbove(p);
        // only neighbours downstream of p, along the top cell's velocity, couple
        auto downstream = [&](int m) {
            if (m == 0) return 0.0;
            return std::max(1e-20, (Cxcenter[m] - Cxcenter[p]) * Cu[t] + (Cycenter[m] - Cycenter[p]) * Cv[t]);
        };
        Caw[p] = downstream(Ccellw[p]), Can[p] = downstream(Ccelln[p]);
        Cae[p] = downstream(Ccelle[p]), Cas[p] = downstream(Ccells[p]);
        Cap[p] = Caw[p] + Can[p] + Cae[p] + Cas[p];
        if (Cap[p] == 0.0) FixColumnValue(p, x);   // no neighbour at all: the row keeps x
        const double fr = Bfroude[Cbedcell[p]];
        if (fr > 1.0) {
            int cells = 0;
            for (int c = p; c > 0; c = Ccellt[c]) ++cells;
            const double h = 2.0 * cells * Ckdist[p];
            const double q = fr * std::sqrt(9.81 * h) * h;   // discharge per width
            const double hc = std::pow(q * q / 9.81, 0.3333333);   // critical depth
            FixColumnValue(p, std::max(Czcenter[p] - Ckdist[p] + hc - Method10HeadPerPascal * Pres[t], x));
        }
    });
    if (const int f = BottomCellBelow(ref)) FixColumnValue(f, x);
    SweepBedCells(42);
    Cf[0] = 0.0;
    const double relax = PointLevelRelaxation;
    ForEachFreeSurfaceNode([&](int i, int j, const BlockRecord&) {
        int c[4];
        NodeCorners(i, j, c);
        if (c[0] + c[1] + c[2] + c[3] <= 0) return;
        if (NoBlocks > 1) CompleteCornerCells(c, 1);
        // Cf of the bottom cell, the pressure head of the top cell (one cell: the same)
        double sum = 0.0;
        int n = 0;
        for (const int k : c) {
            if (k == 0) continue;
            ++n;
            sum += Cf[k] + Method10HeadPerPascal * Pres[TopCellAbove(k)];
        }
        if (n == 0) return;
        const double z = ColumnLevels[i][j][NoLevels];
        SetNode(i, j, z + relax * (sum / n - z));
    });
}

void ComputeWaterLevelChangeFromContinuity()
{
    Ccells[0] = Ccellw[0] = Ccelln[0] = Ccelle[0] = 0;
    for (int c = 1; c <= NoCells; ++c) {
        Csource[c] = Cas[c] = Can[c] = Cae[c] = Caw[c] = Cat[c] = Cab[c] = 0.0;
        if (Ccellb[c] != 0) {
            Cap[c] = 1e20;   // cells above the bed keep 0
            continue;
        }
        const int t = TopCellAbove(c);
        Cap[c] = SteadyLevelRun() ? 0.0 : Farea[Csurfb[c]] * TimeStep;   // a steady run has no time term
        Csource[c] = 0.001 * (Flux(Csurfs[t]) + Flux(Csurfw[t]) - Flux(Csurfn[t]) - Flux(Csurfe[t]));
        const double qS = ColumnFlux(c, Csurfs) / SideHeight(t, Cpoint5, Cpoint6, c, Cpoint1, Cpoint2);
        const double qN = ColumnFlux(c, Csurfn) / SideHeight(t, Cpoint7, Cpoint8, c, Cpoint3, Cpoint4);
        const double qW = ColumnFlux(c, Csurfw) / SideHeight(t, Cpoint5, Cpoint8, c, Cpoint1, Cpoint4);
        const double qE = ColumnFlux(c, Csurfe) / SideHeight(t, Cpoint6, Cpoint7, c, Cpoint2, Cpoint3);
        // upwind: an inflow couples the neighbour, an outflow adds to the diagonal
        if (qS > 0.0) Cas[c] = qS; else Cap[c] += -qS;
        if (qN < 0.0) Can[c] = -qN; else Cap[c] += qN;
        if (qW > 0.0) Caw[c] = qW; else Cap[c] += -qW;
        if (qE < 0.0) Cae[c] = -qE; else Cap[c] += qE;
        if (Cap[c] == 0.0) FixColumnValue(c, 0.0);   // neither a time term nor an outflow: held at 0
    }
    std::fill(Cf + 1, Cf + NoCells + 1, 0.0);
    SolveEquation();
    Cf[0] = 0.0;
    for (int i = 1; i <= NoGridLinesI; ++i)
        for (int j = 1; j <= NoGridLinesJ; ++j) {
            int c[4];
            NodeCorners(i, j, c);
            if (c[0] + c[1] + c[2] + c[3] <= 0) continue;
            CompleteCornerCells(c, 1);
            double sum = 0.0;
            int n = 0;
            for (const int k : c)
                if (k != 0) sum += Cf[k], ++n;
            SetNode(i, j, ColumnLevels[i][j][NoLevels] + sum / (n + 1e-20));
        }
}

void RefuseSteadyContinuityLevels()
{
    if ((FreeSurfaceMethod != 5 && FreeSurfaceMethod != 6) || !SteadyLevelRun()) return;
    FatalExit(1, " Error in control",
              "Error for F 36 in control: method %d changes the water levels by the continuity of a time step, and "
              "the run is steady (F 33 time step %lg); give a time step in F 33, or move the surface of a steady "
              "run with F 36 2, 4, 7, 8 or 9\n",
              FreeSurfaceMethod, TimeStep);
}
