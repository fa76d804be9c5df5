// The flow result file: every cell's velocities, k, epsilon and pressure and every surface's mass
// flux, as text (`result`) or as native doubles (`resultb`), and its reader for a restart (task R).
#pragma once

#include <cstddef>
#include <cstdio>

// Writes the flow result file, to a name chosen in this order: `result.csh` when F 257 is 2; the
// next free result.NNNN (result.mpi<block>.NNNN) with P 10 or P 15; `resultb` with F 48 = 15;
// else "result.mpi%d" with F 308, or `result`. With F 308 a process of rank above 0 writes
// "result.mpi%d.csh" and "resultb.mpi%d" instead of the shared names. Binary whenever F 48 is 15. A file that cannot be
// written ends the process with -3 and leaves an earlier file of the same name as it was.
void WriteResultFile();

// Task R: the bed result file `bedres` (levels, rebuilt grid, bed cells), then `resultb` with
// F 48 = 15 ("resultb.mpi%d" on a rank above 0 with F 308) or else the text file `result` ("result.mpi%d" with F 308). Returns 0. A refused
// file ends the process, except a missing text file (a warning) and one whose counts do not fit
// the grid (its report in the log, no cell read); the run goes on after both.
int readres();

// Words of a text result file, one whitespace-separated word at a time, with the line count that
// a refusal names. A word is at most MaxWordLength characters; a longer one is not a number.
// The Expect readers end the process with -4 and a log line naming the file, the record set by
// BeginRecord, the field and the word or value.
class ResultTextReader {
public:
    static constexpr std::size_t MaxWordLength = 63;
    // OutOfRange: not finite or beyond 1e30; IntegerRange: a whole number beyond a long; Fraction:
    // a number with a fraction where an integer stands.
    enum Outcome { Read, End, NotANumber, OutOfRange, IntegerRange, Fraction };

    ResultTextReader(std::FILE* f, const char* name, const char* status) : file_(f), name_(name), status_(status) {}
    int Line() const { return line_; }
    int Get();                           // next character, EOF at the end
    bool SkipLine();                     // the rest of the current line; false when none is left
    void SkipSpace();                    // up to the next visible character or the end
    int NextVisible();                   // first character after white space, EOF at the end
    void BeginRecord(const char* format, ...) __attribute__((format(printf, 2, 3)));
    Outcome Int(long& v);
    Outcome Double(double& v);
    long ExpectInt(const char* field);
    long ExpectIndex(const char* field, long lo, long hi);
    double ExpectDouble(const char* field);

private:
    Outcome Word();
    [[noreturn]] void Refuse(Outcome o, const char* field);
    std::FILE* file_;
    const char* name_;
    const char* status_;
    int line_ = 1;
    char word_[MaxWordLength + 1] = "";
    char record_[96] = "";
};
