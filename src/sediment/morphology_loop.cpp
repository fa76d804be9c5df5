// Task S, the transient morphology loop: per time step the flow passes, the suspended-sediment
// equation of every grain size with the bed source built here, the bed-layer update, the grid
// update (or the accumulation of the bed change in NodePlanes[1]) and the sediment mass accounts.
#include "sediment/morphology_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <omp.h>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "frame/task_driver.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "output/timeo_monitor.h"
#include "physics/boundary.h"
#include "physics/eddy_viscosity.h"
#include "physics/discharge_groups.h"
#include "sediment/bed_concentration_formulas.h"
#include "sediment/bed_concentration_rijn.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_account_logs.h"
#include "sediment/sediment_accounts.h"
#include "sediment/sediment_pass_discharges.h"
#include "sediment/sediment_steps.h"
#include "sediment/suspended_sediment_coefficients.h"
#include "sediment/suspended_sediment_inflow.h"
#include "sediment/suspended_sediment_solver.h"
#include "solver/equation_system.h"
#include "solver/multi_neighbour_coefficients.h"
#include "solver/surface_fluxes.h"
#include "surface/column_quantities.h"

namespace {

// Discharge groups are numbered from 1, so the loops over GroupDischarge and DischargeGroups run
// 1..NoGroups and leave index 0 alone.
constexpr int NoGroups = 9;
// Times a grain diameter in m this is the shear below which AvailableMaterial treats the grain as
// armour. A 0.01 m grain gives 4.86 N/m2, which with tau = 300 Ck is a Ck of about 0.016.
constexpr double ArmourShearPerDiameter = 485.595;   // 0.03 x 1.65 x 9810, N/m3

double ActiveLayerInUse = 0.0;           // active-layer thickness of the run, m
int PassCount = 1;                       // flow passes per step (G 25)
// Solve points the global Cf at one size's concentrations, so the pointer found at entry is kept
// here and ChangeBed puts it back before the bed update.
double* EntryCf = nullptr;               // Cf as the loop found it
std::vector<double> StartBed;            // node bed levels at the start of the task, [i][j] by NodeSlot

// One size with F 37 1 or 2 takes the single-size equation (Cap, Csource); every other case the
// per-size rows.
bool SingleSizeForms() { return NoSizes == 1 && FlagTSC <= 2; }

// Blocks of another kind or on a multigrid level are passed over, both by ForEachGridColumn and by
// the F 310 2 treatment in SetInitialBed.
bool GridBlock(const BlockRecord& r) { return r.kind == 0 && r.mgLevel == 0; }

// The columns of block r whose four corner nodes lie inside the structured tables.
int FirstColumnI(const BlockRecord& r) { return std::max(r.i1, 1); }
// Column i lies between node lines i-1 and i. Starting at 1 keeps i-1 at 0 or above, and ending at
// NoGridLinesI + 1 stays on the last line that RecordStartBed stores.
int LastColumnI(const BlockRecord& r) { return std::min(r.i2, NoGridLinesI + 1); }
int FirstColumnJ(const BlockRecord& r) { return std::max(r.j1, 1); }
int LastColumnJ(const BlockRecord& r) { return std::min(r.j2, NoGridLinesJ + 1); }

// f(i, j) for those columns of every grid block, block by block, i outer.
template <class F>
void ForEachGridColumn(const F& f)
{
    for (int k = 1; k <= NoBlocks && k < MaxBlockRecords; ++k) {
        const BlockRecord& r = BlockRecords[k];
        if (!GridBlock(r)) continue;
        for (int i = FirstColumnI(r); i <= LastColumnI(r); ++i)
            for (int j = FirstColumnJ(r); j <= LastColumnJ(r); ++j) f(i, j);
    }
}

// Row by row with NoGridLinesJ + 2 places per row, because j runs from 0 to NoGridLinesJ + 1. With
// NoGridLinesJ = 10, node (2, 3) is slot 2 x 12 + 3 = 27. RecordStartBed and TotalBedLevelChange
// must both use this numbering.
std::size_t NodeSlot(int i, int j) { return std::size_t(i) * std::size_t(NoGridLinesJ + 2) + std::size_t(j); }

// The grid follows the bed (F 255 0, 1 or 3) in a run that computes the flow; otherwise the bed
// change accumulates at the nodes.
bool MovesGridWithTheBed()
{
    // UpdateGrid picks its path by this test, and the entry check against fixed-level grid
    // algorithms uses the same one, so the two must keep agreeing about when the grid moves.
    return Hydrostatic != 2 && (GridUpdateMethod == 0 || GridUpdateMethod == 1 || GridUpdateMethod == 3);
}

// Bounds every loop over sizes to the per-size tables: a negative NoSizes gives empty loops, and
// one beyond the slots stops at MaxSizeSlots - 1. Sizes count from 1; slot 0 of conc holds the sum
// over the sizes.
int SizeCount() { return std::clamp(NoSizes, 0, MaxSizeSlots - 1); }

// The layer whose fractions feed the bed source: layer 1 of the two-layer bed, else the top layer.
int SourceLayer(int b)
{
    if (NoBedLayers == 2 || !BtopLayer) return 1;
    return std::clamp(BtopLayer[b], 0, NoBedLayers - 1);
}

bool Immobile(int n, double tau)
{
    // A size beyond the Cohesion table counts as having none, and zero cohesion never holds a
    // grain. With Cohesion 0.5 a shear of 0.3 leaves the size immobile and 0.6 does not. Both bed
    // treatments, FixBottomCells and SetBedSources, ask this.
    const double cohesion = n < MaxCohesionSizes ? Cohesion[n] : 0.0;
    return cohesion > 1e-10 && tau < cohesion;
}

[[noreturn]] void RefuseService(const char* format, int value, const char* routine)
{
    // The format must take exactly one int. Callers such as ApplySlopeTransport call the service
    // pointer right after their check without an else, so control must not come back from here.
    char dataSet[96];
    std::snprintf(dataSet, sizeof dataSet, format, value);
    SedimentStepNotAvailable(routine, dataSet);
}

// ---- A. Start -----------------------------------------------------------------------------

void SetWholeActiveRanges()
{
    // Numbering starts at 1; index 0 stands for "no cell" in the neighbour tables. Multigrid-level
    // blocks are made inactive although the cell range spans the whole grid.
    FirstCell = FirstSurface = FirstBedCell = 1;
    LastCell = NoCells;
    LastSurface = NoSurfaces;
    LastBedCell = NoBedCells;
    for (int k = 1; k <= NoBlocks && k < MaxBlockRecords; ++k)
        BlockRecords[k].active = BlockRecords[k].mgLevel == 0 ? 1 : 0;
}

// A run without a flow driver (Hydrostatic 2 after task R) finds no discharge in force yet (-1):
// the inflow of the first step, which with inspace concentrations takes the discharge in force,
// then gets the discharges that the accounts give every later step.
void SetMissingGroupDischarges()
{
    // One negative discharge is enough: the call takes no group number, so it is made once and the
    // search ends there.
    for (int g = 1; g <= NoGroups; ++g)
        if (GroupDischarge[g] < 0.0) {
            SetUnratedGroupDischarges(HUGE_VAL);
            return;
        }
}

int LargestBlockPass()
{
    // Starting from 1 makes every step run the flow driver at least once, even without block pass
    // entries. Entries 1, 3 and 2 give three passes.
    int n = 1;
    for (int k = 1; k <= NoBlockPassEntries && k < MaxBlockPassEntries; ++k) n = std::max(n, BlockPass[k]);
    return n;
}

// ---- B. Entry checks ----------------------------------------------------------------------

void CheckEntry()
{
    if (FracresRead == 0 && NoNDataSets <= 0 && BedLayersGiven == 0)
        FatalExit(-8, nullptr,
                  "Error in input data: it is necessary to specify the grain size distribution\n"
                  "on the bed. This is done with an N data set in the control file or with a \n"
                  "fracres file read with the F 2 O option\n\n");
    if (FlagTSC == 0)
        FatalExit(-9, nullptr,
                  "In FLUMO 2 you have to specify a value on the F 37 data set \n"
                  "in the control file to compute sediment transport\n\n");
    if (NoOutputEvents > 0) CreateEmptyTimeo();
    // TimeStep divides the storage terms and the bed-material limits of every step, so a run
    // without one has to end here, before the first equation is built.
    if (TimeStep < 1e-8)
        FatalExit(-7, nullptr,
                  "Error in control file. To do a transient sediment computation you have\n"
                  "to include a time step in the control file, for example by using the \n"
                  "F 33 data set\n\n");
    if (NoSizes > 49) FatalExit(1, nullptr, "Error- Increase nsm in utsc.c and recompile\n");
}

void LogRelaxationAndGroups()
{
    AppendToLog("Relaxation: %lf %lf %lf %lf\n", RelaxationFactor[1], RelaxationFactor[4], RelaxationFactor[5],
                RelaxationFactor[6]);
    for (int g = 1; g <= NoGroups; ++g)
        if (DischargeGroups[g].discharge > 1e-20)
            AppendToLog("Discharge group %d: Discharge = %lf, Area = %lf\n", g, DischargeGroups[g].discharge,
                        DischargeGroups[g].area);
}

// ---- C. Initial bed -----------------------------------------------------------------------

double NodeMean(double (*value)(int i, int j), int i, int j)
{
    // Column (i, j) has its corners at nodes i-1, i and j-1, j. Callers therefore need i and j of
    // at least 1, which ForEachGridColumn ensures.
    return 0.25 * (value(i, j) + value(i - 1, j) + value(i, j - 1) + value(i - 1, j - 1));
}
double NodeBed(int i, int j) { return ColumnLevels[i][j][1]; }
// NodePlanes[3] is the non-erodible level, so this is the sediment thickness at a node. It can be
// negative where that level lies above the bed, which is why SetInitialBedCell cuts the thickness
// at 0 before filling the layers.
double NodeSediment(int i, int j) { return ColumnLevels[i][j][1] - NodePlanes[3][i][j]; }

double TotalLayerThickness(int b)
{
    double J = 0.0;
    for (int l = 0; l < NoBedLayers; ++l) J += LayerThickness(l, b);
    return J;
}

// F 310 1: the layers are made to add up to the sediment thickness d.
void FitLayersToThickness(int b, double d, double J)
{
    // A shortage goes wholly into layer 0. An excess is taken from layer 0 upward, emptying each
    // layer before the next is touched: with d = 1.0 and layers of 0.3 and 1.2, the excess of 0.5
    // clears layer 0 and the remaining 0.2 brings layer 1 to 1.0.
    if (J < d) {
        LayerThickness(0, b) += d - J;
        return;
    }
    double excess = J - d, remaining = J;
    // remaining is the thickness not yet visited; once it is practically 0 there is nothing left
    // to take from, and the loop stops.
    for (int l = 0; l < NoBedLayers && remaining >= 1e-10; ++l) {
        double& t = LayerThickness(l, b);
        if (t > excess) {
            t -= excess;
            return;
        }
        excess -= t;
        remaining -= t;
        t = 0.0;
    }
}

void SetPorosityFromGrading(int b)
{
    // m and V are the mean and variance of log2 of the grain size, weighted by the fractions. They
    // are not divided by the sum of the fractions, so the fractions must add up to 1, and every
    // GrainSize must be positive. Equal halves of 1 mm and 4 mm lie one unit either side of the
    // mean, so V = 1 and the solid fraction is 0.70. Layers above BtopLayer keep the SolidFraction
    // set by the caller.
    for (int l = BtopLayer[b]; l >= 0; --l) {
        double m = 0.0, V = 0.0;
        for (int s = 1; s <= SizeCount(); ++s) m += std::log2(GrainSize[s]) * LayerFraction(l, s, b);
        for (int s = 1; s <= SizeCount(); ++s) {
            const double x = std::log2(GrainSize[s]) - m;
            V += x * x * LayerFraction(l, s, b);
        }
        BsolidFraction[l][b] = SizeCount() == 0 ? 0.64 : std::clamp(0.64 + 0.06 * V, 0.05, 0.99);
    }
}

void SetInitialBedCell(int b, int i, int j)
{
    const bool layersRead = FracresRead > 0 || BedLayersGiven > 0;
    Bedmove[b] = 0.0;
    if (BthicknessDefect) BthicknessDefect[b] = 0.0;
    if (FlagTSC == 3 && BtopLayer) BtopLayer[b] = NoBedLayers - 1;
    const double d = NodeMean(NodeSediment, i, j);
    if (!layersRead) {
        // The active layer is filled first and layer 0 takes the rest. With an active layer of 0.1
        // m, a sediment thickness of 0.5 gives 0.1 and 0.4, one of 0.04 gives 0.04 and 0, and a
        // negative one gives 0 for both.
        LayerThickness(1, b) = std::min(ActiveLayerInUse, std::max(d, 0.0));
        LayerThickness(0, b) = std::max(d - LayerThickness(1, b), 0.0);
        for (int s = 1; s <= SizeCount(); ++s) LayerFraction(1, s, b) = LayerFraction(0, s, b) = GrainFraction[0][s];
    }
    // This comes after BtopLayer and the fractions of an unread bed have been set, since the
    // grading formula reads both. Every layer first gets SolidFraction, then PorosityMode -1
    // replaces it for the layers up to the top one.
    if (FlagTSC == 3 && BsolidFraction) {
        for (int l = 0; l <= NoBedLayers; ++l) BsolidFraction[l][b] = SolidFraction;
        if (PorosityMode == -1 && BtopLayer) SetPorosityFromGrading(b);
    }
    if ((GridUpdateMethod == 3 || FlagTSC == 3) && BinitialLevel) BinitialLevel[b] = NodeMean(NodeBed, i, j);
    if (NoBedLayers > 2 && !layersRead) {
        const double t = LayerThickness(0, b) / (NoBedLayers - 1);
        for (int l = 0; l <= NoBedLayers - 2; ++l) {
            LayerThickness(l, b) = t;
            for (int s = 1; s <= SizeCount(); ++s) LayerFraction(l, s, b) = LayerFraction(1, s, b);
        }
    }
    if (FracresRead == 1 && LayerThickness(NoBedLayers - 1, b) > ActiveLayerInUse)
        FatalExit(-45, nullptr, "Error in reading fracres file. Top layer larger then coarsest\ngrain size at i,j=%d %d\n",
                  i, j);
    if (LayerThickness(1, b) < 0.0) FatalExit(-44, nullptr, "Error, startup, negative bed layer at i,j=%d %d\n", i, j);
    if (!layersRead) return;
    const double J = TotalLayerThickness(b);
    // Relative misfit of the layers against the grid. With d = 1.0 a layer sum of 1.2 gives 0.2 /
    // 2.21 = 0.09 and passes, while 1.25 gives 0.11 and does not. The 0.01 keeps the division
    // defined when both are 0 and lets millimetre differences on a bare bed pass.
    if (std::fabs(d - J) / (d + J + 0.01) <= 0.1) return;
    if (ThicknessCheckMode == 0)
        FatalExit(-8, nullptr,
                  "\nError for cell no. %d, i = %d, j = %d: The sediment thickness computed\n"
                  "from the difference between the grid bed level and the koordina file\n"
                  "is %lf meters. The sum of the thickness of the bed sediment layers is %lf meters\n"
                  "The reason for the error is lack of correspondence between the information\n"
                  "in the files: fracres, bedres, koomin and the unstruc/koordina.\n"
                  "The problem can be solved by using F 310 1 or 2 in the control file\n\n",
                  b, i, j, d, J);
    // Mode 2 leaves the layers as read: SetInitialBed moves the non-erodible level to match them
    // once every column has been handled.
    if (ThicknessCheckMode == 1) FitLayersToThickness(b, d, J);
}

// F 310 2: the non-erodible level of every node follows from the layers of its columns.
void SetNonErodibleLevelsFromLayers(const BlockRecord& r)
{
    // The loop runs over nodes, one line before the first column, because node (i, j) is shared by
    // columns i, i+1 and j, j+1.
    for (int i = FirstColumnI(r) - 1; i <= std::min(r.i2, NoGridLinesI); ++i)
        for (int j = FirstColumnJ(r) - 1; j <= std::min(r.j2, NoGridLinesJ); ++j) {
            double sum = 0.0, count = 0.0;
            for (int di = 0; di <= 1; ++di)
                for (int dj = 0; dj <= 1; ++dj) {
                    const int b = pointbed[i + di][j + dj];
                    if (b <= 0 || b > NoBedCells) continue;
                    sum += TotalLayerThickness(b);
                    count += 1.0;
                }
            // The mean thickness of the columns around the node is laid below its bed level:
            // totals of 2 and 3 m put the plane 2.5 m down. With no column around it the sum is 0,
            // the small term avoids 0 / 0, and the plane falls on the bed level itself.
            NodePlanes[3][i][j] = ColumnLevels[i][j][1] - sum / (count + 1e-10);
        }
}

void SetInitialBed()
{
    ForEachGridColumn([](int i, int j) {
        const int b = pointbed[i][j];
        if (b > 0 && b <= NoBedCells) SetInitialBedCell(b, i, j);
    });
    // A node needs the layers of up to four columns, so this waits until the loop above has filled
    // every bed cell.
    if (ThicknessCheckMode == 2 && (FracresRead > 0 || BedLayersGiven > 0))
        for (int k = 1; k <= NoBlocks && k < MaxBlockRecords; ++k)
            if (GridBlock(BlockRecords[k])) SetNonErodibleLevelsFromLayers(BlockRecords[k]);
}

// ---- D. Start log -------------------------------------------------------------------------

void WriteStartLog()
{
    double volume = 0.0;
    for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) volume += Volume[c];
    AppendToLog("\n ***** In morphology_tsc **********\n\n");
    AppendToLog("FlagTSC = %d, Hydrostatic = %d, NoBlocks = %d, iterGlobalMax = %d\n", FlagTSC, Hydrostatic, NoBlocks,
                iterGlobalMax);
    AppendToLog("Volume of geometry: %20.14e qubic meters\n", volume);
    AppendToLog("Bed concentration flags: %d %d %d %d %d %d\n", BedConcentrationFlags[0], BedConcentrationFlags[1],
                BedConcentrationFlags[2], BedConcentrationFlags[3], BedConcentrationFlags[4], BedConcentrationFlags[5]);
}

