// The structured block tools on small blocks: border and interior interpolation, the diagonal
// smoothing, the smoothing with attraction, koordina.new, nested bed levels and arc fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/grid_file_reader.h"
#include "grid/structured_block_tools.h"
#include "helpers/reader_fixture.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

class StructuredTools : public StoreTest {
protected:
    // Reads a grid of ni x nj lines and 3 levels; every node (i, j) gets x = 10 i, y = 5 j and
    // bed 0.1 i + 0.01 j, a surface at 10 m.
    void Prepare(int ni, int nj, const std::string& extra = "")
    {
        ResetStore();
        ASSERT_FALSE(ReadControl("G 1 " + std::to_string(ni) + " " + std::to_string(nj) + " 3 1\n" + extra))
            << Log();
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) {
                GridX[i][j] = 10.0 * i, GridY[i][j] = 5.0 * j;
                ColumnLevels[i][j][1] = 0.1 * i + 0.01 * j;
                ColumnLevels[i][j][NoLevels] = 10.0;
            }
    }
    static BlockRecord& AddBlock(int i1, int i2, int j1, int j2)
    {
        BlockRecord& r = BlockRecords[++NoBlocks];
        r.i1 = i1, r.i2 = i2, r.j1 = j1, r.j2 = j2;
        return r;
    }
    // Moves the nodes i0..i1 by j0..j1 off the regular grid (x, y and bed) by a fixed pattern.
    static void Scramble(int i0, int i1, int j0, int j1)
    {
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                const double w = std::sin(1.7 * i + 2.3 * j);
                GridX[i][j] += 3.0 * w, GridY[i][j] -= 2.0 * w, ColumnLevels[i][j][1] += w;
            }
    }
    static void AddNoMovePoint(int i, int j)
    {
        ++NoMovePointCount;
        NoMovePointI[NoMovePointCount] = i, NoMovePointJ[NoMovePointCount] = j;
    }
    struct Snapshot {
        std::vector<double> x, y, bed;
    };
    static Snapshot Take()
    {
        Snapshot s;
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j)
                s.x.push_back(GridX[i][j]), s.y.push_back(GridY[i][j]), s.bed.push_back(ColumnLevels[i][j][1]);
        return s;
    }
    // Nodes that differ from `s`, as "(i,j)" words.
    static std::string Changed(const Snapshot& s)
    {
        std::ostringstream out;
        std::size_t n = 0;
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j, ++n)
                if (s.x[n] != GridX[i][j] || s.y[n] != GridY[i][j] || s.bed[n] != ColumnLevels[i][j][1])
                    out << "(" << i << "," << j << ")";
        return out.str();
    }
};

// ---- border lines ----

struct BorderCase {
    const char* name;
    std::vector<std::pair<int, int>> noMovePoints, connectionEnds;   // on the south line j = 0
    std::vector<int> anchors;                                         // south-line nodes that stay
};

