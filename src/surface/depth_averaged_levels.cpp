// surface2DLL: the reference level, the level-change equation of the water columns, the node
// update, the edge copying and smoothing of the node levels, and the grid regeneration.
#include "surface/depth_averaged_levels.h"

#include <algorithm>
#include <array>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"
#include "surface/boundary_water_levels.h"
#include "surface/column_equations.h"
#include "surface/column_quantities.h"
#include "surface/free_surface_update.h"
#include "surface/surface_reference.h"

namespace {

// Calls visit(i, j) for every node i1 - 1..i2, j1 - 1..j2 of every block record (all kinds).
template <class Visit>
void ForEachBlockNode(Visit visit)
{
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j)
                if (NodeInGrid(i, j)) visit(i, j);
    }
}

// Every row 0..NoCells at Cf 0, Cap 1e-4 and no coupling; the second-neighbour coefficients too,
// so that a twelve-point sweep reads no coefficient of an earlier equation.
void ClearEquationRows()
{
    const int n = NoCells;
    for (double* a : {Cae, Caw, Can, Cas, Cab, Cat, Csource, Cf}) std::fill(a, a + n + 1, 0.0);
    for (double* a : {Caee, Caww, Cann, Cass, Catt, Cabb})
        if (a) std::fill(a, a + n + 1, 0.0);
    std::fill(Cap, Cap + n + 1, 1e-4);
}

// Slot NoLevels + 1 lies above the surface slot NoLevels and holds the working copy that the
// smoothing reads. The reference is writable, and (i, j) must be a grid node.
double& Copy(int i, int j) { return ColumnLevels[i][j][NoLevels + 1]; }

// Node (i, j) smoothed towards `mean` of its neighbours' copies; the level takes the copy.
void SmoothTowards(int i, int j, double mean, double factor)
{
    // The new level comes from the copy and not from slot NoLevels, so a change made to the level
    // alone is lost here. With factor 0.2, a copy of 10.0 and a mean of 11.0, both slots become
    // 10.2.
    double* levels = ColumnLevels[i][j];
    levels[NoLevels + 1] = (1.0 - factor) * levels[NoLevels + 1] + factor * mean;
    levels[NoLevels] = levels[NoLevels + 1];
}

}  // namespace

double DepthAveragedReferenceLevel(int r)
{
    if (NoTimeiSteps > 0 && TimeiTimes && TimeiWaterLevel) return TimeSeriesLevel(TimeiWaterLevel, NoTimeiSteps);
    return TopFaceLevel(r);
}

void SolveLevelChangeEquation(double b, int r)
{
    ClearEquationRows();
    if (r > 0 && NodeInGrid(iPres, jPres)) Copy(iPres, jPres) = b;
    ForEachBlockNode([](int i, int j) {
        // The couplings are still 0, so Cap of a column's bottom cell goes from 1e-4 to 1e-20,
        // which keeps it non-zero. The loop has to run before the fixing calls, whose rows it
        // would otherwise overwrite.
        if (const int p = BottomCellOfColumn(i, j)) Cap[p] = Cae[p] + Caw[p] + Cas[p] + Can[p] + 1e-20;
    });
    // The fixed value is a change, not a level: with b 3.2 and a top face at 3.0 the column gets
    // 0.2.
    if (r > 0) FixColumnValue(BottomCellBelow(r), b - TopFaceLevel(r));
    if (ReferenceGroup > 0) FixGroup(ReferenceGroup, b, false);
    for (int c = 0; c <= NoCells; ++c) Cf[c] = 2.0 * Csource[c] / (Cap[c] + 1e-30);
    SolveEquation();
    Cf[0] = 0.0;
}

void MoveNodesByColumnChanges()
{
    const double relax = PointLevelRelaxation;
    ForEachBlockNode([relax](int i, int j) {
        // Column (i, j) lies between nodes i - 1 and i, so these are the four columns that meet at
        // node (i, j), in order round it. The sum test skips nodes without any column and so
        // leaves at least one corner for the mean.
        int c[4] = {BottomCellOfColumn(i, j), BottomCellOfColumn(i, j + 1), BottomCellOfColumn(i + 1, j + 1),
                    BottomCellOfColumn(i + 1, j)};
        if (c[0] + c[1] + c[2] + c[3] <= 0) return;
        CompleteCornerCells(c, 1);
        int n = 0;
        double sum = 0.0;
        for (int k : c)
            if (k != 0) sum += Cf[k], ++n;
        double* levels = ColumnLevels[i][j];
        // Corner changes 0.04, 0.04, 0.02 and 0.02 have the mean 0.03; with relax 0.5 the node
        // rises by 0.015.
        levels[NoLevels] += sum / n * relax;
        levels[NoLevels + 1] = levels[NoLevels];
    });
}

void SmoothDepthAveragedLevels(double factor)
{
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        if (r.i1 >= r.i2 || !NodeInGrid(r.i1 - 1, r.j1 - 1) || !NodeInGrid(r.i2, r.j2)) continue;
        const int j1 = r.j1 - 1, j2 = r.j2;
        // The node lines i1 - 1 and i2 are read but not moved. Because the pass is in place, a
        // mean can mix smoothed neighbours with unsmoothed ones, so another loop order gives
        // another result.
        for (int i = r.i1; i <= r.i2 - 1; ++i) {
            for (int j = r.j1; j <= r.j2 - 1; ++j)
                SmoothTowards(i, j, 0.25 * (Copy(i - 1, j) + Copy(i, j - 1) + Copy(i + 1, j) + Copy(i, j + 1)), factor);
            SmoothTowards(i, j1, 0.3333333 * (Copy(i - 1, j1) + Copy(i + 1, j1) + Copy(i, j1 + 1)), factor);
            SmoothTowards(i, j2, 0.3333333 * (Copy(i - 1, j2) + Copy(i + 1, j2) + Copy(i, j2 - 1)), factor);
        }
    }
}

void surface2DLL()
{
    // The clock moves before the reference level is taken, so a timei table is read at the new
    // time.
    if (FlagTSC == 0 && FreeSurfaceMethod > 1) stime += TimeStep;
    ClearSurfaceEntryZero();
    Cf[0] = 0.0;
    const int r = TopCellOfColumn(iPres, jPres);
    const double b = DepthAveragedReferenceLevel(r);
    if (FreeSurfaceMethod == 4) {
        SolveLevelChangeEquation(b, r);
        MoveNodesByColumnChanges();
    }
    if (BoundaryLevelMode == 1) SetBoundaryWaterLevels(b);
    if (PointLevelSmoothing == 1) SmoothDepthAveragedLevels(PointLevelSmoothingFactor);
    WriteIntermediateSurfaceResults("Written from surface2DLL, before grid update");
    if (FlagTSC == 0) {
        // Old values are saved first because the rebuild changes the cells and NoCells, which here
        // still counts the old grid.
        SaveOldFlowValues(1, NoCells);
        RebuildGridUnderLevels();
        WriteIntermediateSurfaceResults("Written from surface2DLL, after grid update");
    }
    GridChangedFlag = 1;
}