void PrepareFirstStep()
{
    // This clearing must stay after RecordBedLayerMassStart in the start sequence; done earlier,
    // the starting mass would be counted without the fractions of layer 1.
    if (BedConcentrationFlags[0] == 2)
        for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b)
            for (int k = 0; k <= SizeCount(); ++k) LayerFraction(1, k, b) = 0.0;
    // With several sizes slot 0, the sum, is cleared too; CopyConcentrationsToOld starts at size 1
    // and would not set it.
    const int first = NoSizes == 1 ? 1 : 0;
    for (int s = first; s <= SizeCount(); ++s)
        for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) conc_old[s][c] = 0.0;
}

// ---- E. One time step ---------------------------------------------------------------------

void SetQuietIteration()
{
    // Without a debug letter D or E the talking steps are 1 to 9, then 10, 20 up to 90, the last
    // step, and every multiple of ResultsInterval.
    const bool verbose = DebugLetter == 'D' || DebugLetter == 'E' || Iter < 10 || Iter == iterGlobalMax ||
                         (Iter < 100 && Iter % 10 == 0) || (ResultsInterval > 0 && Iter % ResultsInterval == 0);
    QuietIteration = verbose ? 0 : 1;
}

// The O record in force: the first whose time lies below stime, else the last.
const TimeiOutputEvent& OutputEventInForce()
{
    // Needs at least one O record, since the fallback reads entry n - 1; AppendMonitoringLine
    // returns before calling it when there is none.
    const int n = std::min(NoOutputEvents, MaxOutputEvents);
    for (int e = 0; e < n; ++e)
        if (TimeiOutputEvents[e].time < stime) return TimeiOutputEvents[e];
    return TimeiOutputEvents[n - 1];
}

