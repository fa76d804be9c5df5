// Task K on box channels of 1 m columns: ks from the scatter of the geodata points about the
// bottom faces (flat and sloping), the spreading into columns without points, block 1 alone, and
// the file bedrough.new with its names and its failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "sediment/bed_roughness_geodata.h"

namespace {

class BedRoughnessTest : public StoreTest {
protected:
    // ni x nj columns of 2 cells, 1 m square, bed at z = slope x; every bottom cell starts at 0.05 m.
    void Build(int ni, int nj, double slope = 0.0)
    {
        box_ = {.ni = ni, .nj = nj, .nk = 2, .length = double(ni), .width = double(nj), .depth = 2.0};
        BuildBoxChannel(box_);
        if (slope != 0.0) {
            for (int p = 1; p <= NoPoints; ++p) Pz[p] += slope * Px[p];
            metric();
            RebuildColumnIndex();
        }
        for (int c = 1; c <= NoCells; ++c) Croughness[c] = 0.05;
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) GridRoughness[i][j] = 0.05;
    }
    // Bottom cell of box column (i, j), 1-based; its structured column is (i + 1, j + 1).
    int Bottom(int i, int j) const { return BoxCell(box_, i, j, 1); }
    void AddPoint(double x, double y, double z)
    {
        char line[96];
        std::snprintf(line, sizeof line, "E %.9f %.9f %.9f\n", x, y, z);
        points_ += line;
    }
    std::optional<int> Run(int& result)
    {
        if (!points_.empty()) dir.Write("geodata", points_);
        return ExitCodeOf([&result] { result = ComputeBedRoughness(); });
    }
    int Run()
    {
        int result = -99;
        EXPECT_EQ(std::nullopt, Run(result)) << Log();
        return result;
    }
    BoxChannel box_;
    std::string points_;
};

TEST_F(BedRoughnessTest, OnePointGivesTheFactorTimesItsDistance)
{
    Build(3, 3);
    RoughnessFactor = 2.0;
    AddPoint(1.3, 1.6, 0.2);                 // column (2, 2), 0.2 m above the bed
    EXPECT_EQ(1, Run());
    const int c = Bottom(2, 2);
    EXPECT_NEAR(0.4, Croughness[c], 1e-8);
    EXPECT_NEAR(0.4, GridRoughness[3][3], 1e-8);
    // the one fixed value spreads over the block
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(0.4, Croughness[Bottom(i, j)], 1e-6) << i << " " << j;
}

// Two points 0.1 m from a bed sloping at 0.3, one above and one below it: ks = F 295 x 0.1 m.
TEST_F(BedRoughnessTest, SlopingBedMeasuresNormalDistances)
{
    const double slope = 0.3, offset = 0.1 * std::sqrt(1.0 + slope * slope);
    Build(3, 1, slope);
    RoughnessFactor = 3.0;
    AddPoint(1.2, 0.4, slope * 1.2 + offset);
    AddPoint(1.7, 0.7, slope * 1.7 - offset);
    Run();
    EXPECT_NEAR(0.3, Croughness[Bottom(2, 1)], 1e-8);
}

TEST_F(BedRoughnessTest, ColumnWithoutPointsLiesBetweenItsFixedNeighbours)
{
    Build(3, 1);
    AddPoint(0.5, 0.5, 0.1);
    AddPoint(2.5, 0.5, -0.3);
    Run();
    EXPECT_NEAR(0.1, Croughness[Bottom(1, 1)], 1e-8);
    EXPECT_NEAR(0.3, Croughness[Bottom(3, 1)], 1e-8);
    const double middle = Croughness[Bottom(2, 1)];
    EXPECT_GT(middle, 0.1 + 1e-3);
    EXPECT_LT(middle, 0.3 - 1e-3);
}

TEST_F(BedRoughnessTest, NoGeodataChangesNothing)
{
    Build(2, 2);
    EXPECT_EQ(0, Run());
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.05, Croughness[c]) << c;
    EXPECT_EQ(0.05, GridRoughness[2][2]);
    EXPECT_FALSE(dir.Exists("bedrough.new"));
}

