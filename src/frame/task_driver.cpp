// Program entry and task driver: each character of F 2 (positions 0 to 9) names one task.
#include "frame/task_driver.h"

#include <cstdio>
#include <cstring>
#include <mpi.h>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/grid_levels_solve.h"
#include "flow/solver_setup.h"
#include "flow/hydrostatic_solve.h"
#include "flow/solve_flow_coupled.h"
#include "flow/water_solve.h"
#include "flow/water_solve_modular.h"
#include "frame/control_reader.h"
#include "frame/log.h"
#include "frame/timei_reader.h"
#include "geometry/geodata.h"
#include "geometry/grid_file_reader.h"
#include "geometry/grid_file_writer.h"
#include "grid/grid_generator.h"
#include "grid/koosurf_export.h"
#include "output/concentration_files.h"
#include "output/result_dispatcher.h"
#include "output/result_file.h"
#include "physics/shallow_water_task.h"
#include "sediment/bed_concentration_formulas.h"
#include "sediment/bed_concentration_rijn.h"
#include "sediment/bed_roughness_geodata.h"
#include "sediment/bed_stresses.h"
#include "sediment/groundwater.h"
#include "sediment/sand_slide.h"
#include "sediment/suspended_sediment_coefficients.h"
#include "sediment/morphology_loop.h"
#include "sediment/water_quality_transport.h"

// Runs a simulation as a sequence of one-letter tasks. FlumoMain starts MPI and makes sure a
// control file exists, then RunTasks reads the settings, checks the chosen tasks, allocates the
// arrays and hands the letters to RunTask. Routines are reached through the function pointers in
// Tasks, most of them by way of Call, which ends the run on a null entry. Tasks share their state
// through global settings and flags such as InFlowTask, FlowTaskKind and ReadingInput, which are
// set just before a routine and cleared after it. The settings must be read before the checks, and
// the checks come before allocation.
TaskServices Tasks = BuiltInTaskServices();

TaskServices BuiltInTaskServices()
{
    // Value-initialisation sets each pointer to null, so letters without an assignment below, such
    // as N, W and X, hold no routine.
    TaskServices t{};
    t.allocateUnstructuredArrays = AllocateUnstructuredArrays;
    t.readTimeiFile = ReadTimeiFile;
    // A lambda without captures converts to a plain function pointer; here it gives the routine
    // the int() signature of the table.
    t.byLetter['A' - 'A'] = [] { WriteKoosurfPerProcess(); return 0; };
    t.byLetter['C' - 'A'] = [] { ComputeComponents(); return 0; };
    t.byLetter['D' - 'A'] = [] { SolveFlowSingleBlock(); return 0; };
    t.byLetter['E' - 'A'] = WriteCompresFile;
    t.byLetter['F' - 'A'] = WriteCon2resFile;
    t.byLetter['I' - 'A'] = RunBedConcentrationTask;
    t.byLetter['K' - 'A'] = ComputeBedRoughness;
    t.byLetter['L' - 'A'] = [] { SolveShallowWaterEquations(); return 0; };
    t.byLetter['G' - 'A'] = [] { ComputeGroundwater(); return 0; };
    t.byLetter['H' - 'A'] = WriteUnstructFile;
    t.byLetter['M' - 'A'] = [] { WriteResults(); return 0; };
    t.byLetter['O' - 'A'] = [] {
        const int result = ReadResultFractionFiles();
        // Only code 88 ends the run here. Other results are returned, but RunTask does not look at
        // them.
        if (result == 88)
            FatalExit(1, nullptr, "Error: task O found a fracres column outside the grid; no further task runs\n");
        return result;
    };
    t.byLetter['R' - 'A'] = readres;
    t.byLetter['S' - 'A'] = [] { morphology_tsc(); return 0; };
    t.byLetter['U' - 'A'] = ReadUnstructure;
    t.byLetter['V' - 'A'] = InterpolateBedFromGeodata;
    t.byLetter['Y' - 'A'] = [] {         // a grid without a cell ends the run
        const int result = Unstructure();
        RefuseEmptyGrid();
        return result;
    };
    t.waterSolveModular = WaterSolveModular;
    t.waterSolve = WaterSolve;
    t.solveFlowCoupled = SolveFlowCoupled;
    t.solveFlowGridLevels = [] { SolveFlowGridLevels(); return 0; };
    t.solveFlowHydrostatic = SolveFlowHydrostatic;
    t.solveFlow2DSpread = SolveFlow2DSpread;
    t.initializeSolverParameters = [] { InitializeSolverParameters(); return 0; };
    t.computeBedStresses = ComputeBedStresses;
    t.computeSandSlide = [] { ComputeSandSlide(); return 0; };
    return t;
}

