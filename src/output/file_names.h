// Names of the result and graphics files (plain, with the block number of the process, or the
// next free number of a series) and the way their writers replace an earlier file of that name.
#pragma once

#include <cstdio>
#include <string>

// Numbers of a series run 0..LastSeriesNumber; when every name is taken the last is reused.
constexpr int LastSeriesNumber = 999998;

// stem + ".mpi<block>" + tail when F 308 is given (FileBlockNumber > 0), else stem + tail:
// ("result") -> "result.mpi3", ("bedres", ".t") -> "bedres.mpi3.t".
std::string BlockFileName(const char* stem, const char* tail = "");

// A file that every block needs of its own although the system names it without a block number
// (resultb, result.csh): rank 0 keeps the plain name, a process of rank above 0 with F 308
// inserts its block number: ("resultb") -> "resultb.mpi2", ("result", ".csh") -> "result.mpi2.csh".
std::string OwnBlockFileName(const char* stem, const char* tail = "");

// Number n of a series: prefix, n zero-filled to `digits` places (a wider number simply grows),
// suffix: ("result.", 12, 4) -> "result.0012", ("unstruc.", 5, 1) -> "unstruc.5".
std::string SeriesFileName(const std::string& prefix, int n, int digits, const char* suffix = "");

// The name of the first number 0..LastSeriesNumber that no directory entry holds yet, so that a
// gap left in a series is filled first; the name of LastSeriesNumber when all are taken.
std::string NextFreeSeriesFileName(const std::string& prefix, int digits, const char* suffix = "");

// P 10 or P 15 set: flow results, bed results, point dumps and graphics go to numbered series.
bool ResultSeriesMode();

// Whether this process writes a file; one whose name carries no block number is written by
// rank 0 alone when several processes run, and another rank logs once that it skips `file`
// (nothing is logged without a name).
bool WritesFile(bool nameCarriesBlockNumber, const std::string& file = "");

// An output file written to a uniquely named temporary beside its target and renamed over the
// target only when every write and the close succeeded; otherwise the temporary is removed and
// an earlier file stays as it was. A target that is a symbolic link is replaced where the link
// leads, so the link keeps pointing at the new content; an existing target that may not be
// written (no write permission, or none of its write bits set) or is a directory is refused, as
// opening it for writing would be; a device or pipe is written in place.
class ReplacingOutputFile {
public:
    ReplacingOutputFile() = default;
    ~ReplacingOutputFile();                 // an uncommitted file is closed and its temporary removed
    ReplacingOutputFile(const ReplacingOutputFile&) = delete;
    ReplacingOutputFile& operator=(const ReplacingOutputFile&) = delete;

    bool Open(const std::string& name, bool binary);
    std::FILE* Handle() const { return file_; }
    const std::string& Name() const { return name_; }
    const std::string& Target() const { return target_; }      // where the content goes
    const std::string& TemporaryName() const { return temporary_; }   // empty while written in place
    int Error() const { return error_; }    // errno of the failed open or commit
    // Closes and renames; false, with the temporary removed, when a write, the close or the
    // rename failed.
    bool Commit();

private:
    void Discard();
    std::FILE* file_ = nullptr;
    std::string name_, target_, temporary_;
    int error_ = 0;
};

// Opens `file` for `name` or ends the process with -3: the log names the file, the status line
// holds "cannot open file '<statusName>' ".
void OpenOutputOrExit(ReplacingOutputFile& file, const std::string& name, bool binary, const char* statusName);
// Commits `file` or ends the process with -3 after a log line naming it; the earlier file stays.
void CommitOutputOrExit(ReplacingOutputFile& file);