// Block 1 holds box rows j 1, 2 and block 2 rows 3, 4: block 2 keeps its roughness, also under a
// point, and its columns are not written; block 1 columns next to it lie between 0.05 and 0.25.
TEST_F(BedRoughnessTest, OnlyBlockOneIsComputedAndWritten)
{
    Build(2, 4);
    BlockRecord& one = BlockRecords[1];
    BlockRecord& two = BlockRecords[2];
    two = one;
    one.j2 = 3, two.j1 = 4;
    one.lastCell = BoxCell(box_, 2, 2, 2), two.firstCell = one.lastCell + 1;
    NoBlocks = 2;
    AddPoint(0.5, 0.5, 0.25);                // column (1, 1) of block 1
    AddPoint(1.5, 3.5, 0.9);                 // column (2, 4) of block 2
    Run();
    EXPECT_NEAR(0.25, Croughness[Bottom(1, 1)], 1e-8);
    for (int j : {3, 4})
        for (int i : {1, 2}) {
            EXPECT_EQ(0.05, Croughness[Bottom(i, j)]) << i << " " << j;
            EXPECT_EQ(0.05, GridRoughness[i + 1][j + 1]) << i << " " << j;
        }
    const double nextToBlockTwo = Croughness[Bottom(2, 2)];
    EXPECT_GT(nextToBlockTwo, 0.05 + 1e-3);
    EXPECT_LT(nextToBlockTwo, 0.25 - 1e-3);
    const std::string file = dir.Read("bedrough.new");
    EXPECT_TRUE(Contains(file, "B 2 2 0.250000\n")) << file;
    EXPECT_FALSE(Contains(file, "B 2 4 ")) << file;
    EXPECT_FALSE(Contains(file, "B 3 5 ")) << file;
}

// One line per wet column, i then j ascending; the values also go to the bed cells.
TEST_F(BedRoughnessTest, WritesTheColumnsInTheLayoutOfBedrough)
{
    Build(2, 2);
    ColumnLevels[3][2][0] = 0.0;             // column (2, 1) dry
    AddPoint(0.5, 0.5, 0.1);
    AddPoint(0.5, 1.5, 0.2);
    AddPoint(1.5, 1.5, 0.3);
    Run();
    EXPECT_EQ("B 2 2 0.100000\nB 2 3 0.200000\nB 3 3 0.300000\n", dir.Read("bedrough.new"));
    const int c = Bottom(1, 2);
    ASSERT_GT(Cbedcell[c], 0);
    if (Broughness) {
        EXPECT_NEAR(0.2, Broughness[Cbedcell[c]], 1e-8);
    }
}

// With F 308 every process writes its own file; without it a process of rank above 0 writes none.
TEST_F(BedRoughnessTest, FileNameCarriesTheBlockNumberWithF308)
{
    Build(1, 1);
    AddPoint(0.5, 0.5, 0.1);
    ProcessCount = 3;
    ProcessRank = 2;
    FileBlockNumber = 3;
    dir.Write("geodata.mpi3", points_);
    EXPECT_EQ(1, Run());
    EXPECT_TRUE(dir.Exists("bedrough.mpi3.new"));
    EXPECT_FALSE(dir.Exists("bedrough.new"));

    FileBlockNumber = 0;
    Run();
    EXPECT_FALSE(dir.Exists("bedrough.new"));
    EXPECT_NEAR(0.1, GridRoughness[2][2], 1e-8);
}

TEST_F(BedRoughnessTest, FileThatCannotBeCreatedEndsTheRun)
{
    Build(1, 1);
    AddPoint(0.5, 0.5, 0.1);
    std::filesystem::create_directory(dir.Path() / "bedrough.new");
    int result = 0;
    EXPECT_EQ(-3, Run(result));
    EXPECT_TRUE(Contains(Log(), "cannot open file 'bedrough.new' ")) << Log();
    EXPECT_STREQ("cannot open file 'bedrough.new' ", StatusLine);
}

}  // namespace