// The text serves twice: as the task description in TaskNotAvailable, and as the routine name for
// letters that RunTask passes to Call without a name of their own.
static const char* TaskName(char letter)
{
    switch (letter) {
    case 'A': return "write koosurf";
    case 'C': return "water-quality components";
    case 'D': return "flow of one block";
    case 'E': return "write compres";
    case 'F': return "write con2res";
    case 'G': return "groundwater";
    case 'H': return "write unstruc";
    case 'I': return "bed concentrations";
    case 'K': return "bed roughness";
    case 'L': return "shallow-water flow";
    case 'M': return "write results";
    case 'N': return "bed stresses or sand slide";
    case 'O': return "read compres, con2res and fracres";
    case 'R': return "read result files";
    case 'S': return "sediment and morphology";
    case 'U': return "read unstruc";
    case 'V': return "bed interpolation from geodata";
    case 'W': return "water flow";
    case 'Y': return "grid generation";
    default: return "unknown";
    }
}

[[noreturn]] static void TaskNotAvailable(char letter, const char* routine)
{
    char what[160];
    // For D this gives "task D (flow of one block, SolveFlowSingleBlock)"; snprintf cuts a longer
    // text to the buffer.
    std::snprintf(what, sizeof what, "task %c (%s, %s)", letter, TaskName(letter), routine);
    NotAvailableInThisBuild(what);
}

static int Call(int (*routine)(), char letter, const char* name)
{
    // The null test happens when the task is reached, so earlier tasks may already have run.
    // RefuseTasksNotInThisBuild makes the same test up front for D, L and the driver of W.
    if (!routine) TaskNotAvailable(letter, name);
    return routine();
}

// Characters that name no task are skipped, among them B, J, P, Q, T and Z.
static bool IsTaskLetter(char c)
{
    // The range test comes first because strchr also finds the terminating zero, and because
    // RunTask uses the letter as an index into byLetter. X passes and is handled in RunTask.
    return c >= 'A' && c <= 'Y' && !std::strchr("BJPQT", c);
}

// Before C, S and W of a transient run the time series is read again.
static void ReadTimeSeriesIfTransient(char letter)
{
    // A time step of 1e-8 or less counts as a steady run, which needs no time series.
    if (TimeStep <= 1e-8) return;
    // The reader returns 0 for a missing timei as well, so only a data set that failed stops the
    // run. Each reading resets the row and event counts, so rows are replaced, not appended.
    if (Call(Tasks.readTimeiFile, letter, "ReadTimeiFile") > 0)
        FatalExit(1, nullptr, "Error: reading the timei file failed; no further task runs\n");
}

// G 25: only the selected blocks are active; the last selected block sets the range ends.
static void SelectFlowBlocks()
{
    // Without G 25 entries the active flags and the cell range stay as they are.
    if (NoBlockPassEntries <= 0) return;
    // Zero doubles as the mark that no block has started the range yet; it is passed on as the
    // second argument of AddBlockToActiveRange.
    FirstCell = 0;
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) BlockRecords[b].active = 0;
    for (int k = 1; k <= NoBlockPassEntries && k < MaxBlockRecords; ++k) {
        // Only the value 1 selects a block: entries 1, 0, 1 make blocks 1 and 3 active and leave
        // block 2 off.
        if (BlockPass[k] != 1) continue;
        BlockRecord& r = BlockRecords[k];
        AddBlockToActiveRange(r, FirstCell == 0);
        r.active = 1;
    }
}

// The driver of task W as F 328, F 170, F 152 and F 68 choose it, with the data set that chose it
// (none for WaterSolve); no routine at all for another F 68 value.
struct FlowDriver {
    int (*routine)();
    const char* name;
    const char* dataSet;
    int value;
};

static FlowDriver SelectedFlowDriver()
{
    // The first match wins, so F 328 at 1 overrides any F 170, F 152 or F 68 value, and F 68
    // counts only when the three before it choose nothing.
    if (ModularSolver == 1) return {Tasks.waterSolveModular, "WaterSolveModular", "F 328", ModularSolver};
    if (CoupledSolverMode >= 1) return {Tasks.solveFlowCoupled, "SolveFlowCoupled", "F 170", CoupledSolverMode};
    if (CoarseGridLevels >= 1) return {Tasks.solveFlowGridLevels, "SolveFlowGridLevels", "F 152", CoarseGridLevels};
    if (Hydrostatic == 0) return {Tasks.waterSolve, "WaterSolve", nullptr, 0};
    if (Hydrostatic == 1) return {Tasks.solveFlowHydrostatic, "SolveFlowHydrostatic", "F 68", 1};
    if (Hydrostatic == 3) return {Tasks.solveFlow2DSpread, "SolveFlow2DSpread", "F 68", 3};
    // The null name tells "no driver for this setting" (F 68 at 2, for example) apart from a known
    // driver whose routine is null.
    return {nullptr, nullptr, nullptr, 0};
}