TEST_F(StructuredTools, BorderLinesBecomeStraightBetweenHeldNodes)
{
    const BorderCase cases[] = {
        {"no held node", {}, {}, {0, 6}},
        {"one W 6 point", {{2, 0}}, {}, {0, 2, 6}},
        {"a connection end", {}, {{4, 0}}, {0, 4, 6}},
        {"two neighbouring held nodes", {{2, 0}}, {{3, 0}}, {0, 2, 3, 6}},
    };
    for (const BorderCase& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare(8, 5);
        AddBlock(1, 6, 1, 4);
        Scramble(0, 6, 0, 4);
        for (auto [i, j] : k.noMovePoints) AddNoMovePoint(i, j);
        for (auto [i, j] : k.connectionEnds) Connections[NoConnections++] = {9, i, 9, j};   // node B on the line
        const Snapshot before = Take();
        InterpolateBlockBoundaryLines();
        EXPECT_EQ(1, CurrentBlock);   // 0 works on block 1 and becomes 1
        // South line: straight, evenly spaced, linear bed between consecutive anchors, which stay.
        for (std::size_t a = 0; a + 1 < k.anchors.size(); ++a) {
            const int s = k.anchors[a], e = k.anchors[a + 1];
            const std::size_t ns = std::size_t(s) * (NoGridLinesJ + 2), ne = std::size_t(e) * (NoGridLinesJ + 2);
            EXPECT_EQ(before.x[ns], GridX[s][0]);
            EXPECT_EQ(before.bed[ne], ColumnLevels[e][0][1]);
            for (int i = s + 1; i < e; ++i) {
                const double t = double(i - s) / (e - s);
                EXPECT_NEAR((1 - t) * before.x[ns] + t * before.x[ne], GridX[i][0], 1e-12) << i;
                EXPECT_NEAR((1 - t) * before.y[ns] + t * before.y[ne], GridY[i][0], 1e-12) << i;
                EXPECT_NEAR((1 - t) * before.bed[ns] + t * before.bed[ne], ColumnLevels[i][0][1], 1e-12) << i;
            }
        }
        // The other three lines have no held node: straight between their corners.
        for (int i = 1; i < 6; ++i) EXPECT_NEAR(GridX[0][4] + i * (GridX[6][4] - GridX[0][4]) / 6, GridX[i][4], 1e-12);
        for (int j = 1; j < 4; ++j) {
            EXPECT_NEAR(GridY[0][0] + j * (GridY[0][4] - GridY[0][0]) / 4, GridY[0][j], 1e-12);
            EXPECT_NEAR(ColumnLevels[6][0][1] + j * (ColumnLevels[6][4][1] - ColumnLevels[6][0][1]) / 4,
                        ColumnLevels[6][j][1], 1e-12);
        }
        // The interior and the nodes outside the block stay.
        EXPECT_EQ(before.x[3 * (NoGridLinesJ + 2) + 2], GridX[3][2]);
        EXPECT_EQ(before.x[7 * (NoGridLinesJ + 2) + 0], GridX[7][0]);
    }
}

// In a block chain after the first block the line i1 - 1 belongs to the upstream block: no routine
// changes it; with FileBlockNumber 1 only the west line is kept.
TEST_F(StructuredTools, BlockChainKeepsTheFirstNodeLine)
{
    using Routine = void (*)();
    const Routine routines[] = {InterpolateBlockBoundaryLines, SmoothBlockInteriorXY, InterpolateBlockInteriorJ,
                                InterpolateBlockInteriorI, InterpolateBlockInteriorIJ, SmoothStructuredGridAttraction};
    for (int fileBlock : {1, 2}) {
        Prepare(8, 5, "F 308 1\n");
        FileBlockNumber = fileBlock;
        AddBlock(2, 6, 1, 4);
        Scramble(0, 8, 0, 5);
        AttractionRecords[NoAttractionRecords = 1] = {3, 2, 2, 5.0, 0.5};
        const Snapshot before = Take();
        for (Routine r : routines) r();
        const std::size_t rows = NoGridLinesJ + 2;
        for (int j = 0; j <= 4; ++j) {
            const std::size_t n = 1 * rows + j;
            EXPECT_EQ(before.x[n], GridX[1][j]) << fileBlock << " j " << j;
            EXPECT_EQ(before.y[n], GridY[1][j]) << fileBlock << " j " << j;
            EXPECT_EQ(before.bed[n], ColumnLevels[1][j][1]) << fileBlock << " j " << j;
        }
        // The south line starts at i1 - 1 with FileBlockNumber 1 and at i1 with 2.
        const int first = fileBlock == 1 ? 1 : 2;
        const double x0 = before.x[first * rows], x6 = before.x[6 * rows];
        EXPECT_NEAR(x0 + (x6 - x0) / (6 - first), GridX[first + 1][0], 1e-12) << fileBlock;
    }
}

