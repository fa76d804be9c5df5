// The task driver: reads the control file, allocates the arrays and runs the letters of F 2.
#pragma once

// The routines that the driver calls, by letter or by step; nullptr marks a routine that this
// build does not hold: reaching it ends the run with a log line saying so. Tests replace entries.
struct TaskServices {
    double (*allocateUnstructuredArrays)();  // bytes allocated, -1 on failure
    int (*readTimeiFile)();                  // 0, or a positive error code
    int (*byLetter[26])();                   // the task of a letter; W, N and X are the driver's own
    // task W, in the order in which the driver chooses them
    int (*waterSolveModular)();
    int (*solveFlowCoupled)();
    int (*solveFlowGridLevels)();
    int (*waterSolve)();
    int (*solveFlowHydrostatic)();
    int (*solveFlow2DSpread)();
    // task N
    int (*initializeSolverParameters)();
    int (*computeBedStresses)();
    int (*computeSandSlide)();
};

extern TaskServices Tasks;
// The routines of this build.
TaskServices BuiltInTaskServices();

// Runs kread, the unstructured allocation and every pass over the task letters.
void RunTasks();

// The program: MPI start, the startup line, a control file, then RunTasks; returns the exit status.
int FlumoMain(int argc, char** argv);
