// readres (task R): a restart from the files the writers left gives back the fields, node levels
// and bed layers; damaged, short or mismatched files are refused with a log line, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/grid_file_writer.h"
#include "helpers/run_flumo.h"
#include "output/bed_result_file.h"
#include "output/result_file.h"
#include "output/result_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Line n (from 1) replaced.
std::string WithLine(const std::string& text, int n, const std::string& line)
{
    std::vector<std::string> lines = Lines(text);
    lines.at(n - 1) = line;
    return Joined(lines);
}

std::string FirstLines(const std::string& text, int n)
{
    std::vector<std::string> lines = Lines(text);
    lines.resize(n);
    return Joined(lines);
}

// A 3 x 2 x 2 box channel: 12 cells, 52 surfaces, 36 points, 6 bed cells; bedres lists 12 nodes
// in lines 3..14 and the bed cells in lines 15..20, result the cells in lines 7..18, their 1/ap
// values in lines 19..30 and the surfaces in lines 31..82.
class ResultReader : public ResultTest {
protected:
    static constexpr BoxChannel Box{.ni = 3, .nj = 2, .nk = 2};

    // Builds the grid, writes result (or resultb) and the bed file under the name readres reads,
    // and clears what readres fills.
    void WriteRestartFiles(const WorkDir& d, bool binary)
    {
        BuildBoxChannel(Box);
        SetTitle("Case 3 Flow Under Control");
        FillValues();
        Iter = 3;
        OutputCode = binary ? 15 : 0;
        ASSERT_FALSE(ExitCodeOf([] { WriteResultFile(); WriteBedresFile(); }));
        fs::rename(d.Path() / "bedres.t", d.Path() / "bedres");
        Iter = 0;                        // a new run starts from the files
    }
    static std::optional<int> Readres() { return ExitCodeOf([] { readres(); }); }
};

// Both bed models: the two-layer bed writes layer 1 then 0, the multi-layer bed its layers from
// the top down; a transient run also gets the old time level.
TEST_F(ResultReader, RoundTripGivesBackFieldsNodeLevelsAndBedLayers)
{
    const struct { const char* bed; int layers, tsc; } beds[] = {{"two-layer", 2, 0}, {"multi-layer", 4, 3}};
    for (const auto& k : beds) {
        SCOPED_TRACE(k.bed);
        ResetStore();
        WorkDir here;
        NoSizes = 2, NoBedLayers = k.layers, FlagTSC = k.tsc, TimeStep = 1.0;
        WriteRestartFiles(here, false);
        const SavedResults before = Save();
        ClearValues();
        ASSERT_FALSE(Readres()) << here.Read("boogie.mpi1");
        const SavedResults after = Save();

        auto near = [](const std::vector<double>& a, const std::vector<double>& b, double relative, double absolute) {
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t n = 0; n < a.size(); ++n)
                EXPECT_NEAR(a[n], b[n], relative * std::fabs(a[n]) + absolute) << n;
        };
        for (auto field : {&SavedResults::u, &SavedResults::v, &SavedResults::w, &SavedResults::k,
                           &SavedResults::eps, &SavedResults::p, &SavedResults::flux, &SavedResults::invAp})
            near(before.*field, after.*field, 1e-8, 1e-300);         // %14.8e
        EXPECT_EQ(1, FluxRefreshFlag);                                // the first fluxes use the 1/ap read
        for (auto field : {&SavedResults::bed, &SavedResults::surface})
            near(before.*field, after.*field, 0.0, 1e-13);            // %20.14lf
        for (auto field : {&SavedResults::nonErodible, &SavedResults::bedMovement, &SavedResults::broughness,
                           &SavedResults::croughness, &SavedResults::bedform, &SavedResults::layers})
            near(before.*field, after.*field, 0.0, 5e-7);             // %lf
        EXPECT_EQ(before.bottomCell, after.bottomCell);
        EXPECT_NEAR(1.0 + 1.0 / 3.0, MaxDepth, 1e-15);
        for (int c = 1; c <= NoCells; ++c) {
            const double nut = 90.0 * Ck[c] * Ck[c] / (Ceps[c] + 1e-20) + MinGamma + ArtEddyVisc;
            EXPECT_DOUBLE_EQ(std::min(EddyViscosityMax, nut), Cnut[c]);
            EXPECT_EQ(Cnut[c], CnutVertical[c]);
            EXPECT_EQ(Cu[c], Cu_old[c]);
            EXPECT_EQ(Pres[c], Pres_old[c]);
        }
        const std::string log = here.Read("boogie.mpi1");
        EXPECT_TRUE(Contains(log, " In readres \n\nHave read 12 cell values from result file\n")) << log;
        EXPECT_EQ(1, ResultsReadFlag);
        EXPECT_EQ(1, FlowInitialised);
        EXPECT_STREQ(" Have finished reading 'result'", StatusLine);
    }
}