void AppendMonitoringLine()
{
    if (NoOutputEvents <= 0 || ProcessRank != 0 || stime < TimeiOutputEvents[0].time) return;
    // Step 2 passes this test whatever the interval, even an interval of 0. The line is written at
    // the start of a step, before the flow passes, so it shows the state the previous step left.
    if (!(TimeoInterval > 0 && Iter % TimeoInterval == 0) && Iter != 2) return;
    FILE* f = std::fopen("timeo", "a");
    if (!f) FatalExit(-3, nullptr, "cannot open file 'timeo' \n");
    std::fprintf(f, "%10.4e ", stime);
    const TimeiOutputEvent& e = OutputEventInForce();
    for (int k = 0; k < std::min(e.count, MaxEventItems); ++k) {
        const int i = e.gridI[k], j = e.gridJ[k];
        const bool node = i >= 0 && i <= NoGridLinesI && j >= 0 && j <= NoGridLinesJ;
        // Items outside the node tables are left out rather than written as a blank or zero, so
        // the number of columns in a line can be smaller than the number of items asked for.
        if (e.letter[k] == 'h' && node) std::fprintf(f, "%10.6e ", ColumnLevels[i][j][NoLevels]);
        if (e.letter[k] == 'z' && node) std::fprintf(f, "%10.6e ", ColumnLevels[i][j][1]);
        if (e.letter[k] == 'f')
            std::fprintf(f, "Cont: B I O R %10.6e %10.6e %10.6e %10.6e\n", BedChangeMass, InflowMass, OutflowMass,
                         MaxResidual[4]);
    }
    std::fputc('\n', f);
    std::fclose(f);
}

void CopyConcentrationsToOld()
{
    for (int s = 1; s <= SizeCount(); ++s)
        for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) conc_old[s][c] = conc[s][c];
}

void TakeTimeStepFromTimei()
{
    // Takes the first record whose time is not below stime, and the last one once stime has passed
    // them all. With times 0, 100 and 200, stime 100 takes the second record, 150 the third and
    // 500 also the third. The search relies on ascending times.
    if (TimeiStepFromFile != 1 || NoTimeiSteps <= 0 || !TimeiTimes) return;
    const int last = NoTimeiSteps - 1;
    int r = 0;
    while (r < last && TimeiTimes[r] < stime) ++r;
    TimeStep = TimeiTimeStep[r];
}

void RefreshGroupAreas()
{
    // With Hydrostatic 2 no flow solver runs, and this sum of the surface areas is all the flow
    // part of the step does. Groups without discharge keep their area.
    for (int g = 1; g <= NoGroups; ++g) {
        DischargeGroup& d = DischargeGroups[g];
        if (std::fabs(d.discharge) <= 1e-20) continue;
        const int n = GroupSurfaceCount(d);
        double area = 0.0;
        for (int k = 0; k < n; ++k) area += Farea[d.surfaces[k]];
        d.area = area;
    }
}

