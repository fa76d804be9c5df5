// The geodata points and task V on the default unit grid of G 1 (node (i, j) at x = i, y = j).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "geometry/geodata.h"
#include "helpers/reader_fixture.h"

namespace {

std::string Point(double x, double y, double z)
{
    return "E " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
}

class GeodataTest : public StoreTest {
protected:
    // A 10 x 10 grid, and geodata written after kread so that its level range leaves the grid alone.
    void Grid(const std::string& extra = "")
    {
        ASSERT_FALSE(ReadControl("G 1 10 10 11 1\n" + extra));
        NoBlocks = 0;
    }
    // A block whose nodes are i1 - 1..i2, j1 - 1..j2.
    void AddBlock(int i1, int i2, int j1, int j2, int layered = 1, int kind = 0, int mgLevel = 0)
    {
        BlockRecord& b = BlockRecords[++NoBlocks];
        b = BlockRecord{};
        b.i1 = i1, b.i2 = i2, b.j1 = j1, b.j2 = j2;
        b.layered = layered, b.kind = kind, b.mgLevel = mgLevel;
    }
    void SetBed(double z)
    {
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) ColumnLevels[i][j][1] = z;
    }
    std::optional<int> RunTaskV() { return ExitCodeOf([] { InterpolateBedFromGeodata(); }); }
    std::string BedLog() const { return dir.Read("boogie.bed"); }
};

}  // namespace

TEST_F(GeodataTest, FourEquidistantPointsGiveTheirMeanWithEitherWeighting)
{
    for (int weighting : {0, 1}) {
        SCOPED_TRACE(weighting);
        ResetStore();
        Grid("F 129 " + std::to_string(weighting) + "\n");
        dir.Write("geodata", Point(2.5, 2.5, 1) + Point(1.5, 2.5, 2) + Point(1.5, 1.5, 3) + Point(2.5, 1.5, 6) + "Z\n");
        AddBlock(3, 3, 3, 3);                // nodes 2..3 x 2..3
        AddBlock(6, 7, 6, 7, 1, 1, 0);       // column block: left alone
        AddBlock(6, 7, 6, 7, 1, 0, 2);       // multigrid level: left alone
        AddBlock(6, 7, 6, 7, 0, 0, 0);       // not layered: left alone
        SetBed(-5.0);
        ASSERT_FALSE(RunTaskV());
        EXPECT_NEAR(3.0, ColumnLevels[2][2][1], 1e-12);
        EXPECT_DOUBLE_EQ(-5.0, ColumnLevels[6][6][1]);
        EXPECT_DOUBLE_EQ(-5.0, ColumnLevels[1][1][1]);
        EXPECT_TRUE(Contains(BedLog(), "Interpolation point (     2,     2) from      1      2      3      4\n"));
        EXPECT_FALSE(Contains(BedLog(), "Warning, scewed value for i,j=2 2\n"));
        EXPECT_STREQ("Finished bed interpolation", StatusLine);
    }
}

TEST_F(GeodataTest, OneDiagonalPairWeighsTheNearerPointMore)
{
    // NE at distance sqrt(2) (z 10), SW at sqrt(0.5) (z 4): w = dSW / (dNE + dSW) = 1/3 for NE.
    Grid();
    dir.Write("geodata", Point(3, 3, 10) + Point(1.5, 1.5, 4));
    AddBlock(3, 3, 3, 3);
    ASSERT_FALSE(RunTaskV());
    EXPECT_NEAR(6.0, ColumnLevels[2][2][1], 1e-12);
    EXPECT_FALSE(Contains(BedLog(), "Warning, scewed value for i,j=2 2\n"));
    EXPECT_FALSE(Contains(BedLog(), "approximate value for i,j=2 2\n"));
}

TEST_F(GeodataTest, PointsOnOneSideGiveTheApproximateValueAndTheSkewWarning)
{
    // Everything lies west of the nodes 5..6: (5,5) sees one point NW and one SW, (6,6) two SW.
    Grid();
    dir.Write("geodata", Point(4, 5.5, 2) + Point(4, 4.5, 4));
    AddBlock(6, 6, 6, 6);
    ASSERT_FALSE(RunTaskV());
    EXPECT_NEAR(3.0, ColumnLevels[5][5][1], 1e-12);
    EXPECT_NEAR(2.0, ColumnLevels[6][6][1], 1e-12);
    const std::string log = BedLog();
    EXPECT_TRUE(Contains(log, "\nWarning, using approximate value for i,j=5 5\nWarning, scewed value for i,j=5 5\n"));
    EXPECT_EQ(4, CountOf(log, "Warning, scewed value"));
    EXPECT_FALSE(Contains(log, "null value"));
}

