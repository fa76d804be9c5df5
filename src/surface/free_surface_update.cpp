// UpdateFreeSurface: the order of one free-surface update, from the hand-overs to the other
// update routines to the regenerated grid and the bookkeeping the flow driver reads afterwards.
#include "surface/free_surface_update.h"

#include <algorithm>
#include <cstdio>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "grid/groundwater_block.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "output/result_dispatcher.h"
#include "physics/block_interfaces.h"
#include "physics/nested_blocks.h"
#include "physics/pressure_gradient.h"
#include "solver/multigrid_levels.h"
#include "solver/surface_fluxes.h"
#include "surface/boundary_water_levels.h"
#include "surface/column_quantities.h"
#include "surface/depth_averaged_levels.h"
#include "surface/nested_levels.h"
#include "surface/point_water_levels.h"
#include "surface/pressure_continuity_levels.h"
#include "surface/regenerating_update.h"
#include "surface/surface_pressure_adjustment.h"
#include "surface/surface_reference.h"
#include "surface/water_level_methods.h"

SurfaceUpdateSteps SurfaceSteps = BuiltInSurfaceSteps();

SurfaceUpdateSteps BuiltInSurfaceSteps()
{
    // Every entry starts null, so one left out of the list below is reported by Need when it is
    // reached.
    SurfaceUpdateSteps s{};
    s.regenerating = UpdateFreeSurfaceRegenerating;
    s.averageNestedPressures = AverageNestedPressures;
    s.computeFroudeAndDepth = ComputeFroudeAndDepth;
    s.capBlockPressure = CapBlockPressure;
    s.surface2DLL = surface2DLL;
    s.reference = UpdateSurfaceReference;
    s.waterLevels = MoveWaterLevels;
    s.setBoundaryWaterLevels = SetBoundaryWaterLevels;
    s.transferNestedWaterLevels = TransferNestedWaterLevels;
    s.smoothPointWaterLevels = SmoothPointWaterLevels;
    s.writeResults = WriteResults;
    s.exchangeLevels = ExchangeBlockWaterLevels;
    s.unstructure = Unstructure;
    s.metric = metric;
    s.rebuildColumnIndex = RebuildColumnIndex;
    s.computeSurfaceFluxes = ComputeSurfaceFluxes;
    s.buildMultigridLevels = BuildMultigridLevels;
    return s;
}

namespace {

// The bound is tested first, so no record beyond the table is looked up.
bool IsSurfaceBlockOfThisGrid(int b) { return b < MaxBlockRecords && IsFreeSurfaceBlock(b); }

}  // namespace

void ClearSurfaceEntryZero()
{
    Ccells[0] = Ccellw[0] = Ccelln[0] = Ccelle[0] = 0;
    Pres[0] = 0.0;
    if (BmeanPressure) BmeanPressure[0] = 0.0;
}

void WriteIntermediateSurfaceResults(const char* title)
{
    // A start of 0 switches these writes off; a start of 5 gives the first one at Iter 6.
    if (IntermediateResultsStart == 0 || IntermediateResultsStart >= Iter) return;
    std::snprintf(OutputTitle, sizeof OutputTitle, "%s", title);
    Need(SurfaceSteps.writeResults, "WriteResults")();
}

namespace {

// The old-value copies that RebuildColumnIndex carries over onto the new cells.
void SaveOldValues()
{
    const int first = FirstCell, last = LastCell;
    // The older copies are filled before SaveOldFlowValues renews the first ones; in the other
    // order both sets would hold the same values. If one of the six arrays is missing, none of the
    // older copies is made.
    if (Cu_old2 && Cv_old2 && Cw_old2 && Cu_old && Cv_old && Cw_old)
        for (int c = first; c <= last; ++c) {
            Cu_old2[c] = Cu_old[c];
            Cv_old2[c] = Cv_old[c];
            Cw_old2[c] = Cw_old[c];
        }
    SaveOldFlowValues(first, last);
}

}  // namespace

// The grid rebuilt under the moved surface, its geometry, column index and fluxes. The log line
// is written after the generator, whose own lines would otherwise split it. At the first update
// of a run whose generator lays the block levels again, one warning says the surface stays.
void RegenerateGridUnderSurface()
{
    if (SurfaceUpdates == 1 && LaysFixedSurfaceLevels())
        AppendToLog("Warning: F 64 %d lays the block levels again at every regeneration: the water surface "
                    "stays at the block levels (the layered blocks of F 64 2 to 7 follow the surface)\n",
                    GridAlgorithm);
    // Values are saved while FirstCell and LastCell still describe the old cells. The multigrid
    // levels come after the rebuild because they have to match the new ones.
    SaveOldValues();
    RebuildGridUnderLevels();
    if (MultigridMode >= 1 && NoBlocks >= 0 && NoBlocks < MaxBlockRecords && BlockRecords[NoBlocks].kind == 0)
        Need(SurfaceSteps.buildMultigridLevels, "BuildMultigridLevels")();
    WriteIntermediateSurfaceResults("Written from surface, after grid update");
}

namespace {

void RestartPressureStatistics()
{
    // The sums describe pressures under the surface before the update, so samples from before and
    // after it must not be mixed.
    PresTrendSample = 0;
    if (!PresTrendCount || !PresTrendSumN || !PresTrendSumN2 || !PresTrendSumP || !PresTrendSumNP) return;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsSurfaceBlockOfThisGrid(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                if (!NodeInGrid(i, j)) continue;
                PresTrendCount[i][j] = PresTrendSumN[i][j] = PresTrendSumN2[i][j] = 0;
                PresTrendSumP[i][j] = PresTrendSumNP[i][j] = 0.0;
            }
    }
}

}  // namespace

