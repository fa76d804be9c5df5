// The reference of the free-surface methods: a reference column on the downstream edge of the
// process's block, its top cell, water level and pressure, a second reference, the levels of a
// time series, and the chain that gives every block the last process's level and a pressure
// corrected by the jumps across the block interfaces.
#pragma once

// Values of one update, set by UpdateSurfaceReference for the water-level method.
extern int iSurfLocal;                   // top cell of the reference column (0 none)
extern int iSurfLocal2;                  // top cell of the second reference column (0 none)
extern double PresRef;                   // reference pressure, Pa
extern double PresRef2;                  // second reference pressure, Pa
extern double ZRef2;                     // second reference level, m
// Reference pressure of the regenerating update, Pa (its level is GlobZRef).
extern double GlobPresRef;

// The reference step of the surface update driver: iPres, jPres, iSurfLocal, iSurfLocal2, ZRef
// (kept between calls), PresRef, ZRef2, PresRef2, the update counter and times, SurfaceRefGroup.
// The reference column is chosen by the largest 2 Cu^2 at the bed. Every process of a block run
// calls it in the same update: it ends in the chain of tag 0 and a barrier.
void UpdateSurfaceReference();

// The same step for the regenerating update: the reference column is chosen by the largest
// column depth, the results go to GlobZRef, GlobPresRef, ZRef2 and PresRef2, and the reference
// cells stay local.
void ComputeSurfaceReference();

// Level of the time-series column `levels` (n rows) at stime: between rows the interpolated
// value, before the first row the line through rows 0 and 1 extended, one row its value.
double TimeSeriesLevel(const double* levels, int n);
