// The divergence report of the flow drivers and the numbered grid snapshots: diagnostics and
// dumps that show where and how a run went wrong, or how the grid moved.
#include "output/divergence_report.h"

#include <cmath>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/grid_file_writer.h"
#include "output/file_names.h"
#include "output/graphics_variables.h"
#include "output/result_dispatcher.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

// The cell of the largest continuity defect, 0 (whose entries are 0) when it names none.
int DefectCell() { return DefMaxCell >= 1 && DefMaxCell <= NoCells ? DefMaxCell : 0; }

void LogResidualsAndDefect(int c)
{
    const double* r = MaxResidual;
    AppendToLog("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter, r[1], r[2], r[3], r[4], r[5],
                r[6]);
    AppendToLog("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", Cont, DefMax, c, Cu[c], Cv[c],
                Cw[c]);
    if (Bkooi && Bkooj && Cbedcell)
        AppendToLog("Largest residual is in cell i=%d, j=%d\n", Bkooi[Cbedcell[c]], Bkooj[Cbedcell[c]]);
    AppendToLog("Please look at the ParaView2.vtk file to find out where the problem is\n\n");
}

// Time and the discharges of the groups 1.. while they are positive; transient runs only.
void LogTimeAndDischarges()
{
    if (TimeStep <= 1e-8) return;
    AppendToLog("Time: %lf seconds\n", stime);
    for (int g = 1; g <= 9 && GroupDischarge[g] > 0.0; ++g)
        AppendToLog("Water discharge (l/s), group %d: %lf\n", g, GroupDischarge[g]);
}

void LogCellGeometry(int c)
{
    AppendToLog("Debugging information: Cell height: %lf meters\n", 2.0 * Ckdist[c]);
    AppendToLog("Horizontal cell distances: %lf %lf meters\n", 2.0 * Cidist[c], 2.0 * Cjdist[c]);
    AppendToLog("Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", Croughness[c], Ccellw[c],
                Ccells[c], Ccelle[c], Ccelln[c], Ccellt[c], Ccellb[c]);
    AppendToLog("Neighbour areas (wsen): %lf %lf %lf %lf\n", Farea[Csurfw[c]], Farea[Csurfs[c]], Farea[Csurfe[c]],
                Farea[Csurfn[c]]);
    const int s = Csurfb[c];
    AppendToLog("Bed surface vector components: %lf %lf %lf\n", Fnormalx[s], Fnormaly[s], Fnormalz[s]);
    AppendToLog("Bed area components: %lf %lf %lf\n", Fareax[s], Fareay[s], Fareaz[s]);
}

// Iter is a multiple of the first F 101 integer; 0 sets no condition.
bool SnapshotStep()
{
    const int every = UnstrucIntervals[1];
    return every == 0 || std::fabs(std::fmod(double(Iter), double(every))) <= 0.001;
}

}  // namespace

void ReportDivergence()
{
    const int c = DefectCell();
    LogResidualsAndDefect(c);
    LogTimeAndDischarges();
    LogCellGeometry(c);
    if (DivergenceDumpFlag > 0) {
        DivergenceDumpFlag = 2;
        WriteUnstructFile();
        WriteResults();
    }
    FillDefaultOutputVariables();
    OutputCode = 91;
    WriteResults();
}

void WriteNumberedUnstruc()
{
    if (!SnapshotStep()) return;
    const int own = ProcessRank > 0 ? OwnFileNumber() : 0;
    const std::string prefix = own > 0 ? "unstruc.mpi" + std::to_string(own) + "." : "unstruc.";
    const std::string name = NextFreeSeriesFileName(prefix, 1);
    ReplacingOutputFile f;
    OpenOutputOrExit(f, name, false, name.c_str());
    WriteUnstrucLayout(f.Handle(), 1);
    CommitOutputOrExit(f);
    if (own > 0) AppendToLog("The grid of this block is written to the '%s' file\n", name.c_str());
}
