// The Q data sets: component names, process records, their component tests and limits.
#include <cstring>
#include <optional>
#include <string>

#include "common/settings.h"
#include "helpers/reader_fixture.h"

using DataSetsQ = StoreTest;

namespace {

// The values of a process: `comps` components 0, 1, ... and `coefs` coefficients 1.5, 2.5, ...
std::string ProcessValues(int comps, int coefs)
{
    // Every value gets a space in front, so the text can be put straight after a head, and cutting
    // at the last space removes exactly one value. For 2 components and 3 coefficients it is " 0 1
    // 1.5 2.5 3.5".
    std::string t;
    for (int i = 0; i < comps; ++i) t.append(" ").append(std::to_string(i));
    for (int i = 0; i < coefs; ++i) t.append(" ").append(std::to_string(i + 1)).append(".5");
    return t;
}

}  // namespace

// Components count from 0, so with three of them 2 is the largest accepted. A message with two
// numbers, as "Q 2 0", means the component itself was valid and a later value was refused; with
// one number the component was missing or out of range.
TEST_F(DataSetsQ, ValuesAndComponentsAreTestedWithTheirMessages)
{
    // Three components unless the text sets its own; a refused data set ends with status 1.
    const struct { const char* text; const char* message; int records; } cases[] = {
        {"Q 1 0 0.5\n", nullptr, 1},
        {"Q 1 2 0.5\n", nullptr, 1},
        {"Q 2 0 2 0.5\n", nullptr, 1},
        {"Q 2 0 3 0.5\n", "Input error for Q 2 0 in control\n", 0},        // comp[0] equal to the count
        {"Q 113 1 -1 0.5\n", "Input error for Q 113 1 in control\n", 0},
        {"Q 3 0 2 1 0.5\n", nullptr, 1},
        {"Q 3 0 3 1 0.5\n", "Input error for Q 3 0 in control\n", 0},
        {"Q 221 1 0 3 1 2\n", "Input error for Q 221 1 in control\n", 0},
        {"Q 17 0 1 0.1 0.2 0.3 0.4 0.5 0.6\n", "Input error for Q 17 0 in control\n", 0},
        {"Q 1 0 x\n", "Input error for Q 1 0 in control\n", 0},
        {"Q 1 3 0.5\n", "Input error for Q 1 in control\n", 0},             // component equal to the count
        {"Q 1 -1 0.5\n", "Input error for Q 1 in control\n", 0},
        {"Q 4 x 0 1 0.5 0.5\n", "Input error for Q 4 in control\n", 0},      // no component
        {"Q 999 0 1 2 3\n", nullptr, 0},
        {"Q 10000 2\n", nullptr, 0},
        {"Q 999 3\n", "Input error for Q 999 in control\n", 0},
        {"Q 10001 0 0.5\n", "Input error for Q 10001 in control\n", 0},
        {"Q -1 0 0.5\n", "Input error for Q -1 in control\n", 0},
        {"F 50 0\nQ 1 0 0.5\n", "Input error for Q 1 in control\n", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        // A text that starts with F 50 brings its own component count and must not get the default
        // of three before it.
        const std::string text = std::strncmp(k.text, "F 50", 4) == 0 ? k.text : std::string("F 50 3\n") + k.text;
        // The F 20 at the end serves as a marker that is reached only if the data set took exactly
        // its own values.
        const std::optional<int> code = ReadControl(text + "F 20 4\n");
        // A null message marks a text that must be accepted.
        if (k.message) {
            EXPECT_EQ(1, code);
            EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
        } else {
            EXPECT_FALSE(code);
            EXPECT_EQ(4, RunChoicePasses);     // what follows the values is read as before
        }
        // Acceptance does not always mean a record: Q 999 and Q 10000 pass with a valid component
        // but add nothing, so the count is tested for both outcomes.
        EXPECT_EQ(k.records, QProcessNo);
    }
}

// The expected number of values is derived from the format of each type, and every type is read
// once complete and once with its last value missing.
TEST_F(DataSetsQ, EveryTypeReadsItsCompValuesThenItsCoefficients)
{
    // The formats of the process types: the count of "%d" and "%lf" values of each.
    const struct { int types[5]; const char* format; } rows[] = {
        {{1, 5, 11, 1001, 2001}, "%lf"},
        {{2, 113, 1002, 1012, 2002}, "%d %lf"},
        {{3, 1003, 2003}, "%d %d %lf"},
        {{4, 1004, 2004}, "%d %d %lf %lf"},
        {{17}, "%d %lf %lf %lf %lf %lf %lf %lf"},
        {{42}, "%lf %lf %lf %lf"},
        {{51}, "%lf %lf %lf %lf %lf"},
        {{81}, "%lf %lf %lf %lf %lf %lf %lf %lf"},
        {{120, 121, 122, 123}, "%d %lf %lf"},
        {{131, 132, 133}, "%d %lf %lf %lf"},
        {{151, 152}, "%d %lf %lf %lf %lf %lf"},
        {{161, 162}, "%d %lf %lf %lf %lf %lf %lf"},
        {{221}, "%d %d %lf %lf"},
        {{230}, "%d %d %lf %lf %lf"},
        {{251, 252}, "%d %d %lf %lf %lf %lf %lf"},
        {{261}, "%d %d %lf %lf %lf %lf %lf %lf"},
        {{272}, "%d %d %lf %lf %lf %lf %lf %lf %lf"},
        {{281, 282}, "%d %d %lf %lf %lf %lf %lf %lf %lf %lf"},
        {{291}, "%d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf"},
        {{340}, "%d %d %d %lf %lf %lf %lf"},
        {{361}, "%d %d %d %lf %lf %lf %lf %lf %lf"},
        {{371}, "%d %d %d %lf %lf %lf %lf %lf %lf %lf"},
        {{1060}, "%lf %lf %lf %lf %lf %lf"},
        {{1102}, "%lf %lf"},
        {{2030}, "%lf %lf %lf"},
        {{2149}, "%d %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf"},
        {{6100}, "%d %d %d %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf"},
    };
    for (const auto& row : rows) {
        int comps = 0, coefs = 0;
        // Jumps from one percent sign to the next and looks at the letter after it: d counts as a
        // component, anything else as a coefficient. "%d %d %lf" gives 2 and 1. The step past the
        // sign is needed, or the same one would be found for ever.
        for (const char* p = row.format; (p = std::strchr(p, '%')); ++p) (p[1] == 'd' ? comps : coefs)++;
        for (int type : row.types) {
            // Rows with fewer than five types are filled up with zeros, and 0 can end the list
            // because Q 0 is a name and not a process.
            if (type == 0) break;
            SCOPED_TRACE(type);
            // All values, spread over two lines, give the record; one value fewer is refused.
            ResetStore();
            // Six components are needed because the longest type, 6100, lists components 0 to 5
            // and each must be below the count.
            const std::string head = std::string("F 50 6\nQ ").append(std::to_string(type)).append(" 1");
            const std::string values = ProcessValues(comps, coefs);
            ASSERT_FALSE(ReadControl(head + "\n" + values + "\nF 20 4\n"));
            ASSERT_EQ(1, QProcessNo);
            const QProcessRecord& r = QProcess[0];
            EXPECT_EQ(type, r.type);
            EXPECT_EQ(1, r.component);
            // Places beyond the type's own components must be 0, so a value stored too far along
            // would show.
            for (int i = 0; i < 6; ++i) EXPECT_EQ(i < comps ? i : 0, r.comp[i]) << i;
            // The coefficients end in .5, which a double holds exactly, so they can be compared
            // without a tolerance.
            for (int i = 0; i < 10; ++i) EXPECT_EQ(i < coefs ? i + 1.5 : 0.0, r.coef[i]) << i;
            EXPECT_EQ(4, RunChoicePasses);

            ResetStore();
            // The last value is always a coefficient, as each format ends in one. F 20 follows on
            // the same line, and its letter must not be read as the missing number, nor its 20 be
            // used in its place.
            EXPECT_EQ(1, ReadControl(head + values.substr(0, values.rfind(' ')) + " F 20 4\n"));
            EXPECT_TRUE(EndsWith(Log(), std::string("Input error for Q ").append(std::to_string(type)).append(" 1 in control\n")));
            // The values that were read before the gap must not leave a partial record behind.
            EXPECT_EQ(0, QProcessNo);
        }
    }
}

// The name and the Q 999 between the two processes take no place, so Q 1 directly follows Q 17 at
// index 1.
TEST_F(DataSetsQ, RecordsAreAddedInReadingOrder)
{
    ASSERT_FALSE(ReadControl("F 50 2\nQ 17 1 0 0.1 0.2 0.3 0.4 0.5 0.6 0.7\nQ 0 0 Oxygen\nQ 999 1 7\n"
                             "Q 1 0 2.5\n"));
    ASSERT_EQ(2, QProcessNo);
    EXPECT_EQ(17, QProcess[0].type);
    EXPECT_EQ(1, QProcess[0].component);
    // The seventh and last coefficient of Q 17, which shows that the whole row was stored.
    EXPECT_EQ(0.7, QProcess[0].coef[6]);
    EXPECT_EQ(1, QProcess[1].type);
    EXPECT_EQ(0, QProcess[1].component);
    EXPECT_EQ(2.5, QProcess[1].coef[0]);
}

TEST_F(DataSetsQ, ComponentNamesAreOneWordOfAtMost39Characters)
{
    // The name ends at the first space, and the words after it are passed over as comment.
    ASSERT_FALSE(ReadControl("F 50 2\nQ 0 1 Oxygen is dissolved\n"));
    EXPECT_STREQ("Oxygen", WQComponentName[1]);
    EXPECT_EQ(0, QProcessNo);

    ResetStore();                                  // a name replaces the temperature name whole
    ASSERT_FALSE(ReadControl("F 67 1\nQ 0 0 Heat\n"));
    // Twenty bytes are compared and not just the string, because a string comparison stops at the
    // first zero and would miss remains of a longer name behind it.
    EXPECT_EQ(0, std::memcmp(WQComponentName[0], "Heat\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));

    ResetStore();
    // The longest name accepted; the next case adds one letter to it.
    const std::string longest(39, 'n');
    ASSERT_FALSE(ReadControl("F 50 1\nQ 0 0 " + longest + "\nF 20 4\n"));
    EXPECT_EQ(longest, WQComponentName[0]);
    EXPECT_EQ(4, RunChoicePasses);

    ResetStore();
    EXPECT_EQ(1, ReadControl("F 50 1\nQ 0 0 " + longest + "x\n"));
    // The message quotes the first 39 characters only, followed by dots, and the name stays empty
    // instead of being stored cut off.
    EXPECT_TRUE(EndsWith(Log(), "Input error for Q 0 0 in control: component name " + longest +
                                    "... longer than 39 characters\n"));
    EXPECT_EQ(0, WQComponentName[0][0]);

    ResetStore();
    // With one component only 0 exists. The component is refused before the name is used, so the
    // message has no second number.
    EXPECT_EQ(1, ReadControl("F 50 1\nQ 0 1 Oxygen\n"));
    EXPECT_TRUE(EndsWith(Log(), "Input error for Q 0 in control\n"));
    EXPECT_EQ(0, WQComponentName[1][0]);

    ResetStore();
    // The text ends right after the component, without a name or a line end.
    EXPECT_EQ(1, ReadControl("F 50 1\nQ 0 0"));
    EXPECT_TRUE(EndsWith(Log(), "Input error for Q 0 0 in control\n"));
}

TEST_F(DataSetsQ, AProcessBeyondTheTwoHundredthIsRefused)
{
    std::string text = "F 50 1\n";
    // The coefficient is the running number from 0, so the last record can be recognised by its
    // 199.
    for (int n = 0; n < MaxQProcesses; ++n) text += "Q 1 0 " + std::to_string(n) + "\n";
    // With the table full, a name and a Q 999 are still accepted, since neither needs a record.
    ASSERT_FALSE(ReadControl(text + "Q 0 0 Oxygen\nQ 999 0\n"));
    EXPECT_EQ(MaxQProcesses, QProcessNo);
    EXPECT_EQ(199.0, QProcess[MaxQProcesses - 1].coef[0]);

    ResetStore();
    // All values of Q 42 are valid here, so only the full table can be the reason for the refusal.
    EXPECT_EQ(1, ReadControl(text + "Q 42 0 1 2 3 4\n"));
    EXPECT_TRUE(EndsWith(Log(), "Input error for Q 42 0 in control\n"));
    EXPECT_EQ(MaxQProcesses, QProcessNo);
}

// Records are tested against the last F 50 of the file, not just the one in force when they were
// read.
TEST_F(DataSetsQ, ALaterSmallerComponentCountRefusesTheRecords)
{
    // With the count lowered to 2, component 2 no longer exists. If it stands among the values, as
    // in Q 3 0 2 1, the message names the component 0 as well; if it is the data set's own
    // component, as in Q 1 2, it names the type alone. Component 0 survives even a count of 1.
    const struct { const char* text; const char* message; } cases[] = {
        {"F 50 3\nQ 3 0 2 1 0.5\nF 50 3\n", nullptr},
        {"F 50 3\nQ 3 0 2 1 0.5\nF 50 2\n", "Input error for Q 3 0 in control\n"},
        {"F 50 3\nQ 1 2 0.5\nF 50 2\n", "Input error for Q 1 in control\n"},
        {"F 50 3\nQ 1 0 0.5\nF 50 1\n", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        const std::optional<int> code = ReadControl(k.text);
        if (k.message) {
            EXPECT_EQ(1, code);
            EXPECT_TRUE(EndsWith(Log(), k.message)) << Log();
        } else {
            EXPECT_FALSE(code);
            // The record read before the second F 50 is kept, neither dropped nor added again.
            EXPECT_EQ(1, QProcessNo);
        }
    }
}
