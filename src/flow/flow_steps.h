// The steps that the water-flow driver and the iteration monitor call, one entry each, so that a
// step this build does not hold yet ends the run by name when it is reached, and tests can put
// doubles in its place. BuiltInFlowSteps() fills the entries whose routines exist.
#pragma once

struct FlowSteps {
    // Geometry, grid and set-up
    void (*metric)();                                         // cell and surface geometry
    void (*rebuildColumnIndex)();                             // bed cells of the water columns
    void (*setActiveRangeFromG25)();                          // active cells and surfaces of the G 25 pass
    void (*computeSurfaceFluxes)(int first, int last);        // face mass fluxes of surfaces first..last
    void (*buildMultigridLevels)();                           // F 168: coarse multigrid levels
    int (*allocateStructuredArrays)();                        // structured arrays still missing
    void (*checkGridTopology)();                              // F 1 'A': topology check into boogie
    void (*boundary)();                                       // inflow, outflow, interfaces of Equation

    // Equations of one inner iteration; `inner` counts from 1 within the outer iteration
    void (*solveSimplerPressureStep)(int inner);              // F 171 2, 4, 5: pressure from pseudo-velocities
    void (*solveVelocityComponents)(int inner);               // U, V, W (W skipped with F 69)
    void (*solvePressureCorrection)(int inner);               // p' equation, SIMPLE corrections, limiters
    void (*applySecondCorrector)(int inner);                  // F 171 3: second pressure correction
    void (*solveTurbulenceEquation)(int equation);            // 5 k, 6 epsilon, with RelaxK, RelaxEpsilon
    void (*computeContinuityDefect)();                        // mass defect of every cell into Csource

    // Water-quality components (F 50)
    void (*computeEddyViscosity)(int start, int end);         // Cnut, CnutVertical of cells start..end
    void (*assembleConvectionDiffusionCoefficients)(int first, int last);   // surfaces first..last
    void (*addConnectionSources)();                           // nest-link inflows of Equation
    void (*addWaterQualitySources)();                         // sources of component Equation - 8
    void (*solveComponentTransport)();                        // every component once, whole grid

    // Free surface
    void (*updateFreeSurface)(double residualLimit);          // F 36 methods and the fixed-lid level update
    void (*surfaceTfs)(int first, int grid);                  // F 36 1, 11..19: (0, 1) 3D grid, (0, 2) porous
    void (*updateSurfaceLevels)();                            // F 36 50: level update
    void (*assembleWaterLevelEquation)();                     // F 36 50: water-level change of block 1
    void (*computeFillRatio)(int block);                      // F 289 1
    void (*updateWaterLevelFromPressure)(int block);          // F 289 2
    void (*updateWaterLevelFromPressureCounted)(int block);   // F 289 0
    void (*classifyWetCells)(int block);                      // F 289 3

    // Sediment, pressure cap and diagnostics
    void (*computeSandSlide)();                               // F 289 4, all arguments zero
    void (*capBlockPressure)();                               // F 316 8 at the end of a block run
    void (*dumpBugtrapTrekant)(int cell, int inner);          // F 235 with F 1 'D': corner-cell dump

    // Output
    void (*writeTimeo)();                                     // one monitoring line to timeo
    void (*writeResults)();                                   // result and graphics files
    int (*writeCompresFile)();                                // P 9: water-quality concentrations
    void (*reportDivergence)();                               // diagnosis of a diverged run
};

extern FlowSteps Steps;
// The routines of this build; the steps not built yet are null.
FlowSteps BuiltInFlowSteps();

// Ends the run with a log line naming the step when this build does not hold it.
[[noreturn]] void FlowStepNotAvailable(const char* name);
template <typename Step>
Step Need(Step step, const char* name)
{
    if (!step) FlowStepNotAvailable(name);
    return step;
}

// WriteResults and ReportDivergence are called without any setting asking for them: while the
// dispatcher is missing CallWriteResults writes one log line and returns.
void CallWriteResults();
void CallReportDivergence();
