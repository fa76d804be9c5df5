// The number scanner of timei and vegdata: numeric syntax only, and a data-set letter after a
// value is never taken as part of it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "frame/letter_file_scanner.h"
#include "helpers/fatal.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"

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
    std::fputs(" 12 -3 4.0 2.5 99999999999 0.75", f);
    std::rewind(f);
    int a = 0, b = 0, c = 0;
    EXPECT_TRUE(ScanInt(f, a) && ScanInt(f, b) && ScanInt(f, c));
    EXPECT_EQ(12, a);
    EXPECT_EQ(-3, b);
    EXPECT_EQ(4, c);                         // a whole value in real syntax is an integer
    EXPECT_EQ(ScanOutcome::Refused, ScanInt32(f, a));  // a fraction is not, and is consumed
    EXPECT_EQ(ScanOutcome::Refused, ScanInt32(f, a));  // beyond 32 bits
    EXPECT_EQ(12, a);                        // never stored
    double rest = 0.0;
    EXPECT_TRUE(ScanReal(f, rest));
    EXPECT_EQ(0.75, rest);
    std::fclose(f);
}

// Integers are read as 64 bits and checked against the type asked for, so that nothing wraps.
TEST(LetterFileScanner, IntegersAreCheckedAgainstTheirType)
{
    const struct { const char* word; ScanOutcome outcome; long long value; } cases[] = {
        {"4294967301", ScanOutcome::Refused, 0},   // would wrap to 5 in 32 bits
        {"-2147483649", ScanOutcome::Refused, 0},
        {"1e30", ScanOutcome::Refused, 0},
        {"2147483647", ScanOutcome::Read, 2147483647},
        {"-2147483648", ScanOutcome::Read, -2147483648LL},
        {"2e3", ScanOutcome::Read, 2000},
        {"12x", ScanOutcome::None, 0},             // a word is one number and nothing else
        {"nan", ScanOutcome::None, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.word);
        long long v = 0;
        EXPECT_EQ(k.outcome, ParseInteger64(k.word, v, INT_MIN, INT_MAX));
        if (k.outcome == ScanOutcome::Read) {
            EXPECT_EQ(k.value, v);
        }
    }
    double x = 0;
    EXPECT_EQ(ScanOutcome::Refused, ParseNumber("-1e308", x));
    EXPECT_EQ(ScanOutcome::None, ParseNumber("INF", x));
    EXPECT_EQ(ScanOutcome::Read, ParseNumber("-1e30", x));
}

// The formatted read of the control rows: it stops at a letter and says when a number was refused.
TEST(LetterFileScanner, FormattedReadStopsAtLettersAndRefusesWideValues)
{
    std::FILE* f = tmpfile();
    std::fputs(" 3 2.5 N 1 7 4294967301 ", f);
    std::rewind(f);
    int i = 0, j = 0;
    double x = 0, y = 0;
    void* targets[] = {&i, &x, &y};
    bool refused = true;
    EXPECT_EQ(2, ScanFormatted(f, "%d %lf %lf", targets, 3, refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ('N', std::fgetc(f));           // the next data set's letter stays for it
    void* more[] = {&i, &j};
    EXPECT_EQ(2, ScanFormatted(f, "%d%d", more, 2, refused));
    EXPECT_EQ(0, ScanFormatted(f, "%d", more, 1, refused));
    EXPECT_TRUE(refused);
    EXPECT_EQ(7, j);
    std::fclose(f);
}

// A refusal names the value as written and why it was refused, for each form of read.
TEST(LetterFileScanner, RefusalsNameTheValueAsWritten)
{
    const std::string range = "' is out of range for an integer\n";
    const std::string unread = "' is not a number that can be read";
    struct Case {
        const char* text;
        int read;   // 0 ReadFileReal, 1 ReadFileInt, 2 ScanFileValues %lf, 3 ScanFileValues %ld
        std::string message;
    } cases[] = {
        {"-inf", 0, "'-inf" + unread},
        {"-inf", 1, "'-inf" + unread},
        {"-INF 1", 2, "'-INF" + unread},
        {"+nan", 3, "'+nan" + unread},
        {"inf", 0, "'inf" + unread},
        {"4294967301", 1, "'4294967301" + range},
        {"-4294967301", 1, "'-4294967301" + range},
        {"99999999999999999999", 3, "'99999999999999999999" + range},
        {"3.5", 1, "'3.5' is not a whole number, an integer stands here\n"},
        {"1e999", 0, "'1e999" + unread},
        {"-1e31", 2, "'-1e31" + unread},
    };
    WorkDir dir;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.text) + " read " + std::to_string(k.read));
        std::remove("boogie.mpi1");
        std::FILE* f = tmpfile();
        std::fputs("1\n", f);
        std::fputs(k.text, f);
        std::rewind(f);
        double x = 0;
        int i = 0;
        long l = 0;
        ASSERT_TRUE(ReadFileInt(f, "timei", i));
        const auto code = ExitCodeOf([&] {
            if (k.read == 0) ReadFileReal(f, "timei", x);
            if (k.read == 1) ReadFileInt(f, "timei", i);
            if (k.read == 2) ScanFileValues(f, "timei", "%lf", &x);
            if (k.read == 3) ScanFileValues(f, "timei", "%ld", &l);
        });
        std::fclose(f);
        EXPECT_EQ(1, code);
        EXPECT_TRUE(Contains(dir.Read("boogie.mpi1"), "Error in the 'timei' file, line 2: " + k.message))
            << dir.Read("boogie.mpi1");
    }
}