// Task letters whose routine this build does not hold end the run before any task runs.
static void RefuseTasksNotInThisBuild()
{
    // All ten positions are checked, including letters that stand after an X and would not be
    // reached.
    for (int p = 0; p < 10; ++p) {
        const char c = RunChoice[p];
        if ((c == 'D' || c == 'L') && !Tasks.byLetter[c - 'A'])
            TaskNotAvailable(c, c == 'D' ? "SolveFlowSingleBlock" : "SolveShallowWaterEquations");
        if (c != 'W' && c != 'S') continue;
        RefuseCoupledSolverCombinations();
        // S needs only the check of the coupled-solver combinations; choosing a flow driver
        // concerns W alone.
        if (c != 'W') continue;
        const FlowDriver d = SelectedFlowDriver();
        if (!d.name || d.routine) continue;
        if (!d.dataSet) TaskNotAvailable('W', d.name);
        char what[160];
        // With F 170 at 1 and no routine the text reads "F 170 1 (SolveFlowCoupled, task W)", so
        // the user sees which setting to change.
        std::snprintf(what, sizeof what, "%s %d (%s, task W)", d.dataSet, d.value, d.name);
        NotAvailableInThisBuild(what);
    }
}

static void RunFlowTask()
{
    ReadTimeSeriesIfTransient('W');
    // Together with the test for a negative value below, only FlagTSC 0 gets through to the flow
    // solution.
    if (FlagTSC > 0)
        FatalExit(-5, nullptr, "Error in control file. The F 37 data set should not be used\n"
                               "when computing only water flow (F 2 W)\n\n");
    InFlowTask = 1;
    if (FlagTSC < 0)
        FatalExit(-7, nullptr, "Error in control file: Remove the F 37 data set when computing the water flow only\n");
    // The block selection has to be in place before the driver runs, since it sets the active
    // cells.
    SelectFlowBlocks();
    FlowTaskKind = 1;
    const FlowDriver driver = SelectedFlowDriver();
    // Without a driver name the task solves nothing and the run goes on; a name with a null
    // routine ends the run in Call.
    if (driver.name) Call(driver.routine, 'W', driver.name);
    InFlowTask = 0;
    FlowTaskKind = 0;
}

static void RunGridRead()
{
    ReadingInput = 1;
    const int result = Call(Tasks.byLetter['U' - 'A'], 'U', "ReadUnstructure");
    ReadingInput = 0;
    if (result >= 0) return;             // 1 (no unstruc file) lets the run go on
    // Three codes have a status text of their own; other negative codes share the general one, and
    // the log line gives the number in each case.
    const char* status = result == -58   ? " Error in x or y values in koomin file       "
                         : result == -54 ? " Error on 2nd integer, G 1 data set "
                         : result == -55 ? " Error on 1st integer, G 1 data set "
                                         : " Error reading unstruc file  ";
    FatalExit(1, status, "Error: reading the unstruc file failed (%d); no further task runs\n", result);
}

// After the bed concentrations of a sediment run the old time level starts from them (the total
// in slot 0 is not copied).
static void CopyConcentrationsToOld()
{
    // Sizes and cells both count from 1 in the copy below.
    if (FlagTSC <= 0 || !conc_old || NoSizes <= 0) return;
    for (int s = 1; s <= NoSizes; ++s)
        for (int c = 1; c <= NoCells; ++c) conc_old[s][c] = conc[s][c];
}