TEST_F(StructuredTools, BlockOutsideTheRecordsChangesNothing)
{
    Prepare(8, 5);
    AddBlock(1, 6, 1, 4);
    Scramble(0, 9, 0, 6);
    CurrentBlock = 2;
    const Snapshot before = Take();
    InterpolateBlockBoundaryLines();
    EXPECT_EQ("", Changed(before));
    EXPECT_NE(std::string::npos, Log().find("InterpolateBlockBoundaryLines: block 2 is not a block record"));
    CurrentBlock = 1;
    BlockRecords[1].i2 = 12;   // beyond the 8 x 5 grid
    SmoothBlockInteriorXY();
    EXPECT_EQ("", Changed(before));
    EXPECT_NE(std::string::npos, Log().find("block 1 (i 1 to 12, j 1 to 4) lies outside the grid"));
}

// ---- interior ----

// A 4 x 4 node block (columns 1..3): border values v, interior by hand.
TEST_F(StructuredTools, InteriorInterpolationByHand)
{
    const double south[4] = {0, 3, 6, 9}, north[4] = {3, 12, 15, 0};   // j = 0 and j = 3, i = 0..3
    const double west[4] = {0, 6, 9, 3}, east[4] = {9, 0, 3, 0};       // i = 0 and i = 3, j = 0..3
    struct Case {
        const char* name;
        void (*routine)();
        double expected[2][2];   // [i - 1][j - 1]
    };
    const Case cases[] = {
        {"along j", InterpolateBlockInteriorJ, {{6, 9}, {9, 12}}},
        {"along i", InterpolateBlockInteriorI, {{4, 7}, {2, 5}}},
        {"mean of both", InterpolateBlockInteriorIJ, {{5, 8}, {5.5, 8.5}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare(4, 4);
        AddBlock(1, 3, 1, 3);
        auto set = [](int i, int j, double v) { GridX[i][j] = v, GridY[i][j] = 2 * v, ColumnLevels[i][j][1] = -v; };
        for (int n = 0; n < 4; ++n) set(n, 0, south[n]), set(n, 3, north[n]), set(0, n, west[n]), set(3, n, east[n]);
        k.routine();
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) {
                const double e = k.expected[i - 1][j - 1];
                EXPECT_NEAR(e, GridX[i][j], 1e-12) << i << "," << j;
                EXPECT_NEAR(2 * e, GridY[i][j], 1e-12) << i << "," << j;
                EXPECT_NEAR(-e, ColumnLevels[i][j][1], 1e-12) << i << "," << j;
            }
    }
}

TEST_F(StructuredTools, BlockOfOneColumnRowHasNoInteriorInJ)
{
    Prepare(8, 5);
    AddBlock(1, 6, 2, 2);
    Scramble(0, 9, 0, 6);
    const Snapshot before = Take();
    for (auto r :
         {InterpolateBlockInteriorJ, InterpolateBlockInteriorI, InterpolateBlockInteriorIJ, SmoothBlockInteriorXY})
        r();
    EXPECT_EQ("", Changed(before));
}

double DiagonalMean(double** v, int i, int j)
{
    return 0.25 * (v[i - 1][j - 1] + v[i - 1][j + 1] + v[i + 1][j + 1] + v[i + 1][j - 1]);
}

TEST_F(StructuredTools, DiagonalSmoothingKeepsW6PointAndBorder)
{
    Prepare(8, 8);
    AddBlock(1, 6, 1, 6);
    Scramble(0, 6, 0, 6);
    AddNoMovePoint(3, 3);
    AddNoMovePoint(0, 2);   // on the border: the border stays anyway
    const Snapshot before = Take();
    SmoothBlockInteriorXY();
    const std::size_t rows = NoGridLinesJ + 2;
    EXPECT_EQ(before.x[3 * rows + 3], GridX[3][3]);
    EXPECT_EQ(before.y[3 * rows + 3], GridY[3][3]);
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const std::size_t n = i * rows + j;
            EXPECT_EQ(before.bed[n], ColumnLevels[i][j][1]);
            if (i == 0 || j == 0 || i == 6 || j == 6) {
                EXPECT_EQ(before.x[n], GridX[i][j]) << i << "," << j;
            } else if (!(i == 3 && j == 3)) {   // the sweeps have converged to the diagonal mean
                EXPECT_NE(before.x[n], GridX[i][j]);
                EXPECT_NEAR(DiagonalMean(GridX, i, j), GridX[i][j], 1e-9) << i << "," << j;
                EXPECT_NEAR(DiagonalMean(GridY, i, j), GridY[i][j], 1e-9) << i << "," << j;
            }
        }
}

