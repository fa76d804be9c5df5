// Uniform shift (method 3) and node rule of the free-surface update.
#include "surface/water_level_methods.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "output/file_names.h"
#include "physics/boundary.h"
#include "solver/bed_cell_solver.h"
#include "surface/boundary_water_levels.h"
#include "surface/column_equations.h"
#include "surface/column_quantities.h"
#include "surface/point_water_levels.h"
#include "surface/pressure_continuity_levels.h"
#include "surface/regenerating_update.h"
#include "surface/surface_limiters.h"
#include "surface/surface_reference.h"

namespace {

// Moves the water level stored at the grid nodes, by a method chosen from FreeSurfaceMethod.
// MoveWaterLevels either shifts all nodes alike, hands over to routines for continuity, pressure
// or column corrections, or falls to the node rule. The node rule fills a PointLevelReference,
// then visits the nodes, averages the pressure of the corner cells of each and turns its
// difference from the reference into a relaxed, limited level change. The paths shown here write
// the new level to slot NoLevels of ColumnLevels and copy it to NoLevels + 1, so both slots must
// stay equal.
constexpr double HeadPerPascal = 1.01937e-4;   // m of water per Pa (1 / 9810)


// Pressure under corner cell c: the cell's, its column's mean, or its column's trend value.
double CornerPressure(const PointLevelReference& ref, int c)
{
    if (c == 0) return 0.0;
    // The statistics form comes first and reads PresTrendSumP as a pressure, so FormPressureTrends
    // must have turned the sums into values before any node is moved.
    if (ref.statistics) {
        const int b = Cbedcell[c];
        return b > 0 ? PresTrendSumP[Bkooi[b]][Bkooj[b]] : 0.0;
    }
    if (ref.meanPressure) return BmeanPressure[Cbedcell[c]];
    return Pres[c];
}

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

// Level change of node (i, j) at level z under the corner pressure p.
double LevelChange(const PointLevelReference& ref, int i, int j, double p, double z)
{
    const double r = PointLevelRelaxation;
    if (!ref.two) return ((p - ref.presRef) * HeadPerPascal - (z - ref.zRef)) * r;
    const double d1 = Distance(GridX[i][j], GridY[i][j], ref.x1, ref.y1);
    const double d2 = Distance(GridX[i][j], GridY[i][j], ref.x2, ref.y2);
    // With d1 = 30 and d2 = 10, w is 0.75, so the second reference counts for three quarters. The
    // 1e-20 keeps the division defined when both distances are zero.
    const double w = d1 / (d1 + d2 + 1e-20);   // the nearer reference weighs more
    return ((p - (1.0 - w) * ref.presRef - w * ref.presRef2) * HeadPerPascal -
            (z - (1.0 - w) * ref.zRef - w * ref.zRef2)) *
           r;
}

// dz kept within s times the distance of the levels of the node's neighbours in the block.
double SlopeLimited(const BlockRecord& r, int i, int j, double z, double dz, double s)
{
    double upper = 1e5, lower = -1e5;
    auto neighbour = [&](int ni, int nj) {
        const double zn = ColumnLevels[ni][nj][NoLevels];
        const double d = Distance(GridX[i][j], GridY[i][j], GridX[ni][nj], GridY[ni][nj]);
        upper = std::min(upper, zn + s * d);
        lower = std::max(lower, zn - s * d);
    };
    if (i >= r.i1 && NodeInGrid(i - 1, j)) neighbour(i - 1, j);
    if (i < r.i2 && NodeInGrid(i + 1, j)) neighbour(i + 1, j);
    if (j < r.j2 && NodeInGrid(i, j + 1)) neighbour(i, j + 1);
    if (j >= r.j1 && NodeInGrid(i, j - 1)) neighbour(i, j - 1);
    // The neighbours' bands do not overlap, so no level satisfies them all and the node stays
    // where it is.
    if (lower > upper) return 0.0;
    return std::max(std::min(dz, upper - z), lower - z);
}

void MoveNode(const PointLevelReference& ref, const BlockRecord& r, int i, int j)
{
    // The four columns that meet at the node; 0 marks a corner without a cell and is left out of
    // the means.
    int c[4] = {BottomCellOfColumn(i, j), BottomCellOfColumn(i, j + 1), BottomCellOfColumn(i + 1, j + 1),
                BottomCellOfColumn(i + 1, j)};
    if (c[0] + c[1] + c[2] + c[3] <= 0) return;
    auto toTops = [&c] {
        for (int& k : c)
            if (k > 0) k = TopCellAbove(k);
    };
    // TopCellFlag decides whether the corners become top cells before or after CompleteCornerCells
    // fills in cells of other blocks.
    if (TopCellFlag == 1) toTops();
    if (NoBlocks >= 2) CompleteCornerCells(c, 2);   // columns of another block touching the node
    if (TopCellFlag != 1) toTops();
    int n = 0;
    double p = 0.0, u = 0.0, v = 0.0;
    for (int k : c) {
        if (k == 0) continue;
        ++n;
        p += CornerPressure(ref, k);
        u += Cu[k];
        v += Cv[k];
    }
    if (n == 0) return;
    p /= n, u /= n, v /= n;
    double* levels = ColumnLevels[i][j];
    const double z = levels[NoLevels], zb = levels[1];
    double dz = LevelChange(ref, i, j, p, z);
    const double F = SurfaceFroudeLimit;
    // Raises dz so that the depth is at least (u² + v²) / (F² g). With speed 2 m/s and F = 0.8
    // that is 0.637 m, so a depth of 0.5 m forces a rise of at least 0.137 m. An F of 0.5 or less
    // turns the limit off.
    if ((!ref.two || ref.statistics || ref.froudeWithTwo) && F > 0.5 && z > zb)
        dz = std::max(dz, (u * u + v * v) / (F * F * 9.81) - (z - zb));
    // Applied last, so the slope limit wins where it conflicts with the Froude limit.
    if (F148Value > 0.0) dz = SlopeLimited(r, i, j, z, dz, F148Value);
    levels[NoLevels] += dz;
    levels[NoLevels + 1] = levels[NoLevels];
}

bool TrendArraysExist()
{
    return PresTrendCount && PresTrendSumN && PresTrendSumN2 && PresTrendSumP && PresTrendSumNP && Bkooi && Bkooj &&
           Cbedcell;
}

// PresTrendSumP of every column with two samples or more becomes its trend value at the present
// sample (F 143 1, least squares) or its mean (F 143 2).
void FormPressureTrends()
{
    const double N = PresTrendSample;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                if (!NodeInGrid(i, j)) continue;
                const double v = PresTrendCount[i][j];
                // One sample gives no slope, and its sum is already its mean.
                if (v < 2) continue;
                const double sumN = PresTrendSumN[i][j], sumN2 = PresTrendSumN2[i][j];
                double& sumP = PresTrendSumP[i][j];
                if (PressureStatisticsMode == 2) {
                    sumP /= v;
                    continue;
                }
                // Samples 1, 2, 3 with pressures 100, 110, 120 give slope (680 - 660) / (14 - 12)
                // = 10 and, at N = 3, the value 110 + 10 (3 - 2) = 120. The slope must be taken
                // before sumP is overwritten.
                const double slope = (PresTrendSumNP[i][j] - sumN * sumP / v) / (sumN2 - sumN * sumN / v);
                sumP = sumP / v + slope * (N - sumN / v);
            }
    }
}

}  // namespace

