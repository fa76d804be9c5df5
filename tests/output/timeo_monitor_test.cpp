// timeo: the O event in force, the value of every item, the m item's plume column, the checks of
// the items, and the lines a transient flow run writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_fixture.h"
#include "geometry/grid_file_reader.h"
#include "helpers/reader_fixture.h"
#include "output/timeo_monitor.h"

namespace fs = std::filesystem;

namespace {

struct Item {
    char letter;
    int number, gridJ = 0, index = 0;
};

void SetEvent(int n, double time, const std::vector<Item>& items)
{
    TimeiOutputEvent& e = TimeiOutputEvents[n];
    e = TimeiOutputEvent{};
    e.time = time;
    e.count = int(items.size());
    for (size_t q = 0; q < items.size(); ++q) {
        e.letter[q] = items[q].letter;
        e.number[q] = items[q].number;
        if (items[q].letter == 'h' || items[q].letter == 'z') e.gridI[q] = items[q].number, e.gridJ[q] = items[q].gridJ;
        e.index[q] = items[q].index;
    }
    NoOutputEvents = std::max(NoOutputEvents, n + 1);
}

std::string Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The 2 x 2 x 2 box of unit cells (columns bottom cells 1, 3, 5, 7) with two components.
class TimeoMonitor : public StoreTest {
protected:
    TimeoMonitor()
    {
        NoComponents = 2;
        BuildFlowBox();
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 0.1 * c, Cv[c] = -0.2 * c, Cw[c] = 1e-3 * c;
            Pres[c] = 100.0 * c, Ck[c] = 1e-3 / c, Ceps[c] = 1e-5 * c, Cnut[c] = 0.01 + c;
            Ccomp[0][c] = 1.0 + c;
            Ccomp[1][c] = 0.0;
        }
        ColumnLevels[1][2][NoLevels] = 2.25;
        ColumnLevels[2][1][1] = -0.5;
    }
    ~TimeoMonitor() override { std::memset(WQReleases, 0, sizeof WQReleases); }
    std::string Timeo() const { return dir.Read("timeo"); }
};

}  // namespace

TEST_F(TimeoMonitor, FirstEventBelowTheTimeOrTheLastOneGivesTheItems)
{
    SetEvent(0, 10.0, {{'u', 3}, {'h', 1, 2}, {'c', 1, 0, 1}, {'f', 1}, {'t', 2}});
    SetEvent(1, 20.0, {{'k', 5}, {'q', 2, 0, 0}, {'z', 2, 1}, {'d', 4}, {'e', 4}, {'p', 6}, {'v', 7}, {'w', 8}});
    const std::string at10 = Format("%10.6e ", Cu[3]) + Format("%10.6e ", 2.25) + "\n";
    const std::string at20 = Format("%10.6e ", Ck[5]) + Format("%10.6e ", Ccomp[0][2]) + Format("%10.6e ", -0.5) +
                             Format("%10.6e ", Cnut[4]) + Format("%10.6e ", Ceps[4]) + Format("%10.6e ", Pres[6]) +
                             Format("%10.6e ", Cv[7]) + Format("%10.6e ", Cw[8]) + "\n";
    std::string expected;
    for (const double t : {5.0, 15.0, 25.0}) {
        stime = t;
        WriteTimeo();
        expected += Format("%10.4e ", t) + (t < 10.0 ? at20 : at10);
    }
    EXPECT_EQ(expected, Timeo());

    // An event without items writes the time alone.
    fs::remove("timeo");
    NoOutputEvents = 0;
    SetEvent(0, 0.0, {});
    stime = 1.5;
    WriteTimeo();
    EXPECT_EQ("1.5000e+00 \n", Timeo());
}

