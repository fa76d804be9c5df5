// The one number scanner of the input readers.
#include "frame/letter_file_scanner.h"

#include "frame/log.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <algorithm>

namespace {

// Numbers pass through two steps here: TakeNumber collects characters by syntax alone into a
// NumberText, then ToReal or ToInteger converts them and applies the limits. Files and strings
// share this path, since the templates need only Get and Unget from their source. The outcome
// travels along unchanged: after None or Refused the conversion is skipped and the caller's
// variable keeps its value. The ReadFile functions and RefuseScannedValue sit on top and turn
// refused values into a message with file and line that ends the run.
constexpr int MaxNumberLength = 64;

// Characters from a file, or from a string in memory.
struct FileSource {
    std::FILE* f;
    int Get() { return std::fgetc(f); }
    // The C library guarantees only one character of push-back, so the scanner never gives back
    // more than the last one read.
    void Unget(int c) { if (c != EOF) std::ungetc(c, f); }
};
struct TextSource {
    const char* s;
    int Get() { return *s ? (unsigned char)*s++ : EOF; }
    // At the terminator Get returns EOF without advancing, so stepping back for EOF would unread a
    // character too many.
    void Unget(int c) { if (c != EOF) --s; }
};

// Returns the first character that is not white space, already consumed: the caller uses it or
// hands it to Unget.
template <class Source>
int SkipSpace(Source& in)
{
    int c;
    while ((c = in.Get()) != EOF && std::isspace(c)) {}
    return c;
}

struct NumberText {
    char word[MaxNumberLength + 1];
    int n = 0;
    // n counts on past the buffer while the extra characters are dropped, so n above 64 later
    // shows that the number was too long.
    void Add(int c) { if (n < MaxNumberLength) word[n] = char(c); ++n; }
};

// Appends digits from c on; returns the first character that is not a digit.
template <class Source>
int TakeDigits(Source& in, int c, NumberText& t, int& digits)
{
    while (c != EOF && std::isdigit(c)) {
        t.Add(c);
        ++digits;
        c = in.Get();
    }
    return c;
}

// The characters of one number: [sign] digits [. digits] [e [sign] digits]. None when no
// character of one stands there (it stays unread); Refused when they do not form a complete
// number. The character after the number stays unread.
template <class Source>
ScanOutcome TakeNumber(Source& in, NumberText& t, bool skipSpace)
{
    // Counts the digits on both sides of the point together, so "5." and ".5" are numbers and "."
    // alone is not.
    int digits = 0;
    int c = skipSpace ? SkipSpace(in) : in.Get();
    if (c == '+' || c == '-') {
        // Once a sign is consumed the result can no longer be None: for "-x" the x is unread, the
        // text is "-" and the outcome is Refused.
        t.Add(c);
        c = in.Get();
    }
    else if (c == EOF || !(std::isdigit(c) || c == '.')) {
        in.Unget(c);
        return ScanOutcome::None;
    }
    c = TakeDigits(in, c, t, digits);
    if (c == '.') {
        t.Add('.');
        c = TakeDigits(in, in.Get(), t, digits);
    }
    if (digits > 0 && (c == 'e' || c == 'E')) {
        // An E is stored as a small e, which lets ToInteger look for one letter only.
        t.Add('e');
        c = in.Get();
        if (c == '+' || c == '-') {
            t.Add(c);
            c = in.Get();
        }
        int exponent = 0;
        c = TakeDigits(in, c, t, exponent);
        // An exponent mark without digits, as in "1e" or "1e+", spoils the whole number; clearing
        // the count makes the test below refuse it.
        if (exponent == 0) digits = 0;
    }
    in.Unget(c);
    const bool complete = digits > 0 && t.n <= MaxNumberLength;
    // The array has 65 places, so the terminator still fits behind 64 stored characters.
    t.word[std::min(t.n, MaxNumberLength)] = '\0';
    return complete ? ScanOutcome::Read : ScanOutcome::Refused;
}

void CopyText(const NumberText& t, char (*text)[65])
{
    if (text) std::snprintf(*text, sizeof *text, "%s", t.word);
}

ScanOutcome ToReal(const NumberText& t, ScanOutcome o, double& v)
{
    if (o != ScanOutcome::Read) return o;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const double x = std::strtod(t.word, nullptr);
    // ERANGE stands for both ends of the range, and the size of the result tells them apart: 1e999
    // gives infinity and is refused, 1e-400 gives a value near zero and is kept.
    const bool underflow = errno == ERANGE && std::fabs(x) < 1.0;   // a value below 1e-308 is kept as read
    if ((errno == ERANGE && !underflow) || !std::isfinite(x) || std::fabs(x) > MaxInputMagnitude)
        return ScanOutcome::Refused;
    v = x;
    return ScanOutcome::Read;
}

// An integer in real syntax: only whole values within [lo, hi] are accepted.
ScanOutcome ToInteger(const NumberText& t, ScanOutcome o, long long& v, long long lo, long long hi)
{
    if (o != ScanOutcome::Read) return o;
    // Plain digits go through strtoll, because a double cannot hold every 64-bit integer exactly.
    if (!std::strpbrk(t.word, ".e")) {
        errno = 0;
        const long long x = std::strtoll(t.word, nullptr, 10);
        if (errno == ERANGE || x < lo || x > hi) return ScanOutcome::Refused;
        v = x;
        return ScanOutcome::Read;
    }
    const double x = std::strtod(t.word, nullptr);
    // "2e1" becomes 20 and "3.5" fails the floor test. The 9e15 bound stays below 2^53, where
    // doubles still hold every whole number, and it keeps the cast in range even when hi is
    // LLONG_MAX, which rounds up as a double.
    if (!std::isfinite(x) || x != std::floor(x) || x < double(lo) || x > double(hi) || std::fabs(x) > 9e15)
        return ScanOutcome::Refused;
    v = (long long)x;
    return ScanOutcome::Read;
}

// A word is a number when its characters form one and nothing follows.
bool WholeWord(const TextSource& in, ScanOutcome o)
{
    // For "12abc" the scan reads 12 and stops at the a, so the word is no number. A refused
    // outcome passes whatever follows, so that the caller still sees Refused.
    return o != ScanOutcome::Read || *in.s == '\0';
}

}  // namespace

