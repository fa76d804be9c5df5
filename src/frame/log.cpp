// Log, status line and process end shared by every subsystem.
#include "frame/log.h"

#include <cstdarg>
#include <cstdlib>
#include <mpi.h>

#include "common/run_state.h"

void (*ExitHook)(int code) = nullptr;

static FILE* ProcessLog = nullptr;       // the log while a routine holds it open

void BuildLogFileName()
{
    std::snprintf(LogFileName, sizeof LogFileName, "boogie.mpi%d", ProcessRank + 1);
}

void SetStatusLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(StatusLine, sizeof StatusLine, format, args);
    va_end(args);
}

// The log cannot be opened: nothing can be written, only the status line and the exit code tell.
[[noreturn]] static void LogUnavailable()
{
    SetStatusLine("cannot open file %s ", LogFileName);
    ExitProcess(-3);
}

bool HoldLogOpen(bool truncate)
{
    if (ProcessLog) std::fclose(ProcessLog);
    ProcessLog = std::fopen(LogFileName, truncate ? "w" : "a");
    return ProcessLog != nullptr;
}

void ReopenLogOrExit()
{
    if (!HoldLogOpen(false)) LogUnavailable();
}

void ReleaseLog()
{
    if (ProcessLog) std::fclose(ProcessLog);
    ProcessLog = nullptr;
}

bool LogHeldOpen() { return ProcessLog != nullptr; }

static void AppendToLogV(const char* format, std::va_list args)
{
    if (ProcessLog) {
        std::vfprintf(ProcessLog, format, args);
        std::fflush(ProcessLog);
        return;
    }
    FILE* f = std::fopen(LogFileName, "a");
    if (!f) LogUnavailable();
    std::vfprintf(f, format, args);
    std::fclose(f);
}

void AppendToLog(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    AppendToLogV(format, args);
    va_end(args);
}

void FatalExit(int code, const char* status, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    AppendToLogV(format, args);
    va_end(args);
    ReleaseLog();
    if (status) SetStatusLine("%s", status);
    ExitProcess(code == 0 ? 1 : code);
}

void ExitProcess(int code)
{
    if (ExitHook) {
        ExitHook(code);
        std::abort();                    // a hook that returns breaks the contract
    }
    int initialised = 0, finalised = 0;
    MPI_Initialized(&initialised);
    MPI_Finalized(&finalised);
    if (initialised && !finalised) {
        if (code != 0 && ProcessCount > 1) MPI_Abort(MPI_COMM_WORLD, code);
        MPI_Finalize();
    }
    std::exit(code);
}

void NotAvailableInThisBuild(const char* what)
{
    FatalExit(1, " Not available in this build", "Error: %s is not available in this build\n", what);
}
