// The sand slide of the porous soil block (task N with F 248 2, and the flow drivers with F 289 4):
// an instability map of the block's columns, slide bodies of its unstable columns, and the
// lowering of each body's sliding level until its safety factor settles.
#pragma once

// Finds the unstable columns of the porous block, labels the slide bodies and moves BwaterLevel
// of their columns to the settled sliding level; stops stable bodies with F 325. Without a porous
// block it does nothing.
void ComputeSandSlide();

// Labels the connected unstable columns (the cells whose Cap is below 1e10, or already sliding)
// of the porous block, fixes the others, and fills BVal and the body statistics.
void LabelSlideBodies();

// Safety factor against sliding of body k: resisting over driving forces above the sliding
// level Cf of its columns (with the groundwater of F 262). 0 for an empty slot.
double ComputeSlideSafetyFactor(int k);

// Three forward and backward Gauss-Seidel sweeps of the bed-cell array `values` over bed cells
// first..last with the bottom-cell coefficients, each value bounded above by `cap`.
void SweepBedCellsBounded(double* values, int first, int last, double cap);

// The earlier form of the sand slide with its own stop test; no task or driver calls it.
void ComputeSandSlideAlt();
// 1 when body k stops in ComputeSandSlideAlt: its energy balance E is not positive while the
// cells above the sliding level are at least 1e-6 m high.
int CheckSlideStability(int k);