void RunFlowDriver()
{
    // The first match wins: the modular solver, then the coupled one, then the coarse-grid solver,
    // and only then the choice by Hydrostatic. So CoarseGridLevels above 0 takes precedence over
    // Hydrostatic 2 as well. RefuseMorphologyServicesNotInThisBuild follows the same order to make
    // sure the chosen pointer is set, and the two must be changed together.
    if (ModularSolver == 1) Tasks.waterSolveModular();
    else if (CoupledSolverMode > 0) Tasks.solveFlowCoupled();
    else if (Hydrostatic == 0 && CoarseGridLevels == 0) Tasks.waterSolve();
    else if (CoarseGridLevels > 0) Tasks.solveFlowGridLevels();
    else if (Hydrostatic == 1) Tasks.solveFlowHydrostatic();
    else if (Hydrostatic == 2) RefreshGroupAreas();
    else if (Hydrostatic == 3) Tasks.solveFlow2DSpread();
    else if (Hydrostatic == 4) {
        Tasks.solveFlow2DSpread();
        Tasks.waterSolve();
    }
}

// Flow passes of the step; false when a pass stopped on an error (the results are written).
bool RunFlowPasses()
{
    for (int p = 1; p <= PassCount; ++p) {
        // The flow passes work on the range of their own group, so RunStep has to call
        // SetSedimentRange afterwards, before any sediment loop uses FirstCell and LastCell.
        SetActiveRangeForGroup(p);
        RunFlowDriver();
        if (StopFlag == 1) {
            std::snprintf(OutputTitle, sizeof OutputTitle, "Written from morphology due to error");
            CallWriteResults();
            return false;
        }
    }
    return true;
}

void SetSedimentRange()
{
    if (MorphologyRegion == 0) {
        SetWholeActiveRanges();
        return;
    }
    if (MorphologyRegion == -1) {
        // FirstCell 0 marks a range not yet begun, so the first nested block found is passed with
        // true and the later ones with false. The entry check for MorphologyRegion -1 guarantees
        // at least one nested block; without one the range would stay unset.
        FirstCell = 0;
        for (int k = 1; k <= NoBlocks && k < MaxBlockRecords; ++k) {
            BlockRecord& r = BlockRecords[k];
            r.active = r.nestLevel > 0 ? 1 : 0;
            if (r.active) AddBlockToActiveRange(r, FirstCell == 0);
        }
        return;
    }
    for (int k = 1; k <= NoBlocks && k < MaxBlockRecords; ++k) BlockRecords[k].active = k == MorphologyRegion ? 1 : 0;
    const BlockRecord& r = BlockRecords[std::clamp(MorphologyRegion, 1, MaxBlockRecords - 1)];
    FirstCell = r.firstCell, LastCell = r.lastCell;
    FirstSurface = r.firstSurface, LastSurface = r.lastSurface;
    FirstBedCell = r.firstBedCell, LastBedCell = r.lastBedCell;
}

// F: a small rotation of the near-bed velocity toward the bed-slope direction, for the
// coefficients only; the velocities are restored afterwards.
void CorrectNearBedVelocities()
{
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        // The velocities are saved before the no-shear exit below, because the restoring loop
        // copies back every bottom cell, including those that were not rotated.
        Cu_old[c] = Cu[c];
        Cv_old[c] = Cv[c];
        const double tau = Ck[c] > 0.0 ? 300.0 * Ck[c] : 0.0;
        // Ratio of the bed shear to the critical shear of size 1. Ck = 0.01 gives tau = 3; with a
        // critical Shields number of 0.047, a 1 mm grain and density 2.65 the critical shear is
        // 0.76 and the ratio 3.9, so the factor pow(ratio, -0.5) is about 0.5. More shear means
        // less turning.
        double ratio = tau / (std::fabs(CriticalShields) * GrainSize[1] * (SedimentDensity - 1.0) * 9810.0);
        if (SlopeTransportMode == 10) {
            // Mode 10 swaps the diameter: dividing out GrainSize[1] and putting in the larger of
            // the last size and the mean of layer 1.
            double mean = 0.0;
            for (int s = 1; s <= SizeCount(); ++s) mean += GrainSize[s] * LayerFraction(1, s, b);
            ratio *= GrainSize[1] / std::max(GrainSize[SizeCount()], mean);
        }
        if (!(ratio > 0.0)) continue;                   // no shear: no rotation (and no infinity)
        const int f = Csurfb[c];
        const double nx = Fnormalx[f], ny = Fnormaly[f], nz = Fnormalz[f];
        const double a = std::pow(ratio, -0.5) * SlopeTransportFactor * std::sqrt(std::max(0.0, 1.0 - nz * nz));
        const double u = Cu[c], v = Cv[c];
        // Sine of the angle from the horizontal part of the bed normal to the velocity, taken from
        // their cross product. The small term keeps it 0 for a level bed or still water instead of
        // 0 / 0.
        const double sine = (nx * v - ny * u) / (std::sqrt((u * u + v * v) * (nx * nx + ny * ny)) + 1e-30);
        // A first-order rotation: both lines use the saved components, so the second does not see
        // the already changed Cu. With the normal leaning toward +x and a velocity of (0, 1) the
        // sine is 1 and the result is (a, 1), turned toward the down-slope side.
        Cu[c] += sine * a * Cv_old[c];
        Cv[c] -= sine * a * Cu_old[c];
    }
    // Fluxes and transport coefficients are rebuilt while the turned velocities are in place. This
    // has to precede AddTransientTerms, which sums these coefficients into the central one.
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    SetScalarTransportCoefficients(FirstSurface, LastSurface);
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        Cu[c] = Cu_old[c];
        Cv[c] = Cv_old[c];
    }
}

// The central coefficient takes the list entries of the sides facing several cells (F 137), whose
// own coefficients are 0.
void AddTransientTerms()
{
    const int first = std::max(FirstCell, 1);
    const bool lists = MultiNeighbourListsPresent();
    if (SingleSizeForms()) {
        for (int c = first; c <= LastCell; ++c) {
            // Implicit storage term: water mass of the cell per time step, 200 for 2 m3 and 10 s.
            // The same m goes into the central coefficient and, times the old concentration, into
            // the source, so a cell without exchange keeps its concentration.
            const double m = 1000.0 * Volume[c] / TimeStep;
            Cap[c] = m + Cae[c] + Caw[c] + Cab[c] + Cat[c] + Can[c] + Cas[c];
            if (lists) Cap[c] += MultiNeighbourListSum(c, false);
            // The source is assigned, not added to, so inflow and connection sources must come
            // after this routine.
            Csource[c] = m * conc_old[1][c];
        }
        return;
    }
    for (int s = 1; s <= SizeCount(); ++s)
        for (int c = first; c <= LastCell; ++c) {
            const double m = 1000.0 * Volume[c] / TimeStep;
            // The horizontal coefficients are shared by all sizes; only the vertical pair, the
            // central coefficient and the source exist per size.
            CapSize[s][c] = m + Cae[c] + Caw[c] + CabSize[s][c] + CatSize[s][c] + Can[c] + Cas[c];
            if (lists) CapSize[s][c] += MultiNeighbourListSum(c, false);
            CsourceSize[s][c] = m * conc_old[s][c];
        }
}

// One side of a cell for the drain: its neighbour, its count and lists, and the coefficient of
// the neighbour's opposite side with that side's count and lists.
struct DrainSide {
    const int* neighbour;
    const int* count;
    int* const* firstListed;
    // For the south side this is Can: the coefficient with which the southern neighbour sees the
    // cell to its north.
    const double* opposite;
    const int* oppositeCount;
    int* const* oppositeFirst;
    double* const* oppositeList;
};

// What neighbour n draws on c across its side facing c: its list entry for c when that side faces
// several cells, else the side's own coefficient.
double TowardCell(const DrainSide& d, int n, int c, bool lists)
{
    if (!lists || d.oppositeCount[n] <= 0) return d.opposite[n];
    // Position of c in the neighbour's list, which relies on the listed cells being numbered
    // consecutively: with 120 listed first, cell 122 is entry 2. A cell outside the list draws
    // nothing.
    const int j = c - d.oppositeFirst[n][0];
    return j >= 0 && j < std::min(d.oppositeCount[n], NoLevels) ? d.oppositeList[n][j] : 0.0;
}

