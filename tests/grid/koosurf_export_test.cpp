// The koosurf files: node lines of the last block after an overflow, and task A's pieces of block 1.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "grid/koosurf_export.h"
#include "helpers/reader_fixture.h"

namespace {

// A structured grid whose node values tell their indexes: x = 1000 i + j, y = 2 j, bed -i, water 0.5 j.
class KoosurfTest : public StoreTest {
protected:
    KoosurfTest() { std::copy(BlockRecords, BlockRecords + MaxBlockRecords, saved_); }
    ~KoosurfTest() override { std::copy(saved_, saved_ + MaxBlockRecords, BlockRecords); }

    void MakeGrid(int ni, int nj, int levels)
    {
        NoGridLinesI = ni;
        NoGridLinesJ = nj;
        NoLevels = levels;
        ASSERT_EQ(0, AllocateStructuredArrays());
        for (int i = 0; i <= ni + 1; ++i)
            for (int j = 0; j <= nj + 1; ++j) {
                GridX[i][j] = 1000.0 * i + j;
                GridY[i][j] = 2.0 * j;
                for (int k = 0; k <= levels + 1; ++k) ColumnLevels[i][j][k] = -7.0;
                ColumnLevels[i][j][1] = -double(i);
                ColumnLevels[i][j][levels] = 0.5 * j;
            }
    }
    static void SetBlock(int b, int i1, int i2, int j1, int j2)
    {
        BlockRecords[b] = BlockRecord{};
        BlockRecords[b].i1 = i1, BlockRecords[b].i2 = i2, BlockRecords[b].j1 = j1, BlockRecords[b].j2 = j2;
    }
    std::vector<std::string> Lines(const std::string& name) const
    {
        std::vector<std::string> lines;
        std::istringstream in(dir.Read(name));
        for (std::string s; std::getline(in, s);) lines.push_back(s);
        return lines;
    }
    int KoosurfFiles() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("koosurf", 0) == 0) ++n;
        return n;
    }

    BlockRecord saved_[MaxBlockRecords];
};

// Grid lines covered by one task-A piece, read back from its file.
struct Piece {
    int first = -1, last = -1;
    bool localFromOne = true;       // the i field runs 1, 2, ... over the piece's grid lines
    bool valuesMatch = true;        // every line carries the values of its node
    int lines = 0;
};

}  // namespace

TEST_F(KoosurfTest, WritesOneLinePerNodeOfTheLastBlock)
{
    MakeGrid(6, 5, 3);
    SetBlock(1, 2, 6, 2, 5);
    SetBlock(2, 3, 5, 2, 4);
    NoBlocks = 2;
    dir.Write("koosurf", "old contents\nold contents\n");
    WriteKoosurf();

    const auto lines = Lines("koosurf");
    ASSERT_EQ(4u * 4u, lines.size());       // i 2..5, j 1..4
    EXPECT_EQ("2 1 2001.000000 2.000000 -2.000000 0.500000", lines[0]);
    EXPECT_EQ("2 2 2002.000000 4.000000 -2.000000 1.000000", lines[1]);
    EXPECT_EQ("2 4 2004.000000 8.000000 -2.000000 2.000000", lines[3]);
    EXPECT_EQ("3 1 3001.000000 2.000000 -3.000000 0.500000", lines[4]);
    EXPECT_EQ("5 4 5004.000000 8.000000 -5.000000 2.000000", lines.back());
    EXPECT_EQ(1, KoosurfFiles());
}

// Rank 0 writes the shared name; a higher rank of a several-process run writes its own copy and says so.
TEST_F(KoosurfTest, ProcessOfHigherRankWritesItsOwnCopy)
{
    MakeGrid(6, 5, 3);
    SetBlock(1, 2, 6, 2, 5);
    NoBlocks = 1;
    const struct { int count, rank; const char* name; bool logged; } cases[] = {
        {1, 0, "koosurf", false}, {3, 0, "koosurf", false}, {3, 2, "koosurf.mpi3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.rank));
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("koosurf", 0) == 0) std::filesystem::remove(e.path());
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        ProcessCount = c.count;
        ProcessRank = c.rank;
        WriteKoosurf();
        EXPECT_EQ(1, KoosurfFiles());
        EXPECT_EQ(6u * 5u, Lines(c.name).size());
        EXPECT_EQ(c.logged, Log().find(c.name) != std::string::npos) << Log();
    }
    ProcessCount = 1;
    ProcessRank = 0;
}

// Block 1 of grid lines i 1..41 (i1 2, i2 41) and j 1..3, cut into pieces by task A.
class KoosurfPiecesTest : public KoosurfTest {
protected:
    KoosurfPiecesTest()
    {
        MakeGrid(41, 4, 2);
        SetBlock(1, 2, 41, 2, 3);
        NoBlocks = 1;
    }
    ~KoosurfPiecesTest() override
    {
        ProcessCount = 1;
        ProcessRank = 0;
    }

