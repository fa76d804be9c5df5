// kread and its token loop: every upper-case data-set letter met while reading the control file
// character by character starts a data set, whose values are read by its row of the tables.
#include "frame/control_reader.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "frame/control_checks.h"
#include "frame/control_datasets.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"

void (*BDataSetReader)(FILE* control) = ReadBDataSet;

bool Range::Holds(double v) const
{
    if (!std::isfinite(v)) return false; // "inf" and "nan" are words, not values
    if (loOpen ? !(v > lo) : !(v >= lo)) return false;
    if (hiOpen ? !(v < hi) : !(v <= hi)) return false;
    return true;
}

// The row's own failure text, ending with a line end.
static std::string FailureText(const DataSetRow& row, int number)
{
    char text[160];
    if (row.message) std::snprintf(text, sizeof text, "%s", row.message);
    else std::snprintf(text, sizeof text, "Error for %c %d in control", row.letter, number);
    std::string s = text;
    if (s.empty() || s.back() != '\n') s += '\n';
    return s;
}

void DataSetContext::Fail() const
{
    if (row.message) FatalExit(row.code, nullptr, "%s", row.message);
    FatalExit(row.code, nullptr, "Error for %c %d in control", row.letter, number);
}

// A number that the data set's setting cannot hold, or the words nan and inf where a number
// stands: the data set, the line and the value, then the row's own text.
[[noreturn]] static void RefuseControlNumber(const DataSetContext& ctx, const char* text)
{
    const char letter = ctx.row.letter;
    char set[32];
    if (ctx.number == AnyNumber) std::snprintf(set, sizeof set, "%c", letter);
    else std::snprintf(set, sizeof set, "%c %d", letter, ctx.number);
    FatalExit(ctx.row.code, nullptr,
              "Error for %s in control, line %d: '%s' is not a number that can be read, accepted are finite numbers"
              " within %g in magnitude (whole numbers where an integer stands)\n%s",
              set, LineOfPosition(ctx.file), Printable(text).c_str(), MaxInputMagnitude,
              FailureText(ctx.row, ctx.number).c_str());
}

// The conversions of a scanf-like format.
static int Conversions(const char* format)
{
    int n = 0;
    for (const char* p = format; *p; ++p) n += *p == '%';
    return n;
}

int DataSetContext::ScanValues(const char* format, void* const* targets, int count) const
{
    bool refused = false;
    char text[65] = "";
    const int n = ScanFormatted(file, format, targets, count, refused, 256, &text);
    const bool sign = refused && LoneSign(text);
    if (sign || (!refused && n < std::min(count, Conversions(format)))) {
        char word[65] = "";
        if (NonFiniteWordAhead(file, sign ? text : "", &word)) RefuseControlNumber(*this, word);
    }
    if (refused) RefuseControlNumber(*this, text);
    return n;
}

bool IsFirstPassLetter(int c)
{
    return c != 0 && std::strchr("FGHIKLMNPQSTW", c) != nullptr;
}

int ReadCharacterString(FILE* f, char* buffer, int first, int last)
{
    int pos = first - 1;
    while (pos < last) {
        const int c = std::fgetc(f);
        if (c == EOF) break;
        buffer[++pos] = char(c);
        if (c < 32 || c > 126) break;
    }
    return pos;
}

static const DataSetRow* FindDataSet(char letter, int number)
{
    const DataSetRow* anyRow = nullptr;
    for (const DataSetTable& t : AllDataSetTables())
        for (std::size_t r = 0; r < t.size; ++r) {
            const DataSetRow& row = t.rows[r];
            if (row.letter != letter) continue;
            if (row.number == number) return &row;
            if (row.number == AnyNumber) anyRow = &row;
        }
    return anyRow;
}

static bool ValueAccepted(const DataSetValue& v)
{
    switch (v.type) {
    case 'd': return v.range.Holds(*static_cast<int*>(v.target));
    case 'f': return v.range.Holds(*static_cast<double*>(v.target));
    case 'c': {
        const char c = *static_cast<char*>(v.target);
        return !v.letters || (c != '\0' && std::strchr(v.letters, c));
    }
    default: return true;
    }
}

// The accepted values of a range, for a message.
static std::string RangeText(const Range& r)
{
    char text[96];
    const bool lo = std::isfinite(r.lo), hi = std::isfinite(r.hi);
    if (lo && hi) std::snprintf(text, sizeof text, "%s%g to %g%s", r.loOpen ? "above " : "", r.lo, r.hi,
                                r.hiOpen ? " (not included)" : "");
    else if (lo) std::snprintf(text, sizeof text, r.loOpen ? "above %g" : "%g and above", r.lo);
    else if (hi) std::snprintf(text, sizeof text, r.hiOpen ? "below %g" : "%g and below", r.hi);
    else std::snprintf(text, sizeof text, "finite numbers");
    return text;
}

