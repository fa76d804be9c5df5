// Reports of the sediment mass accounts: the step's continuity lines and timing stamps in the
// process log, the end-of-run summary and the per-step timing file bootime. bootime carries no
// block number, so with several processes rank 0 alone writes it.
#include "sediment/sediment_account_logs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <omp.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "output/file_names.h"
#include "physics/boundary.h"
#include "sediment/sediment_accounts.h"
#include "solver/equation_system.h"

namespace {

// Null whenever no handle is owned: OpenTimingFiles sets it, CloseTimingFiles closes and clears
// it.
std::FILE* TimingInput = nullptr;                    // bootimeo while it is open
// Sizes count from 1, so slot 0 stays unused and AccountedSizes() must remain below MaxSizeSlots.
double TimingVolume[MaxSizeSlots] = {};              // suspended volume per size for the bootime line, m3

// Keeps the process log open for a group of lines (a log that cannot be opened ends the
// process with -3) and leaves it as it found it.
class LogLines {
public:
    // The member initializer runs before the body, so held_ records the state from before the log
    // is reopened.
    LogLines() : held_(LogHeldOpen()) { ReopenLogOrExit(); }
    ~LogLines()
    {
        // A log that was already held stays open, so an inner group of lines cannot close it under
        // an outer one.
        if (!held_) ReleaseLog();
    }
    // A copy would run the destructor a second time and release the log while the first object
    // still needs it.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

private:
    bool held_;
};

[[noreturn]] void TimingFileUnavailable()
{
    FatalExit(-3, "cannot open file 'bootime' ", "cannot open file 'bootime' \n");
}

// Sediment carried past a bed cell's column, kg/s per metre: speed x concentration x height x
// 2650 summed over the cells from the bottom cell up.
double ColumnTransport(int bottom)
{
    double sum = 0.0;
    // The count n ends the walk after NoCells steps even if the Ccellt links form a loop; a bottom
    // index out of range gives 0.
    for (int c = bottom, n = 0; c >= 1 && c <= NoCells && n < NoCells; c = Ccellt[c], ++n) {
        double total = 0.0;
        for (int s = 1; s <= AccountedSizes(); ++s) total += conc[s][c];
        // Ckdist is half the cell height, hence the factor 2. A speed of 0.5 m/s, concentration
        // 0.001 and Ckdist 0.1 m add 0.5 x 0.001 x 0.2 x 2650 = 0.265 kg/s/m.
        sum += std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]) * total * 2.0 * Ckdist[c] * 2650.0;
    }
    return sum;
}

void WriteColumnTable()
{
    AppendToLog("\n2D cell, 3D cell, Bedmove (m), 1/2 cell height (m), Bed shear (Pa), sediment transp. (kg/s/m)\n");
    for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b) {
        const int c = Bcellt[b];
        if (c < 1 || c > NoCells) continue;
        // The shear column is proportional to Ck of the bottom cell: 0.01 prints as 3 Pa.
        AppendToLog("%8d %8d %16lg %12lf %16lg %16lg\n", b, c, Bedmove[b], Ckdist[c], 300.0 * Ck[c], ColumnTransport(c));
    }
}

void WriteSurfaceUpdateLines()
{
    if (SurfaceUpdates > 0) AppendToLog("Surface updated %d times\n", SurfaceUpdates);
    if (SurfaceUpdateFailures <= 0) return;
    AppendToLog("Surface update failed %d times\n", SurfaceUpdateFailures);
    // Integer division sets the limit: 25 updates tolerate 2 failures and the third brings the
    // advice, while below 10 updates a single failure does.
    if (SurfaceUpdateFailures <= SurfaceUpdates / 10) return;
    AppendToLog("Advice for solving problem of too few surface updates: \n");
    AppendToLog("1. Increase the number of inner iterations for each time step: F 33 data set\n");
    AppendToLog("2. Decrease relaxation coefficients: K 3 data set\n");
    AppendToLog("3. Use multi-grid method: F 168 / K 5 data sets\n");
    AppendToLog("4. Increase the residual criteria for updates: F 224 data set\n");
    AppendToLog("5. Increase scaling parameters for k and epsilon: F 200 data set\n");
}

}  // namespace

void ReportStepAccounts()
{
    if (DebugLetter == 'P') WriteStepTimingStamps();
    if (DebugLetter == 'D' || DebugLetter == 'E') WriteContinuityLines();
    if (DebugLetter == 'H') WriteTimingLine();
}

void WriteStepTimingStamps()
{
    TimingStamps[52] = omp_get_wtime();
    // The loop starts at 34 and subtracts the previous stamp, so slot 33 is overwritten to make
    // the first interval count from stamp 25.
    TimingStamps[33] = TimingStamps[25];
    LogLines log;
    for (int n = 34; n <= 52; ++n)
        AppendToLog("BCH: OpenMP %d = %.16g, %16lf\n", n, TimingStamps[n] - TimingStamps[0],
                    TimingStamps[n] - TimingStamps[n - 1]);
}

