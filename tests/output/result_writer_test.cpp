// The writers of the flow result file and the bed result file: layouts, names, the rank that
// writes a shared name, and failures that must leave an earlier file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "output/bed_result_file.h"
#include "output/result_file.h"
#include "output/result_fixture.h"

namespace fs = std::filesystem;

namespace {

// The files a writer left, without the logs.
std::set<std::string> OutputFiles()
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind("boogie", 0) != 0) names.insert(e.path().filename().string());
    return names;
}

// Two hexahedra side by side: 12 points and 11 surfaces.
class ResultWriter : public ResultTest {
protected:
    void BuildTwoCells()
    {
        BuildBoxChannel({.ni = 2, .nj = 1, .nk = 1});
        ASSERT_EQ(2, NoCells);
        ASSERT_EQ(11, NoSurfaces);
        ASSERT_EQ(12, NoPoints);
        SetTitle("Two cells");
        stime = 12.5;
        Iter = 7;
        const double residuals[7] = {0, 0.5, 0.25, 0.125, 1.0, 2.0, 0.001};
        std::copy(residuals, residuals + 7, MaxResidual);
        Roughness = 0.05;
        const double cells[2][6] = {{1.5, -0.25, 0.001, 0.0123, 4.5e-5, 9810.0}, {2.0, 0.0, -1e-3, 1.0, 1e10, -0.5}};
        for (int c = 1; c <= 2; ++c) {
            const double* v = cells[c - 1];
            Cu[c] = v[0], Cv[c] = v[1], Cw[c] = v[2], Ck[c] = v[3], Ceps[c] = v[4], Pres[c] = v[5];
        }
        for (int s = 1; s <= 11; ++s) Fflux[s] = 0.5 * s - 3.0;
    }
};

}  // namespace

TEST_F(ResultWriter, TextFileOfTwoCellsHasTheLayoutByteForByte)
{
    BuildTwoCells();
    EXPECT_FALSE(ExitCodeOf([] { WriteResultFile(); }));
    EXPECT_EQ(ReadWholeFile(fs::path(FLUMO_FIXTURES) / "result_two_cells"), dir.Read("result"));
}

TEST_F(ResultWriter, BinaryFileHoldsSevenArraysOfNativeDoublesEntryZeroFirst)
{
    BuildTwoCells();
    Cu[0] = 42.0;                        // entry 0 is written too
    OutputCode = 15;
    EXPECT_FALSE(ExitCodeOf([] { WriteResultFile(); }));
    const std::string bytes = dir.Read("resultb");
    ASSERT_EQ(240u, bytes.size());       // 8 (6 (2 + 1) + 11 + 1)
    const double* d = reinterpret_cast<const double*>(bytes.data());
    const double* arrays[7] = {Cu, Cv, Cw, Ck, Ceps, Pres, Fflux};
    for (int a = 0; a < 7; ++a)
        for (int n = 0; n <= (a < 6 ? 2 : 11); ++n) EXPECT_EQ(arrays[a][n], d[3 * a + n]) << a << " " << n;
    EXPECT_FALSE(dir.Exists("result"));
}