void ShiftAllNodes(double dh)
{
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind != 0 || r.mgLevel != 0) continue;
        // Nodes start one index before the cells, because cells i1 to i2 lie between nodes i1 - 1
        // and i2.
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j)
                if (double* levels = NodeLevelsAt(i, j)) {
                    levels[NoLevels] += dh;
                    levels[NoLevels + 1] = levels[NoLevels];
                }
    }
}

void ShiftSurfaceToReference()
{
    const double dh = ZRef - ColumnLevels[iPres][jPres][NoLevels];
    ShiftAllNodes(dh);
    // Written after the shift, so the zval column shows the moved level.
    if (DebugLetter == 'E') AppendSurfaceSeriesLine(SurfaceSeriesHeaderWritten, dh, iSurfLocal, ZRef);
}

void AppendSurfaceSeriesLine(int& headerWritten, double dh, int cell, double zRef)
{
    if (!WritesFile(false, "boogie-t")) return;
    std::FILE* f = std::fopen("boogie-t", headerWritten ? "a" : "w");
    if (!f) {
        AppendToLog("Warning: cannot open file 'boogie-t', the water-surface line of this update is lost\n");
        return;
    }
    if (!headerWritten) std::fprintf(f, "Time     dh    Czcenter   Ckdist   iSurfLocal  iPres  jPres   zval   ZRef\n");
    // Set only after the file has opened, so a failed first attempt leaves the header to the next
    // call.
    headerWritten = 1;
    std::fprintf(f, "%lf %lf %lf %lf %d %d %d %lf %lf\n", stime, dh, Czcenter[cell], Ckdist[cell], cell, iPres, jPres,
                 ColumnLevels[iPres][jPres][NoLevels], zRef);
    std::fclose(f);
}

