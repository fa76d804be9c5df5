// Column depth, Froude number and mean pressure of the water columns, read by the free-surface
// methods before every surface update and by the morphology loop.
#include "surface/column_quantities.h"

#include <cmath>
#include <initializer_list>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"

void ComputeFroudeAndDepth(int first, int last)
{
    // The mean is computed just for the two pressure modes that read it; in other modes the array
    // keeps its former values.
    const bool meanPressure = BmeanPressure && (ReferencePressureMode == 6 || ReferencePressureMode == 7);
    for (int b = first; b <= last; ++b) {
        double halfHeights = 0.0, weightedSpeed2 = 0.0, pressure = 0.0;   // m, m3/s2, Pa
        int n = 0;
        for (int c = Bcellt[b]; c > 0; c = Ccellt[c]) {
            halfHeights += Ckdist[c];
            weightedSpeed2 += Ckdist[c] * (Cu[c] * Cu[c] + Cv[c] * Cv[c]);
            pressure += Pres[c];
            ++n;
        }
        const double depth = 2.0 * halfHeights;
        // Stored before the Froude number, whose n > 0 test keeps a column without cells from
        // dividing 0 by 0.
        Bdepth[b] = depth;
        // half-height-weighted rms horizontal speed over sqrt(g h)
        Bfroude[b] = n > 0 ? std::sqrt(weightedSpeed2 / halfHeights) / std::sqrt(9.81 * depth) : 0.0;
        // Plain mean over the cells, not weighted with their heights.
        if (meanPressure) BmeanPressure[b] = n > 0 ? pressure / n : 0.0;
    }
}

double ColumnMeanPressureBelow(int c)
{
    double sum = 0.0;
    int n = 0;
    // Walks downwards only, so the cells above c do not count; the mean covers the whole column
    // when c is its top cell.
    for (; c > 0; c = Ccellb[c]) {
        sum += Pres[c];
        ++n;
    }
    return n > 0 ? sum / n : 0.0;
}

double AverageColumnPressures(int c1, int c2, int c3, int c4)
{
    double sum = 0.0;
    for (int c : {c1, c2, c3, c4})
        if (c > 0) sum += ColumnMeanPressureBelow(c);
    return sum;
}

int TopCellAbove(int c)
{
    while (c > 0 && Ccellt[c] > 0) c = Ccellt[c];
    return c;
}

bool NodeInGrid(int i, int j) { return i >= 0 && i <= NoGridLinesI + 1 && j >= 0 && j <= NoGridLinesJ + 1; }

double* NodeLevelsAt(int i, int j) { return NodeInGrid(i, j) ? ColumnLevels[i][j] : nullptr; }

void SetNodeSurface(int i, int j, double z)
{
    if (double* levels = NodeLevelsAt(i, j)) levels[NoLevels] = levels[NoLevels + 1] = z;
}

void RaiseNodeSurface(int i, int j, double z)
{
    double* levels = NodeLevelsAt(i, j);
    // Only the surface slot is compared, but both are written, so a raise also brings the copy
    // back in line.
    if (levels && levels[NoLevels] < z) levels[NoLevels] = levels[NoLevels + 1] = z;
}

bool IsFreeSurfaceBlock(int b)
{
    // The range test comes first because b indexes both arrays after it.
    return b >= 1 && b < MaxFreeSurfaceBlockEntries && BlockRecords[b].mgLevel == 0 && FreeSurfaceBlocks[b] == 1;
}

int BottomCellOfColumn(int i, int j)
{
    if (!NodeInGrid(i, j)) return 0;
    const double slot = ColumnLevels[i][j][0];
    // The cell number is stored as a double; it is range-checked before the conversion, since
    // converting a value outside int is undefined. With 100 cells, 57.0 gives cell 57, while 0.0
    // and 101.0 give 0.
    return slot >= 1.0 && slot < NoCells + 1.0 ? int(slot) : 0;
}

int TopCellOfColumn(int i, int j) { return TopCellAbove(BottomCellOfColumn(i, j)); }