// ---- smoothing with attraction ----

TEST_F(StructuredTools, PlainSmoothingWithoutAttractionRecords)
{
    Prepare(8, 8);
    AddBlock(1, 6, 1, 6);
    Scramble(1, 5, 1, 5);
    AddNoMovePoint(2, 4);
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j <= 9; ++j) AttractionSourceI[i][j] = AttractionSourceJ[i][j] = 7.0;   // rebuilt
    const Snapshot before = Take();
    SmoothStructuredGridAttraction();
    EXPECT_EQ(1, CurrentBlock);
    const std::size_t rows = NoGridLinesJ + 2;
    double before33 = std::hypot(before.x[3 * rows + 3] - 30.0, before.y[3 * rows + 3] - 15.0);
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            EXPECT_EQ(0.0, AttractionSourceI[i][j]);
            EXPECT_EQ(0.0, AttractionSourceJ[i][j]);
            if (i == 0 || j == 0 || i == 6 || j == 6 || (i == 2 && j == 4)) {
                EXPECT_EQ(before.x[i * rows + j], GridX[i][j]) << i << "," << j;
                EXPECT_EQ(before.y[i * rows + j], GridY[i][j]) << i << "," << j;
            }
        }
    // A displaced node moves back towards the regular grid.
    EXPECT_LT(std::hypot(GridX[3][3] - 30.0, GridY[3][3] - 15.0), 0.5 * before33);
}

// One interior node between fixed bilinear borders x = i + 0.25 i j, y = j: its coefficients do
// not depend on itself, so 21 half steps leave it within 2^-21 of the target (x*, y*) by hand:
// A = 0.68, G = 1, Bc = 0.2, xc = 0.25, with the cross term added; s = 2.25 makes F / s = 5.
TEST_F(StructuredTools, AttractionSmoothingOfOneNodeByHand)
{
    struct Case {
        const char* name;
        AttractionRecord record;   // type 9: no record
        double x, y;
    };
    const Case cases[] = {
        {"plain", {0, 0, 9, 0.0, 0.0}, 0.5 * 4.3 / 1.68, 1.0},
        {"line i = 0 (P = -1)", {0, 0, 2, 11.25, 0.0}, 0.5 * (4.3 - 1.25) / 1.68, 1.0},
        {"line j = 0 (Q = -1)", {0, 0, 3, 11.25, 0.0}, 0.5 * (4.3 - 0.25) / 1.68, 0.5 * (3.36 - 1.0) / 1.68},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare(4, 4);
        AddBlock(1, 2, 1, 2);
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j) GridX[i][j] = i + 0.25 * i * j, GridY[i][j] = j;
        if (k.record.type != 9) AttractionRecords[NoAttractionRecords = 1] = k.record;
        SmoothStructuredGridAttraction();
        EXPECT_NEAR(k.x, GridX[1][1], 1e-6);
        EXPECT_NEAR(k.y, GridY[1][1], 1e-6);
    }
}

