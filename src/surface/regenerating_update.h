// The regenerating form of the free-surface update (F 323 at least 1): column depths, the
// reference, the level method of F 36 in its regenerating form, the edge, nesting and smoothing
// passes, the block exchange and the regenerated grid. Main thread only; every process of a block
// run calls it in the same outer iteration.
#pragma once

// The level routines the regenerating update calls, one entry each, so that tests can put doubles
// in their place. The steps shared with UpdateFreeSurface are taken from SurfaceSteps.
struct RegeneratingSurfaceSteps {
    double (*sumWaterVolume)();
    void (*computeSurfaceReference)();
    void (*option2)();
    void (*option4)();
    void (*option7)();
    void (*option8)();
    void (*fixReferenceWaterLevel)();
    void (*setWaterLevelEquationCoefficients)();
    void (*addWaterLevelFluxSources)();
    void (*correctLines)();
    void (*sweepBedCells)(int mode);
    void (*checkSurfaceAlgorithmValues)();
    void (*updatePointWaterLevels)(bool method9Replaces);
    void (*updatePointWaterLevelsUpwind)();
    void (*setOutflowWaterLevelsManning)();
    void (*copySolutionToBedCells)();
    void (*waterLevelsFromPressure)(int ref, double x);
    void (*waterLevelChangeFromContinuity)();
    void (*uniformShift)();
    void (*setGroupWaterLevel)(double z);
};

extern RegeneratingSurfaceSteps RegeneratingSteps;
RegeneratingSurfaceSteps BuiltInRegeneratingSteps();

// One regenerating update; WaterVolumeChange = V0 - V1 with F 287, GridChangedFlag = 1.
void UpdateFreeSurfaceRegenerating();

// Method 3 of the regenerating update: every 3D node moved by GlobZRef minus the reference node's
// level; with F 1 'E' one line of `boogie-t` under this routine's own header flag.
void ShiftSurfaceToGlobalReference();

// Volume of the cells of every column i1..i2, j1..j2 of the free-surface blocks, m3.
double SumWaterVolume();

// F 271 3: BLevelCorrection of each column's bed cell = Cf of its bottom cell; 4: the mean of
// both; other modes nothing (columns i1 - 1..i2, j1 - 1..j2 of the free-surface blocks).
void CopySolutionToBedCells();
