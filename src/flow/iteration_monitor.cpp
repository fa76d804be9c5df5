// The iteration monitor of the flow drivers, called after every inner iteration. With several
// processes every stop is decided on values agreed over all of them, so that all leave the
// iterations together and no process waits in an exchange for one that has stopped.
#include "flow/iteration_monitor.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <mpi.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/solver_setup.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "output/file_names.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

double ResMax = 0.0;
double ResMax_old = 0.0;
int FlushCount = 0;

namespace {

// What every process acts on: the largest residual (not a number when any process has one),
// and whether any process has a continuity error or stops for the debug dump.
struct Verdict {
    double resMax;
    bool continuityError;
    bool debugStop;
};

bool ContinuityError()
{
    return FreeSurfaceMethod == 0 && IgnoreContinuityError == 0 && std::fabs(Cont) / ResidualNorm[4] > 1e-6;
}

// One process decides alone; several agree by one max reduction. A max reduction drops a NaN,
// so it travels as a flag of its own.
Verdict Agree(double local)
{
    Verdict v{local, ContinuityError(), DebugDumpMode == 99};
    if (ProcessCount <= 1) return v;
    const bool nan = std::isnan(local);
    double mine[4] = {nan ? 0.0 : local, nan ? 1.0 : 0.0, v.continuityError ? 1.0 : 0.0, v.debugStop ? 1.0 : 0.0};
    double all[4];
    MPI_Allreduce(mine, all, 4, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    v.resMax = all[1] > 0.0 ? std::numeric_limits<double>::quiet_NaN() : all[0];
    v.continuityError = all[2] > 0.0;
    v.debugStop = all[3] > 0.0;
    return v;
}

// P 11: one line of monitored sums over the active cells.
void WriteMonitorLine()
{
    const int first = FirstCell, last = LastCell;
    if (MonitorOutput == 1 && NoComponents > 1 && Ccomp) {
        double amount = 0.0;
        #pragma omp parallel for schedule(static) reduction(+ : amount)
        for (int c = first; c <= last; ++c) amount += Ccomp[1][c] * Volume[c];
        AppendToLog("Amount: %e\n", amount);
    } else if (MonitorOutput == 2 && NoComponents > 0 && Ccomp) {
        double mass = 0.0, volume = 0.0;       // volume-weighted over the top cells
        #pragma omp parallel for schedule(static) reduction(+ : mass, volume)
        for (int c = first; c <= last; ++c)
            if (Ccellt[c] == 0) {
                mass += Ccomp[0][c] * Volume[c];
                volume += Volume[c];
            }
        AppendToLog("Average surface conc.: %e\n", volume > 0.0 ? mass / volume : 0.0);
    } else if (MonitorOutput == 3) {
        double u = 0.0, v = 0.0;
        int n = 0;
        #pragma omp parallel for schedule(static) reduction(+ : u, v, n)
        for (int c = first; c <= last; ++c)
            if (Ccellt[c] == 0) {
                u += Cu[c];
                v += Cv[c];
                ++n;
            }
        if (n > 0) u /= n, v /= n;
        AppendToLog("Average top velocity: %e\n", std::sqrt(u * u + v * v));
    } else if (MonitorOutput == 4) {
        AppendToLog("Number of cells: %d, surfaces: %d, points: %d\n", NoCells, NoSurfaces, NoPoints);
    }
}

}  // namespace

// The residual lines of an outer iteration that ends here.
void ReportResiduals(int inner)
{
    const double* r = MaxResidual;
    AppendToLog("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter, r[1], r[2], r[3], r[4], r[5],
                r[6]);
    if (DebugLetter == 'D') {
        const int c = DefMaxCell >= 0 && DefMaxCell <= NoCells ? DefMaxCell : 0;
        AppendToLog("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", Cont, DefMax, DefMaxCell, Cu[c],
                    Cv[c], Cw[c]);
        if (TimeStep > 1e-8 && NoTimeiSteps > 0) {
            AppendToLog("Time: %lf seconds\n", stime);
            for (int g = 1; g <= 9; ++g) {
                if (g > 2 && !(GroupDischarge[g] > 0.0)) break;
                AppendToLog("Water discharge (l/s), group %d: %lf\n", g, GroupDischarge[g]);
            }
        }
    }
    // vesmik has no block number: the process of rank 0 writes it.
    if (ResidualFileFlag == 1 && WritesFile(false, "vesmik"))
        if (FILE* f = std::fopen("vesmik", "a")) {
            std::fprintf(f, "%d %lf %lf %lf %lf %lf %lf\n", Iter, r[1], r[2], r[3], r[4], r[5], r[6]);
            std::fclose(f);
        }
    if (DebugLetter == 'D')
        AppendToLog("NoCells = %d, NoSurfaces = %d, NoPoints = %d, InnerIter = %d\n", NoCells, NoSurfaces, NoPoints,
                    inner);
    if (DebugLetter == 'P')
        for (int n = 1; n <= 32; ++n)
            AppendToLog("OpenMP %d = %.16g, %16lf\n", n, TimingStamps[n] - TimingStamps[0],
                        TimingStamps[n] - TimingStamps[n - 1]);
    WriteMonitorLine();
}

namespace {

// F 219: a blow-up (above 5e8 and still rising) goes back to the fields of the start of the time
// step, with a stronger remedy at each further flush. False when no flush was made.
bool FlushToSavedFields(int inner)
{
    if (!(MaxFlushes > 0 && ResMax > 5e8 && ResMax > ResMax_old && FlushCount < MaxFlushes)) return false;
    if (!Pres_old || !Cu_old || !Cv_old || !Cw_old || !Ck_old || !Ceps_old) {
        AppendToLog("Solution not flushed at Iter=%d, InnerIter=%d: a steady run keeps no saved fields\n", Iter, inner);
        return false;
    }
    ++FlushCount;
    AppendToLog("Solution flushed at Iter=%d, InnerIter=%d, Residual=%lf, relax = %lf\n", Iter, inner, ResMax,
                RelaxPressure);
    const bool clearPressure = FlushCount == 1;
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        Pres[c] = clearPressure ? 0.0 : Pres_old[c];
        Cu[c] = Cu_old[c];
        Cv[c] = Cv_old[c];
        Cw[c] = Cw_old[c];
        Ck[c] = Ck_old[c];
        Ceps[c] = Ceps_old[c];
    }
    if (FlushCount == 2) RhieChowMode = RhieChowMode == 0 ? 7 : 0;
    if (FlushCount >= 3) {
        RelaxPressure *= 0.5;
        RelaxVelocity *= 0.5;
        RelaxK *= 0.5;
        RelaxEpsilon *= 0.5;
        RelaxVelocityInverse *= 2.0;
    }
    return true;
}

// Ends the flow run: the log is closed and StopFlag tells the sediment loop.
int Stop(const char* status, bool stopFlag)
{
    SetStatusLine("%s", status);
    ReleaseLog();
    InFlowTask = 0;
    if (stopFlag) StopFlag = 1;
    return 1;
}

}  // namespace