TEST_F(GeodataTest, WithoutGeodataEveryNodeGetsLevelZeroAndBothWarnings)
{
    for (const char* geodata : {static_cast<const char*>(nullptr), "S 0 0 10 10\nno records here\n"}) {
        SCOPED_TRACE(geodata ? geodata : "no file");
        ResetStore();
        Grid();
        if (geodata) dir.Write("geodata", geodata);
        AddBlock(3, 4, 3, 5);            // nodes 2..4 x 2..5
        SetBed(7.0);
        ASSERT_FALSE(RunTaskV());
        for (int i = 2; i <= 4; ++i)
            for (int j = 2; j <= 5; ++j) EXPECT_DOUBLE_EQ(0.0, ColumnLevels[i][j][1]) << i << " " << j;
        EXPECT_DOUBLE_EQ(7.0, ColumnLevels[5][5][1]);
        const std::string log = BedLog();
        EXPECT_EQ(geodata == nullptr, Contains(log, "Could not open file geodata\n"));
        EXPECT_TRUE(Contains(log, "\nWarning, null value first loop for i,j=3 4\nWarning, scewed value for i,j=3 4\n"));
        EXPECT_EQ(12, CountOf(log, "null value first loop"));
        EXPECT_EQ(12, CountOf(log, "Warning, scewed value"));
    }
}

TEST_F(GeodataTest, ReadingFollowsTheRecordLetters)
{
    const struct {
        const char* name;
        const char* text;
        int counted, stored, boxValid;
    } cases[] = {
        {"geodata", "E 1 2 3\nE 4 x 6\nE 7 8 9\n", 1, 1, 0},                       // an unreadable E ends the reading
        {"geodata", "E 1 2 3\nZ\nE 4 5 6\n", 1, 1, 0},                             // Z ends the data
        {"geodata", "survey e 5\n\nE 1 2 3 first\nS 0 0 10 10\nE 4 5 6", 2, 2, 1}, // other text is skipped
        {"geodata", "S 1E5 2 3 4\nE 1 2 3\n", 2, 1, 0},  // the E inside an S line is counted, not stored
        {"geodata.mpi3", "E 1 2 3\n", 1, 1, 0},                                    // with F 308, block 3
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        Grid();
        if (std::string(k.name) != "geodata") FileBlockNumber = 3;
        dir.Write(k.name, k.text);
        EXPECT_EQ(0.0, ReadGeodata());
        EXPECT_EQ(k.stored, NumGeodataPoints);
        EXPECT_DOUBLE_EQ(1.0, GeodataX[1]);
        EXPECT_DOUBLE_EQ(2.0, GeodataY[1]);
        EXPECT_DOUBLE_EQ(3.0, GeodataZ[1]);
        EXPECT_EQ("Number of points in geodata file: " + std::to_string(k.counted) +
                      "\nNumber of points read from geodata file: " + std::to_string(k.stored) + "\n",
                  BedLog());
        EXPECT_EQ(k.boxValid, GeodataBoxValid);
        std::remove(k.name);
    }
}

TEST_F(GeodataTest, ScaleAndOffsetApplyToEveryCoordinate)
{
    Grid("F 225 2 10\n");
    dir.Write("geodata", "E 1 1 1\n");
    ASSERT_EQ(0.0, ReadGeodata());
    ASSERT_EQ(1, NumGeodataPoints);
    EXPECT_DOUBLE_EQ(12.0, GeodataX[1]);
    EXPECT_DOUBLE_EQ(12.0, GeodataY[1]);
    EXPECT_DOUBLE_EQ(12.0, GeodataZ[1]);
}

