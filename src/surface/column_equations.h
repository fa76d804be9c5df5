// The column equations of the free surface: one level correction per water column (Cf at the
// column's bottom cell) from the pressure differences between neighbouring columns, weighted by
// the flow direction and the Froude number (methods 4, 7, 8), and the fixed reference columns.
// Main thread only.
#pragma once

// How one assembly runs: the regenerating update uses GlobZRef, fixes the reference columns
// (methods 4 and 8) and couples the neighbours; the update driver passes its ZRef, fixes its
// columns itself and, for method 9, writes only Cap and Csource of each column.
struct ColumnEquationSetup {
    double zRef;                 // stored in slot NoLevels + 1 of the reference node (methods 7, 8)
    bool fixReference;           // end with FixReferenceWaterLevel (methods 4, 8)
    bool coupleNeighbours;       // store the neighbour coefficients
};

// Method 4: five-point equation on the top cells' neighbours, upstream level differences bounded
// below by a Manning-Strickler (steep bed) or critical (flat bed) target depth.
void ComputeFreeSurfaceOption4(const ColumnEquationSetup& setup);
void ComputeFreeSurfaceOption4();
// Method 8: nine-point equation whose weights grow with the distance to the neighbour.
void ComputeFreeSurfaceOption8(const ColumnEquationSetup& setup);
void ComputeFreeSurfaceOption8();
// Method 7: nine-point equation with the head forms of F 233, the target depths of F 246, the
// diagonal additions of F 246's second integer and the F 283 term; no fixing of its own.
void ComputeFreeSurfaceOption7(const ColumnEquationSetup& setup);
void ComputeFreeSurfaceOption7();

// Holds the reference column, the second reference column and the surfaces of the reference
// groups at GlobZRef (ZRef2 for the second group): the level itself with F 36 9 (which also adds
// the inflow and outflow discharges of the groups as sources), else the correction to the top face.
void FixReferenceWaterLevel();
// The same with the levels of the time series at stime (correction form only, no sources); no
// caller in the run.
void FixReferenceWaterLevelFromTable();

// The bottom cells of the columns of discharge group `group` held at `level` itself (method9) or
// at the correction from the top face of their column to `level`.
void FixGroup(int group, double level, bool method9);
// Row of cell c held at value v: Cap 1e20, Csource 1e20 v.
void FixColumnValue(int c, double v);
// Level of the top face of cell t: Czcenter + Ckdist.
double TopFaceLevel(int t);
// Bottom cell of the column holding cell c (c itself at the bed; 0 for 0).
int BottomCellBelow(int c);