TEST_F(StructuredTools, GridLineAttractionPullsBothSides)
{
    Prepare(22, 6);
    AddBlock(1, 20, 1, 4);   // nodes i 0..20, line 10 in the middle
    const double strength = 50.0, decay = 0.3;
    AttractionRecords[NoAttractionRecords = 1] = {10, 0, 2, strength, decay};
    SmoothStructuredGridAttraction();
    // s = ((hi - lo) / sqrt(i2 j2))^2 with hi = 200 (x of node 20), lo = 0.
    const double s = std::pow(200.0 / std::sqrt(20.0 * 4.0), 2);
    for (int i = 0; i <= 20; ++i) {
        const double di = i - 10, sign = di > 0 ? 1 : di < 0 ? -1 : 0;
        const double expected = -0.2 * sign * std::exp(-decay * std::fabs(di)) * strength / s;
        EXPECT_NEAR(expected, AttractionSourceI[i][2], 1e-12 * std::fabs(strength / s)) << i;
        EXPECT_EQ(0.0, AttractionSourceJ[i][2]);
    }
    EXPECT_EQ(0.0, AttractionSourceI[10][1]);
    EXPECT_NEAR(std::exp(decay), AttractionSourceI[12][3] / AttractionSourceI[13][3], 1e-9);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_LT(GridX[11][j], 110.0) << j;   // pulled west, towards line 10
        EXPECT_GT(GridX[9][j], 90.0) << j;     // pulled east
        // Nearly symmetric about the line (the in-place sweeps run eastward).
        EXPECT_NEAR(100.0, GridX[10][j], 0.02) << j;
        EXPECT_NEAR(GridX[10][j] - GridX[9][j], GridX[11][j] - GridX[10][j], 0.002);
    }
}

TEST_F(StructuredTools, SkewedBlockStaysWithinItsCoordinateBounds)
{
    Prepare(10, 10);
    AddBlock(1, 8, 1, 8);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) GridX[i][j] = 10.0 * i + 8.0 * j, GridY[i][j] = 3.0 * j + 0.5 * i * i;
    Scramble(1, 7, 1, 7);
    double hi = 0.0, lo = 10000.0;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            hi = std::max({hi, GridX[i][j], GridY[i][j]}), lo = std::min({lo, GridX[i][j], GridY[i][j]});
    AttractionRecords[1] = {4, 4, 0, 2000.0, 0.1};
    AttractionRecords[2] = {4, 4, 1, -2000.0, 0.1};
    AttractionRecords[3] = {0, 6, 3, 500.0, 0.0};
    NoAttractionRecords = 3;
    SmoothStructuredGridAttraction();
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            EXPECT_TRUE(GridX[i][j] >= lo && GridX[i][j] <= hi) << i << "," << j << " " << GridX[i][j];
            EXPECT_TRUE(GridY[i][j] >= lo && GridY[i][j] <= hi) << i << "," << j << " " << GridY[i][j];
        }
}

// Coordinates without span (scale 0) and nodes whose Jacobian is 0 must not divide by zero.
TEST_F(StructuredTools, DegenerateBlockDoesNotMove)
{
    Prepare(6, 6);
    AddBlock(1, 4, 1, 4);
    for (int i = 0; i <= 7; ++i)
        for (int j = 0; j <= 7; ++j) GridX[i][j] = GridY[i][j] = 0.0;
    AttractionRecords[NoAttractionRecords = 1] = {2, 2, 0, 10.0, 0.5};
    Snapshot before = Take();
    SmoothStructuredGridAttraction();
    EXPECT_EQ("", Changed(before));
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) EXPECT_EQ(0.0, AttractionSourceI[i][j]);

    // A block one interior line wide whose border nodes (0, 2) and (2, 2) coincide: node (1, 2)
    // between them has a Jacobian of 0 in every sweep and keeps its place.
    Prepare(6, 6);
    AddBlock(1, 2, 1, 4);
    GridX[2][2] = GridX[0][2], GridY[2][2] = GridY[0][2];
    GridX[1][3] += 2.0;   // a displaced node elsewhere still moves
    before = Take();
    SmoothStructuredGridAttraction();
    EXPECT_EQ(10.0, GridX[1][2]);
    EXPECT_EQ(10.0, GridY[1][2]);
    EXPECT_LT(GridX[1][3], 12.0);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) EXPECT_TRUE(std::isfinite(GridX[i][j]) && std::isfinite(GridY[i][j]));
}

