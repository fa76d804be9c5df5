// The process log "boogie.mpi%d", the status line and the one way a process ends on an error.
#pragma once

#include <cstdio>
#include <string>

// Builds LogFileName from the rank.
void BuildLogFileName();

// Opens the process log and keeps it open for the following messages: for writing (emptied)
// or for appending. False when it cannot be opened.
bool HoldLogOpen(bool truncate);
// Reopens the log for appending; one that cannot be opened ends the process with -3.
void ReopenLogOrExit();
// Closes a log held open by HoldLogOpen.
void ReleaseLog();
// True while the log is held open.
bool LogHeldOpen();

// Appends one message to the process log (opened and closed around it unless held open).
void AppendToLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends lines to the shared log boogie (opened and closed around them); a boogie that cannot
// be opened puts "cannot open file 'boogie' " into the status line and ends the process with -3.
void AppendToBoogie(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A word read from a file, fit to be echoed in a message: every byte that is not printable (and
// the backslash) as \xNN.
std::string Printable(const char* text);

// Puts a text into the status line (formatted, bounded to its 200 characters).
void SetStatusLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with an error: the message reaches the log first, the status line takes
// `status` (unless null), standard error one line "flumo: <first line of the message> (log:
// boogie.mpi<N>)", then the process (or, with several processes, the job) ends.
// An error code of 0 ends with 1 so that a caller can tell failure from success.
[[noreturn]] void FatalExit(int code, const char* status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Ends the process with `code`: 0 after a completed run or task X (MPI finalised first); any
// other code also puts the status line on standard error and, with several processes, ends the job.
[[noreturn]] void ExitProcess(int code);

// A flow computation stopped as diverged or with a continuity error (`stop` names it): the
// later tasks still run, but the run ends through EndFailedRun. The first stop is kept.
void RecordFailedFlow(const char* stop);

// Ends a run whose flow failed: the last log line and one line on standard error say why, MPI is
// finalised (every process takes this decision, it was agreed in the monitor), status 1.
[[noreturn]] void EndFailedRun();

// Unit tests: called with the exit code instead of ending the process; it must throw.
extern void (*ExitHook)(int code);

// A step that this build cannot carry out yet: one log line naming it, then a non-zero exit.
[[noreturn]] void NotAvailableInThisBuild(const char* what);