ScanOutcome ScanNumber(std::FILE* f, double& v, char (*text)[65])
{
    FileSource in{f};
    NumberText t;
    const ScanOutcome o = TakeNumber(in, t, true);
    // Copied before the conversion, so that a value refused for its size, such as 1e999, can be
    // named as written.
    CopyText(t, text);
    return ToReal(t, o, v);
}

ScanOutcome ScanInteger(std::FILE* f, long long& v, long long lo, long long hi, char (*text)[65])
{
    FileSource in{f};
    NumberText t;
    const ScanOutcome o = TakeNumber(in, t, true);
    CopyText(t, text);
    return ToInteger(t, o, v, lo, hi);
}

ScanOutcome ScanInt32(std::FILE* f, int& v, char (*text)[65])
{
    long long x = 0;
    const ScanOutcome o = ScanInteger(f, x, INT_MIN, INT_MAX, text);
    if (o == ScanOutcome::Read) v = int(x);
    return o;
}

// Unlike the file scans this skips no white space: a word with a leading blank gives None.
ScanOutcome ParseNumber(const char* word, double& v)
{
    TextSource in{word};
    NumberText t;
    ScanOutcome o = TakeNumber(in, t, false);
    if (o == ScanOutcome::None || !WholeWord(in, o)) return ScanOutcome::None;
    return ToReal(t, o, v);
}

ScanOutcome ParseInteger64(const char* word, long long& v, long long lo, long long hi)
{
    TextSource in{word};
    NumberText t;
    ScanOutcome o = TakeNumber(in, t, false);
    if (o == ScanOutcome::None || !WholeWord(in, o)) return ScanOutcome::None;
    return ToInteger(t, o, v, lo, hi);
}

ScanOutcome ScanNumberInText(const char* s, const char*& end, double& v)
{
    TextSource in{s};
    NumberText t;
    const ScanOutcome o = ToReal(t, TakeNumber(in, t, true), v);
    // After None, end stands on the character that starts no number, so a caller searching further
    // must step over it itself or it will find the same place again.
    end = in.s;
    return o;
}

bool ScanReal(std::FILE* f, double& v)
{
    return ScanNumber(f, v) == ScanOutcome::Read;
}

bool ScanInt(std::FILE* f, int& v)
{
    return ScanInt32(f, v) == ScanOutcome::Read;
}

bool ScanLetter(std::FILE* f, char& c)
{
    FileSource in{f};
    const int ch = SkipSpace(in);
    if (ch == EOF) return false;
    c = char(ch);
    return true;
}