// The coefficient by which the bottom cell c is drained: every neighbour's coefficient toward c
// plus the storage term; a side of c facing several cells (F 137) is drained by each of them.
double BottomCellDrain(int c, const double* cab)
{
    const bool lists = MultiNeighbourListsPresent();
    const DrainSide sides[4] = {{Ccells, CnoS, CnbListS, Can, CnoN, CnbListN, CanList},
                                {Ccelln, CnoN, CnbListN, Cas, CnoS, CnbListS, CasList},
                                {Ccellw, CnoW, CnbListW, Cae, CnoE, CnbListE, CaeList},
                                {Ccelle, CnoE, CnbListE, Caw, CnoW, CnbListW, CawList}};
    double d = 1000.0 * Volume[c] / TimeStep;
    for (const DrainSide& side : sides) {
        if (lists && side.count[c] > 0) {
            const int n = std::min(side.count[c], NoLevels);
            for (int j = 0; j < n; ++j) d += side.opposite[side.firstListed[c][0] + j];
        } else if (side.neighbour[c] > 0) {
            d += TowardCell(side, side.neighbour[c], c, lists);
        }
    }
    // The cell above draws on c through its own bottom coefficient. The caller hands in Cab or the
    // per-size row, whichever belongs to the equation being solved.
    if (Ccellt[c] > 0) d += cab[Ccellt[c]];
    return d;
}

void AddConnectionSourcesOf(int equation)
{
    if (NoNestLinks <= 0) return;
    // Size n is equation n + 6, so size 1 is 7 and size 3 is 9. Equation goes back to 7 afterwards
    // because the sediment step runs under that number.
    Equation = equation;
    Need(Steps.addConnectionSources, "AddConnectionSources")();
    Equation = 7;
}

void SetInflowAndBottomCells()
{
    for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b) BboundaryFlux[b] = 0.0;
    if (SingleSizeForms()) {
        SetSedimentInflowSingleSize();
        AddConnectionSourcesOf(7);
        for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b) {
            const int c = Bcellt[b];
            if (c <= 0) continue;
            // At this point the source holds storage and inflow but nothing from the bed. Bpickup
            // keeps that part through the iterations, so that FixBottomCells and SetBedSources can
            // start from it each time instead of piling up bed material.
            Bpickup[1][b] = Csource[c];
            // For FlagTSC 1 Boutflow carries the drain coefficient of the bottom cell, which
            // FixBottomCells reads back.
            if (FlagTSC == 1) Boutflow[1][b] = BottomCellDrain(c, Cab);
        }
        UpdateInflowDischarges(1);
        return;
    }
    for (int n = 1; n <= SizeCount(); ++n) {
        SetSedimentInflowForSize(n);
        AddConnectionSourcesOf(n + 6);
        for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b) {
            const int c = Bcellt[b];
            if (c <= 0) continue;
            Bpickup[n][b] = CsourceSize[n][c];
            if (FlagTSC == 1) Boutflow[n][b] = BottomCellDrain(c, CabSize[n]);
        }
        UpdateInflowDischarges(n);
    }
}

void ClipHighConcentrations()
{
    for (int s = 1; s <= SizeCount(); ++s)
        for (int c = std::max(FirstCell, 1); c <= LastCell; ++c)
            if (conc[s][c] > 0.5) {
                AppendToLog("Warning for unstability in TSC method: \n High sediment concentrationsconc(%d,%d)=%e\n", s,
                            c, conc[s][c]);
                conc[s][c] = 0.5;
            }
}

// ---- G and H. Implicit iterations and available material -----------------------------------

double LayerMass(int b, int l, int n) { return Barea[b] * LayerFraction(l, n, b) * LayerThickness(l, b) * 1000.0; }

int BedCellOf(int cell) { return cell > 0 ? Cbedcell[cell] : 0; }

// H: material of size n that the bed of column b can give in a step, kg of bed volume x 1000.
double AvailableMaterial(int n, int b, int c)
{
    double avail = LayerMass(b, 1, n);
    if (F160Option != 0) {
        // Smoothing over the neighbouring columns with weights 4 for the column itself, 2 per side
        // and 1 per diagonal. Missing columns add neither mass nor weight: 80 in the middle, four
        // sides of 40 and no diagonals give (320 + 320) / 12 = 53.3.
        double sum = 4.0 * avail, weights = 4.0;
        auto add = [&](int column, double w) {
            if (column <= 0) return;
            sum += w * LayerMass(column, 1, n);
            weights += w;
        };
        const int sides[4] = {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]};
        for (int k = 0; k < 4; ++k) add(BedCellOf(sides[k]), 2.0);
        for (int ew : {Ccelle[c], Ccellw[c]})
            for (int k = 0; k < 2; ++k) {
                // A diagonal is looked up through the east or west neighbour first; when that way
                // leads to no cell, it is tried through the south or north one.
                int d = ew > 0 ? (k == 0 ? Ccells[ew] : Ccelln[ew]) : 0;
                if (d <= 0) {
                    const int sn = k == 0 ? Ccells[c] : Ccelln[c];
                    d = sn > 0 ? (ew == Ccelle[c] ? Ccelle[sn] : Ccellw[sn]) : 0;
                }
                add(BedCellOf(d), 1.0);
            }
        avail = sum / weights;
    }
    if (NoBedLayers > 2) {
        const double tau = 300.0 * Ck[c];
        for (int l = 2; l <= NoBedLayers; ++l) {
            // A layer with more than 1 % of size 1 or 2 that the present shear cannot move stops
            // the sum, so neither that layer nor the ones after it in the loop count as available.
            const bool armour1 = LayerFraction(l, 1, b) > 0.01 && tau < GrainSize[1] * ArmourShearPerDiameter;
            const bool armour2 =
                NoSizes >= 2 && LayerFraction(l, 2, b) > 0.01 && tau < GrainSize[2] * ArmourShearPerDiameter;
            if (armour1 || armour2) break;
            avail += Barea[b] * LayerFraction(l, n, b) * LayerThickness(l, b) * 1000.0;
        }
    }
    return avail;
}

void ClearTinyConcentrations(int s)
{
    // Negative values are below the bound too, so they also become 0 here.
    for (int c = std::max(FirstCell, 1); c <= LastCell; ++c)
        if (conc[s][c] < 1e-30) conc[s][c] = 0.0;
}

// Solves size s in place in conc[s]; false when the concentrations have gone.
bool Solve(int s)
{
    // The solver works on Cf, so it writes straight into conc[s]. Cf keeps pointing there until
    // the next size or until ChangeBed restores EntryCf.
    Cf = conc[s];
    if (SingleSizeForms()) SolveEquation();
    else SolveSuspendedSedimentEquation(s);
    if (!conc || !conc[s]) return false;
    ClearTinyConcentrations(s);
    return true;
}

