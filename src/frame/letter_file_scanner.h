// The one number scanner of the input readers (control and its data sets, timei, vegdata, the
// auxiliary files, geodata, the grid files, the result files, interpol): numeric syntax only,
// read where the previous value ended, so that a data-set letter after a short data set is never
// eaten and the words inf and nan are never numbers.
#pragma once

#include <cstdio>
#include <memory>

struct InputFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
// An input file closed on every way out, also when a refusal ends the reading.
using LetterInputFile = std::unique_ptr<std::FILE, InputFileCloser>;

// Largest magnitude of a value read as a physical quantity.
constexpr double MaxInputMagnitude = 1e30;

// What a scan found: a number, nothing that starts one (the character stays unread), or a number
// that the setting cannot hold (not finite, beyond 1e30, beyond the integer type, a fraction read
// as an integer; its characters are consumed) or an incomplete one ("-", "1e"; consumed).
enum class ScanOutcome { Read, None, Refused };

// Skips white space and reads a decimal number ("%lf" syntax without the words inf and nan);
// Refused when it is not finite or beyond 1e30 in magnitude. `text`, when given, receives the
// characters of the number (at most 64) for the message of a refusal.
ScanOutcome ScanNumber(std::FILE* f, double& v, char (*text)[65] = nullptr);

// An integer as a 64-bit value within [lo, hi] ("%d" syntax; "5.0" and "2e1" read as integers,
// "3.5" and "1e30" refused). On Refused `v` holds nothing of use and stays unstored by callers.
ScanOutcome ScanInteger(std::FILE* f, long long& v, long long lo, long long hi, char (*text)[65] = nullptr);

// An integer that fits 32 bits, the form of the hand-written data-set reads.
ScanOutcome ScanInt32(std::FILE* f, int& v, char (*text)[65] = nullptr);

// The same checks on a whole word (the word-driven readers): the word is one number and nothing else.
ScanOutcome ParseNumber(const char* word, double& v);
ScanOutcome ParseInteger64(const char* word, long long& v, long long lo, long long hi);

// The number at `s` (after optional white space) in numeric syntax; `end` is set past it. For
// free-text readers that find numbers inside text.
ScanOutcome ScanNumberInText(const char* s, const char*& end, double& v);

// Bool forms: true only when a number was read (Refused is false as well).
bool ScanReal(std::FILE* f, double& v);
bool ScanInt(std::FILE* f, int& v);

// Skips white space and reads the next character; false at the end of the file.
bool ScanLetter(std::FILE* f, char& c);

// Reads values with a scanf-like format of "%d" (32-bit), "%ld" (64-bit), "%lf", "%c", "%Ns" or
// "%s" (at most `wordSize` - 1 characters), white space and literal characters, each number read by
// the scanner above. Returns the count of values stored, as fscanf does (0 also at the end of the
// file); `refused` is set when a number stood there that its target cannot hold (the scan stops).
int ScanFormatted(std::FILE* f, const char* format, void* const* targets, int count, bool& refused,
                  int wordSize = 256, char (*text)[65] = nullptr);

// The line (from 1) of the file position, for messages.
int LineOfPosition(std::FILE* f);

// Why the characters of a refused number are no integer: a finite value within 1e30 is whole
// (beyond the integer type) or has a fraction; anything else is no number that can be read.
enum class IntegerRefusal { Range, Fraction, Unreadable };
IntegerRefusal WhyNoInteger(const char* text);

// The refusal of a number that a reader's setting cannot hold: the message names the file, its
// line, the value as written and why (out of range for an integer, a fraction where an integer
// stands, not finite or beyond 1e30), and the run ends with `code`.
// `line` above 0 names the line where `f` is not the file itself (a line read into memory).
[[noreturn]] void RefuseFileValue(std::FILE* f, const char* file, const char* text, int code = 1, int line = 0);

// True for the words nan, inf and infinity in any case, optionally signed.
bool IsNonFiniteWord(const char* word);

// A refused number's text that is a sign alone ("-", "+"): a word may follow it.
bool LoneSign(const char* text);

// True when the word at the file position, after the sign `prefix` already read ("" for none), is
// nan, inf or infinity (any case, optionally signed); `word` receives it. The position is kept.
bool NonFiniteWordAhead(std::FILE* f, const char* prefix, char (*word)[65]);

// Where a reader stops for want of a number: the words nan, inf and infinity (any case) standing
// there are refused as values that are not finite; other text stays unread.
void RefuseNonFiniteWord(std::FILE* f, const char* file, int code = 1, int line = 0);

// One number of an input file named `file`: a whole number that cannot be held (not finite, beyond
// 1e30, beyond 32 bits, a fraction for an integer) and the words nan and inf end the run with
// RefuseFileValue and `code`; false when other text or the end of the file stands there (it stays
// unread) or a started number ("-", "1e") that is consumed.
bool ReadFileReal(std::FILE* f, const char* file, double& v, int code = 1, int line = 0);
bool ReadFileInt(std::FILE* f, const char* file, int& v, int code = 1, int line = 0);

// A number ScanFormatted refused, named as written ("-inf" too); ends the run.
[[noreturn]] void RefuseScannedValue(std::FILE* f, const char* file, const char* text);

// ScanFormatted on an input file named `file`: a refused number ends the run with RefuseFileValue.
template <class... T>
int ScanFileValues(std::FILE* f, const char* file, const char* format, T*... targets)
{
    void* const p[] = {static_cast<void*>(targets)...};
    bool refused = false;
    char text[65] = "";
    const int n = ScanFormatted(f, format, p, int(sizeof...(T)), refused, 256, &text);
    if (refused) RefuseScannedValue(f, file, text);
    if (n < int(sizeof...(T))) RefuseNonFiniteWord(f, file);
    return n;
}