void MovePointLevelsByPressure(const PointLevelReference& ref)
{
    // Entry 0 stands for no cell, so it must add nothing where an index of 0 is looked up.
    Pres[0] = 0.0;
    if (ref.meanPressure) BmeanPressure[0] = 0.0;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j)
                if (NodeInGrid(i, j)) MoveNode(ref, r, i, j);
    }
}

void ApplyNodeRule()
{
    Pres[0] = 0.0;
    PointLevelReference ref{};
    ref.presRef = PresRef, ref.zRef = ZRef, ref.two = iSurfLocal2 != 0;
    if (ref.two) {
        ref.x1 = Cxcenter[iSurfLocal], ref.y1 = Cycenter[iSurfLocal];
        ref.x2 = Cxcenter[iSurfLocal2], ref.y2 = Cycenter[iSurfLocal2];
        ref.presRef2 = PresRef2, ref.zRef2 = ZRef2;
    }
    if ((PressureStatisticsMode == 1 || PressureStatisticsMode == 2) && TrendArraysExist()) {
        ref.statistics = true;
        FormPressureTrends();
        // Read after FormPressureTrends, so that the reference is a trend value like the corner
        // pressures it is compared with.
        if (NodeInGrid(iPres, jPres)) ref.presRef = PresTrendSumP[iPres][jPres];
    } else if (!ref.two && (ReferencePressureMode == 6 || ReferencePressureMode == 7) && BmeanPressure) {
        ref.meanPressure = true;
    }
    MovePointLevelsByPressure(ref);
}

void SolveColumnCorrections(int method)
{
    const bool couple = method != 9;   // method 9: each column solved by itself
    const ColumnEquationSetup setup{ZRef, false, couple};
    if (method == 4) ComputeFreeSurfaceOption4(setup);
    else if (method == 8) ComputeFreeSurfaceOption8(setup);
    else ComputeFreeSurfaceOption7(setup);
    // the reference column, the reference group and (7, 9) the second group at level corrections
    if (iSurfLocal > 0) FixColumnValue(BottomCellBelow(iSurfLocal), ZRef - TopFaceLevel(iSurfLocal));
    auto fixGroup = [](int group, double level) {
        if (group < 1 || group >= MaxDischargeGroups) return;
        const DischargeGroup& g = DischargeGroups[group];
        for (int n = 0; n < g.noSurfaces; ++n) {
            const int s = g.surfaces[n];
            const int c = Fcell1[s] ? Fcell1[s] : Fcell2[s];
            // Only a cell with none below it stands for its column, so a group with several faces
            // over the depth fixes that column once.
            if (c > 0 && Ccellb[c] == 0) FixColumnValue(c, level - TopFaceLevel(TopCellAbove(c)));
        }
    };
    fixGroup(ReferenceGroup, ZRef);
    if (method == 7 || method == 9) fixGroup(SecondReferenceGroup, ZRef2);
    if (method == 4) std::fill(Cf, Cf + NoCells + 1, 0.0);
    else std::fill(Cf + FirstCell, Cf + LastCell + 1, 0.0);
    SweepBedCells(method == 4 ? 4 : 8);
    if (DebugLetter == 'E' || (method == 4 && DebugLetter == 'D')) CheckSurfaceAlgorithmValues();
    Cf[0] = 0.0;
    // method 9 solved corrections here: they are added with the relaxation, as for method 7
    if ((method == 7 || method == 9) && UpwindPointLevels != 0) UpdatePointWaterLevelsUpwind();
    else UpdatePointWaterLevels(false);
    if (method != 7 && method != 9) return;
    if (ManningOutflowLevels != 0) SetOutflowWaterLevelsManning();
    CopySolutionToBedCells();
}

void MoveWaterLevels()
{
    switch (FreeSurfaceMethod) {
    case 3: ShiftSurfaceToReference(); return;
    case 5: case 6: ComputeWaterLevelChangeFromContinuity(); return;
    case 4: case 7: case 8: case 9: SolveColumnCorrections(FreeSurfaceMethod); return;
    case 10:
        // The head of the pressure in the reference cell is taken off ZRef first; 981 Pa lowers it
        // by 0.10 m. The lowered ZRef is passed on and also stays stored.
        ZRef -= HeadPerPascal * Pres[iSurfLocal];
        ComputeWaterLevelsFromPressure(iSurfLocal, ZRef);
        return;
    default: ApplyNodeRule(); return;
    }
}