// ---- koordina.new ----

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}
int Fields(const std::string& line)
{
    std::istringstream in(line);
    int n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

TEST_F(StructuredTools, KoordinaNewFieldsFollowK2)
{
    for (int flag : {1, 0, 2}) {
        Prepare(4, 4);
        SurfaceUpdateFlag = flag;
        AddBlock(2, 3, 2, 2);
        WriteKoordinaNew();
        const auto lines = Lines(dir.Read("koordina.new"));
        ASSERT_EQ(16u, lines.size()) << flag;
        for (const auto& l : lines) EXPECT_EQ(flag == 1 ? 5 : 6, Fields(l)) << l;
        EXPECT_EQ(flag == 1 ? "1 1 10.000000 5.000000 0.110000" : "1 1 10.000000 5.000000 0.110000 10.000000",
                  lines[0]);
        EXPECT_EQ(flag == 1 ? "4 4 40.000000 20.000000 0.440000" : "4 4 40.000000 20.000000 0.440000 10.000000",
                  lines[15]);
        const auto si1 = Lines(dir.Read("koordina.si1"));   // block 1: nodes i 1..3, j 1..2
        ASSERT_EQ(6u, si1.size());
        EXPECT_EQ("1 1 10.000000 5.000000 0.110000", si1[0]);
        EXPECT_EQ("3 2 30.000000 10.000000 0.320000", si1[5]);
    }
}

TEST_F(StructuredTools, KoordinaNewNamesAndUnwritableFile)
{
    Prepare(4, 4);
    AddBlock(1, 3, 1, 2);
    FileBlockNumber = 3;
    WriteKoordinaNew();
    EXPECT_EQ(16u, Lines(dir.Read("koorina.mpi3.new")).size());
    EXPECT_FALSE(dir.Exists("koordina.new"));
    EXPECT_EQ(12u, Lines(dir.Read("koordina.si1")).size());

    // A koordina.new that cannot be opened is reported, and no koordina.si1 follows.
    std::remove("koordina.si1");
    FileBlockNumber = 0;
    std::filesystem::create_directory(dir.Path() / "koordina.new");
    WriteKoordinaNew();
    EXPECT_NE(std::string::npos, Log().find("cannot open file 'koordina.new'")) << Log();
    EXPECT_FALSE(dir.Exists("koordina.si1"));

    // Without F 308 a process of rank above 0 writes neither shared name.
    std::filesystem::remove(dir.Path() / "koordina.new");
    ProcessRank = 1, ProcessCount = 2;
    WriteKoordinaNew();
    EXPECT_FALSE(dir.Exists("koordina.new"));
    EXPECT_FALSE(dir.Exists("koordina.si1"));
}

// ---- nested bed levels ----

TEST_F(StructuredTools, NestedBedReachesCoarseNodesWithinReach)
{
    struct Case {
        double halfWidth;   // Cidist = Cjdist of the coarse node's bottom cell
        bool copied;
    };
    for (const Case k : {Case{0.5, true}, Case{0.3, false}}) {
        SCOPED_TRACE(k.halfWidth);
        Prepare(10, 6);
        ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
        AddBlock(1, 4, 1, 4);                      // coarse: nodes (i, j) at (10 i, 5 j)
        BlockRecord& n = AddBlock(7, 8, 1, 2);     // nested: nodes 6..8 by 0..2 at 15..25 by 15..25
        n.nestLevel = 1;
        for (int i = 6; i <= 8; ++i)
            for (int j = 0; j <= 2; ++j) {
                GridX[i][j] = 15.0 + 5.0 * (i - 6), GridY[i][j] = 15.0 + 5.0 * j;
                ColumnLevels[i][j][1] = 100.0 + 10 * i + j;
                NodePlanes[1][i][j] = -(10.0 * i + j);
            }
        // Bottom cells 1..4 of the nested columns; (7, 2) lies nearest to coarse node (2, 4) at (20, 20).
        const int cols[4][2] = {{7, 1}, {7, 2}, {8, 1}, {8, 2}};
        const double centres[4][2] = {{17, 17}, {19, 21}, {23, 17}, {23, 23}};
        NoCells = 6;
        for (int c = 1; c <= 4; ++c) {
            ColumnLevels[cols[c - 1][0]][cols[c - 1][1]][0] = c;
            Cxcenter[c] = centres[c - 1][0], Cycenter[c] = centres[c - 1][1];
        }
        ColumnLevels[2][4][0] = 5;                 // the coarse column of node (2, 4)
        Cidist[5] = Cjdist[5] = k.halfWidth;       // reach 2 (2 h) against a distance of sqrt 2
        ColumnLevels[3][4][0] = 6;                 // node (3, 4) at (30, 20) lies outside the box
        Cidist[6] = Cjdist[6] = 100.0;
        const double outside = ColumnLevels[3][4][1], inside = ColumnLevels[2][4][1];
        CopyNestedBedLevels();
        EXPECT_EQ(k.copied ? 172.0 : inside, ColumnLevels[2][4][1]);
        EXPECT_EQ(k.copied ? -72.0 : 0.0, NodePlanes[1][2][4]);
        EXPECT_EQ(outside, ColumnLevels[3][4][1]);
        EXPECT_EQ(172.0, ColumnLevels[7][2][1]);   // the nested block itself stays
    }
}

// ---- arc fitting ----

struct ArcCase {
    const char* name;
    double a1, a2, a3;   // angles of P1, P2, P3 in degrees
    int j1, j3;          // grid j of P1 and P3 (P2 in the middle)
};

TEST_F(StructuredTools, ArcThroughThreeFixedPoints)
{
    const ArcCase cases[] = {
        {"P1 west of the centre", 200, 240, 280, 1, 5},
        {"P1 east of the centre", -30, 10, 50, 1, 5},
        {"clockwise", 100, 60, 20, 1, 5},
        {"across the west", 170, 190, 210, 1, 5},
        {"P3 below P1 in j", 150, 120, 90, 7, 1},
    };
    const double xc = 50.0, yc = 40.0, r = 10.0;
    for (const ArcCase& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare(4, 8);
        AddNoMovePoint(1, 1);   // earlier points are not used
        const int j2 = (k.j1 + k.j3) / 2;
        for (auto [a, j] : {std::pair{k.a1, k.j1}, {k.a2, j2}, {k.a3, k.j3}}) {
            GridX[2][j] = xc + r * std::cos(a * Pi / 180), GridY[2][j] = yc + r * std::sin(a * Pi / 180);
            AddNoMovePoint(2, j);
        }
        FitFixedPointArc();
        const int n = std::abs(k.j3 - k.j1), dir = k.j3 > k.j1 ? 1 : -1;
        for (int m = 0; m <= n; ++m) {
            const double a = (k.a1 + m * (k.a3 - k.a1) / n) * Pi / 180;
            const int j = k.j1 + dir * m;
            EXPECT_NEAR(xc + r * std::cos(a), GridX[2][j], 1e-9) << m;
            EXPECT_NEAR(yc + r * std::sin(a), GridY[2][j], 1e-9) << m;
        }
        EXPECT_EQ(10.0, GridX[1][2]);   // other lines stay
        EXPECT_EQ(30.0, GridX[3][2]);
    }
}

TEST_F(StructuredTools, ArcFittingLeavesOtherLayoutsUnchanged)
{
    struct Case {
        const char* name;
        int pi[3], pj[3];
    };
    const Case cases[] = {
        {"three points on a straight i line", {2, 2, 2}, {1, 3, 5}},
        {"common j line", {1, 2, 3}, {4, 4, 4}},
        {"no common line", {1, 2, 3}, {1, 2, 3}},
        {"fewer than three points", {0, 2, 2}, {0, 1, 5}},
        {"a point outside the grid", {2, 2, 2}, {1, 3, 12}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare(4, 8);
        GridX[2][4] = 23.0;   // a bent node between the straight points
        GridY[1][4] += 3.0;   // bends the j line, so its points define a circle
        for (int m = 0; m < 3; ++m)
            if (k.pi[m] > 0) AddNoMovePoint(k.pi[m], k.pj[m]);
        const Snapshot before = Take();
        FitFixedPointArc();
        EXPECT_EQ("", Changed(before));
    }
}

}  // namespace