void DataSetContext::RefuseValue(int i, Range accepted) const
{
    const DataSetValue& v = row.values[i];
    char value[64];
    if (v.type == 'd') std::snprintf(value, sizeof value, "%d", *static_cast<int*>(v.target));
    else if (v.type == 'f') std::snprintf(value, sizeof value, "%g", *static_cast<double*>(v.target));
    else std::snprintf(value, sizeof value, "%d", int(*static_cast<char*>(v.target)));
    FatalExit(row.code, nullptr, "%sValue %d of the data set is %s, accepted %s\n", FailureText(row, number).c_str(),
              i + 1, value, RangeText(accepted).c_str());
}

// The generic read: all values at once with the row's format, each number by the scanner (an
// integer beyond 32 bits or a real beyond 1e30 is refused, never wrapped or stored), then the
// count and range checks.
static void ReadGenericDataSet(DataSetContext& ctx)
{
    const DataSetRow& row = ctx.row;
    void* p[MaxDataSetValues];
    for (int i = 0; i < MaxDataSetValues; ++i) p[i] = row.values[i].target;
    ctx.valuesRead = ctx.ScanValues(row.format, p, MaxDataSetValues);
    if (ctx.valuesRead < row.count) ctx.Fail();
    for (const DataSetValue& v : row.values)
        if (v.target && !ValueAccepted(v)) ctx.Fail();
    if (row.after) row.after(ctx);
}

// Data-set numbers that are errors rather than numbers without a case: no F, G, K or W data set
// has a number of 0 or below.
static void CheckDataSetNumber(FILE* f, char letter, int number)
{
    if (letter == 'P' && number <= 0)
        FatalExit(-1, nullptr, "Error in boogie file: data set P %d does not exist\n\n", number);
    if (std::strchr("FGKW", letter) && number <= 0)
        FatalExit(1, nullptr, "Error in control file, line %d: data set %c %d does not exist, its numbers start at 1\n",
                  LineOfPosition(f), letter, number);
}

// The number after a data-set letter; false when no integer follows (the letter is comment text).
// A number that is no 32-bit integer (1e31, 2.5) is refused.
static bool ReadDataSetNumber(FILE* f, char letter, int& number)
{
    char text[65] = "";
    const ScanOutcome o = ScanInt32(f, number, &text);
    if (o == ScanOutcome::Refused && std::strpbrk(text, "0123456789"))
        FatalExit(1, nullptr, "Error in control file, line %d: '%c %s' is not a data set, its number must be a whole"
                              " number of 32 bits\n", LineOfPosition(f), letter, Printable(text).c_str());
    if (o != ScanOutcome::Read) return false;
    CheckDataSetNumber(f, letter, number);
    if (std::strchr("HKPW", letter)) {   // their format " %d " also swallows the white space after
        int c;
        while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {}
        if (c != EOF) std::ungetc(c, f);
    }
    return true;
}

static void ReadDataSet(FILE* f, char letter)
{
    int number = AnyNumber;
    if (letter != 'T' && !ReadDataSetNumber(f, letter, number)) return;
    const DataSetRow* row = FindDataSet(letter, number);
    if (!row) return;                    // no case: its values are read as comment text
    DataSetContext ctx{f, *row, number, 0};
    if (row->read) row->read(ctx);
    else ReadGenericDataSet(ctx);
}

// First pass: data sets of every letter but B; positions of the B letters met outside them.
static std::vector<long> ReadFirstPass(FILE* f)
{
    std::vector<long> bPositions;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (IsFirstPassLetter(c)) ReadDataSet(f, char(c));
        else if (c == 'B') bPositions.push_back(std::ftell(f));
    }
    return bPositions;
}

// Second pass: the B data sets, each read from just after its letter.
static void ReadSecondPass(const std::vector<long>& bPositions)
{
    FILE* f = std::fopen("control", "r");
    if (!f) {
        SetStatusLine("cannot open file 'control' ");
        ExitProcess(-3);
    }
    for (long pos : bPositions) {
        if (!BDataSetReader) break;
        std::fseek(f, pos, SEEK_SET);
        BDataSetReader(f);
    }
    std::fclose(f);
}

void kread()
{
    // 1-2: the log, emptied and headed, and the control file.
    BuildLogFileName();
    if (!HoldLogOpen(true)) {
        SetStatusLine("cannot open file 'boogie' ");
        ExitProcess(-3);
    }
    FILE* f = std::fopen("control", "r");
    SetStatusLine(" Reading data file    ");
    std::snprintf(StatusLine2, sizeof StatusLine2, " In kread         ");
    if (!f) FatalExit(-4, "cannot open file 'control' ", "Error, cannot open file 'control'\n");
    AppendToLog("FLUMO 2 2012 output file. MPI block no. %d\n", ProcessRank + 1);
    AppendToLog("In kread \n\n");

    // 3: defaults; file names carry no block number unless F 308 is read.
    SetDefaultSettings();
    ClearReaderState();
    FileBlockNumber = 0;

    // 4: first pass.
    const std::vector<long> bPositions = ReadFirstPass(f);
    std::fclose(f);

    // 5: checks, structured store; 6: second pass; 7: default grid and auxiliary files.
    RepeatChecksAfterFirstPass();
    CompleteSettingsAfterFirstPass();
    ReadSecondPass(bPositions);
    CompleteSettingsAfterSecondPass();

    // 8
    ReleaseLog();
    SetStatusLine(" Have read data file    ");
}