TEST_F(GeodataTest, SearchWindowAndExactValue)
{
    // A point straight south of node (2, 2): SE without a window, no quadrant with one.
    const struct { const char* control; double level; const char* line; } cases[] = {
        {"", 5.0, "approximate value for i,j=2 2\n"},
        {"F 47 0.05 100\n", 0.0, "null value first loop for i,j=2 2\n"},
        {"F 1 D\nF 47 0.05 100\n", 0.0, "Details point (2,2) z-value: 0.000000 d: 10000000000.000000"},
        {"F 1 D\nF 47 1.5\n", 5.0, "Using exact value for 2 2: 5.000000\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        ResetStore();
        Grid(k.control);
        dir.Write("geodata", Point(2, 1, 5));
        AddBlock(3, 3, 3, 3);
        SetBed(-1.0);
        ASSERT_FALSE(RunTaskV());
        EXPECT_DOUBLE_EQ(k.level, ColumnLevels[2][2][1]);
        EXPECT_TRUE(Contains(BedLog(), k.line));
    }
}

TEST_F(GeodataTest, ThreadedAndSequentialPathsGiveTheSameLevelsAndLog)
{
    // 300 scattered points over the grid, the window and the debug lines in use.
    Grid("F 1 D\nF 47 0.3 2.5\nF 129 1\n");
    std::string geodata;
    std::uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1664525u + 1013904223u; return double(seed >> 8) / double(1u << 24); };
    for (int n = 0; n < 300; ++n) geodata += Point(11 * next(), 11 * next(), 10 * next());
    dir.Write("geodata", geodata);
    AddBlock(2, 10, 2, 10);
    AddBlock(4, 8, 3, 9);

    ASSERT_EQ(0.0, ReadGeodata());
    ASSERT_EQ(300, NumGeodataPoints);
    auto run = [&](int threads, std::vector<double>& levels, std::string& log) {
        std::remove("boogie.bed");
        NumThreads = threads;
        SetBed(-1.0);
        ASSERT_FALSE(RunTaskV());
        levels.clear();
        for (int i = 0; i <= 11; ++i)
            for (int j = 0; j <= 11; ++j) levels.push_back(ColumnLevels[i][j][1]);
        log = BedLog();
    };
    std::vector<double> sequential, threaded;
    std::string sequentialLog, threadedLog;
    run(0, sequential, sequentialLog);
    run(4, threaded, threadedLog);
    EXPECT_EQ(sequential, threaded);
    EXPECT_EQ(sequentialLog, threadedLog);
    EXPECT_EQ(100 + 6 * 8, CountOf(sequentialLog, "Details point") + CountOf(sequentialLog, "Using exact value"));
    EXPECT_NE(-1.0, sequential[2 * 12 + 2]);
}

TEST_F(GeodataTest, OnlyRankZeroWritesTheBedLog)
{
    Grid();
    ProcessRank = 1;
    std::snprintf(LogFileName, sizeof LogFileName, "boogie.mpi2");
    dir.Write("geodata", Point(2.5, 2.5, 1) + Point(1.5, 1.5, 3));
    AddBlock(3, 3, 3, 3);
    ASSERT_FALSE(RunTaskV());
    EXPECT_DOUBLE_EQ(2.0, ColumnLevels[2][2][1]);
    EXPECT_FALSE(dir.Exists("boogie.bed"));
}

TEST_F(GeodataTest, RefusesWhatItCannotCarryOut)
{
    // F 129 above 1 defines no four-point weights.
    Grid("F 129 2\n");
    dir.Write("geodata", Point(1, 1, 1));
    AddBlock(3, 3, 3, 3);
    EXPECT_EQ(1, RunTaskV());
    EXPECT_TRUE(Contains(Log(), "Error for F 129"));

    // Point arrays that cannot be allocated end the run.
    ResetStore();
    Grid();
    dir.Write("geodata", Point(1, 1, 1));
    ReleaseGeodataArrays();
    AllocationFailsAt = 2;
    EXPECT_EQ(1, ExitCodeOf([] { ReadGeodata(); }));
    AllocationFailsAt = 0;
    EXPECT_TRUE(Contains(Log(), "could not allocate"));
    EXPECT_EQ(0, NumGeodataPoints);

    // A block beyond the structured maps.
    ResetStore();
    Grid();
    AddBlock(3, 12, 3, 3);
    EXPECT_EQ(1, RunTaskV());
    EXPECT_TRUE(Contains(Log(), "Error in task V: block 1"));
}

// Task V refuses a geodata value that is not finite or beyond 1e30, naming the file and line, and
// a point count that does not fit 32 bits; none is stored as a level.
TEST_F(GeodataTest, ValuesThatAreNotFiniteNumbersAreRefused)
{
    const struct { std::string text; const char* message; } cases[] = {
        {Point(1, 1, 1) + "E 2 2 nan\n", "Error in the 'geodata' file, line 2: 'nan'"},
        {Point(1, 1, 1) + "E 2 inf 1\n", "Error in the 'geodata' file, line 2: 'inf'"},
        {Point(1, 1, 1) + "E 1e999 2 1\n", "Error in the 'geodata' file, line 2: '1e999'"},
        {Point(1, 1, 1) + "E 2 2 -1e308\n", "Error in the 'geodata' file, line 2: '-1e308'"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        std::remove((dir.Path() / "geodata").c_str());
        Grid();
        dir.Write("geodata", k.text);
        AddBlock(3, 3, 3, 3);
        const auto code = RunTaskV();
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(0, *code);
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
        EXPECT_TRUE(Contains(Log(), "accepted are finite numbers within 1e+30"));
    }
}
