// Words and numbers of a grid file, read through the number scanner, and the refusal that names
// the file, its line, the section and the record.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_parts.h"
#include "geometry/grid_file_reader.h"
#include <cstdarg>
#include "frame/letter_file_scanner.h"

namespace grid_file {

// "Cpoint3 of cell 4", or the field alone outside a record.
void Where(const GridFile& g, const char* field, char* out, std::size_t n)
{
    if (g.record[0]) std::snprintf(out, n, "%s of %s", field, g.record);
    else std::snprintf(out, n, "%s", field);
}

[[noreturn]] __attribute__((format(printf, 2, 3))) void Refuse(const GridFile& g, const char* format, ...)
{
    char detail[320];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    FatalExit(RefusedCode, RefusedStatus, "Error in the '%s' file, line %d (%s): %s\n", g.name, g.line, g.section,
              detail);
}

// The next word, past blanks and line ends; false at the end of the file. The character after the
// word stays unread.
bool NextWord(GridFile& g, char (&word)[WordLength])
{
    int ch;
    while ((ch = std::getc(g.f)) != EOF && std::isspace(ch))
        if (ch == '\n') ++g.line;
    if (ch == EOF) return false;
    int n = 0;
    for (; ch != EOF && !std::isspace(ch); ch = std::getc(g.f)) {
        if (n == WordLength - 1) {
            word[n] = '\0';
            Refuse(g, "a word longer than %d characters begins '%.20s'", WordLength - 1, word);
        }
        word[n++] = char(ch);
    }
    word[n] = '\0';
    if (ch != EOF) std::ungetc(ch, g.f);
    return true;
}

bool ParseInteger(const char* word, long long& v)
{
    return ParseInteger64(word, v, LLONG_MIN, LLONG_MAX) == ScanOutcome::Read;
}

// A finite number within 1e30 in magnitude (coordinates, levels, discharges).
bool ParseReal(const char* word, double& v)
{
    return ParseNumber(word, v) == ScanOutcome::Read;
}

[[noreturn]] static void RefuseEnd(const GridFile& g, const char* field)
{
    char where[160];
    Where(g, field, where, sizeof where);
    Refuse(g, "the file ends before %s", where);
}

long long ReadInteger(GridFile& g, const char* field)
{
    char word[WordLength];
    long long v = 0;
    if (!NextWord(g, word)) RefuseEnd(g, field);
    if (!ParseInteger(word, v)) {
        char where[160];
        Where(g, field, where, sizeof where);
        Refuse(g, "'%s' is not a whole number of 64 bits (%s)", Printable(word).c_str(), where);
    }
    return v;
}

void RequireRange(const GridFile& g, const char* field, long long v, long long lo, long long hi)
{
    if (v >= lo && v <= hi) return;
    char where[160];
    Where(g, field, where, sizeof where);
    Refuse(g, "%s is %lld, accepted %lld to %lld", where, v, lo, hi);
}

int ReadIndex(GridFile& g, const char* field, long long lo, long long hi)
{
    const long long v = ReadInteger(g, field);
    RequireRange(g, field, v, lo, hi);
    return int(v);
}

int ReadInt32(GridFile& g, const char* field) { return ReadIndex(g, field, INT_MIN, INT_MAX); }

double ReadReal(GridFile& g, const char* field)
{
    char word[WordLength];
    double v = 0.0;
    if (!NextWord(g, word)) RefuseEnd(g, field);
    if (!ParseReal(word, v)) {
        char where[160];
        Where(g, field, where, sizeof where);
        Refuse(g, "'%s' is not a finite number within %g in magnitude (%s)", Printable(word).c_str(), MaxInputMagnitude,
               where);
    }
    return v;
}

}  // namespace grid_file
