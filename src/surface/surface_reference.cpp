// Reference column, level and pressure of the free-surface update, and their chain through the
// last process of the run (tag 0). Main thread only.
#include "surface/surface_reference.h"

#include <mpi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_reader.h"
#include "physics/boundary.h"
#include "physics/discharge_groups.h"
#include "surface/column_quantities.h"

int iSurfLocal = 0;
int iSurfLocal2 = 0;
double PresRef = 0.0;
double PresRef2 = 0.0;
double ZRef2 = 0.0;
double GlobPresRef = 0.0;

namespace {

enum class Form { Update, Regenerating };   // inside UpdateFreeSurface, or ComputeSurfaceReference

constexpr int MostProcesses = 99;        // the chain tables hold 100 blocks, indexed by rank + 1
constexpr int TagReference = 0;

// The tables of F 317 and F 318 are indexed by the block number, so the count is tested first.
void CheckProcessCount()
{
    if (ProcessCount > MostProcesses)
        FatalExit(-1, nullptr, "Error in surface computation: %d blocks are too many. Recompile\n\n", ProcessCount);
}

double TopLevelOf(int c) { return Czcenter[c] + Ckdist[c]; }

// What picks the reference column: the largest 2 Cu^2 at the bed, or the largest depth.
double ColumnScore(Form form, int i, int j)
{
    const int bottom = BottomCellOfColumn(i, j);
    if (bottom < 1) return 0.0;
    return form == Form::Update ? 2.0 * Cu[bottom] * Cu[bottom] : Bdepth[Cbedcell[bottom]];
}

// iPres on the block's last grid line; jPres fixed by F 318, else the first column whose score
// is above 0 and above every earlier one; kept when none qualifies.
void ChooseReferenceColumn(Form form, const BlockRecord& r)
{
    iPres = r.i2;
    if (const int fixed = BlockOutletPressureFlag[ProcessRank + 1]; fixed != 0) {
        jPres = fixed;
        return;
    }
    double largest = 0.0;
    for (int j = r.j1; j <= r.j2; ++j)
        if (const double score = ColumnScore(form, iPres, j); score > largest) largest = score, jPres = j;
}

[[noreturn]] void DryReferenceColumn()
{
    std::snprintf(StatusLine2, sizeof StatusLine2, "Error, reference cell %d %d is dry      ", iPres, jPres);
    FatalExit(-5, nullptr,
              "Error 1 in Surface update, reference cell %d %d is dry\n"
              "This may be due to drying up of the reference cell area\n"
              "If the 2D index does not fit, the problem may be due to that\n"
              "the choise of the number of the G 6 data set was done when F 112 1\n"
              "was used in the control file\n\n",
              iPres, jPres);
}

// The outflow group that holds the reference cell, searched until found; the last match wins.
void FindReferenceGroup(int top)
{
    if (SurfaceRefGroup != -1 || ReferenceGroup <= 0) return;
    for (int g = 1; g < MaxDischargeGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.noSurfaces <= 0 || d.type != 0) continue;
        for (int n = 0; n < d.noSurfaces; ++n)
            if (GroupSurfaceCell(d.surfaces[n]) == top) {
                SurfaceRefGroup = g;
                break;
            }
    }
}

// A dry reference column takes the top cell above the middle surface of the reference group.
int GroupReferenceCell()
{
    const DischargeGroup& d = DischargeGroups[SurfaceRefGroup];
    return d.noSurfaces > 0 ? TopCellAbove(GroupSurfaceCell(d.surfaces[d.noSurfaces / 2])) : 0;
}

// Method 3 reads the node level; the top of the reference cell is taken at the first update and
// whenever a time series, a second reference or a reference group is given.
void SetReferenceLevel(double& level, int top)
{
    if (FreeSurfaceMethod == 3)
        level = ColumnLevels[iPres][jPres][NoLevels];
    else if (NoTimeiSteps >= 1 || ReferenceCell2 != 0 || ReferenceGroup != 0 || level < -1e10)
        level = TopLevelOf(top);
}

// Pres of the reference cell, or with F 233 6 and 7 the mean of its column; 0 without a cell.
double ReferencePressure(int top)
{
    if (top < 1) return 0.0;
    return ReferencePressureMode == 6 || ReferencePressureMode == 7 ? ColumnMeanPressureBelow(top) : Pres[top];
}