TEST_F(ResultReader, BinaryRoundTripIsExact)
{
    WriteRestartFiles(dir, true);
    const SavedResults before = Save();
    ClearValues();
    ASSERT_FALSE(Readres()) << Log();
    const SavedResults after = Save();
    EXPECT_EQ(before.u, after.u);
    EXPECT_EQ(before.k, after.k);
    EXPECT_EQ(before.eps, after.eps);
    EXPECT_EQ(before.p, after.p);
    EXPECT_EQ(before.flux, after.flux);
    EXPECT_EQ(before.invAp, after.invAp);
    EXPECT_EQ(1, FluxRefreshFlag);
    EXPECT_TRUE(Contains(Log(), "Have read 12 cell values from resultb file\n"));
    EXPECT_EQ(0, ResultsReadFlag);
}

// Letter H: each bed-cell line holds the top layer only; layer 0 keeps what it held.
TEST_F(ResultReader, BedFileOfLetterHHoldsTheTopLayerOnly)
{
    WriteRestartFiles(dir, false);
    const SavedResults before = Save();
    std::vector<std::string> lines = Lines(dir.Read("bedres"));
    lines[1][0] = 'H';
    for (std::size_t n = 14; n < lines.size(); ++n)
        for (int word = 0; word <= NoSizes; ++word)        // each value is followed by a blank
            lines[n].erase(lines[n].find_last_of(' ', lines[n].size() - 2) + 1);
    dir.Write("bedres", Joined(lines));
    ClearValues();
    ASSERT_FALSE(Readres()) << Log();
    for (int b = 1; b <= NoBedCells; ++b)
        for (int k = 0; k <= NoSizes; ++k) {
            EXPECT_NEAR(0.2 + 0.01 * k + 1e-4 * b, BSedDistrib[1][k][b], 5e-7);
            EXPECT_EQ(0.0, BSedDistrib[0][k][b]);
        }
    EXPECT_TRUE(Contains(Log(), "Have read 12 cell values from result file\n"));
}

// Counts that do not fit the grid: the whole report, no cell read, and the run ends.
TEST_F(ResultReader, ResultCountsThatDoNotFitTheGridAreReportedAndRefused)
{
    WriteRestartFiles(dir, false);
    dir.Write("result", WithLine(dir.Read("result"), 5, "U 36 13 52 1 0 2"));
    ClearValues();
    EXPECT_EQ(-4, Readres());
    EXPECT_TRUE(Contains(Log(),
                         "Error reading result file, array size is not correct\n"
                         "Number of cells in grid is 12, and number of cells in result file is 13\n"
                         "First check if the result and bedres files are written at the same time\n"
                         "If you are reading the 'result' file together with the \n"
                         "'bedres' file, remember the 'bedres' file will only be \n"
                         "read if the F 37 data set is larger than zero\n"
                         "No. cells in grid: 12, no. cells in result file: 13\n"
                         "No. connecting surfaces in grid: 0, in result file: 2\n"
                         "MaxDepth = 1.333333\n"
                         "If you are reading an unstruc file that is written at the same time as the result file,\n"))
        << Log();
    EXPECT_TRUE(Contains(Log(), "an H at the end of the F 2 data set. Then read this file before reading the result "
                                "file\n"));
    EXPECT_FALSE(Contains(Log(), "Have read"));
    EXPECT_STREQ(" Error reading result file        ", StatusLine);
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.0, Cu[c]);
    EXPECT_EQ(0, ResultsReadFlag);
}

