// Cell and surface geometry on hand-built boxes of unit cells: values of a cube, wall flags,
// degenerate cells, nest-link donors, the enclosing-block search on both paths, the interface
// cell lists and the cellvol histogram.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/reader_fixture.h"

namespace {

class GeometryMetric : public StoreTest {
protected:
    void SetUp() override { AllocateSmallGrid(); }

    static std::optional<int> RunMetric() { return ExitCodeOf([] { metric(); }); }
    bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
};

TEST_F(GeometryMetric, UnitCubeHasHalfWidthsAreasVolumeAndAxisNormals)
{
    AddBox(1, 1, 1);
    ASSERT_FALSE(RunMetric());

    for (double v : {Cidist[1], Cjdist[1], Ckdist[1], Cxcenter[1], Cycenter[1], Czcenter[1]}) EXPECT_DOUBLE_EQ(0.5, v);
    for (double v : {Careax[1], Careay[1], Careaz[1], Volume[1], Cdxdi[1], Cdydj[1], Cdzdk[1]})
        EXPECT_DOUBLE_EQ(1.0, v);
    for (double v : {Cdydi[1], Cdzdi[1], Cdxdj[1], Cdzdj[1], Cdxdk[1], Cdydk[1]}) EXPECT_DOUBLE_EQ(0.0, v);

    // surface, its unit normal, the side codes from Fcell1 and Fcell2, and Fsign
    const struct { const char* side; int s; double nx, ny, nz; int type1, type2, sign; } faces[] = {
        {"west", Csurfw[1], 1, 0, 0, 0, 4, 1},   {"east", Csurfe[1], 1, 0, 0, 2, 0, -1},
        {"south", Csurfs[1], 0, 1, 0, 0, 1, 1},  {"north", Csurfn[1], 0, 1, 0, 3, 0, -1},
        {"bottom", Csurfb[1], 0, 0, 1, 0, 5, 1}, {"top", Csurft[1], 0, 0, 1, 6, 0, -1}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.side);
        EXPECT_DOUBLE_EQ(1.0, Farea[f.s]);
        EXPECT_NEAR(f.nx, Fnormalx[f.s], 1e-15);
        EXPECT_NEAR(f.ny, Fnormaly[f.s], 1e-15);
        EXPECT_NEAR(f.nz, Fnormalz[f.s], 1e-15);
        EXPECT_DOUBLE_EQ(f.nx, Fareax[f.s]);
        EXPECT_DOUBLE_EQ(f.nz, Fareaz[f.s]);
        EXPECT_EQ(f.type1, Ftype1[f.s]);
        EXPECT_EQ(f.type2, Ftype2[f.s]);
        EXPECT_EQ(f.sign, Fsign[f.s]);
        EXPECT_DOUBLE_EQ(0.5, f.type1 ? Fdist1[f.s] : Fdist2[f.s]);
    }
}