int ScanFormatted(std::FILE* f, const char* format, void* const* targets, int count, bool& refused, int wordSize,
                  char (*text)[65])
{
    refused = false;
    FileSource in{f};
    int stored = 0;
    for (const char* p = format; *p; ++p) {
        if (std::isspace((unsigned char)*p)) {
            // White space in the format matches any amount in the file, also none; the first other
            // character goes back.
            in.Unget(SkipSpace(in));
            continue;
        }
        if (*p != '%') {
            const int c = in.Get();
            if (c != (unsigned char)*p) {
                in.Unget(c);
                return stored;
            }
            continue;
        }
        ++p;
        // The width counts only for %s; the other conversions ignore it.
        int width = 0;
        while (std::isdigit((unsigned char)*p)) width = width * 10 + (*p++ - '0');
        bool wide = false;
        if (*p == 'l') wide = true, ++p;
        if (stored >= count) return stored;
        // The pointers arrive untyped and the format alone decides what is written: %d needs an
        // int, %ld a long, %lf a double, %c and %s a char buffer.
        void* target = targets[stored];
        ScanOutcome o = ScanOutcome::Read;
        if (*p == 'd') {
            long long x = 0;
            o = wide ? ScanInteger(f, x, LLONG_MIN, LLONG_MAX, text) : ScanInteger(f, x, INT_MIN, INT_MAX, text);
            if (o == ScanOutcome::Read) {
                if (wide) *static_cast<long*>(target) = long(x);
                else *static_cast<int*>(target) = int(x);
            }
        }
        else if (*p == 'f') {
            double x = 0;
            o = ScanNumber(f, x, text);
            if (o == ScanOutcome::Read) *static_cast<double*>(target) = x;
        }
        else if (*p == 'c') {
            // No white space is skipped here, as in fscanf; a blank before %c in the format does
            // that.
            const int c = in.Get();
            if (c == EOF) return stored;
            *static_cast<char*>(target) = char(c);
        }
        else if (*p == 's') {
            // An explicit width is taken without looking at wordSize, so the target of "%20s"
            // needs 21 characters.
            const int limit = width > 0 ? width : wordSize - 1;
            int c = SkipSpace(in);
            if (c == EOF) return stored;
            char* word = static_cast<char*>(target);
            int n = 0;
            for (; c != EOF && !std::isspace(c) && n < limit; c = in.Get()) word[n++] = char(c);
            // The loop has read one character beyond the word, either the white space or the first
            // one over the limit.
            in.Unget(c);
            word[n] = '\0';
        }
        else return stored;
        if (o == ScanOutcome::Refused) refused = true;
        if (o != ScanOutcome::Read) return stored;
        ++stored;
    }
    return stored;
}

// Counts the line ends before the position, then returns to it; 0 when the stream has no position
// to tell. The line end after a number is left unread by the scan, so the line found is the
// number's own.
int LineOfPosition(std::FILE* f)
{
    const long pos = std::ftell(f);
    if (pos < 0) return 0;
    std::rewind(f);
    int line = 1;
    for (long k = 0; k < pos; ++k) {
        const int c = std::fgetc(f);
        if (c == EOF) break;
        if (c == '\n') ++line;
    }
    std::fseek(f, pos, SEEK_SET);
    return line;
}

// What a refused number's characters are: a whole value an integer cannot hold, a fraction where an
// integer stands, or a value beyond what a physical quantity may take.
IntegerRefusal WhyNoInteger(const char* text)
{
    double x = 0.0;
    // "4294967301" parses and is whole, so Range; "3.5" gives Fraction; "1e999" fails here as well
    // and is Unreadable.
    if (ParseNumber(text, x) != ScanOutcome::Read) return IntegerRefusal::Unreadable;
    return x == std::floor(x) ? IntegerRefusal::Range : IntegerRefusal::Fraction;
}

void RefuseFileValue(std::FILE* f, const char* file, const char* text, int code, int line)
{
    const int at = line > 0 ? line : LineOfPosition(f);
    const IntegerRefusal why = WhyNoInteger(text);
    if (why == IntegerRefusal::Range)
        FatalExit(code, nullptr, "Error in the '%s' file, line %d: '%s' is out of range for an integer\n", file, at,
                  text);
    if (why == IntegerRefusal::Fraction)
        FatalExit(code, nullptr, "Error in the '%s' file, line %d: '%s' is not a whole number, an integer stands here\n",
                  file, at, text);
    FatalExit(code, nullptr,
              "Error in the '%s' file, line %d: '%s' is not a number that can be read, accepted are finite"
              " numbers within %g in magnitude (whole numbers where an integer stands)\n",
              file, at, text, MaxInputMagnitude);
}

