// Sediment routines that the bed-level grid update and the bed-slope limiting call, and the
// column-block rebuild of the coarse-level solver, reached through one table of entries (tests
// put doubles in). An entry is null while the routine is not part of the build; reaching a null
// entry ends the run with the "not available in this build" message naming the routine and its
// data set.
#pragma once

#include "grid/column_blocks.h"
#include "sediment/bank_stability.h"
#include "sediment/bed_change_grid.h"

struct BedUpdateServices {
    void (*ApplyBedChangeToGridCorners)(int i, int j, int b, int i1, int i2, int j1, int j2) =
        ::ApplyBedChangeToGridCorners;
    void (*ApplyBedSlopeCorrection)() = ::ApplyBedSlopeCorrection;
    void (*LowerBedAtBlockEdges)() = ::LowerBedAtBlockEdges;
    void (*MoveBedMaterial)(int b1, int b2, int b3, int b4, int r3, int r4, double x, int i, int j, int i2,
                            int j2) = ::MoveBedMaterial;
    void (*ComputeBankStability)() = ::ComputeBankStability;
    void (*RebuildColumnBlock)() = ::RebuildColumnBlock;
};

extern BedUpdateServices BedServices;

// Calls through the table; a null entry is refused.
void CallApplyBedChangeToGridCorners(int i, int j, int b, int i1, int i2, int j1, int j2);
void CallApplyBedSlopeCorrection();
void CallLowerBedAtBlockEdges();
void CallMoveBedMaterial(int b1, int b2, int b3, int b4, int r3, int r4, double x, int i, int j, int i2, int j2);
void CallComputeBankStability();
void CallRebuildColumnBlock();
