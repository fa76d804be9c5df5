// Arrays of the structured block grid, indexed by node or column (i, j); sized by G 1.
#pragma once

#include <cstddef>

// Maps [i][j] have i = 0..NoGridLinesI + 1 and j = 0..NoGridLinesJ + 1, rows in one block.
extern double** GridX;                   // x of structured node (i, j), m
extern double** GridY;                   // y of structured node (i, j), m
extern double*** ColumnLevels;           // [i][j][k]: 0 bottom cell, 1..NoLevels node levels, NoLevels+1 surface copy
extern double** AttractionSourceI;       // attraction terms of the structured grid smoothing
extern double** AttractionSourceJ;
extern double*** NodePlanes;             // [p][i][j]: 0 bed, 1 bed movement, 3 non-erodible, 4 surface change, 5 groundwater, 6 F 236
extern double** m_armap;                 // horizontal area of column (i, j), m2
extern double** GridRoughness;           // roughness per grid column
extern int** pointbed;                   // bed cell of column (i, j), 0 = none
extern int** BlockedColumn;              // 1 = column excluded from grid generation
extern int** PrevBottomCellMap;          // bottom cells of the columns at the start of grid generation
extern int*** NestChildNode;             // [i][j][2]: nearest node one nesting level deeper
extern double** PresTrendSumP;           // regression sums of the top-cell pressure (F 143)
extern double** PresTrendSumNP;
extern int** PresTrendSumN;
extern int** PresTrendSumN2;
extern int** PresTrendCount;
extern double*** InspaceConcentrations;  // [t][20][20]: inspace coefficient sets per time (F 294)
extern double* InspaceTimes;             // times of the inspace coefficient sets

constexpr int MaxNoLevels = 997;

// Allocates the structured arrays still missing; 0 when all exist, -1 when one failed.
int AllocateStructuredArrays();
// Sets every structured array pointer to null, releasing what the store holds.
void ReleaseStructuredArrays();
