// con2res, compres and fracres: tasks F and E write them, task O reads them back; names with the
// block number and numbered series; files that do not fit the grid or end early are refused.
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
#include "frame/task_driver.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "output/concentration_files.h"

namespace fs = std::filesystem;

namespace {

// The value as "%e" prints it and a reader gets it back.
double Printed(double v)
{
    char text[64];
    // Seven significant digits survive, so sqrt(2) * 1e-4 + 1 / 3000 becomes 4.747547e-04. Passing
    // expected values through the same text lets the tests compare with EXPECT_EQ instead of a
    // tolerance.
    std::snprintf(text, sizeof text, "%e", v);
    return std::strtod(text, nullptr);
}

// The task table is indexed from 'A', so 'E' is entry 4, 'F' entry 5 and 'O' entry 14. The letter
// must be a capital, since nothing here checks the index.
int RunTask(char letter) { return Tasks.byLetter[letter - 'A'](); }

// A 2 x 1 channel of two cells per column (4 cells) with two sizes and two components, transient
// so that conc_old and Ccomp_old exist; `layers` bed layers.
class ConcentrationFiles : public StoreTest {
protected:
    // Settings come after ResetStore, which would wipe them, and before BuildBoxChannel, which
    // lays out the grid. A test that calls this again must therefore set BedLayersGiven,
    // FileBlockNumber and the like afresh. The ASSERT leaves only this function, not the calling
    // test.
    void Build(int sizes = 2, int components = 2, int flagTSC = 1, int layers = 2)
    {
        ResetStore();
        NoSizes = sizes;
        NoComponents = components;
        NoBedLayers = layers;
        FlagTSC = flagTSC;
        TimeStep = 1.0;
        BuildBoxChannel({.ni = 2, .nj = 1, .nk = 2});
        ASSERT_EQ(4, NoCells);
        for (int c = 1; c <= NoCells; ++c) {
            conc[0][c] = -7.0;                          // refreshed by the writer
            // Values with no short decimal form make the rounding of the printed text matter, and
            // each size and cell gets its own value, so swapped indices show up. Sizes count from
            // 1 because index 0 holds their sum; components count from 0.
            for (int s = 1; s <= NoSizes; ++s) conc[s][c] = std::sqrt(2.0) * 1e-4 * s + c / 3.0e3;
            for (int k = 0; k < NoComponents; ++k) Ccomp[k][c] = std::exp(-double(c)) * (k + 1) + 1.0 / 7.0;
        }
    }

    // Bed layers of every bed cell: thickness, then fractions summing to 1.
    static void FillLayers(int layers)
    {
        for (int b = 1; b <= NoBedCells; ++b)
            for (int layer = 0; layer < layers; ++layer) {
                BSedDistrib[layer][0][b] = 0.1 * (layer + 1) + 0.001 * b;
                // The last size takes what the others leave, which keeps the sum at 1 for the
                // reader's check. With two sizes, bed cell 1 and layer 0 the fractions are 0.135
                // and 0.865.
                double rest = 1.0;
                for (int k = 1; k < NoSizes; ++k) {
                    BSedDistrib[layer][k][b] = 0.125 * k + 0.01 * b + 0.001 * layer;
                    rest -= BSedDistrib[layer][k][b];
                }
                BSedDistrib[layer][NoSizes][b] = rest;
            }
    }

    // Flattens the bed by cell, then layer, then thickness and fractions: two cells, two layers
    // and two sizes give 2 * 2 * 3 = 12 values. The order is the same before and after a round
    // trip, so the two lists can be compared entry by entry.
    static std::vector<double> Layers(int layers)
    {
        std::vector<double> v;
        for (int b = 1; b <= NoBedCells; ++b)
            for (int layer = 0; layer < layers; ++layer)
                for (int k = 0; k <= NoSizes; ++k) v.push_back(BSedDistrib[layer][k][b]);
        return v;
    }

    // Clears as far as NoBedCells reaches, so it has to run before a test sets that count to 0;
    // otherwise the old values would stay and the read could pass without reading anything.
    static void ClearLayers()
    {
        for (int b = 0; b <= NoBedCells; ++b)
            for (int layer = 0; layer <= NoBedLayers; ++layer)
                for (int k = 0; k <= NoSizes; ++k) BSedDistrib[layer][k][b] = 0.0;
    }

    // The writers leave con2res.new and fracres.new while the reader looks for the names without
    // the suffix, so a round trip needs this step in between.
    void Rename(const std::string& from, const std::string& to) const
    {
        fs::rename(dir.Path() / from, dir.Path() / to);
    }
};

}  // namespace

