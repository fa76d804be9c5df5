// Numbers of the letter-driven input files timei and vegdata.
#include "frame/letter_file_scanner.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int MaxNumberLength = 64;

int SkipSpace(std::FILE* f)
{
    int c;
    while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {}
    return c;
}

// Appends digits to `word` from c on; returns the first character that is not a digit.
int TakeDigits(std::FILE* f, int c, char* word, int& n, int& digits)
{
    while (c != EOF && std::isdigit(c)) {
        if (n < MaxNumberLength) word[n] = char(c);
        ++n;
        ++digits;
        c = std::fgetc(f);
    }
    return c;
}

// The characters of one number: [sign] digits [. digits] [e [sign] digits]; false when they do
// not form one. The character after the number stays unread.
bool TakeNumber(std::FILE* f, char (&word)[MaxNumberLength + 1], bool integer)
{
    int n = 0, digits = 0;
    int c = SkipSpace(f);
    if (c == '+' || c == '-') {
        word[n++] = char(c);
        c = std::fgetc(f);
    }
    else if (c == EOF || !(std::isdigit(c) || (!integer && c == '.'))) {
        if (c != EOF) std::ungetc(c, f);
        return false;
    }
    c = TakeDigits(f, c, word, n, digits);
    if (!integer && c == '.') {
        if (n < MaxNumberLength) word[n] = '.';
        ++n;
        c = TakeDigits(f, std::fgetc(f), word, n, digits);
    }
    if (digits > 0 && !integer && (c == 'e' || c == 'E')) {
        if (n < MaxNumberLength) word[n] = 'e';
        ++n;
        c = std::fgetc(f);
        if (c == '+' || c == '-') {
            if (n < MaxNumberLength) word[n] = char(c);
            ++n;
            c = std::fgetc(f);
        }
        int exponent = 0;
        c = TakeDigits(f, c, word, n, exponent);
        if (exponent == 0) digits = 0;
    }
    if (c != EOF) std::ungetc(c, f);
    if (digits == 0 || n > MaxNumberLength) return false;
    word[n] = '\0';
    return true;
}

}  // namespace

bool ScanReal(std::FILE* f, double& v)
{
    char word[MaxNumberLength + 1];
    if (!TakeNumber(f, word, false)) return false;
    errno = 0;
    const double x = std::strtod(word, nullptr);
    const bool underflow = errno == ERANGE && std::fabs(x) < 1.0;   // a value below 1e-308 is kept as read
    if ((errno == ERANGE && !underflow) || !std::isfinite(x) || std::fabs(x) > 1e30) return false;
    v = x;
    return true;
}

bool ScanInt(std::FILE* f, int& v)
{
    char word[MaxNumberLength + 1];
    if (!TakeNumber(f, word, true)) return false;
    errno = 0;
    const long long x = std::strtoll(word, nullptr, 10);
    if (errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
    v = int(x);
    return true;
}

bool ScanLetter(std::FILE* f, char& c)
{
    const int ch = SkipSpace(f);
    if (ch == EOF) return false;
    c = char(ch);
    return true;
}
