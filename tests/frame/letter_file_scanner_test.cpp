// The number scanner of timei and vegdata: numeric syntax only, and a data-set letter after a
// value is never taken as part of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/letter_file_scanner.h"

namespace {

// Scans one real from `text`; whether it was read, its value and the next character left.
struct Scanned {
    bool read;
    double value;
    int next;
};

Scanned ScanFrom(const std::string& text)
{
    std::FILE* f = tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    double v = -99.0;
    const bool read = ScanReal(f, v);
    const int next = std::fgetc(f);
    std::fclose(f);
    return {read, v, next};
}

}  // namespace

TEST(LetterFileScanner, ReadsNumbersAndLeavesLettersUnread)
{
    const struct { const char* text; bool read; double value; int next; } cases[] = {
        {"  1.5D 3", true, 1.5, 'D'},        // the letter after a value starts the next data set
        {"\n-2e3 x", true, -2000.0, ' '},
        {".5", true, 0.5, EOF},
        {"7.", true, 7.0, EOF},
        {"Nan 4", false, -99.0, 'N'},        // N and I are data-set letters, never "nan" or "inf"
        {"Inf", false, -99.0, 'I'},
        {"inf", false, -99.0, 'i'},
        {"1e400", false, -99.0, EOF},        // beyond a double
        {"2e31", false, -99.0, EOF},         // beyond 1e30
        {"4.940656e-324", true, 4.940656e-324, EOF},   // a value that "%e" prints below 1e-308 reads back
        {"1e-400", true, 0.0, EOF},
        {"- 5", false, -99.0, ' '},          // a started number that is not one is consumed
        {"1e+ 5", false, -99.0, ' '},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        const Scanned s = ScanFrom(k.text);
        EXPECT_EQ(k.read, s.read);
        EXPECT_EQ(k.value, s.value);
        EXPECT_EQ(k.next, s.next);
    }

    std::FILE* f = tmpfile();
    std::fputs(" 12 -3 2.5 99999999999", f);
    std::rewind(f);
    int a = 0, b = 0, c = 0;
    EXPECT_TRUE(ScanInt(f, a) && ScanInt(f, b) && ScanInt(f, c));
    EXPECT_EQ(12, a);
    EXPECT_EQ(-3, b);
    EXPECT_EQ(2, c);                         // "%d" stops at the point
    double rest = 0.0;
    EXPECT_TRUE(ScanReal(f, rest));
    EXPECT_EQ(0.5, rest);
    EXPECT_FALSE(ScanInt(f, a));             // beyond 32 bits
    std::fclose(f);
}