bool IsNonFiniteWord(const char* word)
{
    // The comparison adds 1 when a sign stands in front, so "-inf" is compared from its i on.
    const char* letters = word + (word[0] == '+' || word[0] == '-');
    return strcasecmp(letters, "nan") == 0 || strcasecmp(letters, "inf") == 0 || strcasecmp(letters, "infinity") == 0;
}

bool LoneSign(const char* text) { return std::strcmp(text, "-") == 0 || std::strcmp(text, "+") == 0; }

bool NonFiniteWordAhead(std::FILE* f, const char* prefix, char (*word)[65])
{
    // The look-ahead reads more than one character, so it returns by position instead of by
    // push-back; without a position it reports no word.
    const long pos = std::ftell(f);
    if (pos < 0) return false;
    FileSource in{f};
    char* w = *word;
    int n = 0;
    if (prefix[0]) w[n++] = prefix[0];
    // After a prefix the word must follow at once: "-inf" matches, "- inf" does not.
    int c = n > 0 ? in.Get() : SkipSpace(in);
    if (n == 0 && (c == '+' || c == '-')) w[n++] = char(c), c = in.Get();
    for (; c != EOF && std::isalpha(c) && n < 64; c = in.Get()) w[n++] = char(c);
    w[n] = '\0';
    std::fseek(f, pos, SEEK_SET);
    return IsNonFiniteWord(w);
}

// The word at the file position, after the sign `prefix` the number scanner consumed: nan, inf
// and infinity are refused as written, "-inf" as "-inf"; the message names the word's line.
static void RefuseNonFiniteWordAfter(std::FILE* f, const char* file, const char* prefix, int code, int line)
{
    char word[65] = "";
    if (!NonFiniteWordAhead(f, prefix, &word)) return;
    FileSource in{f};
    // Moves past line ends before the word, so that the line counted for the message is the one
    // the word stands on.
    in.Unget(SkipSpace(in));
    RefuseFileValue(f, file, word, code, line);
}

void RefuseNonFiniteWord(std::FILE* f, const char* file, int code, int line)
{
    RefuseNonFiniteWordAfter(f, file, "", code, line);
}

void RefuseScannedValue(std::FILE* f, const char* file, const char* text)
{
    // Returns when no such word follows the sign, and the sign itself is then refused below.
    if (LoneSign(text)) RefuseNonFiniteWordAfter(f, file, text, 1, 0);
    RefuseFileValue(f, file, text);
}

// A refused number whose characters form a whole number ("1e999", "4294967301"), not a started one
// ("-", "1e"), which is consumed and fails the read as a formatted read does.
static bool WholeNumberText(const char* text)
{
    char* end = nullptr;
    // strtod stops before an unfinished exponent: "1e" leaves the e over and gives false, "1e999"
    // is used up and gives true.
    std::strtod(text, &end);
    return end != text && *end == '\0';
}

bool ReadFileReal(std::FILE* f, const char* file, double& v, int code, int line)
{
    char text[65] = "";
    const ScanOutcome o = ScanNumber(f, v, &text);
    // The refusals end the run, so false is returned only for other text, the end of the file or
    // an unfinished number; v is then unchanged.
    if (o == ScanOutcome::Refused && WholeNumberText(text)) RefuseFileValue(f, file, text, code, line);
    if (o == ScanOutcome::Refused && LoneSign(text)) RefuseNonFiniteWordAfter(f, file, text, code, line);   // -inf
    if (o == ScanOutcome::None) RefuseNonFiniteWord(f, file, code, line);   // nan, inf
    return o == ScanOutcome::Read;
}

// Same order of checks as ReadFileReal, but "3.5" and "4294967301" also end the run, because
// ScanInt32 refuses them.
bool ReadFileInt(std::FILE* f, const char* file, int& v, int code, int line)
{
    char text[65] = "";
    const ScanOutcome o = ScanInt32(f, v, &text);
    if (o == ScanOutcome::Refused && WholeNumberText(text)) RefuseFileValue(f, file, text, code, line);
    if (o == ScanOutcome::Refused && LoneSign(text)) RefuseNonFiniteWordAfter(f, file, text, code, line);
    if (o == ScanOutcome::None) RefuseNonFiniteWord(f, file, code, line);
    return o == ScanOutcome::Read;
}
