// Checks and defaults that kread applies once every data set of the first pass is known.
#include "frame/control_checks.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <omp.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/auxiliary_inputs.h"
#include "frame/log.h"
#include "surface/surface_limiters.h"

static bool FileExists(const char* name)
{
    FILE* f = std::fopen(name, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// No N data set: a fracres file gives the fractions; a sediment run with several sizes needs one.
static void CheckGrainFractionSource()
{
    if (NoNDataSets != 0) return;
    char name[64];
    if (FileBlockNumber != 0) std::snprintf(name, sizeof name, "fracres.mpi%d", FileBlockNumber);
    else std::snprintf(name, sizeof name, "fracres");
    if (FileExists(name)) NoNDataSets = -1;
    if (NoNDataSets == 0 && FlagTSC > 0 && NoSizes > 1)
        FatalExit(0, nullptr, "For sediment computations (F 37) it is necessary to specify N data sets\n"
                              "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n");
}

static void CheckSettingCombinations()
{
    if (FlagTSC > 0 && GridAlgorithm == 0)
        FatalExit(-1, nullptr,
                  "Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n"
                  "Often F 64 11 is used in combination with F 37\n");
    if (GridUpdateMethod > 0 && (BedCornerWeighting > 0 || BankStabilityMode > 0 || BedSlopeCorrectionMode > 0))
        FatalExit(-1, nullptr,
                  "Error in control file: Remove the F 255 data set when using one of the F 144, F 205 or F 266 data sets\n");
    CheckLevelDifferenceForm();
    if (std::fabs(ArtificialViscosity) > 1e-20)
        AppendToLog("Warning: using artificial viscosity of %e\n", ArtificialViscosity);
    if (AcceleratedDeposition > 1e-10) AppendToLog("Using accellertated deposition routine\n");
}

// The bed fractions of distribution 0 must sum to 1, with or without sediment; a run without
// sediment sizes has no fractions to sum.
static void CheckGrainFractionSum()
{
    if (NoSizes <= 0) return;
    double s = 0.0;
    for (int size = 1; size <= NoSizes && size < MaxSizeSlots; ++size) s += GrainFraction[0][size];
    if (std::fabs(s - 1.0) > 1e-4)
        FatalExit(-4, nullptr, "Error, N - data sets : Sum of fractions = %e\nNumber of N data sets read: %d\n\n", s,
                  NoNDataSets);
}

void CompleteSettingsAfterFirstPass()
{
    if (!W1Read) ReadGeodataLevelRange();
    AppendToLog("TurbulenceModel = %d (F 24)\n", TurbulenceModel);
    if (NumThreads == 0) {
        omp_set_num_threads(1);
        omp_set_dynamic(0);
    }
    AppendToLog("Number of threads: %d (F 206)\n", NumThreads);
    CheckGrainFractionSource();
    if (FlowDirectionRepair == 1 && NumThreads > 0)
        FatalExit(0, nullptr, "The combination F 206 > 0 and F 7 E will give inconsistent results in the\n"
                              "pressure-correction function\n\n");

    ReleaseLog();
    if (AllocateStructuredArrays() != 0) {
        ReopenLogOrExit();
        FatalExit(-3, nullptr, "Could not allocate enough memory\n");
    }
    ReopenLogOrExit();

    CheckSettingCombinations();
    CheckGrainFractionSum();
}

// Nodes 1..NoGridLinesI + 1 by 1..NoGridLinesJ + 1 at unit spacing, levels evenly from 0 to the
// initial water level; the grid readers and the generator replace them.
static void SetDefaultStructuredGrid()
{
    const long ni = long(NoGridLinesI) + 1, nj = long(NoGridLinesJ) + 1;
    for (long i = 1; i <= ni; ++i)
        for (long j = 1; j <= nj; ++j) {
            GridX[i][j] = double(i);
            GridY[i][j] = double(j);
            double* levels = ColumnLevels[i][j];
            for (int k = 1; k <= NoLevels; ++k) levels[k] = (k - 1) * InitialWaterLevel / (NoLevels - 1);
            levels[NoLevels + 1] = levels[NoLevels];
            NodePlanes[3][i][j] = levels[1] - 10.0;
            if (PorousBlockMode > 0) NodePlanes[6][i][j] = 0.0;
        }
}

void CompleteSettingsAfterSecondPass()
{
    SetDefaultStructuredGrid();
    if (CyclicRead == 0 && CyclicInterval > 0) ReadCyclicFile();
    ReadInflowFile();
    ClearTimeiOutputEvents();            // the O data sets of timei start from empty records
    ReadInspaceFile();
}
