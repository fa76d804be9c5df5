// The process log "boogie.mpi%d", the status line and the one way a process ends on an error.
#pragma once

#include <cstdio>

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

// Puts a text into the status line (formatted, bounded to its 200 characters).
void SetStatusLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with an error: the message reaches the log first, the status line takes
// `status` (unless null), then the process (or, with several processes, the job) ends.
// An error code of 0 ends with 1 so that a caller can tell failure from success.
[[noreturn]] void FatalExit(int code, const char* status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Ends the process with `code` after a completed run or task X (MPI finalised first).
[[noreturn]] void ExitProcess(int code);

// Unit tests: called with the exit code instead of ending the process; it must throw.
extern void (*ExitHook)(int code);

// A step that this build cannot carry out yet: one log line naming it, then a non-zero exit.
[[noreturn]] void NotAvailableInThisBuild(const char* what);