    // Runs task A as the process of `rank` among `count`; the piece it wrote and that it wrote no other file.
    Piece RunAs(int count, int rank)
    {
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("koosurf", 0) == 0) std::filesystem::remove(e.path());
        ProcessCount = count;
        ProcessRank = rank;
        WriteKoosurfPerProcess();
        Piece p;
        EXPECT_EQ(1, KoosurfFiles());
        for (const auto& s : Lines("koosurf.mpi" + std::to_string(rank + 1))) {
            int li = 0, j = 0;
            double x = 0, y = 0, bed = 0, water = 0;
            if (std::sscanf(s.c_str(), "%d %d %lf %lf %lf %lf", &li, &j, &x, &y, &bed, &water) != 6) return Piece{};
            const int i = int(x) / 1000;
            if (p.lines == 0) p.first = i;
            p.last = i;
            p.localFromOne = p.localFromOne && li == i - p.first + 1;
            p.valuesMatch = p.valuesMatch && x == 1000.0 * i + j && y == 2.0 * j && bed == -double(i) &&
                            water == 0.5 * j && j >= 1 && j <= 3;
            ++p.lines;
        }
        return p;
    }
    void ExpectPieces(int count, const std::vector<std::pair<int, int>>& ranges)
    {
        for (int r = 0; r < count; ++r) {
            SCOPED_TRACE("piece " + std::to_string(r + 1));
            const Piece p = RunAs(count, r);
            EXPECT_EQ(ranges[r].first, p.first);
            EXPECT_EQ(ranges[r].second, p.last);
            EXPECT_EQ((ranges[r].second - ranges[r].first + 1) * 3, p.lines);
            EXPECT_TRUE(p.localFromOne);
            EXPECT_TRUE(p.valuesMatch);
        }
    }
};

TEST_F(KoosurfPiecesTest, EqualStepsWithoutDivisionLines)
{
    ExpectPieces(4, {{1, 10}, {9, 19}, {18, 28}, {27, 41}});
    const int cuts[] = {2, 10, 19, 28, 41};
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(cuts[k], divisionMPI[k]) << k;
}

TEST_F(KoosurfPiecesTest, OneProcessWritesTheWholeBlock)
{
    ExpectPieces(1, {{1, 41}});
}

// The G 27 lines are the cuts, except that the last is replaced by the end of block 1.
TEST_F(KoosurfPiecesTest, GivenDivisionLinesAreTheCuts)
{
    const int given[] = {0, 5, 20, 30, 12};
    std::copy(given, given + 5, divisionMPI);
    ExpectPieces(4, {{1, 5}, {4, 20}, {19, 30}, {29, 41}});
}

TEST_F(KoosurfPiecesTest, RefusesDivisionLinesOutsideBlockOne)
{
    const struct { int line2, line3; int code; } cases[] = {{20, 41, 0}, {20, 42, 1}, {0, 30, 1}, {-5, 30, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line2) + " " + std::to_string(c.line3));
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        divisionMPI[1] = 5, divisionMPI[2] = c.line2, divisionMPI[3] = c.line3;
        ProcessCount = 4;
        ProcessRank = 0;
        const auto code = ExitCodeOf([] { WriteKoosurfPerProcess(); });
        EXPECT_EQ(c.code, code.value_or(0));
        EXPECT_EQ(c.code != 0, Log().find("G 27") != std::string::npos) << Log();
        EXPECT_EQ(c.code == 0, dir.Exists("koosurf.mpi1"));
        std::filesystem::remove(dir.Path() / "koosurf.mpi1");
    }
}

// A read-only koosurf is kept: the overflow report logs it and goes on, task A ends with -3. A
// koosurf that is a symbolic link keeps pointing at the new file.
TEST_F(KoosurfTest, ReadOnlyFileIsKeptAndALinkFollowed)
{
    namespace fs = std::filesystem;
    MakeGrid(6, 5, 3);
    SetBlock(1, 2, 6, 2, 5);
    NoBlocks = 1;
    for (const char* name : {"koosurf", "koosurf.mpi1"}) {
        dir.Write(name, "kept\n");
        fs::permissions(dir.Path() / name, fs::perms::owner_read);
    }
    WriteKoosurf();
    EXPECT_TRUE(Contains(Log(), "Warning: cannot open file 'koosurf' for writing; it is not written\n")) << Log();
    EXPECT_EQ(-3, ExitCodeOf([] { WriteKoosurfPerProcess(); }));
    EXPECT_TRUE(Contains(Log(), "Error: cannot open file 'koosurf.mpi1' for writing")) << Log();
    for (const char* name : {"koosurf", "koosurf.mpi1"}) {
        EXPECT_EQ("kept\n", dir.Read(name));
        fs::permissions(dir.Path() / name, fs::perms::owner_all);
        fs::remove(dir.Path() / name);
    }
    dir.Write("editor.grid", "old\n");
    fs::create_symlink("editor.grid", dir.Path() / "koosurf");
    WriteKoosurf();
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "koosurf"));
    EXPECT_EQ(6u * 5u, Lines("editor.grid").size());
}
