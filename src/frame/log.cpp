// Log, status line and process end shared by every subsystem.
#include "frame/log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <mpi.h>

#include "common/run_state.h"

void (*ExitHook)(int code) = nullptr;

static FILE* ProcessLog = nullptr;       // the log while a routine holds it open
static bool ReportedToTerminal = false;  // the one line on standard error is written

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

void AppendToBoogie(const char* format, ...)
{
    std::FILE* f = std::fopen("boogie", "a");
    if (!f) {
        SetStatusLine("cannot open file 'boogie' ");
        ExitProcess(-3);
    }
    std::va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fclose(f);
}

void AppendToLog(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    AppendToLogV(format, args);
    va_end(args);
}

// One line on standard error where the run was started, naming the log that holds the rest.
// Unit tests (ExitHook set) keep their output clean.
static void ReportToTerminal(const std::string& text)
{
    if (ExitHook || ReportedToTerminal) return;
    ReportedToTerminal = true;
    std::fprintf(stderr, "flumo: %s (log: %s)\n", text.c_str(), LogFileName);
    std::fflush(stderr);
}

// The first line of a message that holds more than blanks, without its surrounding blanks.
static std::string FirstLine(const std::string& message)
{
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        const std::size_t first = message.find_first_not_of(" \t\r", start);
        if (first != std::string::npos && first < end) {
            const std::size_t last = message.find_last_not_of(" \t\r", end - 1);
            return message.substr(first, last - first + 1);
        }
        start = end + 1;
    }
    return "";
}

static std::string Formatted(const char* format, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return "";
    std::string text(std::size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(std::size_t(n));
    return text;
}

// Every byte that is not printable as \xNN; with `keepLines` the line ends and tabs of a message
// stay, else (a word from a file) the backslash is escaped too, so that the echo is unambiguous.
static std::string Escaped(const std::string& text, bool keepLines)
{
    std::string s;
    for (const char c : text) {
        const unsigned char u = (unsigned char)c;
        const bool kept = keepLines ? c == '\n' || c == '\t' || (u >= 32 && u <= 126) : u >= 32 && u <= 126 && c != '\\';
        if (kept) {
            s += c;
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", u);
        s += hex;
    }
    return s;
}

std::string Printable(const char* text) { return Escaped(text, false); }

void FatalExit(int code, const char* status, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string message = Escaped(Formatted(format, args), true);   // words from files may hold control bytes
    va_end(args);
    AppendToLog("%s", message.c_str());
    ReleaseLog();
    if (status) SetStatusLine("%s", status);
    const std::string line = FirstLine(message);
    ReportToTerminal(line.empty() ? FirstLine(StatusLine) : line);
    ExitProcess(code == 0 ? 1 : code);
}

// Ends the process; with several processes an error ends the whole job, so that no process
// waits forever for a message from this one.
[[noreturn]] static void EndProcess(int code, bool wholeJob)
{
    if (ExitHook) {
        ExitHook(code);
        std::abort();                    // a hook that returns breaks the contract
    }
    int initialised = 0, finalised = 0;
    MPI_Initialized(&initialised);
    MPI_Finalized(&finalised);
    if (initialised && !finalised) {
        if (wholeJob && ProcessCount > 1) {
            // the other processes often meet the same error (a bad control file): a moment lets
            // them report it in their own log and line before the job ends; rank 0, whose line
            // the user reads first, gets the longer one
            std::this_thread::sleep_for(std::chrono::milliseconds(ProcessRank == 0 ? 200 : 1000));
            MPI_Abort(MPI_COMM_WORLD, code);
        }
        MPI_Finalize();
    }
    std::exit(code);
}

void ExitProcess(int code)
{
    if (code != 0) {
        const std::string status = FirstLine(StatusLine);    // the one text an error without a message left
        ReportToTerminal(status.empty() ? "error" : status);
    }
    EndProcess(code, code != 0);
}

void RecordFailedFlow(const char* stop)
{
    if (FailedFlowStop[0] == '\0') std::snprintf(FailedFlowStop, sizeof FailedFlowStop, "%s", stop);
}

void EndFailedRun()
{
    char message[256];
    std::snprintf(message, sizeof message,
                  "Error: the flow computation stopped with \"%s\"; the later tasks have run, and the run ends "
                  "with status 1\n",
                  FailedFlowStop[0] ? FailedFlowStop : "an error");
    ReleaseLog();
    AppendToLog("%s", message);
    SetStatusLine("%s", FailedFlowStop);
    ReportToTerminal(FirstLine(message));
    EndProcess(1, false);
}

void NotAvailableInThisBuild(const char* what)
{
    FatalExit(1, " Not available in this build", "Error: %s is not available in this build\n", what);
}
