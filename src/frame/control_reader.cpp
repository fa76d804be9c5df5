// kread and its token loop: every upper-case data-set letter met while reading the control file
// character by character starts a data set, whose values are read by its row of the tables.
#include "frame/control_reader.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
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

void DataSetContext::Fail() const
{
    if (row.message) FatalExit(row.code, nullptr, "%s", row.message);
    FatalExit(row.code, nullptr, "Error for %c %d in control", row.letter, number);
}

int DataSetContext::ScanValues(const char* format, void* const* targets, int count) const
{
    bool refused = false;
    const int n = ScanFormatted(file, format, targets, count, refused);
    if (refused) Fail();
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

// Data-set numbers that are errors rather than numbers without a case.
static void CheckDataSetNumber(char letter, int number)
{
    if (letter == 'P' && number <= 0)
        FatalExit(-1, nullptr, "Error in boogie file: data set P %d does not exist\n\n", number);
}

// The number after a data-set letter; false when no integer follows (the letter is comment text).
static bool ReadDataSetNumber(FILE* f, char letter, int& number)
{
    if (ScanInt32(f, number) != ScanOutcome::Read) return false;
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
    CheckDataSetNumber(letter, number);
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