TEST_F(ResultWriter, NamesFollowTheSettingsAndTheSeriesOnDisk)
{
    const struct {
        int dump, series, intermediate, code, block;
        const char* present;             // an earlier file of the series, or ""
        void (*write)();
        const char* name;
        bool binary;
    } cases[] = {
        {0, 0, 0, 0, 0, "", WriteResultFile, "result", false},
        {0, 0, 0, 0, 3, "", WriteResultFile, "result.mpi3", false},
        {0, 10, 0, 0, 0, "result.0000", WriteResultFile, "result.0001", false},
        {0, 0, 5, 0, 2, "", WriteResultFile, "result.mpi2.0000", false},
        {0, 0, 0, 15, 3, "", WriteResultFile, "resultb", true},     // no per-process binary name
        {0, 10, 0, 15, 0, "", WriteResultFile, "result.0000", true},
        {2, 10, 0, 0, 3, "", WriteResultFile, "result.csh", false},
        {2, 0, 0, 15, 0, "", WriteResultFile, "result.csh", true},
        {0, 0, 0, 15, 0, "", WriteBedresFile, "bedres.t", false},
        {0, 0, 0, 0, 3, "", WriteBedresFile, "bedres.mpi3.t", false},
        {0, 10, 0, 0, 0, "bedres.0000", WriteBedresFile, "bedres.0001", false},
        {0, 0, 5, 0, 3, "", WriteBedresFile, "bedres.mpi3.0000", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        WorkDir here;
        BuildTwoCells();
        DivergenceDumpFlag = k.dump, ResultSeriesInterval = k.series, IntermediateResultsStart = k.intermediate;
        OutputCode = k.code, FileBlockNumber = k.block;
        std::set<std::string> expected = {k.name};
        if (*k.present) here.Write(k.present, "earlier"), expected.insert(k.present);
        EXPECT_FALSE(ExitCodeOf(k.write));
        EXPECT_EQ(expected, OutputFiles());
        if (*k.present) {
            EXPECT_EQ("earlier", here.Read(k.present));
        }
        const std::string text = here.Read(k.name);
        const char* start = k.write == WriteResultFile ? "Two cells " : "Results from FLUMO";
        if (k.binary) {
            EXPECT_EQ(240u, text.size());
        } else {
            EXPECT_EQ(0u, text.rfind(start, 0)) << text;
        }
    }
}

TEST_F(ResultWriter, SharedNamesAreWrittenByRankZeroAlone)
{
    BuildTwoCells();
    ProcessCount = 2, ProcessRank = 1;
    for (const int code : {0, 15}) {
        OutputCode = code;
        EXPECT_FALSE(ExitCodeOf([] { WriteResultFile(); WriteBedresFile(); }));
    }
    EXPECT_TRUE(OutputFiles().empty());
    FileBlockNumber = 2, OutputCode = 0;
    EXPECT_FALSE(ExitCodeOf([] { WriteResultFile(); WriteBedresFile(); }));
    EXPECT_EQ((std::set<std::string>{"bedres.mpi2.t", "result.mpi2"}), OutputFiles());
    ProcessCount = 1, ProcessRank = 0;
}

// The temporary file of a writer leads to /dev/full: every write fails, the name keeps its file.
TEST_F(ResultWriter, FailedWriteLeavesTheEarlierFileIntact)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    BuildTwoCells();
    const struct { const char* name; void (*write)(); int code; } cases[] = {
        {"result", WriteResultFile, 0}, {"resultb", WriteResultFile, 15}, {"bedres.t", WriteBedresFile, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        OutputCode = k.code;
        dir.Write(k.name, "earlier results\n");
        fs::create_symlink("/dev/full", std::string(k.name) + ".tmp");
        EXPECT_EQ(-3, ExitCodeOf(k.write));
        EXPECT_EQ("earlier results\n", dir.Read(k.name));
        EXPECT_FALSE(fs::exists(fs::symlink_status(std::string(k.name) + ".tmp")));
        EXPECT_TRUE(Contains(Log(), "Error: writing file '" + std::string(k.name) + "' failed")) << Log();
        EXPECT_EQ("cannot write file '" + std::string(k.name) + "' ", std::string(StatusLine));
    }
}

TEST_F(ResultWriter, NameThatCannotBeOpenedEndsTheRunWithMinus3)
{
    const struct { int code, series; void (*write)(); const char* name; const char* status; } cases[] = {
        {0, 0, WriteResultFile, "result", "cannot open file 'result' "},
        {15, 0, WriteResultFile, "resultb", "cannot open file 'result' "},
        {0, 10, WriteResultFile, "result.0000", "cannot open file 'result.0000' "},
        {0, 0, WriteBedresFile, "bedres.t", "cannot open file 'bedres.t' "},
        {0, 10, WriteBedresFile, "bedres.0000", "cannot open file 'bedres.0000' "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        WorkDir here;
        BuildTwoCells();
        OutputCode = k.code, ResultSeriesInterval = k.series;
        fs::create_directory(std::string(k.name) + ".tmp");   // no file can be opened under that name
        EXPECT_EQ(-3, ExitCodeOf(k.write));
        EXPECT_EQ(k.status, std::string(StatusLine));
        EXPECT_TRUE(Contains(here.Read("boogie.mpi1"), "cannot open file '" + std::string(k.name) + ".tmp'"));
        EXPECT_FALSE(here.Exists(k.name));
    }
}
