// Column and node look-ups of the structured grid shared by the bed-change services.
#pragma once

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"

// Bottom cell of column (i, j), whose north-east corner is node (i, j); 0 for a dry column or one
// outside the structured maps.
inline int ColumnBottomCell(int i, int j)
{
    if (i < 0 || j < 0 || i > NoGridLinesI + 1 || j > NoGridLinesJ + 1) return 0;
    const int c = int(ColumnLevels[i][j][0]);
    return c >= 1 && c <= NoCells ? c : 0;
}

// Bed cell of column (i, j); 0 when the column is dry.
inline int ColumnBedCell(int i, int j)
{
    const int c = ColumnBottomCell(i, j);
    return c != 0 ? Cbedcell[c] : 0;
}

// Height of the water column above cell c: twice the half heights up to its top cell, m.
inline double ColumnHeight(int c)
{
    double h = 0.0;
    for (int k = c; k != 0; k = Ccellt[k]) h += 2.0 * Ckdist[k];
    return h;
}