// FlagTSC 1: the bottom-cell concentration that balances what reaches the cell with what settles,
// limited by the material available; the cell is then held at that value.
void FixBottomCells(int n, bool perSize)
{
    const double* cs = conc[n];
    // Neighbour number 0 means there is no cell, and it must count as zero concentration rather
    // than read slot 0.
    auto at = [cs](int k) { return k > 0 ? cs[k] : 0.0; };
    const double* cat = perSize ? CatSize[n] : Cat;
    const bool lists = MultiNeighbourListsPresent();
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        const double A = Fareaz[Csurfb[c]], w = FallVelocity[n];
        // S is everything that reaches the bottom cell: the neighbours' contributions plus the
        // storage and inflow part saved in Bpickup.
        double S = Can[c] * at(Ccelln[c]) + Cas[c] * at(Ccells[c]) + Caw[c] * at(Ccellw[c]) +
                   Cae[c] * at(Ccelle[c]) + cat[c] * at(Ccellt[c]) + Bpickup[n][b];
        if (lists) S += ListedNeighbourInflow(cs, c);
        const double drain = Boutflow[n][b];
        // eq is the concentration with settling and no pick-up; limit is the one reached when the
        // whole available stock is released, or for an immobile size when nothing settles. The
        // formula value is held between them. With S = 2, drain = 10 and w A 1000 = 10, an
        // immobile size has eq = 0.1 and limit = 0.2, so formula values of 0.05, 0.15 and 0.5 give
        // 0.1, 0.15 and 0.2.
        const double eq = S / (w * A * 1000.0 + drain);
        const double material = perSize ? AvailableMaterial(n, b, c) : Barea[b] * LayerThickness(1, b) * 1000.0;
        const double limit = Immobile(n, 300.0 * Ck[c]) ? S / (drain + 1e-20)
                                                         : (material * SolidFraction / TimeStep + S) / drain;
        const int L = perSize ? SourceLayer(b) : 1;
        double cb = std::max(eq, std::min(limit, Bconc[n][b] * LayerFraction(L, n, b)));
        if (cb < 1e-30) cb = 0.0;
        conc[n][c] = cb;
        if (perSize) {
            // With a central coefficient this large the neighbours vanish against it, and the next
            // solve returns 1e30 cb / 1e30 = cb. The value set in conc above serves when no
            // further solve follows.
            CapSize[n][c] = 1e30;
            CsourceSize[n][c] = 1e30 * cb;
        } else {
            Cap[c] = 1e30;
            Csource[c] = 1e30 * cb;
        }
    }
}

// FlagTSC 2 and 3: the pick-up of the bottom cells, at most what settles plus what the bed holds.
void SetBedSources(int n, bool last)
{
    const bool single = SingleSizeForms();
    for (int b = FirstBedCell; b <= LastBedCell; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        const double A = Fareaz[Csurfb[c]], w = FallVelocity[n];
        // What settles, in the same units as the source. Adding it to the stock limit lets
        // material that arrives during the step be picked up again, so a bed with no stock can
        // still pass its load on.
        const double dep = conc[n][c] * w * A * 1000.0;
        const bool immobile = Immobile(n, 300.0 * Ck[c]);
        double bT = 0.0, cref = 0.0;
        if (single) {
            bT = immobile ? 0.0 : dep + LayerThickness(1, b) * Barea[b] * 1000.0 * SolidFraction / TimeStep;
            // With F304Option 1 the reference is at least the concentration already in the cell,
            // so pick-up balances settling unless the stock limit cuts it. For several sizes,
            // option 2 and above also caps the reference at the formula value without the
            // fraction.
            cref = F304Option == 1 ? std::max(Bconc[1][b], conc[1][c]) : Bconc[1][b];
        } else {
            const int L = SourceLayer(b);
            const double f = LayerFraction(L, n, b);
            if (FlagTSC == 3)
                bT = dep + f * Barea[b] * LayerThickness(L, b) * 1000.0 * LayerSolidFraction(L, b) / TimeStep;
            else
                bT = dep + AvailableMaterial(n, b, c) * SolidFraction / TimeStep;
            if (immobile) bT = 0.0;
            cref = Bconc[n][b] * f;
            if (F304Option >= 1) cref = std::max(cref, conc[n][c]);
            if (F304Option >= 2) cref = std::min(cref, Bconc[n][b]);
        }
        // The smaller of stock and demand. With w A 1000 = 40 and cref = 0.002 the demand is 0.08;
        // if 0.04 settles and the bed can give 0.02, the pick-up is 0.06.
        double P = std::min(bT, w * A * 1000.0 * cref);
        if (!single && P < 1e-30) P = 0.0;
        if (single) Csource[c] = P + Bpickup[1][b];
        else CsourceSize[n][c] = P + Bpickup[n][b];
        // Until the last iteration Bpickup must keep the storage and inflow part, because each
        // pass adds it to the source again. Only then is it replaced by the pick-up itself.
        if (last) Bpickup[n][b] = P;
    }
}

bool SlopeTransportNow(int it, bool modeOne)
{
    // Iterations count from 0, so mode 1 acts in the second one and needs at least two iterations.
    // Mode 3 acts halfway: with 10 iterations at it = 5.
    return (modeOne && SlopeTransportMode == 1 && it == 1) ||
           (SlopeTransportMode == 3 && it == SedimentIterations / 2);
}

void ApplySlopeTransport(int n)
{
    if (!SedimentServices.applyTransverseSlopeTransport)
        RefuseService("F 78 %d", SlopeTransportMode, "ApplyTransverseSlopeTransport");
    SedimentServices.applyTransverseSlopeTransport(n);
}

void RestrictNested()
{
    if (!SedimentServices.restrictNestedSolution) RefuseService("F 261 %d", NestingOption, "RestrictNestedSolution");
    SedimentServices.restrictNestedSolution();
}

// G: SedimentIterations implicit iterations; false when the concentrations have gone.
bool RunImplicitIterations()
{
    const bool perSize = !SingleSizeForms();
    // FlagTSC 1 solves first and then fixes the bottom cells from the new field, which the next
    // solve takes as given. FlagTSC 2 and 3 work the other way round: the pick-up comes from the
    // present concentrations and enters the solve that follows.
    for (int it = 0; it < SedimentIterations; ++it) {
        SetStatusLine("Iter, %d   ", it);
        const bool last = it == SedimentIterations - 1;
        if (FlagTSC == 1 && !perSize) {
            if (!Solve(1)) return false;
            FixBottomCells(1, false);
        } else if (FlagTSC == 1) {
            for (int n = 1; n <= SizeCount(); ++n) {
                if (SlopeTransportNow(it, true)) ApplySlopeTransport(n);
                for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) Csource[c] = 0.0;
                if (!Solve(n)) return false;
                FixBottomCells(n, true);
            }
        } else if (!perSize) {
            SetBedSources(1, last);
            // This follows SetBedSources because that routine assigns the bottom-cell source;
            // anything put there earlier would be overwritten.
            if (SlopeTransportMode == 3 && it == SedimentIterations / 2) ApplySlopeTransport(1);
            if (NestingOption == 12) RestrictNested();
            if (!Solve(1)) return false;
        } else {
            for (int n = 1; n <= SizeCount(); ++n) SetBedSources(n, last);
            for (int n = 1; n <= SizeCount(); ++n) {
                // FlagTSC 3 knows only mode 1; mode 3 has no effect there. The slopeCalled test at
                // the entry repeats these conditions.
                if (FlagTSC == 3 ? (SlopeTransportMode == 1 && it == 1) : SlopeTransportNow(it, true))
                    ApplySlopeTransport(n);
                if (!Solve(n)) return false;
            }
        }
    }
    // Option 2 restricts once, after all iterations, with Cf pointed at each size in turn, whereas
    // option 12 restricts inside the single-size iterations before each solve.
    if (FlagTSC == 2 && NestingOption == 2) {
        for (int n = 1; n <= (perSize ? SizeCount() : 1); ++n) {
            Cf = conc[n];
            RestrictNested();
        }
    }
    return true;
}

void ChangeBed()
{
    if (DebugLetter == 'P') TimingStamps[35] = omp_get_wtime();
    Cf = EntryCf;
    // Cells facing several neighbours take precedence: their presence selects TSC1 whatever
    // FlagTSC is.
    if (MultiNeighbourCells > 0) TSC1(ActiveLayerInUse);
    else if (FlagTSC == 1) UpdateBedLayersContinuity(ActiveLayerInUse);
    else if (FlagTSC == 2) UpdateBedLayersDeposition(ActiveLayerInUse);
    else if (FlagTSC == 3) computeChangeThicknessBedlayers();
    if (DebugLetter == 'D' || DebugLetter == 'P') TimingStamps[36] = omp_get_wtime();
}