// The second reference cell, replaced by the means of an inflow group (F 250) when the group
// has top cells; a group without top cells forms no mean and the cell's values stay.
void SetSecondReference(int top2)
{
    if (top2 > 0) {
        PresRef2 = Pres[top2];
        ZRef2 = TopLevelOf(top2);
    }
    if (SecondReferenceGroup < 1 || SecondReferenceGroup >= MaxDischargeGroups) return;
    const DischargeGroup& d = DischargeGroups[SecondReferenceGroup];
    if (d.type != 1 || d.noSurfaces < 1) return;
    double pressure = 0.0, level = 0.0;
    int tops = 0;
    for (int n = 0; n < d.noSurfaces; ++n) {
        const int c = GroupSurfaceCell(d.surfaces[n]);
        pressure += Pres[c];
        if (c > 0 && Ccellt[c] == 0) level += TopLevelOf(c), ++tops;
    }
    if (tops == 0) return;
    PresRef2 = pressure / d.noSurfaces;
    ZRef2 = level / tops;
}


void ApplyTimeSeries(double& level, int top2)
{
    const int n = NoTimeiSteps;
    if (n < 1 || !TimeiTimes || !TimeiWaterLevel) return;
    level = TimeSeriesLevel(TimeiWaterLevel, n);
    if (top2 > 0 && TimeiWaterLevel2) ZRef2 = TimeSeriesLevel(TimeiWaterLevel2, n);
}

// Mean of Pres over every cell of the columns (i, j1..j2); a line without wet cells forms no
// mean and takes the pressure of the reference cell, with a warning.
double LinePressure(const BlockRecord& r, int i, const char* side, double referenceCellPressure)
{
    double sum = 0.0;
    long n = 0;
    for (int j = r.j1; j <= r.j2; ++j)
        for (int c = BottomCellOfColumn(i, j); c > 0; c = Ccellt[c]) sum += Pres[c], ++n;
    if (n > 0) return sum / double(n);
    AppendToLog("Warning in surface computation: block %d has no wet cells on grid line %d, its %s pressure "
                "is that of the reference cell\n",
                ProcessRank + 1, i, side);
    return referenceCellPressure;
}

// Inlet pressure: the bottom cell of the F 317 column on the first grid line, else the line mean.
double InletPressure(const BlockRecord& r, double referenceCellPressure)
{
    const int j = BlockInletPressureColumn[ProcessRank + 1];
    if (j == 0) return LinePressure(r, r.i1, "inlet", referenceCellPressure);
    if (j < 0 || j > NoGridLinesJ + 1)
        FatalExit(1, nullptr, "Error for F 317 in control: column %d of block %d, the grid has columns 0 to %d\n", j,
                  ProcessRank + 1, NoGridLinesJ + 1);
    return Pres[BottomCellOfColumn(r.i1, j)];
}

// Outlet pressure: the reference cell's with F 318, else the mean over the last grid line.
double OutletPressure(const BlockRecord& r, double referenceCellPressure)
{
    if (BlockOutletPressureFlag[ProcessRank + 1] != 0) return referenceCellPressure;
    return LinePressure(r, r.i2, "outlet", referenceCellPressure);
}

void BarrierIfRunningUnderMPI()
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    if (initialised) MPI_Barrier(MPI_COMM_WORLD);
}

// Waits for one pair of the chain; any other number of values ends the job.
void WaitForPair(MPI_Request& request, int from)
{
    MPI_Status status;
    MPI_Wait(&request, &status);
    int values = 0;
    MPI_Get_count(&status, MPI_DOUBLE, &values);
    if (values != 2)
        FatalExit(1, " Error in surface computation",
                  "Error in surface computation: the message with tag %d from process %d holds %d values, expected %d\n",
                  TagReference, from, values, 2);
}