int ReportIterationResiduals(int InnerIter)
{
    ResMax_old = ResMax;

    // Largest of the six flow residuals and the first equation that has it.
    int equation = 0, nanEquation = 0;
    double largest = 0.0;
    for (int e = 1; e <= 6; ++e) {
        double& r = MaxResidual[e];
        if (r < 1e-90) r = 0.0;
        if (std::isnan(r)) {
            if (nanEquation == 0) nanEquation = e;
        } else if (r > largest) {
            largest = r;
            equation = e;
        }
    }
    if (nanEquation > 0) equation = nanEquation;
    const Verdict verdict = Agree(nanEquation > 0 ? std::numeric_limits<double>::quiet_NaN() : largest);
    ResMax = verdict.resMax;

    ReopenLogOrExit();
    const bool transient = TimeStep > 1e-8;
    const bool endsOuterIteration =
        InnerIter == InnerIterations || (transient && TransientConvergence > ResMax && FileBlockNumber == 0);
    if (QuietIteration == 0 && endsOuterIteration) ReportResiduals(InnerIter);
    SetStatusLine("%d ResMax: %8.2e for eq: %d", Iter, ResMax, equation);

    if (ResMax < 0.001 && (TimeStep < 1e-8 || ConvergeInTransient == 1) && FileBlockNumber == 0) {
        AppendToLog("Solution converged\n");
        Stop("Solution converged  ", false);
        std::snprintf(OutputTitle, sizeof OutputTitle, "Written from watersolver due to convergence");
        CallWriteResults();
        return 1;
    }
    if (!FlushToSavedFields(InnerIter) && (ResMax > DivergenceLimit || std::isnan(ResMax))) {
        AppendToLog("Solution diverged after %d inner and %d outer iterations\n", InnerIter, Iter);
        AppendToLog("Max residual is %le\n", ResMax);
        Stop("Solution diverged  ", true);
        RecordFailedFlow("Solution diverged");
        CallReportDivergence();
        return 1;
    }
    if (verdict.continuityError) {
        AppendToLog("Error in continuity, WaterSolve. Defect = %lf l/s\n", Cont);
        RecordFailedFlow("Error in continuity");
        return Stop("Error in continuity  ", true);
    }
    if (verdict.debugStop) {
        SetStatusLine("Stopped for debug info    ");
        ReleaseLog();
        CallWriteResults();
        InFlowTask = 0;
        StopFlag = 1;
        return 1;
    }
    ReleaseLog();
    return 0;
}
