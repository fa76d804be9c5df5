// The grid generator driver with the fixed-level family: topology of a generated grid, the F 64
// values that build nothing or are refused, bed snapping of layered blocks and the overflow report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "grid/grid_fixture.h"
#include "grid/grid_generator.h"

namespace {

using GridGenerator = GridFixture;

// Corners of each side surface (Fpoint1..4) in the cell's corner numbers, south .. top.
constexpr int SideCorners[6][4] = {{1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3}, {1, 4, 8, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}};

int Corner(int c, int m)
{
    const int* const p[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    return p[m][c];
}

}  // namespace

// The 8 x 3 flat block of 4 levels: counts, numbering up each column, and a consistent topology.
TEST_F(GridGenerator, FlatBlockGivesConsistentTopology)
{
    Read();
    AddFlatBlock(2, 9, 2, 4, 4);
    EXPECT_EQ(1, Unstructure());

    EXPECT_EQ(96, NoCells);
    EXPECT_EQ(356, NoSurfaces);
    EXPECT_EQ(180, NoPoints);
    const BlockRecord& r = BlockRecords[1];
    EXPECT_EQ(1, r.firstCell);
    EXPECT_EQ(96, r.lastCell);
    EXPECT_EQ(356, r.lastSurface);
    EXPECT_EQ(180, r.lastPoint);
    EXPECT_EQ(96, LastCell);
    EXPECT_EQ(356, LastSurface);

    // Columns j outer, i inner; four consecutive cells from the bottom up, bed cells 1..24.
    int column = 0;
    for (int j = 2; j <= 4; ++j)
        for (int i = 2; i <= 9; ++i, ++column) {
            const int bottom = 4 * column + 1;
            EXPECT_EQ(bottom, int(ColumnLevels[i][j][0])) << i << " " << j;
            EXPECT_EQ(0, Ccellb[bottom]);
            for (int c = bottom; c < bottom + 3; ++c) EXPECT_EQ(c + 1, Ccellt[c]);
            EXPECT_EQ(0, Ccellt[bottom + 3]);
            const int bed = Cbedcell[bottom];
            EXPECT_EQ(i, Bkooi[bed]);
            EXPECT_EQ(j, Bkooj[bed]);
        }
    EXPECT_EQ(2, Cbedcell[int(ColumnLevels[2][3][0])]);    // bed cells run i outer, j inner
    EXPECT_EQ(24, Cbedcell[int(ColumnLevels[9][4][0])]);
    EXPECT_DOUBLE_EQ(8.0, Pz[Cpoint1[1]]);
    EXPECT_DOUBLE_EQ(10.0, Pz[Cpoint5[4]]);

    // Neighbours and surfaces both ways; surface corners and cells in the order of the sides.
    const int opposite[6] = {2, 3, 0, 1, 5, 4};
    for (int c = 1; c <= NoCells; ++c) {
        const int nb[6] = {Ccells[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccellb[c], Ccellt[c]};
        const int sf[6] = {Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfb[c], Csurft[c]};
        for (int side = 0; side < 6; ++side) {
            SCOPED_TRACE(testing::Message() << "cell " << c << " side " << side + 1);
            const int s = sf[side], n = nb[side];
            ASSERT_GE(s, 1);
            const bool firstCell = side == 1 || side == 2 || side == 5;   // east, north, top
            EXPECT_EQ(firstCell ? c : n, Fcell1[s]);
            EXPECT_EQ(firstCell ? n : c, Fcell2[s]);
            const int fp[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
            for (int m = 0; m < 4; ++m) EXPECT_EQ(Corner(c, SideCorners[side][m]), fp[m]);
            if (n == 0) continue;
            const int back[6] = {Ccells[n], Ccelle[n], Ccelln[n], Ccellw[n], Ccellb[n], Ccellt[n]};
            const int backSurface[6] = {Csurfs[n], Csurfe[n], Csurfn[n], Csurfw[n], Csurfb[n], Csurft[n]};
            EXPECT_EQ(c, back[opposite[side]]);
            EXPECT_EQ(s, backSurface[opposite[side]]);
        }
    }
}

TEST_F(GridGenerator, AlgorithmValueDecidesWhetherCellsAreBuilt)
{
    const struct { int algorithm; int cells; } cases[] = {{0, 96}, {30, 96}, {20, 0}, {-1, 0}, {34, 0}, {99, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.algorithm);
        Fresh();
        Read();
        GridAlgorithm = k.algorithm;                       // F 64 itself refuses negative values
        AddFlatBlock(2, 9, 2, 4, 4);
        const std::size_t before = Log().size();
        EXPECT_EQ(1, Unstructure());
        EXPECT_EQ(k.cells, NoCells);
        EXPECT_EQ(k.cells == 0 ? 0 : 356, NoSurfaces);
        const std::string added = Log().substr(before);
        EXPECT_EQ(0u, added.find("Generating grid with F 64 " + std::to_string(k.algorithm) + " algorithm\n"));
        EXPECT_EQ(std::string::npos, added.find("End of Unstructure"));
    }
}

// Steps of later work and block records that do not fit end the run before any cell is built.
TEST_F(GridGenerator, RefusesWhatThisBuildCannotGenerate)
{
    const struct { const char* control; int levels; int i2; const char* message; } cases[] = {
        {"F 64 10\n", 0, 9, "block 1 is not layered and has 0 levels, accepted 1 to 10"},
        {"", 0, 9, "block 1 is not layered and has 0 levels, accepted 1 to 10"},
        {"", 11, 9, "block 1 is not layered and has 11 levels, accepted 1 to 10"},
        {"F 64 37\n", 0, 9, "block 1 is not layered and has 0 levels, accepted 1 to 10"},
        {"", 4, 13, "block 1 covers columns i 2 to 13"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        Fresh();
        Read(k.control);
        AddFlatBlock(2, 9, 2, 4, k.levels).i2 = k.i2;
        EXPECT_EQ(1, ExitCodeOf([] { Unstructure(); }).value_or(0));
        EXPECT_NE(std::string::npos, Log().find(k.message)) << Log();
        EXPECT_EQ(0, NoCells);
    }
}

// Layered block: the bed drops to the highest zdistrib level below bed + 1e-8, never below level 1.
TEST_F(GridGenerator, LayeredBedSnapsDownToAFixedLevel)
{
    const struct { double bed, snapped; int nodeLevels; } cases[] = {
        {5.0, 5.0, 6}, {5.1, 5.0, 6}, {5.0 - 5e-9, 5.0, 6}, {4.95, 4.0, 7}, {-3.0, 0.0, 11}, {12.0, 10.0, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bed);
        Fresh();
        Read();
        for (int m = 1; m <= NoLevels; ++m) zdistrib[m] = m - 1.0;   // levels 0 .. 10 m
        AddBlock(2, 2, 2, 2).layered = 1;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) ColumnLevels[i][j][1] = k.bed;
        EXPECT_EQ(1, Unstructure());
        EXPECT_DOUBLE_EQ(k.snapped, ColumnLevels[1][2][1]);
        EXPECT_EQ(k.nodeLevels, NodeLevelCount[1][2]);
        EXPECT_EQ(k.nodeLevels - 1, NoCells);
        EXPECT_EQ(NoCells > 0 ? 1 : 0, int(ColumnLevels[2][2][0]));
        if (NoCells > 0) {
            EXPECT_DOUBLE_EQ(k.snapped, Pz[Cpoint1[1]]);
        }
    }
}

// Columns of 3 and 5 cells side by side: common faces on the top three slots, flat cell levels,
// and the shorter column's lowest corners shared as single points.
TEST_F(GridGenerator, LayeredColumnsOfUnequalDepthShareFacesAndPoints)
{
    Read();
    for (int m = 1; m <= NoLevels; ++m) zdistrib[m] = m - 1.0;
    AddBlock(2, 3, 2, 2).layered = 1;
    for (int j = 1; j <= 2; ++j) {
        ColumnLevels[1][j][1] = 7.0;
        ColumnLevels[2][j][1] = 7.1;
        ColumnLevels[3][j][1] = 5.0;
    }
    EXPECT_EQ(1, Unstructure());

    EXPECT_EQ(3, ColumnCellCount[2][2]);
    EXPECT_EQ(5, ColumnCellCount[3][2]);
    EXPECT_EQ(8, NoCells);
    EXPECT_EQ(32, NoPoints);
    EXPECT_EQ(39, NoSurfaces);
    // cells 1..3 (west column, slots 9..11), 4..8 (east column, slots 7..11)
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(6 + m, Ccelle[1 + m]);
        EXPECT_EQ(1 + m, Ccellw[6 + m]);
        EXPECT_EQ(Csurfe[1 + m], Csurfw[6 + m]);
    }
    for (int c : {4, 5}) {
        EXPECT_EQ(0, Ccellw[c]);
        EXPECT_EQ(0, Fcell1[Csurfw[c]]);
        EXPECT_EQ(c, Fcell2[Csurfw[c]]);
    }
    EXPECT_EQ(Cpoint2[1], Cpoint5[5]);
    EXPECT_EQ(Cpoint3[1], Cpoint8[5]);
    EXPECT_DOUBLE_EQ(7.0, ColumnLevels[2][1][1]);
    EXPECT_DOUBLE_EQ(5.0, ColumnLevels[2][1][6]);                 // lowered by the deeper column
    EXPECT_DOUBLE_EQ(5.0, Pz[Cpoint1[4]]);
    EXPECT_DOUBLE_EQ(5.0, Pz[Cpoint2[4]]);
}

// Full arrays: the report in boogie, koosurf and control.new, then a non-zero exit. The first case
// stops after the first cell (the block's cells are numbered before they are built); the second
// before it, since one cell may need 8 points.
TEST_F(GridGenerator, FullArraysReportAndEndTheRun)
{
    const struct { const char* control; const char* lines[3]; } cases[] = {
        {"F 65 50 1000 1000 10 10\n", {"NoPoints=8, MaxPoints=1000\n", "NoSurface=6, MaxFlater=1000\n",
                                       "NoCells=96, MaxCeller=50\n"}},
        {"F 65 1000 1000 8 10 10\n", {"NoPoints=0, MaxPoints=8\n", "NoSurface=0, MaxFlater=1000\n",
                                      "NoCells=96, MaxCeller=1000\n"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        Fresh();
        for (const char* name : {"boogie", "koosurf", "control.new"}) std::filesystem::remove(dir.Path() / name);
        Read(k.control);
        AddFlatBlock(2, 9, 2, 4, 4);
        const auto code = ExitCodeOf([] { Unstructure(); });
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(0, *code);
        const std::string boogie = dir.Read("boogie");
        EXPECT_EQ(0u, boogie.find("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"));
        std::size_t at = 0;
        for (const char* line : k.lines) {
            const std::size_t found = boogie.find(line, at);
            EXPECT_NE(std::string::npos, found) << line << boogie;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_NE(std::string::npos, boogie.find("the control file.\n\n"));
        EXPECT_TRUE(dir.Exists("koosurf"));
        EXPECT_TRUE(dir.Exists("control.new"));
    }
}

namespace {

// Resident memory of the process, kB.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace

// Generating with capacities for a million cells touches only what the 96 cells use: a clear over
// the whole capacity would make some 120 MB of topology resident. A second grid of fewer cells
// leaves no entry of the first one behind.
TEST_F(GridGenerator, ClearsOnlyWhatAGridSet)
{
    Read("F 65 1000000 3000000 1000000 10 10\n");
    AddFlatBlock(2, 9, 2, 4, 4);
    const long before = ResidentKilobytes();
    ASSERT_EQ(1, Unstructure());
    ASSERT_GT(before, 0);
    EXPECT_LT(ResidentKilobytes() - before, 30000);
    ASSERT_EQ(96, NoCells);

    BlockRecords[1].i2 = 5;                     // 4 x 3 columns of 4 cells
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(48, NoCells);
    for (int c = NoCells + 1; c <= 96; ++c) {
        SCOPED_TRACE(c);
        for (const int* a : {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt})
            EXPECT_EQ(0, a[c]);
    }
    for (int s = NoSurfaces + 1; s <= 356; ++s) EXPECT_EQ(0, Fcell1[s] | Fcell2[s]) << s;
}
