// The free-surface update driver of the water-flow computation: between outer iterations it moves
// the node levels of the structured grid to agree with the pressure field, exchanges them with the
// neighbouring blocks and regenerates the grid under the new surface. Main thread only; every
// process of a block run calls it in the same outer iteration.
#pragma once

// The routines the update calls, one entry each, so that tests can put doubles in their place;
// the entries this build does not hold are null and end the run by name when reached.
struct SurfaceUpdateSteps {
    void (*regenerating)();                      // F 323: UpdateFreeSurfaceRegenerating
    void (*averageNestedPressures)();            // F 238 4
    void (*computeFroudeAndDepth)(int first, int last);
    void (*capBlockPressure)();                  // F 316 8
    void (*surface2DLL)();                       // F 116 1..9: depth-averaged levels
    void (*reference)();                         // reference cell, level, pressure and their chain
    void (*waterLevels)();                       // the method of F 36
    void (*setBoundaryWaterLevels)(double z);    // F 187
    void (*transferNestedWaterLevels)();         // F 238 3, 5
    void (*smoothPointWaterLevels)();            // F 154
    void (*writeResults)();                      // P 15 intermediate results
    void (*exchangeLevels)();                    // node lines with the neighbouring processes
    int (*unstructure)();                        // grid regeneration
    void (*metric)();
    void (*rebuildColumnIndex)();
    void (*computeSurfaceFluxes)(int first, int last);
    void (*buildMultigridLevels)();              // F 168
};

extern SurfaceUpdateSteps SurfaceSteps;
SurfaceUpdateSteps BuiltInSurfaceSteps();

// Unstructure (or the groundwater block) under the moved node levels (its log line written after the generator, whose own
// lines would otherwise split it), metric, the column index, CinvAp 0 and the surface fluxes. With
// `groundwaterBlock` only the groundwater block under block 1 is rebuilt in place of Unstructure.
void RebuildGridUnderLevels(bool groundwaterBlock = false);

// One free-surface update (F 36 0 with a G 6 cell, and 2 to 10).
void UpdateFreeSurface();

// Four times the sum, over the columns i1 - 1..i2, j1 - 1..j2 of the free-surface blocks, of the
// column's area (Barea of its bed cell) times the mean of its four surface node levels, m3.
double FourTimesSurfaceVolume();

// Parts shared with the regenerating update.
// Entry 0 of the neighbour arrays, Pres and BmeanPressure set to 0: a missing cell reads as none.
void ClearSurfaceEntryZero();
// With P 15 given and below Iter: OutputTitle = title and WriteResults.
void WriteIntermediateSurfaceResults(const char* title);
// The grid rebuilt under the moved surface (old values saved, Unstructure, metric, column index,
// CinvAp cleared, fluxes, multigrid levels, the P 15 write after); the log line is written after
// the generator, whose own lines would otherwise split it. An overflow ends the run.
void RegenerateGridUnderSurface();