void CopyFieldsToOld()
{
    CopyConcentrationsToOld();
    double* const fields[] = {Cu, Cv, Cw, Pres, Ck, Ceps, CinvAp};
    double* const old[] = {Cu_old, Cv_old, Cw_old, Pres_old, Ck_old, Ceps_old, CinvAp_old};
    for (int k = 0; k < 7; ++k) {
        // A field whose current or old array is not allocated is passed over. For the others this
        // also replaces the near-bed velocities that CorrectNearBedVelocities had parked in Cu_old
        // and Cv_old.
        if (!fields[k] || !old[k]) continue;
        for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) old[k][c] = fields[k][c];
    }
}

// F 156 12 holds the run: the results are written as for a stop on error and the run ends.
void HoldForDebugging()
{
    if (PauseFlag == 12) {
        std::snprintf(OutputTitle, sizeof OutputTitle, "Written from morphology due to error");
        CallWriteResults();
        FatalExit(1, nullptr, "Error: the debug hold of F 156 12 ends the morphology run at step %d\n", Iter);
    }
    // 103 lets the present step finish and turns into 12, so the run is held at this point of the
    // next step.
    if (PauseFlag == 103) PauseFlag = 12;
}

// The bed change accumulates in NodePlanes[1] at the four nodes of every wet column.
void AccumulateBedChangeAtNodes()
{
    ForEachGridColumn([](int i, int j) {
        const int bottom = static_cast<int>(ColumnLevels[i][j][0]);
        if (bottom <= 0 || bottom > NoCells) return;
        const int b = Cbedcell[bottom];
        if (b <= 0 || Bcellt[b] <= 0 || std::fabs(Bedmove[b]) <= 1e-12) return;
        // Each column gives a quarter to each corner. An inner node whose four columns all rise by
        // 0.1 m collects 0.1, while a single rising column adds 0.025 to each of its nodes.
        const double q = 0.25 * Bedmove[b];
        NodePlanes[1][i][j] += q;
        NodePlanes[1][i - 1][j] += q;
        NodePlanes[1][i][j - 1] += q;
        NodePlanes[1][i - 1][j - 1] += q;
    });
}

void UpdateGrid()
{
    if (!MovesGridWithTheBed()) {
        // On this path the grid stays as it is, so the step's time is added here, before
        // AccountStep reports.
        stime += TimeStep;
        AppendToLog("Time: %lf seconds\n", stime);
        std::snprintf(StatusLine2, sizeof StatusLine2, "Morphology_tsc, %lf sec.", stime);
        AccumulateBedChangeAtNodes();
        return;
    }
    void (*update)() = GridUpdateMethod == 0   ? SedimentServices.updateBedGridPoints
                       : GridUpdateMethod == 1 ? SedimentServices.updateBedGridPointsByLines
                                               : SedimentServices.updateBedGridPointsAveraged;
    // Indexed by GridUpdateMethod. Entry 2 is empty because MovesGridWithTheBed has already turned
    // that value away.
    static const char* const names[] = {"UpdateBedGridPoints", "UpdateBedGridPointsByLines", "",
                                        "UpdateBedGridPointsAveraged"};
    if (!update) RefuseService("F 255 %d", GridUpdateMethod, names[GridUpdateMethod]);
    update();
}

void SumConcentrations()
{
    for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) {
        double sum = 0.0;
        for (int s = 1; s <= SizeCount(); ++s) sum += conc[s][c];
        conc[0][c] = sum;
    }
}

void AccountStep()
{
    AccountBedAndSuspensionAfterGridUpdate();
    // RunStep added the thickness of layers 0 and 1 before the bed changed; taking off the new
    // thickness less Bedmove leaves the part of the layer change that the bed movement does not
    // explain. From 1.00 to 1.03 with Bedmove 0.03 the step adds 0; with Bedmove 0.05 it adds
    // 0.02. The sum runs over all steps.
    if (BthicknessDefect)
        for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b)
            BthicknessDefect[b] -= LayerThickness(0, b) + LayerThickness(1, b) - Bedmove[b];
    ReportStepAccounts();
}

// One step; false when the loop must return (a stop after a pass or the coefficients, or lost
// concentrations).
bool RunStep()
{
    SetQuietIteration();
    AppendMonitoringLine();
    CopyConcentrationsToOld();
    TakeTimeStepFromTimei();
    if (!RunFlowPasses()) return false;
    if (SurfacePressureMode == 1) {
        Pres[0] = 0.0;
        for (int c = std::max(FirstCell, 1); c <= LastCell; ++c) Pres[c] = 0.0;
    }
    if (BedformViscosityMode > 0 && Bfroude)
        ComputeFroudeAndDepth(BlockRecords[1].firstBedCell, BlockRecords[1].lastBedCell);
    // From here on every loop works on the region of F 188, not on the range the last flow pass
    // left.
    SetSedimentRange();
    if (DebugLetter == 'P') TimingStamps[34] = omp_get_wtime();
    if (BthicknessDefect)
        for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b)
            BthicknessDefect[b] += LayerThickness(0, b) + LayerThickness(1, b);
    // Repeated after SetSedimentRange, because the copy at the start of the step used whatever
    // range was then in force and the storage term needs conc_old in every cell now being solved.
    CopyConcentrationsToOld();
    Equation = 7;
    ConvectionScheme[7] = 0;
    ComputeEddyViscosity(FirstCell, LastCell);
    if (SingleSizeForms()) AssembleSedimentCoefficients(FirstSurface, LastSurface);
    else AssembleSedimentCoefficientsMultiSize(FirstSurface, LastSurface);
    if (StopFlag == 1) return false;
    if ((SlopeTransportMode == 1 && NoSizes == 1) || RijnMode == 10) CorrectNearBedVelocities();
    // The next calls depend on their order: the central coefficient and source are assigned here,
    // the inflow and the saved bottom-cell terms follow, and only then can the iterations add the
    // bed.
    AddTransientTerms();
    SetInflowAndBottomCells();
    ComputeBedConcentration();
    ClipHighConcentrations();
    if (!RunImplicitIterations()) return false;
    ChangeBed();
    AccountSuspensionAfterBedChange();
    CopyFieldsToOld();
    AccountGroupDischargesAndOutflow();
    HoldForDebugging();
    UpdateGrid();
    if (UnstrucIntervals[0] > 0 && Iter % UnstrucIntervals[0] == 0) {
        if (!SedimentServices.writeNumberedUnstruc)
            RefuseService("F 101 %d", UnstrucIntervals[0], "WriteNumberedUnstruc");
        SedimentServices.writeNumberedUnstruc();
    }
    SumConcentrations();
    AccountStep();
    if (Hydrostatic == 2 && ResultSeriesInterval != 0 && Iter % ResultSeriesInterval == 0) CallWriteResults();
    return true;
}

// ---- I. End of the run --------------------------------------------------------------------

// The node bed levels at the start of the task, apart from NodePlanes[0], which every grid
// generation lays again.
void RecordStartBed()
{
    StartBed.assign(std::size_t(NoGridLinesI + 2) * std::size_t(NoGridLinesJ + 2), 0.0);
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j) StartBed[NodeSlot(i, j)] = ColumnLevels[i][j][1];
}