void WriteContinuityLines()
{
    LogLines log;
    AppendToLog("Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg, Volume bed change %lf m3\n",
                BedChangeMass, InflowMass, OutflowMass, BedVolumeChange);
    AppendToLog("Defect from erosion under non-movable bed: %lf kg\n", NonErodibleDefect);
    AppendToLog("Bed outflow move defect: %lf kg\n", BedOutflowDefect);
    AppendToLog("Susp. volume change defect: %lg kg\n", SuspVolumeDefect);
    AppendToLog("Size  Inflow (kg) Outflow  Suspension1 Suspension2 BedLayerCh  Bedchange  Defect     Defect2    "
                "Def,PST    Def2,PST\n");
    // Declared outside the loop because the hint after the table reads it; with one size it is
    // that size's defect.
    double d1 = 0.0;
    for (int s = 1; s <= AccountedSizes(); ++s) {
        const double in = InflowMassSize[s], out = OutflowMassSize[s], s2 = SuspendedMass2[s];
        // BedChangeSize is a volume, so the density turns it into kg, comparable with the bed
        // layer mass change.
        const double bl = BedLayerMassChange[s], bc = BedChangeSize[s] * SedimentDensity;
        // With in 100, out 60, s2 10 and bl 28 kg, d1 is 2 kg; flows is 170, so the table shows
        // 100 x 2 / 198 = 1.01 percent.
        d1 = in - out - s2 - bl;
        const double d2 = in - out - s2 - bc;
        // The small term keeps the percentages finite for a size with no flow and no bed change;
        // they then print as 0.
        const double flows = std::fabs(in) + std::fabs(out) + std::fabs(s2) + 1e-10;
        AppendToLog("  %2d %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg %10lg\n", s, in, out, SuspendedMass1[s],
                    s2, bl, bc, d1, d2, 100.0 * d1 / (std::fabs(bl) + flows), 100.0 * d2 / (std::fabs(bc) + flows));
    }
    if (d1 > 10.0 && NoSizes == 1 && SlopeTransportMode == 1)
        AppendToLog("Possible cause of continuity error: F 78 1. Try F 78 3 instead\n");
}

void WriteSedimentSummary()
{
    // Held for the whole summary, since WriteColumnTable and WriteSurfaceUpdateLines append
    // without opening the log themselves.
    LogLines log;
    if (DebugLetter == 'D') WriteColumnTable();
    AppendToLog("Time: %lf seconds\n", stime);
    AppendToLog("Continuity: Bedchange %lg kg, Inflow %lg kg, Outflow %lg kg\n", BedChangeMass, InflowMass, OutflowMass);
    AppendToLog("BedMoveDefAbs+Move: %lg %lg (kg)\n", BedMoveDefAbs, BedMoveDef);
    AppendToLog("Bed outflow move defect: %lf (kg)\n", BedOutflowDefect);
    AppendToLog("Susp. volume change defect: %lg (kg)\n", SuspVolumeDefect);
    WriteSurfaceUpdateLines();
    for (int k = 0; k < TrekantErrorCodes; ++k)
        if (NoErrorsTrekant[k] > 0) AppendToLog("NoErrorsTrekant[%d]=%d\n", k, NoErrorsTrekant[k]);
    AppendToLog("Grid size: Cells: %d, Surfaces: %d, Points: %d\n", NoCells, NoSurfaces, NoPoints);
}

void OpenTimingFiles()
{
    if (WritesFile(false, "bootime")) {
        // Mode "w" empties the file of an earlier run; WriteTimingLine only appends, so this must
        // come before the first step's line.
        std::FILE* f = std::fopen("bootime", "w");
        if (!f) TimingFileUnavailable();
        std::fclose(f);
    }
    // A repeated call would otherwise lose the handle still open from the previous one.
    CloseTimingFiles();
    TimingInput = std::fopen("bootimeo", "r");
    // A missing bootimeo is not fatal: the run continues with a status message and a null handle.
    if (!TimingInput) SetStatusLine("have not open file 'bootimeo' ");
}

void WriteTimingLine()
{
    // Tested first, so a process that does not write the file also skips the sums over all cells.
    if (!WritesFile(false, "bootime")) return;
    const int sizes = AccountedSizes();
    for (int s = 1; s <= sizes; ++s) {
        double v = 0.0;
        // The concentration acts as a volume fraction: a cell of 2 m3 at 0.01 adds 0.02 m3.
        for (int c = 1; c <= NoCells; ++c) v += Volume[c] * conc[s][c];
        TimingVolume[s] = v;
    }
    std::FILE* f = std::fopen("bootime", "a");
    if (!f) TimingFileUnavailable();
    std::fprintf(f, "%d ", Iter);
    std::fprintf(f, "%d %d %d %d ", InnerIterationsUsed, NoCells, NoSurfaces, NoPoints);
    // Sixteen decimals in exponent form give 17 significant digits, enough to read back the same
    // double.
    for (int e = 1; e <= 6; ++e) std::fprintf(f, "%22.16le ", MaxResidual[e]);
    for (int s = 1; s <= sizes; ++s) std::fprintf(f, "%22.16le ", TimingVolume[s]);
    std::fputc('\n', f);
    // Buffered output may fail only when it is flushed, for example on a full disk, so the result
    // of closing is checked too.
    if (std::fclose(f) != 0) TimingFileUnavailable();
}

void CloseTimingFiles()
{
    if (TimingInput) std::fclose(TimingInput);
    TimingInput = nullptr;
}
