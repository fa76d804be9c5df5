// The table of sediment routines that the grid updates call; see bed_update_services.h.
#include "geometry/bed_update_services.h"

#include "frame/log.h"

// Holds the one shared table and forwards each call through it after a null check. Entries start
// at the linked routines through the struct's initialisers and are read anew per call, so a
// replacement acts from the next call.
BedUpdateServices BedServices;

void CallApplyBedChangeToGridCorners(int i, int j, int b, int i1, int i2, int j1, int j2)
{
    if (!BedServices.ApplyBedChangeToGridCorners)
        NotAvailableInThisBuild("the bed change to grid corners of F 255 1 (ApplyBedChangeToGridCorners)");
    BedServices.ApplyBedChangeToGridCorners(i, j, b, i1, i2, j1, j2);
}

void CallApplyBedSlopeCorrection()
{
    if (!BedServices.ApplyBedSlopeCorrection)
        NotAvailableInThisBuild("the bed-slope correction of F 144 (ApplyBedSlopeCorrection)");
    BedServices.ApplyBedSlopeCorrection();
}

void CallLowerBedAtBlockEdges()
{
    if (!BedServices.LowerBedAtBlockEdges)
        NotAvailableInThisBuild("the lowering of the bed at block edges of F 222 (LowerBedAtBlockEdges)");
    BedServices.LowerBedAtBlockEdges();
}

// SweepSeveralSizes passes b1 to b4 as its own, across, giving-side and giving-diagonal bed cells,
// r3 and r4 for the receiving side, 0 where no neighbour exists; x leaves node (i, j) for (i2,
// j2).
void CallMoveBedMaterial(int b1, int b2, int b3, int b4, int r3, int r4, double x, int i, int j, int i2, int j2)
{
    if (!BedServices.MoveBedMaterial)
        NotAvailableInThisBuild("the bed material moves of the several-size bed-slope limiting of F 56 (MoveBedMaterial)");
    BedServices.MoveBedMaterial(b1, b2, b3, b4, r3, r4, x, i, j, i2, j2);
}

void CallComputeBankStability()
{
    if (!BedServices.ComputeBankStability)
        NotAvailableInThisBuild("the bank stability of F 266 (ComputeBankStability)");
    BedServices.ComputeBankStability();
}

void CallRebuildColumnBlock()
{
    // Tested at the call, not at start-up, so a run that never gets here may leave the entry null.
    if (!BedServices.RebuildColumnBlock)
        NotAvailableInThisBuild("the rebuild of the column block of F 152 (RebuildColumnBlock)");
    BedServices.RebuildColumnBlock();
}