TEST_F(ConcentrationFiles, Con2resRoundTripThroughTasksFAndO)
{
    Build();
    EXPECT_EQ(0, RunTask('F'));
    EXPECT_STREQ("have written 'con2res' file ", StatusLine);
    for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(conc[1][c] + conc[2][c], conc[0][c]);
    const std::string text = dir.Read("con2res.new");
    char first[128];
    // The header holds the cell and size counts; each cell line starts with the sum over the sizes
    // and ends in a blank before the newline. With the header, four cells make the five lines
    // counted below.
    std::snprintf(first, sizeof first, "4 2\n%e %e %e \n", conc[0][1], conc[1][1], conc[2][1]);
    EXPECT_EQ(0u, text.find(first)) << text;
    EXPECT_EQ(5, CountOf(text, "\n"));

    // Taken after task F, because the writer replaces the -7 in conc[0] by the sum; a copy made
    // earlier would hold the wrong totals.
    std::vector<double> written;
    for (int s = 0; s <= NoSizes; ++s)
        for (int c = 1; c <= NoCells; ++c) written.push_back(Printed(conc[s][c]));
    // Both the current and the old field are emptied, so that the values found after task O can
    // have come from the file alone.
    for (int s = 0; s <= NoSizes; ++s)
        for (int c = 1; c <= NoCells; ++c) conc[s][c] = conc_old[s][c] = 0.0;
    Rename("con2res.new", "con2res");
    BedLayersGiven = 1;                  // no fracres
    // With no components compres is not read, and the status line still shows the con2res message
    // when it is checked.
    NoComponents = 0;
    EXPECT_EQ(0, RunTask('O'));
    EXPECT_STREQ("have read 'con2res' file ", StatusLine);
    int n = 0;
    for (int s = 0; s <= NoSizes; ++s)
        for (int c = 1; c <= NoCells; ++c, ++n) {
            // Exact equality holds because the expected value went through the same "%e" text as
            // the file.
            EXPECT_EQ(written[n], conc[s][c]) << s << " " << c;
            EXPECT_EQ(written[n], conc_old[s][c]) << s << " " << c;
        }
}

TEST_F(ConcentrationFiles, NamesFollowF308AndTheP9Series)
{
    // Each writer runs twice and the two names are those expected after the first and second call.
    // Without a series the second call replaces the first file; with one the number moves from 000
    // to 001. A block number of 0 adds no mpi part to the name.
    const struct { int block, series; int (*write)(); std::vector<std::string> names; } cases[] = {
        {0, 0, WriteCon2resFile, {"con2res.new", "con2res.new"}},
        {2, 0, WriteCon2resFile, {"con2res.mpi2.new", "con2res.mpi2.new"}},
        {0, 3, WriteCon2resFile, {"con2res.000", "con2res.001"}},
        {2, 3, WriteCon2resFile, {"con2res.mpi2.000", "con2res.mpi2.001"}},
        {0, 0, WriteCompresFile, {"compres", "compres"}},
        {2, 0, WriteCompresFile, {"compres.mpi2", "compres.mpi2"}},
        {0, 3, WriteCompresFile, {"compres.000", "compres.001"}},
        {2, 3, WriteCompresFile, {"compres.mpi2.000", "compres.mpi2.001"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.names[1]);
        Build();
        // The cases share one directory, so files of the case before would be counted below if
        // they stayed.
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("co", 0) == 0) fs::remove(e.path());
        FileBlockNumber = k.block;
        NumberedResultFiles = k.series;
        EXPECT_EQ(0, k.write());
        EXPECT_EQ(0, k.write());
        for (const std::string& name : k.names) EXPECT_TRUE(dir.Exists(name));
        int files = 0;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            files += e.path().filename().string().rfind("co", 0) == 0;
        EXPECT_EQ(k.names[0] == k.names[1] ? 1 : 2, files);   // no temporary is left
    }
}