TEST_F(ResultReader, DamagedShortOrMismatchedFilesAreRefused)
{
    using Edit = std::function<std::string(const std::string&)>;
    const struct {
        const char* what;
        bool binary;
        const char* file;
        Edit edit;                       // nullptr: the file is removed
        std::optional<int> code;         // none: readres returns
        const char* log;
    } cases[] = {
        {"bedres counts", false, "bedres", [](auto& t) { return WithLine(t, 2, "K 9 4 7 1 6 1.0 12"); }, -3,
         "Error in reading bedres file: array size is not correct\n"
         "Number of bedres grid lines in i direction is 9, and in control file 5.\n"
         "Number of bedres grid lines in k direction is 7, and in control file 3.\n"},
        {"bedres sizes", false, "bedres", [](auto& t) { return WithLine(t, 2, "K 5 4 3 2 6 1.0 12"); }, -3,
         "Number of bedres sediment sizes is 2, and in control file 1.\n"},
        {"bed-cell count", false, "bedres", [](auto& t) { return WithLine(t, 2, "K 5 4 3 1 7 1.0 12"); }, -3,
         "Error in reading bedres file: 7 bed cells in the file, and 6 in the grid\n"},
        {"cell count of bedres not compared", false, "bedres",
         [](auto& t) { return WithLine(t, 2, "K 5 4 3 1 6 1.0 99"); }, std::nullopt,
         "Have read 12 cell values from result file\n"},
        {"node out of range", false, "bedres", [](auto& t) { return WithLine(t, 3, "1 9 0.0 0.0 1.0 0.0 0.0"); }, -4,
         "Error reading 'bedres' file, the node line 3 (block 1): node j 9 lies outside 0 to 5\n"},
        {"Bcellt out of range", false, "bedres",
         [](auto& t) { return WithLine(t, 15, "1 13 0.1 0.1 0.0 0.1 0.2 0.1 0.2"); }, -4,
         "Error reading 'bedres' file, the bed-cell line 15 (bed cell 1): Bcellt 13 lies outside 0 to 12\n"},
        {"bedres short in the nodes", false, "bedres", [](auto& t) { return FirstLines(t, 8); }, -4,
         "Error reading 'bedres' file: it ends in the node line 9 (block 1), before its node i\n"},
        {"bedres short in the bed cells", false, "bedres", [](auto& t) { return FirstLines(t, 19); }, -4,
         "Error reading 'bedres' file: it ends in the bed-cell line 20 (bed cell 6), before its bed-cell number\n"},
        {"bedres missing", false, "bedres", nullptr, std::nullopt,
         "Have not used 'bedres' file\n"},
        {"result short between records", false, "result", [](auto& t) { return FirstLines(t, 40); }, -4,
         "Error reading 'result' file: it ends before the record of surface 52, after 12 cell values\n"},
        {"result short in a record", false, "result", [](auto& t) { return FirstLines(t, 9) + "C 4 0.5 0.25\n"; }, -4,
         "Error reading 'result' file: it ends in the C record of line 10, before its w\n"},
        {"cell out of range", false, "result",
         [](auto& t) { return WithLine(t, 7, "C 13 1 2 3 4 5 6"); }, -4,
         "Error reading 'result' file, the C record of line 7: cell 13 lies outside 1 to 12\n"},
        {"surface out of range", false, "result", [](auto& t) { return WithLine(t, 19, "F 0 1.0"); }, -4,
         "Error reading 'result' file, the F record of line 19: surface 0 lies outside 1 to 52\n"},
        {"value not a number", false, "result", [](auto& t) { return WithLine(t, 8, "C 2 0.1 0.2 x 0.4 0.5 0.6"); },
         -4, "Error reading 'result' file, the C record of line 8: 'x' is not a number (w)\n"},
        {"word with control bytes", false, "result",
         [](auto& t) { return WithLine(t, 8, "C 2 0.1 0.2 x\x01\x7f\\y 0.4 0.5 0.6"); }, -4,
         "the C record of line 8: 'x\\x01\\x7F\\x5Cy' is not a number (w)\n"},
        {"result missing", false, "result", nullptr, std::nullopt,
         "Warning: have not been able to open the file 'result' for reading "},
        {"resultb too long", true, "resultb", [](auto& t) { return t + std::string(8, '\0'); }, -4,
         "Error reading 'resultb' file\nThe file holds 1160 bytes; 12 cells and 52 surfaces need 1152 bytes (1048 "
         "without the 1/ap values)\n"},
        {"resultb too short", true, "resultb", [](auto& t) { return t.substr(0, t.size() - 8); }, -4,
         "Error reading 'resultb' file\nThe file holds 1144 bytes; 12 cells and 52 surfaces need 1152 bytes"},
        {"resultb without 1/ap", true, "resultb", [](auto& t) { return t.substr(0, 1048); }, std::nullopt,
         "Have read 12 cell values from resultb file\n"},
        {"result without 1/ap", false, "result",
         [](auto& t) {
             std::vector<std::string> lines = Lines(t);
             lines.erase(lines.begin() + 18, lines.begin() + 30);
             return Joined(lines);
         },
         std::nullopt, "Have read 12 cell values from result file\n"},
        {"1/ap out of range", false, "result", [](auto& t) { return WithLine(t, 19, "A 0 1e-3"); }, -4,
         "Error reading 'result' file, the A record of line 19: cell 0 lies outside 1 to 12\n"},
        {"resultb missing", true, "resultb", nullptr, -3, " cannot open file 'resultb' for reading "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        WorkDir here;
        WriteRestartFiles(here, k.binary);
        if (k.edit) here.Write(k.file, k.edit(here.Read(k.file)));
        else fs::remove(here.Path() / k.file);
        ClearValues();
        EXPECT_EQ(k.code, Readres());
        const std::string log = here.Read("boogie.mpi1");
        EXPECT_TRUE(Contains(log, k.log)) << log;
        if (std::strstr(k.what, "without 1/ap")) {
            EXPECT_EQ(0, FluxRefreshFlag);   // the fluxes of the file are kept
        }
    }
}

// The word w (from 0) of line n replaced by `word`.
std::string WithWord(const std::string& text, int n, int w, const std::string& word)
{
    std::istringstream in(Lines(text)[n - 1]);
    std::vector<std::string> words;
    for (std::string x; in >> x;) words.push_back(x);
    words[w] = word;
    std::string line;
    for (const std::string& x : words) line += (line.empty() ? "" : " ") + x;
    return WithLine(text, n, line);
}

// Values that are not finite or beyond 1e30 are refused by the result readers, naming the file,
// the line and the value, never stored as NaN or infinity.
TEST_F(ResultReader, ValuesThatAreNotFiniteNumbersAreRefused)
{
    for (const char* value : {"nan", "inf", "1e999", "-1e308"}) {
        const struct { const char* file; int line, word; const char* log; } cases[] = {
            {"result", 8, 4, "Error reading 'result' file, the C record of line 8: '%s' is not a finite number"},
            {"bedres", 3, 2, "Error reading 'bedres' file, the node line 3 (block 1): '%s' is not a finite number"},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.file) + " " + value);
            ResetStore();
            WorkDir here;
            WriteRestartFiles(here, false);
            here.Write(k.file, WithWord(here.Read(k.file), k.line, k.word, value));
            ClearValues();
            EXPECT_EQ(-4, Readres());
            char log[160];
            std::snprintf(log, sizeof log, k.log, value);
            EXPECT_TRUE(Contains(here.Read("boogie.mpi1"), log)) << here.Read("boogie.mpi1");
        }
    }
    // an integer field: a whole number beyond a long, and a fraction
    const struct { const char* value; const char* log; } integers[] = {
        {"99999999999999999999", "'99999999999999999999' is out of range for an integer (node i)\n"},
        {"2.5", "'2.5' is not a whole number (node i)\n"},
        {"-inf", "'-inf' is not a finite number within 1e+30 in magnitude (node i)\n"},
    };
    for (const auto& k : integers) {
        SCOPED_TRACE(k.value);
        ResetStore();
        WorkDir here;
        WriteRestartFiles(here, false);
        here.Write("bedres", WithWord(here.Read("bedres"), 3, 0, k.value));
        ClearValues();
        EXPECT_EQ(-4, Readres());
        EXPECT_TRUE(Contains(here.Read("boogie.mpi1"), "Error reading 'bedres' file, the node line 3 (block 1): " +
                                                             std::string(k.log)))
            << here.Read("boogie.mpi1");
    }
    ResetStore();                        // resultb: a NaN among the binary values
    WorkDir here;
    WriteRestartFiles(here, true);
    std::string bytes = here.Read("resultb");
    const double nan = std::nan("");
    std::memcpy(bytes.data() + 3 * sizeof(double), &nan, sizeof nan);
    here.Write("resultb", bytes);
    ClearValues();
    EXPECT_EQ(-4, Readres());
    EXPECT_TRUE(Contains(here.Read("boogie.mpi1"), "Entry 3 of the u values is nan, accepted are finite numbers"));
}