TEST_F(TimeoMonitor, ItemMMeasuresFromTheReleaseToTheColumnOfTheLargestMean)
{
    // Column of bottom cell 5 (cells 5, 6) has the largest mean of component 1: (0.2 + 0.6) / 2.
    Ccomp[1][5] = 0.2, Ccomp[1][6] = 0.6;
    Ccomp[1][7] = 0.4, Ccomp[1][8] = 0.4;   // equal mean, found later: not taken
    Ccomp[1][1] = 0.3;
    WQReleases[3] = WQRelease{1, 1, 2.0, {1}};
    WQReleases[5] = WQRelease{1, 2, 2.0, {3, 1}};   // the last of records 1..7 for component 1
    WQReleases[8] = WQRelease{1, 1, 2.0, {7}};      // beyond record 7
    WQReleases[0] = WQRelease{0, 1, 2.0, {7}};      // record 0 is not looked at
    SetEvent(0, 0.0, {{'m', 1}, {'m', 0}});
    stime = 1.0;
    WriteTimeo();
    const double d1 = std::hypot(Cxcenter[6] - Cxcenter[3], Cycenter[6] - Cycenter[3]);
    // Component 0 grows with the cell number: column of bottom cell 7; no release: from (0, 0).
    const double d0 = std::hypot(Cxcenter[8], Cycenter[8]);
    EXPECT_EQ(Format("%10.4e ", 1.0) + Format("%10.6e ", d1) + Format("%10.6e ", 0.4) + Format("%10.6e ", d0) +
                  Format("%10.6e ", 8.5) + "\n",
              Timeo());
}

TEST_F(TimeoMonitor, ItemsOutsideTheirTablesAreRefusedBeforeALineIsWritten)
{
    const struct { Item item; const char* log; } cases[] = {
        {{'u', 0}, "Error in timei: item 2 ('u') of O data set 2 names cell 0, accepted 1 to 8\n"},
        {{'p', 9}, "Error in timei: item 2 ('p') of O data set 2 names cell 9, accepted 1 to 8\n"},
        {{'q', 2, 0, 2}, "Error in timei: item 2 ('q') of O data set 2 names component 2, accepted 0 to 1\n"},
        {{'m', 2}, "Error in timei: item 2 ('m') of O data set 2 names component 2, accepted 0 to 1\n"},
        {{'h', 9, 1}, "Error in timei: item 2 ('h') of O data set 2 names grid line i 9, accepted 0 to 5\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.log);
        fs::remove("timeo");
        fs::remove("boogie.mpi1");
        SetEvent(0, 0.0, {{'u', 1}});
        SetEvent(1, 100.0, {{'u', 1}, k.item});
        EXPECT_EQ(1, ExitCodeOf([] { WriteTimeo(); }));
        EXPECT_TRUE(Contains(Log(), k.log)) << Log();
        EXPECT_FALSE(dir.Exists("timeo"));
    }
    fs::create_directory("timeo");
    SetEvent(1, 100.0, {});
    EXPECT_EQ(-3, ExitCodeOf([] { WriteTimeo(); }));
    EXPECT_STREQ("cannot open file 'timeo' ", StatusLine);
}

// A transient run of 5 s steps with F 53 fourth value 3: lines where stime has reached the first
// event (10 s) and Iter is 2 or a multiple of 3, each with the event in force.
TEST(TimeoFlowRun, TransientRunWritesItsLinesAtTheAllowedSteps)
{
    WorkDir dir;
    ResetStore();
    ResetFlowState();
    Tasks = BuiltInTaskServices();
    InstallFlowDoubles();
    TimeStep = 5.0;
    BuildFlowBox();
    iterGlobalMax = 7;
    TimeoInterval = 3;
    SetEvent(0, 10.0, {{'u', 1}});
    SetEvent(1, 20.0, {{'p', 2}, {'z', 1, 1}});    // the driver's doubles leave the fields at their start
    dir.Write("timeo", "an earlier run\n");
    EXPECT_FALSE(ExitCodeOf([] { WaterSolve(); }));
    const std::string u = Format("%10.6e ", Cu[1]) + "\n";
    const std::string p = Format("%10.6e ", Pres[2]) + Format("%10.6e ", ColumnLevels[1][1][1]) + "\n";
    EXPECT_EQ(Format("%10.4e ", 10.0) + p + Format("%10.4e ", 15.0) + u + Format("%10.4e ", 30.0) + u,
              dir.Read("timeo"));
    ResetFlowState();
    ResetStore();
    Tasks = BuiltInTaskServices();
}
