// UpdateFreeSurfaceRegenerating: the 18 steps of one regenerating update and its method table.
#include "surface/regenerating_update.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "solver/bed_cell_solver.h"
#include "surface/boundary_water_levels.h"
#include "surface/column_equations.h"
#include "surface/column_quantities.h"
#include "surface/conveyance_levels.h"
#include "surface/free_surface_update.h"
#include "surface/point_water_levels.h"
#include "surface/pressure_continuity_levels.h"
#include "surface/surface_limiters.h"
#include "surface/surface_pressure_adjustment.h"
#include "surface/surface_reference.h"
#include "surface/water_level_methods.h"

// Performs one free-surface update on the structured nodes: MoveLevels shifts the node levels by
// the method of F 36, later steps adjust them for groups, boundaries, nesting and smoothing, and
// the grid is then regenerated under the result. Most steps are reached through the table
// RegeneratingSteps, filled here at start-up, or through SurfaceSteps, and are fetched with Need
// just before use. The steps share state in globals, mainly Cf for the column solution,
// ColumnLevels for the nodes and GlobZRef for the reference level, so their order matters.
RegeneratingSurfaceSteps RegeneratingSteps = BuiltInRegeneratingSteps();

RegeneratingSurfaceSteps BuiltInRegeneratingSteps()
{
    RegeneratingSurfaceSteps s{};
    s.sumWaterVolume = SumWaterVolume;
    s.computeSurfaceReference = ComputeSurfaceReference;
    s.option2 = ComputeFreeSurfaceOption2;
    s.option4 = ComputeFreeSurfaceOption4;
    s.option7 = ComputeFreeSurfaceOption7;
    s.option8 = ComputeFreeSurfaceOption8;
    s.fixReferenceWaterLevel = FixReferenceWaterLevel;
    s.setWaterLevelEquationCoefficients = SetWaterLevelEquationCoefficients;
    s.addWaterLevelFluxSources = AddWaterLevelFluxSources;
    s.correctLines = CorrectWaterLevelLines;
    s.sweepBedCells = SweepBedCells;
    s.checkSurfaceAlgorithmValues = CheckSurfaceAlgorithmValues;
    s.updatePointWaterLevels = UpdatePointWaterLevels;
    s.updatePointWaterLevelsUpwind = UpdatePointWaterLevelsUpwind;
    s.setOutflowWaterLevelsManning = SetOutflowWaterLevelsManning;
    s.copySolutionToBedCells = CopySolutionToBedCells;
    s.waterLevelsFromPressure = ComputeWaterLevelsFromPressure;
    s.waterLevelChangeFromContinuity = ComputeWaterLevelChangeFromContinuity;
    s.uniformShift = ShiftSurfaceToGlobalReference;
    s.setGroupWaterLevel = SetGroupWaterLevel;
    return s;
}

namespace {

// Reads the global table on every call, so an entry exchanged between updates takes effect in the
// next one.
const RegeneratingSurfaceSteps& R() { return RegeneratingSteps; }

void Check(bool asked)
{
    if (asked) Need(R().checkSurfaceAlgorithmValues, "CheckSurfaceAlgorithmValues")();
}

// Both ends are inclusive, hence the + 1 for std::fill.
void ClearCf(int first, int last) { std::fill(Cf + first, Cf + last + 1, 0.0); }

// Step 7: the level method of F 36.
void MoveLevels(int f)
{
    // Methods 4 and 9 check their solution for letter D or E, methods 7 and 8 for E alone.
    const bool dOrE = DebugLetter == 'D' || DebugLetter == 'E', e = DebugLetter == 'E';
    // Both entries are fetched before the switch, so they are asked for even by methods that use
    // neither, such as 2 or 3.
    auto sweep = Need(R().sweepBedCells, "SweepBedCells");
    auto points = Need(R().updatePointWaterLevels, "UpdatePointWaterLevels");
    switch (FreeSurfaceMethod) {
    case 0:
    case 2: Need(R().option2, "ComputeFreeSurfaceOption2")(); break;
    case 3: Need(R().uniformShift, "the uniform shift")(); break;
    case 4:
        Need(R().option4, "ComputeFreeSurfaceOption4")();
        ClearCf(0, NoCells);
        sweep(4);
        Check(dOrE);
        Cf[0] = 0.0;
        // The argument true only matters for method 9. Here the relaxed mean is added: corrections
        // 0.02 and 0.04 with PointLevelRelaxation 0.5 raise the node by 0.015 m.
        points(true);
        break;
    case 5:
    case 6: Need(R().waterLevelChangeFromContinuity, "ComputeWaterLevelChangeFromContinuity")(); break;
    case 7:
        Need(R().option7, "ComputeFreeSurfaceOption7")();
        Need(R().fixReferenceWaterLevel, "FixReferenceWaterLevel")();
        // Clearing comes after the reference step, so the sweeps start from zero and any value
        // that step left in Cf for these cells is dropped.
        ClearCf(FirstCell, LastCell);
        sweep(8);
        Check(e);
        Cf[0] = 0.0;
        if (UpwindPointLevels != 0) Need(R().updatePointWaterLevelsUpwind, "UpdatePointWaterLevelsUpwind")();
        else points(true);
        if (ManningOutflowLevels != 0) Need(R().setOutflowWaterLevelsManning, "SetOutflowWaterLevelsManning")();
        if (WaterLevelChangeMode == 3 || WaterLevelChangeMode == 4)
            Need(R().copySolutionToBedCells, "CopySolutionToBedCells")();
        break;
    case 8:
        Need(R().option8, "ComputeFreeSurfaceOption8")();
        ClearCf(FirstCell, LastCell);
        sweep(8);
        Check(e);
        Cf[0] = 0.0;
        points(true);
        break;
    case 9:
        // There is no ClearCf in this case: Cf holds absolute levels, and zeroing it would discard
        // the start of the sweeps.
        Need(R().setWaterLevelEquationCoefficients, "SetWaterLevelEquationCoefficients")();
        if (F322Option2 == 1) Need(R().addWaterLevelFluxSources, "AddWaterLevelFluxSources")();
        Need(R().fixReferenceWaterLevel, "FixReferenceWaterLevel")();
        Need(R().correctLines, "CorrectWaterLevelLines")();   // carries the gradient the sweeps cannot
        sweep(4);   // from the corrected start levels in Cf
        Check(dOrE);
        Cf[0] = 0.0;
        points(true);   // the mean solved level itself on the nodes
        break;
    case 10:
        // Takes the pressure head off the reference: 981 Pa lowers it by 0.1 m. The method adds
        // each column's head back at the nodes. GlobZRef stays lowered for the later steps of this
        // update.
        GlobZRef -= 0.000101937 * Pres[f];
        Need(R().waterLevelsFromPressure, "ComputeWaterLevelsFromPressure")(f, GlobZRef);
        break;
    default: break;   // no level change; the later steps still run
    }
}

}  // namespace