TEST_F(ConcentrationFiles, Con2resThatDoesNotFitTheGridEndsTheRun)
{
    Build();
    ASSERT_EQ(0, WriteCon2resFile());
    const std::string good = dir.Read("con2res.new");
    std::string oneCellLess = "3 2\n" + good.substr(good.find('\n') + 1);
    // The search starts before the final newline and so finds the one that ends the line of cell
    // 3; erasing after it drops cell 4 and makes the body agree with the changed header.
    oneCellLess.erase(oneCellLess.rfind('\n', oneCellLess.size() - 2) + 1);
    // The cut case removes 20 of the 40 characters of the last line: the first value stays whole,
    // the second is left as 1.47475, still a number, and the third is gone, hence "value 3 of 3 of
    // cell 4". The count 4294967300 is 2^32 + 4 and would pass for the right 4 cells if it were
    // cut to 32 bits.
    const struct { const char* name; std::string text; std::vector<std::string> log; } cases[] = {
        {"one cell less", oneCellLess,
         {"Error reading con2res file\n", "con2res: No. cells = 3, no. sizes = 2\n",
          "Unstruc/control file: No. cells = 4, no. sizes = 2\n"}},
        {"other sizes", "4 3\n" + good.substr(good.find('\n') + 1),
         {"con2res: No. cells = 4, no. sizes = 3\n", "Unstruc/control file: No. cells = 4, no. sizes = 2\n"}},
        {"cut in the middle of a line", good.substr(0, good.size() - 20),
         {"Error reading con2res file: it ends at value 3 of 3 of cell 4; the grid has 4 cells\n"}},
        {"a word among the values", good.substr(0, good.find('\n') + 1) + "0.1 x\n",
         {"Error reading con2res file: it holds no number at value 2 of 3 of cell 1; the grid has 4 cells\n"}},
        {"more cells than the grid", good + "1 2 3\n", {"it holds more than the 3 values of each of the 4 cells\n"}},
        {"a nan among the values", good.substr(0, good.find('\n') + 1) + "0.1 nan\n",
         {"Error in the 'con2res' file, line 2: 'nan' is not a number that can be read"}},
        {"a value beyond 1e30", good.substr(0, good.find('\n') + 1) + "0.1 -1e308\n",
         {"Error in the 'con2res' file, line 2: '-1e308' is not a number that can be read"}},
        {"a cell count beyond 32 bits", "4294967300 2\n" + good.substr(good.find('\n') + 1),
         {"Error in the 'con2res' file, line 1: '4294967300'"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Removes the messages of the case before, so that a match in the log belongs to this
        // case.
        fs::remove(dir.Path() / "boogie.mpi1");
        dir.Write("con2res", k.text);
        BedLayersGiven = 1;
        // ExitCodeOf gives an empty result when the function returns normally, so this fails too
        // if the reader accepts the file.
        EXPECT_EQ(-1, ExitCodeOf([] { ReadResultFractionFiles(); }));
        for (const std::string& line : k.log) EXPECT_TRUE(Contains(Log(), line)) << Log();
    }
}

TEST_F(ConcentrationFiles, CompresRoundTripAndItsAbsences)
{
    Build();
    // Collected cell by cell, the order in which the comparison after the read walks through the
    // components.
    std::vector<double> written;
    for (int c = 1; c <= NoCells; ++c)
        for (int k = 0; k < NoComponents; ++k) written.push_back(Printed(Ccomp[k][c]));
    EXPECT_EQ(0, RunTask('E'));
    EXPECT_STREQ("have written 'compres' file ", StatusLine);
    EXPECT_EQ(NoCells, CountOf(dir.Read("compres"), "\n"));
    for (int k = 0; k < NoComponents; ++k)
        for (int c = 1; c <= NoCells; ++c) Ccomp[k][c] = 0.0;
    // Leaves compres as the one file task O has to read here, so the status line checked below is
    // its own.
    FlagTSC = 0;                         // no con2res
    BedLayersGiven = 1;
    EXPECT_EQ(0, RunTask('O'));
    EXPECT_STREQ("have read 'compres' file ", StatusLine);
    for (int c = 1, n = 0; c <= NoCells; ++c)
        for (int k = 0; k < NoComponents; ++k, ++n) EXPECT_EQ(written[n], Ccomp[k][c]);

    // A missing file leaves the components as they are; a short one ends the run.
    fs::rename(dir.Path() / "compres", dir.Path() / "compres.kept");
    // A marker that Build does not produce; it would be lost if the reader cleared or refilled the
    // components before finding the file missing.
    Ccomp[1][3] = 42.0;
    EXPECT_EQ(0, ReadResultFractionFiles());
    EXPECT_STREQ("could not open 'compres' file ", StatusLine);
    EXPECT_EQ(42.0, Ccomp[1][3]);
    const std::string good = dir.Read("compres.kept");
    // Drops the last line, so the data end on a line boundary and the reader stops at the first
    // value of cell 4.
    dir.Write("compres", good.substr(0, good.rfind('\n', good.size() - 2) + 1));
    EXPECT_EQ(-1, ExitCodeOf([] { ReadResultFractionFiles(); }));
    EXPECT_TRUE(
        Contains(Log(), "Error reading compres file: it ends at value 1 of 2 of cell 4; the grid has 4 cells\n"));

    // Without F 50 components compres is neither written nor read.
    Build(2, 0);
    // The shortened file has to go first, or the check that the writer creates nothing would find
    // it.
    fs::remove(dir.Path() / "compres");
    EXPECT_EQ(-1, WriteCompresFile());
    EXPECT_FALSE(dir.Exists("compres"));
    // Text that could not be read as a value: the result 0 below shows that the reader passes the
    // file by when there are no components.
    dir.Write("compres", "not a number\n");
    BedLayersGiven = 1;
    FlagTSC = 0;
    EXPECT_EQ(0, ReadResultFractionFiles());
}

TEST_F(ConcentrationFiles, WriterThatMayNotReplaceItsFileReturnsItsCodeAndKeepsTheOldFile)
{
    Build();
    // The codes differ by writer, 1 for con2res and compres and 2 for fracres. The status line of
    // fracres leaves out the .new suffix, while the log is expected to give the full name.
    const struct { const char* name; int (*write)(); int code; const char* status; } cases[] = {
        {"con2res.new", WriteCon2resFile, 1, "cannot open file 'con2res.new' "},
        {"compres", WriteCompresFile, 1, "cannot open file 'compres' "},
        {"fracres.new", WriteFracresFile, 2, "cannot open file 'fracres' "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // an existing file that may not be written is refused and keeps its content
        dir.Write(k.name, "old\n");
        // On POSIX systems a read-only file in a writable directory can still be replaced by a
        // rename, so a writer that goes through a temporary file has to heed the permission of the
        // target itself. The content check below covers that.
        fs::permissions(dir.Path() / k.name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(k.code, k.write());
        EXPECT_STREQ(k.status, StatusLine);
        EXPECT_EQ("old\n", dir.Read(k.name));
        EXPECT_TRUE(Contains(Log(), std::string("'") + k.name + "'"));
    }
}

TEST_F(ConcentrationFiles, FracresRoundTripsOfTwoLayerAndMultiLayerBeds)
{
    const struct { const char* name; int flagTSC, layers, lines; } cases[] = {
        {"two-layer bed", 1, 2, 2},        // the columns of block 1: i = 2..3, j = 2
        {"multi-layer bed", 3, 3, 6},      // and the node lines i1 - 1, j1 - 1: i = 1..3, j = 1..2
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Build(2, 0, k.flagTSC, k.layers);
        fs::remove(dir.Path() / "fracres");
        FillLayers(k.layers);
        const std::vector<double> written = Layers(k.layers);
        EXPECT_EQ(0, WriteFracresFile());
        const std::string text = dir.Read("fracres.new");
        EXPECT_EQ(k.lines, CountOf(text, "\n")) << text;
        char first[160];
        const int b = pointbed[2][2];
        // In both cases this is layers - 1: a line of fracres starts with the layer of the highest
        // index.
        const int top = k.layers == 2 ? 1 : 2;
        std::snprintf(first, sizeof first, "2 2 %lf %lf %lf", BSedDistrib[top][0][b], BSedDistrib[top][1][b],
                      BSedDistrib[top][2][b]);
        // Searched for anywhere in the text, because the multi-layer file also holds node lines
        // with i = 1 or j = 1 and column (2, 2) need not come first.
        EXPECT_TRUE(Contains(text, first)) << text;
        ClearLayers();
        Rename("fracres.new", "fracres");
        NoBedCells = 0;                  // the reader builds the column index first
        // A value no reader result here uses, so a task that never returned one cannot pass for
        // success.
        int result = -100;
        ASSERT_FALSE(ExitCodeOf([&] { result = RunTask('O'); })) << Log() << text;
        EXPECT_EQ(0, result);
        EXPECT_EQ(2, NoBedCells);
        EXPECT_EQ(1, FracresRead);
        const std::vector<double> read = Layers(k.layers);
        // Stops the test on unequal lengths, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(written.size(), read.size());
        // Half a unit of the sixth decimal, the most that printing with "%lf" can change a value.
        for (size_t n = 0; n < read.size(); ++n) EXPECT_NEAR(written[n], read[n], 5e-7) << n;
    }
}

TEST_F(ConcentrationFiles, FracresRefusals)
{
    // Two sizes: thickness, then two fractions per layer.
    const struct {
        const char* name;
        int sizes, flagTSC, layers;
        // A record is i, j and then, for each layer, the thickness followed by its fractions. In
        // the first case the second layer adds up to 0.499 + 0.499 = 0.998; without sizes only the
        // thicknesses are left and the sum is 0.
        const char* text;
        // Indices outside the grid give 88, the other refusals -3. The two index cases use 6 and
        // -1, one step beyond either end of 0 to 5.
        int code;
        const char* log;
    } cases[] = {
        {"two-layer sum 0.998", 2, 1, 2, "2 2 0.1 0.5 0.5 0.2 0.499 0.499\n", -3,
         "Error in fracres, i=2,j=2, sum of fractions = 0.998000\n"},
        {"multi-layer sum 0.998", 2, 3, 3, "2 2 0.1 0.5 0.5 0.1 0.5 0.498 0.1 0.5 0.5\n", -3,
         "Error in fracres, i=2,j=2, layer 1, sum of fractions = 0.998000\n"},
        {"no sizes", 0, 1, 2, "2 2 0.1 0.2\n", -3, "Error in fracres, i=2,j=2, sum of fractions = 0.000000\n"},
        {"i above the grid", 2, 1, 2, "6 2 0.1 0.5 0.5 0.2 0.5 0.5\n", 88,
         "Error in fracres, column record 1: i = 6, j = 2 lies outside 0 to 5 and 0 to 4\n"},
        {"i below 0", 2, 1, 2, "2 2 0.1 0.5 0.5 0.2 0.5 0.5\n-1 2 0.1 0.5 0.5 0.2 0.5 0.5\n", 88,
         "Error in fracres, column record 2: i = -1, j = 2 lies outside 0 to 5 and 0 to 4\n"},
        {"a line cut short", 2, 1, 2, "2 2 0.1 0.5 0.5 0.2 0.5\n", -3,
         "Error reading fracres, column record 1: it ends before a size fraction\n"},
        {"a word after the columns", 2, 1, 2, "2 2 0.1 0.5 0.5 0.2 0.5 0.5\nend\n", -3,
         "Error reading fracres, column record 2: it holds no number for the column index i\n"},
        {"an infinite thickness", 2, 1, 2, "2 2 inf 0.5 0.5 0.2 0.5 0.5\n", -3,
         "Error in the 'fracres' file, line 1: 'inf' is not a number that can be read"},
        {"a fraction beyond 1e30", 2, 1, 2, "2 2 0.1 0.5 0.5 0.2 1e999 0.5\n", -3,
         "Error in the 'fracres' file, line 1: '1e999' is not a number that can be read"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Build(k.sizes, 0, k.flagTSC, k.layers);
        fs::remove(dir.Path() / "boogie.mpi1");
        dir.Write("fracres", k.text);
        int result = 0;
        const auto code = ExitCodeOf([&] { result = ReadResultFractionFiles(); });
        // A refusal may end the run or come back as a return value; whichever happened is compared
        // with the expected code.
        EXPECT_EQ(k.code, code ? *code : result);
        EXPECT_TRUE(Contains(Log(), k.log)) << Log();
        // The flag is set after a complete read, as the round trip shows, and must stay 0 after a
        // refusal.
        EXPECT_EQ(0, FracresRead);
        // Task O does not go on with a bed read in part.
        if (k.code == 88) {
            // The refused file is still in the directory, so the task meets the same record again
            // and turns the 88 into the end of the run with code 1.
            EXPECT_EQ(1, ExitCodeOf([] { RunTask('O'); }));
        }
    }
}

TEST_F(ConcentrationFiles, FracresSkippedWithF306AndMissingWithCode2)
{
    Build(2, 0);
    // A column outside the grid and a word in place of a number: had the file been read, the
    // result could not be 0.
    dir.Write("fracres", "9 9 garbage\n");
    BedLayersGiven = 1;
    EXPECT_EQ(0, ReadResultFractionFiles());
    EXPECT_EQ(0, FracresRead);
    BedLayersGiven = 0;
    fs::remove(dir.Path() / "fracres");
    // A missing fracres is reported by a return value and the process goes on, unlike a con2res
    // that does not fit the grid.
    EXPECT_EQ(2, ReadResultFractionFiles());
    EXPECT_STREQ("cannot open file fracres ", StatusLine);
    EXPECT_EQ(2, RunTask('O'));          // the run goes on with the N data sets
}
