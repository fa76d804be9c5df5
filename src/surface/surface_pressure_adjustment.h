// Cell pressures after a free-surface update (F 128): cleared, or raised in the columns upstream
// of supercritical faces to the pressure that the critical-flow head over the bed asks for.
#pragma once

// F 128 -1: Pres[0..NoCells] = 0. F 128 2: for every face between two wet columns of the
// free-surface blocks with a depth-mean Froude number above 1, every cell of the upstream column
// gets at least 9810 (zb + 1.5 w^2/g - |V|^2/2g - zRef) + presRef; the regenerating update passes
// GlobZRef and GlobPresRef, the update driver ZRef and PresRef. Other modes nothing.
void AdjustSurfacePressuresF128(double zRef, double presRef);
