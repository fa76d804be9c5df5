// Task D (the porous block alone) and the grid sequencing of F 152: the flow restricted onto the
// coarse column blocks behind the 3D grid, solved from the coarsest level down, each level's
// correction carried to the next finer one as its start, the finest level solved to convergence.
#include "flow/grid_levels_solve.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "frame/task_driver.h"
#include "grid/column_blocks.h"

namespace {

constexpr double MinimumEpsilon = 1e-15;   // floor of epsilon after a correction, m2/s3

// The water-flow driver of the task table (tests replace it).
int RunWaterSolve() { return Tasks.waterSolve ? Tasks.waterSolve() : WaterSolve(); }

// Level L >= 2 is one of the last CoarseGridLevels - 1 blocks; level 1 is the block before them
// (with F 152 1 and no level blocks, the last block).
int LevelBlock(int L)
{
    if (L >= 2) return NoBlocks + L - CoarseGridLevels;
    const int m = BlockRecords[NoBlocks].mgLevel;
    return m >= 2 ? NoBlocks - (m - 1) : NoBlocks;
}

// CurrentGridLevel, CurrentBlock and the active range of level L; level 1 is the whole grid of the
// blocks before the level blocks.
void SelectLevel(int L)
{
    CurrentGridLevel = L;
    CurrentBlock = LevelBlock(L);
    const BlockRecord& r = BlockRecords[CurrentBlock];
    FirstCell = L == 1 ? 1 : r.firstCell;
    FirstSurface = L == 1 ? 1 : r.firstSurface;
    LastCell = r.lastCell;
    LastSurface = r.lastSurface;
}

[[noreturn]] void RefuseLevels(int L, const char* what)
{
    FatalExit(1, " Error for F 152",
              "Error for F 152 %d: grid level %d %s; the coarse levels are the column blocks of RebuildColumnBlock\n",
              CoarseGridLevels, L, what);
}

// The links of every coarse cell lead into the next finer level: level 2 to a bottom cell of the
// 3D grid whose column ends, level 3 and coarser to four cells of the level below.
void CheckLevelLinks(int L)
{
    const BlockRecord& r = BlockRecords[LevelBlock(L)];
    const BlockRecord& finer = BlockRecords[LevelBlock(L - 1)];
    const int lo = L == 2 ? 1 : finer.firstCell, hi = finer.lastCell;
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
        for (int m = 1; m <= (L == 2 ? 1 : 4); ++m)
            if (Cmultigrid[c][m] < lo || Cmultigrid[c][m] > hi) RefuseLevels(L, "has a cell not linked to the level below");
        if (L != 2) continue;
        int n = 0;
        for (int k = Cmultigrid[c][1]; k >= 1 && k <= NoCells; k = Ccellt[k])
            if (++n > NoCells) RefuseLevels(L, "has a column whose above-neighbour links form a loop");
    }
}

// A grid is needed; with two levels or more the level blocks are built when the last block is none
// of them, and every level must then hold cells linked to the level below.
void EnsureLevelBlocks()
{
    if (NoBlocks < 1 || NoBlocks >= MaxBlockRecords) RefuseLevels(1, "has no block record");
    if (CoarseGridLevels < 2) return;
    if (BlockRecords[NoBlocks].mgLevel == 0) RebuildColumnBlock();
    if (!Cmultigrid) RefuseLevels(2, "has no multigrid links");
    for (int L = 2; L <= CoarseGridLevels; ++L) {
        const int b = LevelBlock(L);
        if (b < 2 || b > NoBlocks || BlockRecords[b].mgLevel != L) RefuseLevels(L, "has no block");
        if (BlockRecords[b].lastCell < BlockRecords[b].firstCell)
            RefuseLevels(L, "has no cell (its columns need wet neighbours in whole 2 x 2 groups)");
        CheckLevelLinks(L);
    }
}

// A fine column from its bottom cell up the above-neighbour links: its mean and its cell count.
double ColumnMean(const double* f, int bottom, int& n)
{
    double sum = 0.0;
    n = 0;
    for (int k = bottom; k >= 1 && k <= NoCells; k = Ccellt[k], ++n) sum += f[k];
    return sum / std::max(n, 1);
}

double QuarterSum(const double* f, const int* kids) { return 0.25 * (f[kids[1]] + f[kids[2]] + f[kids[3]] + f[kids[4]]); }

// The six fields carried between the levels, in this order; k and epsilon have floors.
struct CarriedField {
    double* f;
    bool floored;
    double floor;
};