void RebuildGridUnderLevels(bool groundwaterBlock)
{
    const int before = NoCells;
    if (groundwaterBlock)
        GenerateGroundwaterBlock(1);
    else if (Need(SurfaceSteps.unstructure, "Unstructure")() < 0)
        FatalExit(1, " Error in grid generation", "Error: the grid could not be regenerated after the surface update\n");
    AppendToLog("Regenerating mesh from surface computation, cells: %d %d\n", before, NoCells);
    // Geometry, column index and fluxes are renewed in this order on the new cells. CinvAp is
    // cleared up to the new NoCells, since its old values belong to cells that the rebuild may
    // have renumbered.
    Need(SurfaceSteps.metric, "metric")();
    Need(SurfaceSteps.rebuildColumnIndex, "RebuildColumnIndex")();
    std::fill(CinvAp + 1, CinvAp + NoCells + 1, 0.0);
    Need(SurfaceSteps.computeSurfaceFluxes, "ComputeSurfaceFluxes")(FirstSurface, LastSurface);
}

double FourTimesSurfaceVolume()
{
    // The corner sum is not divided by four, so a column of area 2 with four levels of 1.5 adds 12
    // for a volume of 3. Levels count from the height datum and not from the bed, so only the
    // difference between two calls is a change of water volume.
    const int top = NoLevels;
    double volume = 0.0;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsSurfaceBlockOfThisGrid(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                // The loops start one line before the block's first column, so this skips
                // positions whose lower corner would leave the grid.
                if (!NodeInGrid(i - 1, j - 1) || !NodeInGrid(i, j)) continue;
                const double corners = ColumnLevels[i - 1][j - 1][top] + ColumnLevels[i][j - 1][top] +
                                       ColumnLevels[i][j][top] + ColumnLevels[i - 1][j][top];
                volume += corners * Barea[Cbedcell[BottomCellOfColumn(i, j)]];
            }
    }
    return volume;
}

// Works in stages: preparation on the old grid, new node levels, exchange, regeneration and
// follow-up. The regenerating variant and the depth-averaged branch take over completely and
// return early, so a step added at the end is not reached through them.
void UpdateFreeSurface()
{
    RefuseSteadyContinuityLevels();
    if (SurfaceRegenerateVariant >= 1) {
        Need(SurfaceSteps.regenerating, "UpdateFreeSurfaceRegenerating")();
        return;
    }
    ClearSurfaceEntryZero();
    const bool rating = DischargeRatingMode >= 1;
    const double v0 = rating ? FourTimesSurfaceVolume() : 0.0;
    if (NestingMode == 4) Need(SurfaceSteps.averageNestedPressures, "AverageNestedPressures")();
    if (FreeSurfaceMethod == 7 || FreeSurfaceMethod == 8 || FreeSurfaceMethod == 9 ||
        ((ReferencePressureMode == 6 || ReferencePressureMode == 7) && BmeanPressure)) {
        auto froude = Need(SurfaceSteps.computeFroudeAndDepth, "ComputeFroudeAndDepth");
        for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b)
            if (BlockRecords[b].mgLevel == 0) froude(BlockRecords[b].firstBedCell, BlockRecords[b].lastBedCell);
    }
    if (InterfacePressureCoupling == 8) Need(SurfaceSteps.capBlockPressure, "CapBlockPressure")();
    if (Surface2DMethod >= 1 && Surface2DMethod <= 9) {
        Need(SurfaceSteps.surface2DLL, "surface2DLL")();
        return;
    }

    // The reference comes first because later steps use its ZRef. Group and boundary levels are
    // applied after the method of F 36, so that it cannot overwrite them.
    Need(SurfaceSteps.reference, "the surface reference")();
    Need(SurfaceSteps.waterLevels, "the water-level method")();
    if (SurfaceRefGroup >= 1 && Bkooi) SetGroupWaterLevel(ZRef);
    if (BoundaryLevelMode != 0) Need(SurfaceSteps.setBoundaryWaterLevels, "SetBoundaryWaterLevels")(ZRef);
    if (NestingMode == 3 || NestingMode == 5)
        Need(SurfaceSteps.transferNestedWaterLevels, "TransferNestedWaterLevels")();
    if (PointLevelSmoothing >= 1) Need(SurfaceSteps.smoothPointWaterLevels, "SmoothPointWaterLevels")();
    WriteIntermediateSurfaceResults("Written from surface, before grid update");
    // The exchange follows the last change of the node levels and precedes the regeneration, so
    // that neighbouring blocks build their grids from the same shared node lines.
    Need(SurfaceSteps.exchangeLevels, "ExchangeBlockWaterLevels")();

    // When no condition holds, the cells keep their old geometry although the node levels have
    // already moved.
    if (FlagTSC == 0 || RegenerateAfterSurface == 1 || FileBlockNumber > 0) RegenerateGridUnderSurface();
    if (WaterLevelChangeMode >= 1 && BLevelCorrection)
        std::fill(BLevelCorrection + 1, BLevelCorrection + NoBedCells + 1, 0.0);
    // v0 was taken before the levels moved, so a falling surface gives a positive change: 12
    // before and 10 after give 0.5.
    if (rating) WaterVolumeChange = 0.25 * (v0 - FourTimesSurfaceVolume());
    GridChangedFlag = 1;
    AdjustSurfacePressuresF128(ZRef, PresRef);
    if (PressureStatisticsMode >= 1) RestartPressureStatistics();
}