// Every process below the last L sends (inlet, outlet) to L and gets back L's level and the
// pressure P_L + sum over k = i..L-1 of (outlet_k - inlet_(k+1)). Receives are posted before
// any send. Returns the last pair sent or received (the own pair with one process).
std::array<double, 2> ChainThroughLastProcess(double inlet, double outlet, double& pressure, double& level)
{
    std::array<double, 2> pair = {inlet, outlet};
    const int last = ProcessCount - 1;
    if (last < 1) {
        BarrierIfRunningUnderMPI();
        return pair;
    }
    if (ProcessRank == last) {
        std::vector<double> pairs(3 * std::size_t(last));   // room for one value more than expected
        std::vector<MPI_Request> requests(last, MPI_REQUEST_NULL);
        for (int i = 0; i < last; ++i)
            MPI_Irecv(&pairs[3 * i], 3, MPI_DOUBLE, i, TagReference, MPI_COMM_WORLD, &requests[i]);
        for (int i = 0; i < last; ++i) WaitForPair(requests[i], i);
        MPI_Barrier(MPI_COMM_WORLD);
        double v = pressure;
        for (int i = last - 1; i >= 0; --i) {
            const double nextInlet = i + 1 == last ? inlet : pairs[3 * (i + 1)];
            v = v + pairs[3 * i + 1] - nextInlet;
            pair = {v, level};
            MPI_Send(pair.data(), 2, MPI_DOUBLE, i, TagReference, MPI_COMM_WORLD);
        }
        return pair;
    }
    double in[3] = {0.0, 0.0, 0.0};
    MPI_Request request = MPI_REQUEST_NULL;
    MPI_Irecv(in, 3, MPI_DOUBLE, last, TagReference, MPI_COMM_WORLD, &request);
    MPI_Send(pair.data(), 2, MPI_DOUBLE, last, TagReference, MPI_COMM_WORLD);
    MPI_Barrier(MPI_COMM_WORLD);
    WaitForPair(request, last);
    pressure = in[0];
    level = in[1];
    return {in[0], in[1]};
}

// The reference step shared by both forms; `level` and `pressure` are ZRef and PresRef, or
// GlobZRef and GlobPresRef. Returns the two reference cells.
std::array<int, 2> FindReference(Form form, double& level, double& pressure)
{
    CheckProcessCount();
    Pres[0] = 0.0;                       // a missing cell reads as pressure 0
    const BlockRecord& r = BlockRecords[1];
    ChooseReferenceColumn(form, r);
    int top = TopCellOfColumn(iPres, jPres);
    const int top2 = ReferenceCell2 != 0 ? TopCellOfColumn(iPres2, jPres2) : 0;
    ZRef2 = 0.0;
    if (form == Form::Update) PresRef2 = 0.0;
    if (top == 0 && FreeSurfaceMethod != 3 && SurfaceRefGroup == -1) DryReferenceColumn();

    ++SurfaceUpdates;
    SurfaceUpdateTimeOld = SurfaceUpdateTime;
    SurfaceUpdateTime = stime;
    FindReferenceGroup(top);
    if (top == 0 && SurfaceRefGroup >= 1) top = GroupReferenceCell();
    if (top == 0 && FreeSurfaceMethod != 3)
        FatalExit(-5, nullptr, "Error 2 in Surface update, reference cell is dry\n");

    SetReferenceLevel(level, top);
    pressure = ReferencePressure(top);
    SetSecondReference(top2);
    ApplyTimeSeries(level, top2);
    if (DebugLetter == 'D')
        AppendToLog("In surface generation, iSurfLocal = %d, iSurfLocal2 = %d, ZRef = %lg, ZRef2 = %lg\n", top, top2,
                    level, ZRef2);

    const double inlet = InletPressure(r, Pres[top]), outlet = OutletPressure(r, Pres[top]);
    if (DebugLetter == 'D') AppendToLog("Surface, avpres = %lf %lf\n", inlet, outlet);
    const std::array<double, 2> pair = ChainThroughLastProcess(inlet, outlet, pressure, level);
    if (DebugLetter == 'D')
        AppendToLog(form == Form::Update ? "Surface MPI place 3, values %lf %lf, PresRef, ZRef = %lf %lf\n"
                                         : "Surface MPI place 3, values %lf %lf, GlobPresRef, GlobZRef = %lf %lf\n",
                    pair[0], pair[1], pressure, level);
    return {top, top2};
}

}  // namespace

void UpdateSurfaceReference()
{
    const std::array<int, 2> cells = FindReference(Form::Update, ZRef, PresRef);
    iSurfLocal = cells[0];
    iSurfLocal2 = cells[1];
}

void ComputeSurfaceReference() { FindReference(Form::Regenerating, GlobZRef, GlobPresRef); }

// Level of a timei column at stime: linear between the rows around it, extrapolated from rows
// 0 and 1 before the first row, the last row's value after the last row.
double TimeSeriesLevel(const double* levels, int n)
{
    if (n == 1 || stime > TimeiTimes[n - 1]) return levels[n - 1];
    int k = 1;
    while (k < n && !(TimeiTimes[k] > stime)) ++k;
    const int m = std::min(k, n - 1);
    const double w = std::max(TimeiTimes[m] - stime, 0.0) / (TimeiTimes[m] - TimeiTimes[m - 1] + 1e-20);
    return w * levels[m - 1] + (1.0 - w) * levels[m];
}
