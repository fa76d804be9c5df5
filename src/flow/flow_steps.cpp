// The table of flow steps and the calls of the two output steps that run without a setting.
#include "flow/flow_steps.h"

#include <cstdio>

#include "common/run_state.h"
#include "common/structured_store.h"
#include "flow/continuity_defect.h"
#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "flow/simpler_step.h"
#include "flow/turbulence_equations.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "geometry/topology_check.h"
#include "output/concentration_files.h"
#include "output/divergence_report.h"
#include "output/result_dispatcher.h"
#include "output/timeo_monitor.h"
#include "physics/boundary.h"
#include "physics/connection_sources.h"
#include "physics/eddy_viscosity.h"
#include "physics/pressure_gradient.h"
#include "physics/transient_terms.h"
#include "sediment/sand_slide.h"
#include "sediment/water_quality_transport.h"
#include "sediment/water_quality_sources.h"
#include "solver/convection_diffusion.h"
#include "solver/debug_dumps.h"
#include "solver/multigrid_levels.h"
#include "solver/surface_fluxes.h"
#include "surface/free_surface_update.h"
#include "surface/fill_ratio.h"
#include "surface/level_change_distribution.h"
#include "surface/transient_surface.h"

// Builds one global table of function pointers through which drivers reach the flow steps, and
// holds the two output calls that go through it. Steps is filled during static initialisation from
// routine addresses alone, so filling it depends on no other global; a static initialiser
// elsewhere that reads Steps earlier would find null entries. Callers look an entry up at the
// moment of the call, so one replaced at run time takes effect from the next call. Need turns a
// null entry into a named end of the run, while CallWriteResults tolerates it.
FlowSteps Steps = BuiltInFlowSteps();

FlowSteps BuiltInFlowSteps()
{
    // The empty braces set every pointer to null, so an entry left out of the assignments below is
    // caught by Need instead of being called through an indeterminate address.
    FlowSteps s{};
    s.metric = metric;
    s.rebuildColumnIndex = RebuildColumnIndex;
    s.allocateStructuredArrays = AllocateStructuredArrays;
    s.checkGridTopology = CheckGridTopology;
    s.setActiveRangeFromG25 = SetActiveRangeFromG25;
    s.computeSurfaceFluxes = ComputeSurfaceFluxes;
    s.buildMultigridLevels = BuildMultigridLevels;
    s.boundary = boundary;
    // The entry's type has no place for the caller argument, so the lambda fixes it here; it must
    // stay without captures to convert to a plain function pointer.
    s.solveVelocityComponents = [](int inner) { SolveVelocityComponents(inner, MomentumCaller::WaterFlowDriver); };
    s.solvePressureCorrection = [](int inner) { SolvePressureCorrection(inner, PressureStepCaller::WaterFlowDriver); };
    s.solveSimplerPressureStep = SolveSimplerPressureStep;
    s.applySecondCorrector = ApplySecondCorrector;
    s.dumpBugtrapTrekant = DumpBugtrapTrekant;
    s.solveTurbulenceEquation = [](int eq) { SolveTurbulenceEquation(eq, TurbulenceCaller::WaterFlowDriver); };
    s.computeContinuityDefect = ComputeContinuityDefect;
    s.computeEddyViscosity = ComputeEddyViscosity;
    s.assembleConvectionDiffusionCoefficients = AssembleConvectionDiffusionCoefficients;
    s.addWaterQualitySources = AddWaterQualitySources;
    s.addConnectionSources = AddConnectionSources;
    s.solveComponentTransport = SolveComponentTransport;
    s.capBlockPressure = CapBlockPressure;
    s.computeSandSlide = ComputeSandSlide;
    s.updateFreeSurface = [](double) { UpdateFreeSurface(); };   // the update sets no residual limit
    s.surfaceTfs = surface_tfs;
    s.updateSurfaceLevels = UpdateSurfaceLevels;
    s.assembleWaterLevelEquation = AssembleWaterLevelEquation;
    s.computeFillRatio = ComputeFillRatio;
    s.updateWaterLevelFromPressure = UpdateWaterLevelFromPressure;
    s.updateWaterLevelFromPressureCounted = UpdateWaterLevelFromPressureCounted;
    s.classifyWetCells = ClassifyWetCells;
    s.writeResults = WriteResults;
    s.writeTimeo = WriteTimeo;
    s.writeCompresFile = WriteCompresFile;
    s.reportDivergence = ReportDivergence;
    return s;
}

// Must not return: Need would otherwise hand the null pointer back to a caller that calls it at
// once.
void FlowStepNotAvailable(const char* name)
{
    // The prefix takes 14 characters, leaving 145 for the name before the terminator; snprintf
    // cuts a longer one.
    char what[160];
    std::snprintf(what, sizeof what, "the flow step %s", name);
    NotAvailableInThisBuild(what);
}

void CallWriteResults()
{
    // Tested here rather than through Need, so that a null entry costs only the results and the
    // run goes on.
    if (Steps.writeResults) {
        Steps.writeResults();
        return;
    }
    AppendToLog("WriteResults is not available in this build: no results written (%s)\n", OutputTitle);
}

// Need runs first and yields the pointer, which the last parentheses then call; a null entry ends
// the run here.
void CallReportDivergence() { Need(Steps.reportDivergence, "ReportDivergence")(); }