// Volume between the node beds now and at the start of the task over the columns of the grid
// blocks the loop changes, m3.
double TotalBedLevelChange()
{
    // Without a start record of the present grid size the difference has no meaning, and 0 is
    // returned.
    if (StartBed.size() != std::size_t(NoGridLinesI + 2) * std::size_t(NoGridLinesJ + 2)) return 0.0;
    double v = 0.0;
    ForEachGridColumn([&v](int i, int j) {
        double d = 0.0;
        for (int di = 0; di <= 1; ++di)
            for (int dj = 0; dj <= 1; ++dj) d += ColumnLevels[i - di][j - dj][1] - StartBed[NodeSlot(i - di, j - dj)];
        // Mean change of the four corners times the plan area: 0.1 m at every corner over 50 m2
        // gives 5 m3. Erosion counts negative, so scour and fill cancel in the total.
        v += 0.25 * m_armap[i][j] * d;
    });
    return v;
}

void EndRun()
{
    char text[StatusLineLength];
    std::snprintf(text, sizeof text, "Max time %lf sec.", stime);
    SetStatusLine("%s", text);
    SetStatusLine("Sediment calculation finished");
    WriteSedimentSummary();
    if (SedimentServices.writeCon2resFile) {
        // A result other than 0 means the file could not be written; the run only logs it and goes
        // on to the results.
        const int result = SedimentServices.writeCon2resFile();
        AppendToLog(result != 0 ? "Could not write con2res file \n" : "Have written con2res file \n");
    } else {
        AppendToLog("WriteCon2resFile is not available in this build: con2res not written\n");
    }
    AppendToLog("Total change in bed levels: %e qubic meters\n", TotalBedLevelChange());
    std::snprintf(OutputTitle, sizeof OutputTitle, "Written from end of morphology");
    CallWriteResults();
    if (DebugLetter == 'H') CloseTimingFiles();
    InMorphologyTask = 0;
}

}  // namespace

void RefuseMorphologyServicesNotInThisBuild()
{
    // Everything a step may call through a pointer is tested before the first step, so a run that
    // lacks a routine ends with the name of the data set instead of failing after hours of
    // computing.
    RefuseSedimentSchemesNotInThisBuild();
    if (ModularSolver == 1 && !Tasks.waterSolveModular) RefuseService("F 328 %d", ModularSolver, "WaterSolveModular");
    if (CoupledSolverMode > 0 && !Tasks.solveFlowCoupled)
        RefuseService("F 170 %d", CoupledSolverMode, "SolveFlowCoupled");
    if (ModularSolver != 1 && CoupledSolverMode <= 0) {
        if (CoarseGridLevels > 0 && !Tasks.solveFlowGridLevels)
            RefuseService("F 152 %d", CoarseGridLevels, "SolveFlowGridLevels");
        if (CoarseGridLevels == 0) {
            if (Hydrostatic == 1 && !Tasks.solveFlowHydrostatic)
                RefuseService("Hydrostatic (F 68) %d", 1, "SolveFlowHydrostatic");
            if ((Hydrostatic == 3 || Hydrostatic == 4) && !Tasks.solveFlow2DSpread)
                RefuseService("Hydrostatic (F 68) %d", Hydrostatic, "SolveFlow2DSpread");
            if ((Hydrostatic == 0 || Hydrostatic == 4) && !Tasks.waterSolve)
                RefuseService("Hydrostatic (F 68) %d", Hydrostatic, "WaterSolve");
        }
    }
    if (NoComponents > 0 && NoNestLinks > 0)
        FatalExit(1, nullptr,
                  "Error: F 50 %d together with nest links is not defined for task S: the connection sources of "
                  "the sizes and of the components share their equation numbers\n",
                  NoComponents);
    if (NoNestLinks > 0 && !Steps.addConnectionSources)
        RefuseService("nest links (%d)", NoNestLinks, "AddConnectionSources");
    if ((NestingOption == 2 || NestingOption == 12) && !SedimentServices.restrictNestedSolution)
        RefuseService("F 261 %d", NestingOption, "RestrictNestedSolution");
    if (MorphologyRegion == -1) {
        bool nested = false;
        for (int k = 1; k <= NoBlocks && k < MaxBlockRecords; ++k) nested = nested || BlockRecords[k].nestLevel > 0;
        if (!nested)
            FatalExit(1, nullptr, "Error for F 188 in control: -1 selects the nested blocks, and the grid has none\n");
    }
    if (MorphologyRegion > NoBlocks)
        FatalExit(1, nullptr, "Error for F 188 in control: block %d does not exist (%d blocks)\n", MorphologyRegion,
                  NoBlocks);
    if (MovesGridWithTheBed() && LaysFixedSurfaceLevels())
        FatalExit(1, nullptr,
                  "Error for F 64 %d with F 255 %d in control: the fixed-level grid algorithms (F 64 0, 30, 1 and "
                  "31) lay the block levels again at every regeneration, so the grid cannot follow the bed of task "
                  "S; use a layered algorithm (F 64 2 to 7) for a moving bed\n",
                  GridAlgorithm, GridUpdateMethod);
    if (Hydrostatic != 2) {
        if (GridUpdateMethod == 0 && !SedimentServices.updateBedGridPoints)
            RefuseService("F 255 %d", 0, "UpdateBedGridPoints");
        if (GridUpdateMethod == 1 && !SedimentServices.updateBedGridPointsByLines)
            RefuseService("F 255 %d", 1, "UpdateBedGridPointsByLines");
        if (GridUpdateMethod == 3 && !SedimentServices.updateBedGridPointsAveraged)
            RefuseService("F 255 %d", 3, "UpdateBedGridPointsAveraged");
    }
    // Mirrors RunImplicitIterations. Mode 1 with one size and FlagTSC 1 or 2 is left out because
    // RunStep then turns the near-bed velocities instead, and mode 3 is left out for one size with
    // FlagTSC 1, whose branch never applies it.
    const bool slopeCalled = (SlopeTransportMode == 1 && (NoSizes > 1 || FlagTSC == 3)) ||
                             (SlopeTransportMode == 3 && FlagTSC <= 2 && !(FlagTSC == 1 && NoSizes == 1));
    if (slopeCalled && !SedimentServices.applyTransverseSlopeTransport)
        RefuseService("F 78 %d", SlopeTransportMode, "ApplyTransverseSlopeTransport");
    if (UnstrucIntervals[0] > 0 && !SedimentServices.writeNumberedUnstruc)
        RefuseService("F 101 %d", UnstrucIntervals[0], "WriteNumberedUnstruc");
}

void morphology_tsc()
{
    SetWholeActiveRanges();
    stime = 0.0;
    ResetSedimentAccounts();
    // Must be taken before the first Solve, which redirects Cf.
    EntryCf = Cf;
    if (FlagTSC != 0) TimingStamps[0] = omp_get_wtime();
    if (DebugLetter == 'H') OpenTimingFiles();
    ActiveLayerInUse = ActiveLayerThicknessInUse();
    PassCount = LargestBlockPass();
    RebuildColumnIndex();
    LastBedCell = NoBedCells;
    if (!HoldLogOpen(false)) {
        char status[StatusLineLength];
        std::snprintf(status, sizeof status, "cannot open file %s ", LogFileName);
        FatalExit(-3, status, "cannot open file %s \n", LogFileName);
    }
    CheckEntry();
    RefuseMorphologyServicesNotInThisBuild();
    if (FixedBedConcentration != 1 && SedimentFormula == 'R') {
        CheckBedConcentrationSettings();
        CheckGrainDiameters();
    }
    LogRelaxationAndGroups();
    SetMissingGroupDischarges();
    // The order matters: the layers and, with F 310 2, the non-erodible level are settled first,
    // then the start levels and the starting layer mass are recorded for the balances at the end.
    SetInitialBed();
    RecordStartBed();
    RecordBedLayerMassStart();
    WriteStartLog();
    ReleaseLog();
    PrepareFirstStep();
    // A step that returns false leaves at once, without the summary, con2res file and final
    // results of EndRun.
    for (Iter = 1; Iter <= iterGlobalMax; ++Iter)
        if (!RunStep()) return;
    EndRun();
}