static void RunTask(char letter, int pass)
{
    int (*routine)() = Tasks.byLetter[letter - 'A'];
    switch (letter) {
    case 'C':
        ReadTimeSeriesIfTransient('C');
        InComponentsTask = 1;
        Call(routine, 'C', "ComputeComponents");
        InComponentsTask = 0;
        break;
    case 'E': case 'F': case 'H':
        WritingOutput = 1;
        Call(routine, letter, TaskName(letter));
        WritingOutput = 0;
        break;
    case 'G':
        // With any other GroundwaterMode the letter G does nothing.
        if (GroundwaterMode == 1) Call(routine, 'G', "ComputeGroundwater");
        break;
    case 'M':
        std::snprintf(OutputTitle, sizeof OutputTitle, "Written from initial");
        WritingOutput = 1;
        Call(routine, 'M', "WriteResults");
        WritingOutput = 0;
        break;
    case 'N':
        // Modes other than 1 and 2 skip the task, including the solver initialisation that both
        // routines get first.
        if (BedStabilityMode != 1 && BedStabilityMode != 2) break;
        Call(Tasks.initializeSolverParameters, 'N', "InitializeSolverParameters");
        if (BedStabilityMode == 1) Call(Tasks.computeBedStresses, 'N', "ComputeBedStresses");
        else Call(Tasks.computeSandSlide, 'N', "ComputeSandSlide");
        break;
    case 'O': case 'R':
        ReadingInput = 1;
        Call(routine, letter, TaskName(letter));
        ReadingInput = 0;
        break;
    case 'S':
        // Both checks come before the time series is read and before any flag is set.
        RefuseSedimentSchemesNotInThisBuild();
        CheckSedimentFormulaSettings();
        ReadTimeSeriesIfTransient('S');
        InMorphologyTask = 1;
        FlowTaskKind = 2;
        Call(routine, 'S', "morphology_tsc");
        InMorphologyTask = 0;
        FlowTaskKind = 0;
        break;
    case 'U':
        // The grid is read in the first pass only: "UW" with two passes runs U, W, W.
        if (pass == 1) RunGridRead();
        break;
    case 'W':
        RunFlowTask();
        break;
    case 'I':
        Call(routine, 'I', "concRijn");
        CopyConcentrationsToOld();
        break;
    case 'X':
        // X ends the run at its position, so later letters, further passes and the closing checks
        // of RunTasks are not reached. The failed-flow test of RunTasks is therefore made here
        // too.
        if (FailedFlowStop[0] != '\0') EndFailedRun();
        ExitProcess(0);
    default:                             // A, D, K, L, V, Y: the task alone
        Call(routine, letter, TaskName(letter));
        break;
    }
}

void RunTasks()
{
    kread();
    ControlFileRead = 1;
    RefuseTasksNotInThisBuild();
    // The result is a byte count held as a double; the limit just below zero separates the failure
    // value -1 from a count of 0. This entry is called directly, so it must not be null.
    if (Tasks.allocateUnstructuredArrays() < -0.01)
        FatalExit(1, " Error in array allocation       ",
                  "Error in allocation of arrays. The array size is probably\n"
                  "larger than what is available of memory on your computer\n\n");

    // Searches exactly ten characters, without relying on a terminating zero, and sets the flag
    // before the first task whatever the position of A.
    UnstrucWithoutBlockSuffix = std::memchr(RunChoice, 'A', 10) ? 1 : 0;
    // A pass goes through all ten positions before the next one starts; "WM" with two passes runs
    // W, M, W, M.
    for (int pass = 1; pass <= RunChoicePasses; ++pass)
        for (int p = 0; p < 10; ++p)
            if (IsTaskLetter(RunChoice[p])) RunTask(RunChoice[p], pass);
    SetStatusLine(" Initial run finished       ");

    // TimeiDischargesInUse is set while timei is read, so this conflict can only be seen once a
    // task has read that file.
    if (FlagTSC > 0 && TimeiDischargesInUse > 0 && NoMDataSets > 0)
        FatalExit(-6, nullptr, "Error: Sediment inflow can not be specified in both the timei file and\n"
                               "on the M data sets in the control file\n\n");
    if (FailedFlowStop[0] != '\0') EndFailedRun();   // its results are written, but it is no success
}

// A missing control file is created holding "no values given\n" (by rank 0 alone).
static void EnsureControlFile()
{
    if (ProcessRank == 0) {
        FILE* f = std::fopen("control", "r");
        // Opening for writing is tried only after opening for reading failed, so a control file
        // that can be read keeps its contents.
        if (!f && (f = std::fopen("control", "w"))) std::fputs("no values given\n", f);
        if (f) std::fclose(f);
    }
    // Holds the other ranks until rank 0 has finished with the file, before any of them goes on to
    // read it.
    if (ProcessCount > 1) MPI_Barrier(MPI_COMM_WORLD);
}

int FlumoMain(int argc, char** argv)
{
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &ProcessRank);
    // Ranks count from 0 and file blocks from 1, so rank 0 works with block 1.
    FileBlockNumber = ProcessRank + 1;
    MPI_Comm_size(MPI_COMM_WORLD, &ProcessCount);
    char host[MPI_MAX_PROCESSOR_NAME] = "";
    int length = 0;
    MPI_Get_processor_name(host, &length);
    std::printf("%s: process %d of %d finished ok\n", host, ProcessRank + 1, ProcessCount);
    // Flushed at once, so the startup line appears even if the run ends early.
    std::fflush(stdout);
    BuildLogFileName();

    ControlFileRead = ReadingInput = WritingOutput = InFlowTask = 0;
    InMorphologyTask = InComponentsTask = FlowTaskKind = GridChangedFlag = 0;
    EnsureControlFile();
    RunTasks();
    // Reached only when RunTasks returns; task X and fatal errors end the process elsewhere.
    MPI_Finalize();
    return 0;
}