void ShiftSurfaceToGlobalReference()
{
    // One shift for all nodes keeps the shape of the surface: a reference of 10.25 over a node at
    // 10.20 gives dh = 0.05.
    const double dh = GlobZRef - ColumnLevels[iPres][jPres][NoLevels];
    ShiftAllNodes(dh);
    if (DebugLetter == 'E')
        AppendSurfaceSeriesLine(RegeneratingSeriesHeaderWritten, dh, BottomCellOfColumn(iPres, jPres), GlobZRef);
}

double SumWaterVolume()
{
    // Each column is climbed through Ccellt until it returns 0; a dry column starts at 0 and adds
    // nothing.
    double volume = 0.0;
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!IsFreeSurfaceBlock(b)) continue;
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j)
                for (int c = BottomCellOfColumn(i, j); c > 0; c = Ccellt[c]) volume += Volume[c];
    }
    return volume;
}

void CopySolutionToBedCells()
{
    if ((WaterLevelChangeMode != 3 && WaterLevelChangeMode != 4) || !BLevelCorrection) return;
    ForEachFreeSurfaceNode([](int i, int j, const BlockRecord&) {
        const int c = BottomCellOfColumn(i, j);
        if (c == 0) return;
        double& v = BLevelCorrection[Cbedcell[c]];
        // Mode 3 replaces the stored change; mode 4 averages it with the new one, so 0.04 stored
        // and 0.02 solved give 0.03.
        v = WaterLevelChangeMode == 3 ? Cf[c] : 0.5 * v + 0.5 * Cf[c];
    });
}

void UpdateFreeSurfaceRegenerating()
{
    ClearSurfaceEntryZero();
    const bool rating = DischargeRatingMode > 0;
    // Must be taken before any level moves, since it is compared with the volume after
    // regeneration.
    const double v0 = rating ? Need(R().sumWaterVolume, "SumWaterVolume")() : 0.0;
    if (NestingMode == 4) Need(SurfaceSteps.averageNestedPressures, "AverageNestedPressures")();
    // Has to precede MoveLevels, because method 10, for one, reads Bfroude to pick out the
    // supercritical columns.
    auto froude = Need(SurfaceSteps.computeFroudeAndDepth, "ComputeFroudeAndDepth");
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b)
        if (BlockRecords[b].mgLevel == 0) froude(BlockRecords[b].firstBedCell, BlockRecords[b].lastBedCell);
    if (InterfacePressureCoupling == 8) Need(SurfaceSteps.capBlockPressure, "CapBlockPressure")();
    Need(R().computeSurfaceReference, "ComputeSurfaceReference")();
    MoveLevels(BottomCellOfColumn(iPres, jPres));
    if (SurfaceRefGroup > 0 && Bkooi) Need(R().setGroupWaterLevel, "SetGroupWaterLevel")(GlobZRef);
    if (BoundaryLevelMode != 0) Need(SurfaceSteps.setBoundaryWaterLevels, "SetBoundaryWaterLevels")(GlobZRef);
    if (NestingMode == 3 || NestingMode == 5)
        Need(SurfaceSteps.transferNestedWaterLevels, "TransferNestedWaterLevels")();
    if (PointLevelSmoothing > 0) Need(SurfaceSteps.smoothPointWaterLevels, "SmoothPointWaterLevels")();
    WriteIntermediateSurfaceResults("Written from surface, before grid update");
    Need(SurfaceSteps.exchangeLevels, "ExchangeBlockWaterLevels")();
    if (FlagTSC == 0 || RegenerateAfterSurface == 1 || FileBlockNumber > 0) RegenerateGridUnderSurface();
    // Cleared only after regeneration, so that AssembleWaterLevelEquation, which adds to these
    // entries, starts the next accumulation from zero.
    if (WaterLevelChangeMode > 0 && NoBedCells > 0 && BLevelCorrection)
        std::fill(BLevelCorrection + 1, BLevelCorrection + NoBedCells + 1, 0.0);
    // Positive when the update loses water: 1000 before and 990 after give 10.
    if (rating) WaterVolumeChange = v0 - Need(R().sumWaterVolume, "SumWaterVolume")();
    // Set even when the condition above left the grid as it was.
    GridChangedFlag = 1;
    if (SurfacePressureMode != 0) AdjustSurfacePressuresF128(GlobZRef, GlobPresRef);
}
