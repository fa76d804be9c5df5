// The writers of the flow result file and the bed result file: layouts, names, the rank that
// writes a shared name, and failures that must leave an earlier file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>

#include "output/bed_result_file.h"
#include "output/file_names.h"
#include "output/result_file.h"
#include "output/result_fixture.h"
#include "helpers/text.h"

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
            CinvAp[c] = 2.5e-4 * c;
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

TEST_F(ResultWriter, BinaryFileHoldsEightArraysOfNativeDoublesEntryZeroFirst)
{
    BuildTwoCells();
    Cu[0] = 42.0;                        // entry 0 is written too
    OutputCode = 15;
    EXPECT_FALSE(ExitCodeOf([] { WriteResultFile(); }));
    const std::string bytes = dir.Read("resultb");
    ASSERT_EQ(264u, bytes.size());       // 8 (7 (2 + 1) + 11 + 1)
    const double* d = reinterpret_cast<const double*>(bytes.data());
    const double* arrays[8] = {Cu, Cv, Cw, Ck, Ceps, Pres, Fflux, CinvAp};
    for (int a = 0; a < 8; ++a)
        for (int n = 0; n <= (a == 6 ? 11 : 2); ++n)
            EXPECT_EQ(arrays[a][n], d[3 * a + (a == 7 ? 9 : 0) + n]) << a << " " << n;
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
            EXPECT_EQ(264u, text.size());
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
    for (const char* name : {"result", "resultb", "bedres.t"})
        EXPECT_EQ(1, CountOf(Log(), "The file '" + std::string(name) + "' has no block number: the process of rank 0 "
                                    "writes it, this process (rank 1) does not\n"))
            << Log();
    // with F 308 every block keeps its own results, also the binary file and the divergence dump
    FileBlockNumber = 2, OutputCode = 0;
    EXPECT_FALSE(ExitCodeOf([] { WriteResultFile(); WriteBedresFile(); }));
    OutputCode = 15;
    EXPECT_FALSE(ExitCodeOf(WriteResultFile));
    DivergenceDumpFlag = 2;
    EXPECT_FALSE(ExitCodeOf(WriteResultFile));
    EXPECT_EQ((std::set<std::string>{"bedres.mpi2.t", "result.mpi2", "result.mpi2.csh", "resultb.mpi2"}),
              OutputFiles());
    EXPECT_TRUE(Contains(Log(), "The results of this block are written to the 'resultb.mpi2' file\n"));
    EXPECT_TRUE(Contains(Log(), "The results of this block are written to the 'result.mpi2.csh' file\n"));
    ProcessCount = 1, ProcessRank = 0;
}

// A write that fails: the earlier file keeps its content and no temporary stays behind. Reading
// from the write-only handle sets its error flag, as a full disk would.
TEST_F(ResultWriter, FailedWriteLeavesTheEarlierFileIntact)
{
    dir.Write("result", "earlier results\n");
    ReplacingOutputFile file;
    ASSERT_TRUE(file.Open("result", false));
    std::fputs("new results\n", file.Handle());
    EXPECT_EQ(EOF, std::fgetc(file.Handle()));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ("earlier results\n", dir.Read("result"));
    EXPECT_EQ((std::set<std::string>{"result"}), OutputFiles());

    // through a writer: a device takes the content in place, and its failure ends the run
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    BuildTwoCells();
    fs::remove("result");
    fs::create_symlink("/dev/full", "result");
    EXPECT_EQ(-3, ExitCodeOf(WriteResultFile));
    EXPECT_TRUE(Contains(Log(), "Error: writing file 'result' failed")) << Log();
    EXPECT_EQ("cannot write file 'result' ", std::string(StatusLine));
    EXPECT_EQ("/dev/full", fs::read_symlink("result").string());
}

// An existing name that may not be written: a directory, or a file without write permission
// (refused also for root, who could open it). The old file stays, no temporary stays behind.
TEST_F(ResultWriter, NameThatCannotBeWrittenEndsTheRunWithMinus3)
{
    const struct { int code; void (*write)(); const char* name; const char* status; bool directory; } cases[] = {
        {0, WriteResultFile, "result", "cannot open file 'result' ", true},
        {15, WriteResultFile, "resultb", "cannot open file 'result' ", false},
        {0, WriteBedresFile, "bedres.t", "cannot open file 'bedres.t' ", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        WorkDir here;
        BuildTwoCells();
        OutputCode = k.code;
        if (k.directory) {
            fs::create_directory(k.name);
        } else {
            here.Write(k.name, "old results\n");
            fs::permissions(k.name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        EXPECT_EQ(-3, ExitCodeOf(k.write));
        EXPECT_EQ(k.status, std::string(StatusLine));
        const std::string reason = k.directory ? "Is a directory" : "Permission denied";
        EXPECT_TRUE(Contains(here.Read("boogie.mpi1"), "Error: cannot open file '" + std::string(k.name) +
                                                           "' for writing: " + reason + "\n"))
            << here.Read("boogie.mpi1");
        if (!k.directory) {
            EXPECT_EQ("old results\n", here.Read(k.name));
        }
        EXPECT_EQ((std::set<std::string>{k.name}), OutputFiles());
    }
}

// A result name that is a symbolic link (relative, absolute, a chain, or one that leads nowhere
// yet) is replaced where it leads: the links stay, their target holds the new results, no
// temporary stays in either directory, and a file of the user's named result.tmp is untouched.
TEST_F(ResultWriter, LinkedNameIsReplacedWhereItLeadsAndKeepsItsLink)
{
    BuildTwoCells();
    const std::string expected = ReadWholeFile(fs::path(FLUMO_FIXTURES) / "result_two_cells");
    const fs::path elsewhere = dir.Path() / "elsewhere";
    const struct { const char* what; std::string link, target; bool chain, exists; } cases[] = {
        {"relative link", "elsewhere/run1", "elsewhere/run1", false, true},
        {"absolute link", (elsewhere / "run2").string(), "elsewhere/run2", false, true},
        {"chain of two links", "hop", "elsewhere/run3", true, true},
        {"link that leads nowhere yet", "elsewhere/run4", "elsewhere/run4", false, false},
    };
    fs::create_directory(elsewhere);
    dir.Write("result.tmp", "the user's own notes\n");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.exists) dir.Write(k.target, "old results\n");
        fs::remove("result");
        fs::remove("hop");
        fs::create_symlink(k.link, "result");
        if (k.chain) fs::create_symlink("elsewhere/run3", "hop");
        ASSERT_FALSE(ExitCodeOf(WriteResultFile));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status("result")));
        EXPECT_EQ(k.link, fs::read_symlink("result").string());
        EXPECT_EQ(expected, dir.Read(k.target));
    }
    EXPECT_EQ("the user's own notes\n", dir.Read("result.tmp"));
    EXPECT_EQ((std::set<std::string>{"elsewhere", "result", "result.tmp"}), OutputFiles());
    EXPECT_EQ(4, std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()));
}

// The replaced file keeps its permission bits; a new one gets what the umask leaves of rw-rw-rw-
// (a temporary file alone would be rw-------).
TEST_F(ResultWriter, ReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    BuildTwoCells();
    const auto bits = [](const char* name) { return fs::status(name).permissions() & fs::perms::mask; };
    const mode_t mask = umask(022);
    ASSERT_FALSE(ExitCodeOf(WriteResultFile));
    EXPECT_EQ(fs::perms(0644), bits("result"));
    fs::permissions("result", fs::perms(0660));
    ASSERT_FALSE(ExitCodeOf(WriteResultFile));
    EXPECT_EQ(fs::perms(0660), bits("result"));
    umask(mask);
}