// A whole run: task U reads the grid file and task R the result and bed files that an earlier
// run (here the test process) wrote for that grid.
TEST_F(ResultReader, RunWithTasksUAndRRestartsFromTheFiles)
{
    WriteRestartFiles(dir, false);
    ASSERT_EQ(0, WriteUnstructFile());
    std::map<std::string, std::string> files = {{"control", "G 1 5 4 3 1\nF 2 UR\n"}};
    for (const char* name : {"unstruc", "result", "bedres"}) files[name] = dir.Read(name);
    const FlumoRun run = RunFlumo(files);
    const std::string log = run.File("boogie.mpi1");
    EXPECT_EQ(0, run.status) << log;
    EXPECT_TRUE(Contains(log, "Have read 12 cell values from result file\n")) << log;
    EXPECT_FALSE(Contains(log, "Error")) << log;
}

// A staircase bed under the fixed levels of family 30: the bed of the channel example steps from
// 0 m to 0.45 m halfway, so the columns at the step reach level 1 and their flat cell bottoms lower
// the bed of the nodes beside them. Task R of the same control and grid files builds the grid
// from bedres as the writing run did and reads every cell of its result.
TEST(ResultReaderRun, StaircaseBedRestartsWithEveryCell)
{
    auto files = ExampleChannelFiles({{"F 2 UWM", "F 2 UM\nF 64 30"}});
    std::istringstream in(files["unstruc"]);
    std::string grid;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double v[6];
        int n = 0;
        while (n < 6 && fields >> v[n]) ++n;
        if (n == 5 && v[3] >= 50.0) line = "0 0.450000 1.000000 " + std::to_string(v[3]) + " " + std::to_string(v[4]);
        grid += line + "\n";
    }
    files["unstruc"] = grid;
    const FlumoRun first = RunFlumo(files);
    ASSERT_EQ(0, first.status) << first.File("boogie.mpi1");
    const std::string result = first.File("result");
    const std::size_t counts = result.find("\nU ");
    ASSERT_NE(std::string::npos, counts);
    const int cells = std::stoi(result.substr(result.find(' ', counts + 3)));   // the U record: points, cells, ...
    ASSERT_EQ(400, cells);                       // 5 layers upstream of the step, 3 downstream

    files["control"] = ExampleChannelFiles({{"F 2 UWM", "F 2 UR\nF 64 30"}})["control"];
    files["result"] = result;
    files["bedres"] = first.File("bedres.t");
    const FlumoRun restart = RunFlumo(files);
    const std::string log = restart.File("boogie.mpi1");
    EXPECT_EQ(0, restart.status) << log;
    EXPECT_TRUE(Contains(log, "Have read " + std::to_string(cells) + " cell values from result file\n")) << log;
    EXPECT_FALSE(Contains(log, "Error")) << log;
}