TEST_F(GeometryMetric, WallFlagsOfBedTopAndSidesFollowF70)
{
    AddBox(1, 1, 1);
    const struct { int wallMode; double minimumArea; int bed, top, side; } cases[] = {
        {0, 1e-8, -1, 0, -1}, {1, 1e-8, -1, 0, 0},  {2, 1e-8, -1, 0, 0}, {3, 1e-8, -1, 0, -1},
        {4, 1e-8, -1, -1, -1}, {5, 1e-8, 0, -1, 0}, {0, 2.0, -1, 0, 0},  {4, 2.0, -1, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 70 " << k.wallMode << ", F 193 " << k.minimumArea);
        WallMode = k.wallMode;
        MinimumSurfaceArea = k.minimumArea;
        ASSERT_FALSE(RunMetric());
        EXPECT_EQ(k.bed, Fflagflow[Csurfb[1]]);
        EXPECT_EQ(k.top, Fflagflow[Csurft[1]]);
        for (int s : {Csurfw[1], Csurfe[1], Csurfs[1], Csurfn[1]}) EXPECT_EQ(k.side, Fflagflow[s]);
    }
}

TEST_F(GeometryMetric, InnerSurfacesSeeTheFarCellsAndBlockEndsOpenWithF308)
{
    AddBox(3, 1, 1);                     // cells 1, 2, 3 from west to east
    WallMode = 0;
    ASSERT_FALSE(RunMetric());
    const int s = Csurfe[2];
    EXPECT_EQ(1, Fflagflow[s]);
    EXPECT_EQ(2, Ftype1[s]);
    EXPECT_EQ(1, Ffarcell1[s]);
    EXPECT_EQ(4, Ftype2[s]);
    EXPECT_EQ(0, Ffarcell2[s]);
    EXPECT_EQ(-1, Fflagflow[Csurfw[1]]);
    EXPECT_EQ(-1, Fflagflow[Csurfe[3]]);

    FileBlockNumber = 1;                 // the end faces of block 1 join the neighbouring blocks
    ASSERT_FALSE(RunMetric());
    EXPECT_EQ(0, Fflagflow[Csurfw[1]]);
    EXPECT_EQ(0, Fflagflow[Csurfe[3]]);
    EXPECT_EQ(-1, Fflagflow[Csurfs[1]]);
    EXPECT_EQ(-1, Fflagflow[Csurfb[2]]);
}

TEST_F(GeometryMetric, DegenerateCellEndsTheProcessWithItsReport)
{
    const struct { const char* name; void (*deform)(); const char* report; } cases[] = {
        {"clockwise bottom",
         [] { std::swap(Cpoint2[1], Cpoint4[1]); std::swap(Cpoint6[1], Cpoint8[1]); },
         "In metric, Error for cell 1, zero volume: -1.000000\n Bed cell 1\n"},
        {"top shifted 2e-7 m",
         [] { for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Px[p] += 2e-7; },
         "In metric, Error for cell 1, skewed in horizontal direction\nIter = 0\nCdxdk,Cdydk = 0.000000 0.000000\n"},
        {"top shifted 1e-8 m",
         [] { for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Px[p] += 1e-8; }, nullptr},
        {"top below the bottom",
         [] { for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Pz[p] = -1.0; },
         "In metric, Error for cell 1, negative vertical direction\nIter = 0\nCdzdk = -1.000000e+00\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        AllocateSmallGrid();
        AddBox(1, 1, 1);
        k.deform();
        const std::optional<int> code = RunMetric();
        if (!k.report) {
            EXPECT_FALSE(code);
            continue;
        }
        EXPECT_EQ(-1, code.value_or(0));
        EXPECT_TRUE(LogHas(k.report)) << Log();
    }
    // the last report lines: corners beside the corners above them, then the neighbours
    ResetStore();
    AllocateSmallGrid();
    AddBox(1, 1, 1);
    for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Py[p] += 1e-6;
    EXPECT_EQ(-1, RunMetric().value_or(0));
    EXPECT_TRUE(LogHas("Point 1: 0.000000 0.000000\nPoint 5: 0.000000 0.000001\nPoint 2: 1.000000 0.000000\n"));
    EXPECT_TRUE(LogHas("Point 8: 7\nGrid indexes: (1,1)\nNeighbour cells: \n"
                       "North: 0, South: 0, East: 0, West: 0, Top: 0, Bottom: 0\n"));
}

TEST_F(GeometryMetric, SurfaceOfZeroAreaHasZeroNormal)
{
    AddBox(1, 1, 1);
    const int s = Csurft[1];
    Fpoint2[s] = Fpoint3[s] = Fpoint4[s] = Fpoint1[s];
    ASSERT_FALSE(RunMetric());
    EXPECT_EQ(0.0, Farea[s]);
    EXPECT_EQ(0.0, Fnormalx[s]);
    EXPECT_EQ(0.0, Fnormaly[s]);
    EXPECT_EQ(0.0, Fnormalz[s]);
}

TEST_F(GeometryMetric, DischargeFacesOpenAndInflowGroupsRecordTheLevelBehindEachFace)
{
    AddBox(1, 1, 3);                     // one column of cells 1, 2, 3
    DischargeGroup& g = DischargeGroups[2];
    g.type = 1;
    g.noSurfaces = 2;
    g.surfaces[0] = Csurfw[3];
    g.surfaces[1] = Csurfw[2];
    CyclicInterval = 1;
    ASSERT_FALSE(RunMetric());
    EXPECT_EQ(0, Fflagflow[Csurfw[3]]);
    EXPECT_EQ(-1, Fflagflow[Csurfw[1]]);
    EXPECT_EQ(3, g.surfaces[GroupSurfaceLevelOffset]);
    EXPECT_EQ(2, g.surfaces[GroupSurfaceLevelOffset + 1]);
}

TEST_F(GeometryMetric, NestLinkDonorsAreTheNearestTopColumnsOutsideTheLinkSurface)
{
    AddBox(3, 1, 2);                     // block 1: columns at x 0.5, 1.5, 2.5, cells 1-2, 3-4, 5-6
    BoxPlacement nested;
    nested.x0 = 1.0, nested.y0 = 3.0, nested.i0 = 4, nested.nestLevel = 1;
    AddBox(1, 1, 1, nested);             // cell 7, north of block 1
    NoNestLinks = 2;
    NestLinkSurface[1] = Csurfs[7];      // faces block 1 (nothing on its south side)
    NestLinkSurface[2] = Csurfn[7];      // faces away from block 1
    NestLinkBlock[1] = NestLinkBlock[2] = 2;
    ASSERT_FALSE(RunMetric());

    // the nearest column first, then the two equally near ones in cell order; each donor the
    // cell of its column nearest to the link level 0.5
    const int expected[4] = {3, 1, 5, 0};
    for (int l = 0; l < 4; ++l) EXPECT_EQ(expected[l], NestLinkDonors[1][l]) << l;
    EXPECT_NEAR(-1.0, NestLinkDirections[1][0][1], 1e-12);
    EXPECT_NEAR(-2.5 / std::sqrt(7.25), NestLinkDirections[1][1][1], 1e-12);
    EXPECT_EQ(0.0, NestLinkDirections[1][3][1]);
    for (int l = 0; l < 4; ++l) EXPECT_EQ(0, NestLinkDonors[2][l]) << l;
    EXPECT_EQ(0, Fflagflow[Csurfs[7]]);  // link surfaces are open

    NoNestLinks = 1;                     // a single link gets no donors
    NestLinkDonors[1][0] = 77;
    ASSERT_FALSE(RunMetric());
    EXPECT_EQ(77, NestLinkDonors[1][0]);
}

// Block 1 a parent cell at z 0.5, block 2 a nested column of cells at z 1, 2 and 3, block 3 a
// parent-level cell at z 3.5 that is never searched, being the last block record.
class GeometryNearestCells : public GeometryMetric {
protected:
    void SetUp() override
    {
        GeometryMetric::SetUp();
        AddBox(1, 1, 1);
        BoxPlacement nested;
        nested.z0 = 0.5, nested.i0 = 2, nested.nestLevel = 1;
        AddBox(1, 1, 3, nested);         // cells 2, 3, 4
        BoxPlacement last;
        last.z0 = 3.0, last.i0 = 4;
        AddBox(1, 1, 1, last);           // cell 5
        NoBedCells = 0;                  // before the column index exists
        NestingRelaxation = 0.5;
        NumThreads = 4;
    }
    static std::vector<int> Parents() { return {Cparent[2], Cparent[3], Cparent[4], Cparent[5]}; }
};

TEST_F(GeometryNearestCells, ThreadedPathBoundsBySizeOfTheCell)
{
    ThreadSwitches[11] = 0;              // squared distances 0.25, 2.25, 6.25 against a bound of 3
    ASSERT_FALSE(RunMetric());
    EXPECT_EQ(std::vector<int>({1, 1, 0, 0}), Parents());
}

TEST_F(GeometryNearestCells, SequentialPathWeightsTheVerticalTermTenfold)
{
    for (int threads : {0, 4}) {         // F 206 0, or F 269 keeping the search sequential
        SCOPED_TRACE(threads);
        NumThreads = threads;
        ThreadSwitches[11] = 1;          // bound 12
        ASSERT_FALSE(RunMetric());
        EXPECT_EQ(std::vector<int>({1, 1, 1, 0}), Parents());
    }
}

TEST_F(GeometryMetric, EnclosingCellsByColumnsTakeTheNearestOfFourParentColumns)
{
    ResetStore();
    NestingMode = 4;                     // Bparent exists, the search runs
    AllocateSmallGrid();
    AddBox(2, 2, 2);                     // block 1: bed cells 1..4, columns (1,1) (2,1) (1,2) (2,2)
    BoxPlacement nested;
    nested.x0 = 1.2, nested.y0 = 1.2, nested.i0 = 4, nested.nestLevel = 1;
    AddBox(1, 1, 3, nested);             // bed cell 5, cells 9, 10, 11 centred at x = y = 1.7
    Bparent[5] = 1;                      // the south-west column; its north-east neighbour is nearest
    ASSERT_FALSE(RunMetric());
    const int northEastBottom = 7, northEastTop = 8;
    EXPECT_EQ(northEastBottom, Cparent[9]);
    EXPECT_EQ(northEastTop, Cparent[10]);
    EXPECT_EQ(northEastTop, Cparent[11]);
    EXPECT_EQ(0, Cparent[1]);
}

TEST_F(GeometryMetric, InterfaceListsHoldTheEndColumnsOfBlockOne)
{
    AddBox(3, 2, 2);                     // columns of two cells; column (i, j) starts at 1 + 2 (i - 1 + 3 (j - 1))
    DebugLetter = 'D';
    ASSERT_FALSE(RunMetric());
    ASSERT_EQ(4, UpstreamBoundaryCellCount);
    ASSERT_EQ(4, DownstreamBoundaryCellCount);
    const int upstream[4] = {1, 2, 7, 8}, downstream[4] = {5, 6, 11, 12};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(upstream[k], UpstreamBoundaryCells[k]);
        EXPECT_EQ(downstream[k], DownstreamBoundaryCells[k]);
    }
    EXPECT_TRUE(LogHas("In metric: MPI cell numbers: upstream: 0 4, downstream 0 4\n"));
    EXPECT_FALSE(LogHas("Error in metric"));
}

TEST_F(GeometryMetric, InterfaceListBeyondItsCapacityIsRefused)
{
    ResetStore();
    AllocateSmallGrid(4, 1, 3);
    AddBox(1, 2, 2);                     // 4 cells on each interface
    NoLevels = 1;                        // lists of (1 + 2) x 1 entries
    EXPECT_EQ(1, RunMetric().value_or(0));
    EXPECT_TRUE(LogHas("Error in metric: more than 3 cells on the upstream interface of block 1\n"));
}

TEST_F(GeometryMetric, CellvolHistogramsTheBedCellsThenTheGeodataPoints)
{
    AddBox(2, 1, 2);                     // bed cell bottoms at 0, highest centroid 1.5: bins of 0.015 m
    SpecialOutputCode = 12;
    dir.Write("geodata", "survey\nE 0 0 0.75\nE 1 1 1.5\nE 2 2 -5\nZ\nE 3 3 0.75\n");
    ASSERT_FALSE(RunMetric());

    std::string first, second;
    for (int k = 0; k <= 100; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "%lf %lf\n", k * 0.015, k == 0 ? 2.0 : 0.0);
        first += line;
        std::snprintf(line, sizeof line, "%lf %lf\n", k * 0.015, (k == 50 || k == 100) ? 1.0 : 0.0);
        second += line;
    }
    EXPECT_EQ(first + "No. points used in geodata file: 3\n" + second, dir.Read("cellvol"));
    EXPECT_TRUE(LogHas("cellvol: 1 points of geodata outside the histogram levels left out\n"));
}

}  // namespace