void CarriedFields(CarriedField (&out)[6])
{
    out[0] = {Cu, false, 0.0}, out[1] = {Cv, false, 0.0}, out[2] = {Cw, false, 0.0};
    out[3] = {Pres, false, 0.0}, out[4] = {Ck, true, MinimumK}, out[5] = {Ceps, true, MinimumEpsilon};
}

// Each coarse level from the one below: column means on level 2, the quarter sum of the four
// covered cells further up.
void RestrictToCoarseLevels()
{
    CarriedField fields[6];
    CarriedFields(fields);
    for (int L = 2; L <= CoarseGridLevels; ++L) {
        SelectLevel(L);
        const int first = FirstCell, last = LastCell;
        for (const CarriedField& field : fields) {
            double* f = field.f;
            if (!f) continue;
            #pragma omp parallel for schedule(static)
            for (int c = first; c <= last; ++c) {
                int n = 0;
                f[c] = L == 2 ? ColumnMean(f, Cmultigrid[c][1], n) : QuarterSum(f, Cmultigrid[c]);
            }
        }
    }
}

// The correction of the level just solved, value minus the mean of what it covers, added to the
// cells of the next finer level (a one-cell column takes the coarse value itself, exactly). The
// covered cells of two coarse cells never overlap, so the threads write disjoint cells.
void ProlongCorrection(int L)
{
    CarriedField fields[6];
    CarriedFields(fields);
    const int first = FirstCell, last = LastCell;
    for (const CarriedField& field : fields) {
        double* f = field.f;
        if (!f) continue;
        const bool floored = field.floored;
        const double floor = field.floor;
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) {
            if (L >= 3) {
                const int* kids = Cmultigrid[c];
                const double d = f[c] - QuarterSum(f, kids);
                for (int m = 1; m <= 4; ++m) {
                    double& v = f[kids[m]];
                    v += d;
                    if (floored) v = std::max(v, floor);
                }
                continue;
            }
            const int bottom = Cmultigrid[c][1];
            int n = 0;
            const double d = f[c] - ColumnMean(f, bottom, n);
            for (int k = bottom; k >= 1 && k <= NoCells; k = Ccellt[k]) {
                double& v = f[k];
                v = n == 1 ? f[c] : v + d;
                if (floored) v = std::max(v, floor);
            }
        }
    }
}

}  // namespace

void SolveFlowSingleBlock()
{
    int chosen = 0;
    for (int b = 1; b <= std::min({NoBlocks, MaxBlockRecords - 1, MaxBlockPassEntries - 1}); ++b)
        if (BlockRecords[b].porousFlag > 0) chosen = b;
    if (chosen == 0) return;
    if (DTaskTimeStep > 1e-8 && (!Cu_old || !Cv_old || !Cw_old || !Pres_old || !Ck_old || !Ceps_old))
        FatalExit(1, " Error in control file",
                  "Error: task D computes block %d with the F 326 time step %g s, a transient flow whose old-value "
                  "arrays only a transient run (F 33 time step above 0) allocates\n",
                  chosen, DTaskTimeStep);
    const double keptTimeStep = TimeStep;
    BlockPass[1] = 0;
    NoBlockPassEntries = chosen;
    BlockPass[chosen] = 1;
    TimeStep = DTaskTimeStep;
    RunWaterSolve();                     // F 326 outer iterations: the pass ends on the porous block
    TimeStep = keptTimeStep;
}

void SolveFlowGridLevels()
{
    EnsureLevelBlocks();
    if (FlowInitialised == 1 && CoarseGridLevels >= 2) RestrictToCoarseLevels();
    if (FlagTSC == 0 && iterGlobalMax <= 0) {
        SelectLevel(1);
        return;
    }
    // A stop of the driver (divergence, continuity error, debug stop) ends the sequencing; a stop
    // of an earlier run does not prevent it.
    const int earlierStop = StopFlag;
    StopFlag = 0;
    // The coarse levels give the start of the finer ones, from the coarsest down. Cycling back to
    // them would pull the fine field towards the coarse discretisation again, so the finest level
    // then iterates to its own convergence: K 1 outer iterations, or 20 passes in the sediment loop.
    for (int L = CoarseGridLevels; L >= 2 && StopFlag == 0; --L) {
        SelectLevel(L);
        RunWaterSolve();
        if (StopFlag == 0) ProlongCorrection(L);
    }
    SelectLevel(1);
    const int passes = FlagTSC > 0 ? 20 : 1;
    for (int n = 1; n <= passes && StopFlag == 0; ++n) RunWaterSolve();
    StopFlag = std::max(StopFlag, earlierStop);
}