// A result file that task R refuses ends the run: task M after it never replaces the user's file,
// and the stderr line names the refusal.
TEST_F(ResultReader, RefusedResultFileEndsTheRunBeforeALaterTask)
{
    WriteRestartFiles(dir, false);
    ASSERT_EQ(0, WriteUnstructFile());
    const struct { const char* what; std::function<std::string(const std::string&)> edit; const char* line; } cases[] = {
        {"wrong size", [](auto& t) { return WithLine(t, 5, "U 36 13 52 1 0 0"); },
         "Error reading result file, array size is not correct"},
        {"short", [](auto& t) { return FirstLines(t, 30); }, "Error reading 'result' file: it ends before"},
        {"control bytes", [](auto& t) { return WithLine(t, 9, "C 3 0.1 0.2 0.3 \x1b[2J 0.5 0.6"); },
         "the C record of line 9: '\\x1B[2J' is not a number (k)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string result = k.edit(dir.Read("result"));
        std::map<std::string, std::string> files = {{"control", "G 1 5 4 3 1\nF 2 URM\n"}, {"result", result}};
        for (const char* name : {"unstruc", "bedres"}) files[name] = dir.Read(name);
        const FlumoRun run = RunFlumo(files);
        EXPECT_EQ(252, run.status) << run.File("boogie.mpi1");
        EXPECT_EQ(result, run.File("result"));
        EXPECT_TRUE(Contains(run.errors, k.line)) << run.errors;
        EXPECT_FALSE(Contains(run.File("boogie.mpi1"), "Have read")) << run.File("boogie.mpi1");
    }
}

// The values of the "C", "A" and "F" records of a text result file, or all doubles of a binary one.
std::vector<double> ResultValues(const std::string& text, bool binary)
{
    std::vector<double> v;
    if (binary) {
        v.resize(text.size() / sizeof(double));
        std::memcpy(v.data(), text.data(), v.size() * sizeof(double));
        return v;
    }
    for (const std::string& line : Lines(text)) {
        std::istringstream in(line);
        std::string letter, number;
        if (!(in >> letter >> number) || (letter != "C" && letter != "A" && letter != "F")) continue;
        for (double x; in >> x;) v.push_back(x);
    }
    return v;
}

// The example channel, steady and transient: 10 outer iterations (time steps) at once against 5,
// task R and 5 more in a new run. The binary file carries every value the next iteration needs,
// so the two give the same bits; the text file within its nine printed digits.
TEST(ResultReaderRun, RestartContinuesTheUninterruptedRun)
{
    const struct { const char* what; const char* sets; bool binary; } cases[] = {
        {"steady, binary", "F 48 15", true},
        {"steady, text", "F 48 0", false},
        {"transient, binary", "F 48 15\nF 33 0.5 10", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string name = k.binary ? "resultb" : "result";
        auto files = [&](int iterations, const char* tasks) {
            return ExampleChannelFiles({{"F 2 UWM", tasks},
                                        {"F 329 1 1 0 0 0 1", "F 329 1 1 0 0 0 0"},
                                        {"", std::string(k.sets) + "\nK 1 " + std::to_string(iterations)}});
        };
        const FlumoRun whole = RunFlumo(files(10, "F 2 UWM"));
        const FlumoRun first = RunFlumo(files(5, "F 2 UWM"));
        ASSERT_EQ(0, whole.status) << whole.File("boogie.mpi1");
        ASSERT_EQ(0, first.status) << first.File("boogie.mpi1");
        auto restart = files(5, "F 2 URWM");
        restart[name] = first.File(name);
        restart["bedres"] = first.File("bedres.t");
        const FlumoRun second = RunFlumo(restart);
        ASSERT_EQ(0, second.status) << second.File("boogie.mpi1");
        const std::vector<double> a = ResultValues(whole.File(name), k.binary);
        const std::vector<double> b = ResultValues(second.File(name), k.binary);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 3000u);
        double largest = 0.0, magnitude = 0.0;
        for (std::size_t n = 0; n < a.size(); ++n) {
            largest = std::max(largest, std::fabs(a[n] - b[n]));
            magnitude = std::max(magnitude, std::fabs(a[n]));
        }
        // text: the nine digits of the file, rounded once more by the five iterations after it
        EXPECT_LE(largest, k.binary ? 0.0 : 5e-8 * magnitude) << largest << " of " << magnitude;
    }
}

// The exit statuses as the shell sees them, in a run without a grid: the counts of bedres are
// compared before anything else, and a missing resultb ends the run.
TEST(ResultReaderRun, RefusedCountsAndMissingBinaryFileEndWithStatus253)
{
    const struct { const char* control; const char* bedres; int status; const char* log; } cases[] = {
        {"F 2 R\n", "Results from FLUMO 2.0, iter = 1\nK 9 9 11 1 0 0.0 0\n", 253,
         "Error in reading bedres file: array size is not correct\n"
         "Number of bedres grid lines in i direction is 9, and in control file 300.\n"
         "Number of bedres grid lines in j direction is 9, and in control file 300.\n"},
        {"F 2 R\nF 48 15\n", nullptr, 253, "Have not used 'bedres' file\n cannot open file 'resultb' for reading "},
        {"F 2 R\n", nullptr, 0, "Warning: have not been able to open the file 'result' for reading "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        std::map<std::string, std::string> files = {{"control", k.control}};
        if (k.bedres) files["bedres"] = k.bedres;
        const FlumoRun run = RunFlumo(files);
        EXPECT_EQ(k.status, run.status);
        EXPECT_TRUE(Contains(run.File("boogie.mpi1"), k.log)) << run.File("boogie.mpi1");
    }
}

}  // namespace
