// The divergence report (its log lines, the F 257 dumps, the default graphics list and the plan
// view it adds) and the numbered grid snapshots of the morphology loop, read back by task U.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/flow_fixture.h"
#include "geometry/grid_file_reader.h"
#include "grid/grid_work_maps.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "output/divergence_report.h"
#include "solver/equation_system.h"

namespace fs = std::filesystem;

namespace {

// Formats one expected line with the same kind of printf format that the log text follows;
// snprintf cuts a line at 399 characters instead of overrunning the buffer.
std::string Line(const char* format, auto... v)
{
    char text[400];
    std::snprintf(text, sizeof text, format, v...);
    return text;
}

// The lines the report must write for cell c, in order.
std::string ExpectedReport(int c, bool transient)
{
    // The residuals count from 1, so slot 0 is never printed.
    const double* r = MaxResidual;
    std::string s = Line("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter, r[1], r[2], r[3], r[4],
                         r[5], r[6]);
    s += Line("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", Cont, DefMax, c, Cu[c], Cv[c], Cw[c]);
    s += Line("Largest residual is in cell i=%d, j=%d\n", Bkooi[Cbedcell[c]], Bkooj[Cbedcell[c]]);
    s += "Please look at the ParaView2.vtk file to find out where the problem is\n\n";
    // The two discharges stand here as literals, so a transient caller must set groups 1 and 2 to
    // 100.0 and 50.5. The debugging lines follow directly, so the zero in group 3 must end the
    // list: a line for group 4, which Build sets to 20.0, would break the match.
    if (transient) {
        s += Line("Time: %lf seconds\n", stime);
        s += "Water discharge (l/s), group 1: 100.000000\nWater discharge (l/s), group 2: 50.500000\n";
    }
    // The height and the two horizontal distances are expected as twice the stored Ckdist, Cidist
    // and Cjdist.
    s += Line("Debugging information: Cell height: %lf meters\n", 2.0 * Ckdist[c]);
    s += Line("Horizontal cell distances: %lf %lf meters\n", 2.0 * Cidist[c], 2.0 * Cjdist[c]);
    s += Line("Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", Croughness[c], Ccellw[c],
              Ccells[c], Ccelle[c], Ccelln[c], Ccellt[c], Ccellb[c]);
    s += Line("Neighbour areas (wsen): %lf %lf %lf %lf\n", Farea[Csurfw[c]], Farea[Csurfs[c]], Farea[Csurfe[c]],
              Farea[Csurfn[c]]);
    // The normal and area components belong to the bed-side surface of the cell and are indexed by
    // surface, not by cell.
    const int b = Csurfb[c];
    s += Line("Bed surface vector components: %lf %lf %lf\n", Fnormalx[b], Fnormaly[b], Fnormalz[b]);
    s += Line("Bed area components: %lf %lf %lf\n", Fareax[b], Fareay[b], Fareaz[b]);
    return s;
}

// Gives each test a small channel with a known defect. Everything the report prints is either set
// in Build or comes from the channel geometry, so ExpectedReport can compute the text from the
// same globals.
class DivergenceReport : public StoreTest {
protected:
    // A 3 x 2 channel of two cells per column; the defect in cell 8, the second of column (2, 2).
    void Build(double timeStep)
    {
        // Build runs twice within one test, so the store has to start empty each time.
        ResetStore();
        TimeStep = timeStep;
        BuildBoxChannel({.ni = 3, .nj = 2, .nk = 2});
        // Drops whatever the log holds so far. The first test expects the report at position 0,
        // which would fail if text from the setup or from the previous round came before it.
        fs::remove(dir.Path() / "boogie.mpi1");
        Iter = 17;
        const double residuals[7] = {0, 0.5, 1e11, 0.125, 3.0, 2.5e-3, 7.0};
        std::copy(residuals, residuals + 7, MaxResidual);
        // With two cells per column and j running fastest, column (2, 2) is the fourth, and it
        // holds cells 7 and 8.
        Cont = -1.25, DefMax = 0.75, DefMaxCell = 8;
        Cu[8] = 1.5, Cv[8] = -0.25, Cw[8] = 1e-3;
        Croughness[8] = 0.05;
        stime = 12.5;
        GroupDischarge[1] = 100.0, GroupDischarge[2] = 50.5, GroupDischarge[3] = 0.0, GroupDischarge[4] = 20.0;
    }
};

}  // namespace

TEST_F(DivergenceReport, LogLinesInOrderWithTimeAndDischargesOnlyInATransientRun)
{
    // A time step of 2.0 makes the run transient and 0.0 makes it steady; only the first may print
    // the time and the discharges.
    for (const double timeStep : {2.0, 0.0}) {
        SCOPED_TRACE(timeStep);
        Build(timeStep);
        ReportDivergence();
        // A find result of 0 means the log begins with the report, complete and in order; text
        // after it is allowed.
        EXPECT_EQ(0u, Log().find(ExpectedReport(8, timeStep > 0.0))) << Log();
        // The prefix match says nothing about what follows the report, so these two checks look
        // for the transient lines in the whole log.
        EXPECT_EQ(timeStep > 0.0, Contains(Log(), "Time: "));
        EXPECT_EQ(timeStep > 0.0, Contains(Log(), "Water discharge"));
    }
}

TEST_F(DivergenceReport, DefaultVariablesAndTheNumberedPlanViewFromNowOn)
{
    Build(0.0);
    ReportDivergence();
    EXPECT_EQ(91, OutputCode);
    EXPECT_EQ(11, NoOutputVariables);    // y v m p s u w i z, and R and K with F 153 1
    // The list counts from 0, so index 10 is the last of the eleven variables.
    EXPECT_EQ('K', OutputVariables[10].letter);
    EXPECT_TRUE(dir.Exists("pav2_00000.vtk"));
    // With the dump flag at 0 the results go to the plain name, no debugging files appear and the
    // flag stays 0.
    EXPECT_TRUE(dir.Exists("result"));
    EXPECT_FALSE(dir.Exists("result.csh"));
    EXPECT_FALSE(dir.Exists("unstruc.dbg"));
    EXPECT_EQ(0, DivergenceDumpFlag);
}

TEST_F(DivergenceReport, F257DumpsTheGridAndTheResults)
{
    Build(0.0);
    DivergenceDumpFlag = 1;
    ReportDivergence();
    // The flag moves from 1 to 2 once the dumps are written. The results then carry the .csh name
    // in place of the plain one, and the grid goes to unstruc.dbg and not to unstruc.
    EXPECT_EQ(2, DivergenceDumpFlag);
    EXPECT_TRUE(dir.Exists("unstruc.dbg"));
    EXPECT_TRUE(dir.Exists("result.csh"));
    EXPECT_FALSE(dir.Exists("result"));
    EXPECT_FALSE(dir.Exists("unstruc"));
    EXPECT_TRUE(dir.Exists("pav2_00000.vtk"));
}

// A forced divergence in the monitor of a transient flow run reaches the report.
TEST(DivergenceFlowRun, DivergedTransientRunWritesTheReport)
{
    WorkDir dir;
    // This test has no StoreTest fixture, so it clears the shared globals itself, here and again
    // at the end, to keep its doubles and its stop flag away from later tests.
    ResetStore();
    ResetFlowState();
    Tasks = BuiltInTaskServices();
    InstallFlowDoubles();
    // Set after InstallFlowDoubles, so that nothing installed there can take the place of the real
    // report.
    Steps.reportDivergence = ReportDivergence;
    TimeStep = 2.0;
    BuildFlowBox();
    iterGlobalMax = 5;
    GroupDischarge[1] = 100.0, GroupDischarge[2] = 50.5, GroupDischarge[3] = 0.0;
    // The residual stays at 0.5 for outer iterations 1 and 2 and jumps to 1e12 in the third. The
    // limit of 5 leaves room for that, and the log must therefore name 3 outer iterations.
    Script.residual = [](int, int outer, int) { return outer == 3 ? 1e12 : 0.5; };
    EXPECT_FALSE(ExitCodeOf([] { WaterSolve(); }));
    const std::string log = dir.Read("boogie.mpi1");
    const auto diverged = log.find("Solution diverged after 1 inner and 3 outer iterations\n");
    ASSERT_NE(std::string::npos, diverged) << log;
    // The search starts at the divergence message, so the report must come after it. When no
    // defect cell was recorded, the expected text uses index 0.
    EXPECT_NE(std::string::npos, log.find(ExpectedReport(DefMaxCell >= 1 ? DefMaxCell : 0, true), diverged)) << log;
    EXPECT_EQ(91, OutputCode);
    EXPECT_TRUE(dir.Exists("pav2_00000.vtk"));
    EXPECT_EQ(1, StopFlag);
    ResetFlowState();
    ResetStore();
    Tasks = BuiltInTaskServices();
}

// ---- numbered snapshots ----

namespace {

// The grid of the version-3 fixture with one connecting surface and one nest link added.
const std::string SmallGrid = "G 1 5 4 3 1\nG 3 0.0 0.5 1.0\nF 297 3\n";

// Everything a grid file carries, copied out of the store.
struct GridContent {
    // The defaulted comparison goes member by member and compares doubles exactly, so a written
    // grid that loses digits or changes the order of a list counts as different.
    std::vector<int> counts, topology, blocks, groups, releases, bottom, links;
    std::vector<double> coordinates, values;
    bool operator==(const GridContent&) const = default;
};

// Flattens the grid into plain vectors so that two states can be compared after the store has been
// reset. The counts are stored too, which keeps a shifted boundary between two arrays from going
// unnoticed.
GridContent Content()
{
    GridContent g;
    g.counts = {NoCells, NoSurfaces, NoPoints, NoBlocks, NoConnections, NoConnectingSurfaces, NoNestLinks};
    // Cell, surface and point arrays count from 1, hence the copy from a + 1 up to and including
    // the last element.
    for (const int* a : {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8, Csurfs, Csurfe, Csurfn,
                         Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt})
        g.topology.insert(g.topology.end(), a + 1, a + NoCells + 1);
    for (const int* a : {Fpoint1, Fpoint2, Fpoint3, Fpoint4, Fcell1, Fcell2})
        g.topology.insert(g.topology.end(), a + 1, a + NoSurfaces + 1);
    for (const double* a : {Px, Py, Pz}) g.coordinates.insert(g.coordinates.end(), a + 1, a + NoPoints + 1);
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        g.blocks.insert(g.blocks.end(), {r.i1, r.i2, r.j1, r.j2, r.nestLevel, r.layered, r.levels, r.firstCell,
                                         r.lastCell, r.firstSurface, r.lastSurface, r.firstPoint, r.lastPoint, r.kind});
    }
    // Connections count from 0, unlike the blocks before them and the connecting surfaces after
    // them.
    for (int k = 0; k < NoConnections; ++k)
        g.blocks.insert(g.blocks.end(), {Connections[k].iA, Connections[k].iB, Connections[k].jA, Connections[k].jB});
    for (int h = 1; h <= NoConnectingSurfaces; ++h)
        g.blocks.insert(g.blocks.end(), {ConnectingSurfaces[h][0], ConnectingSurfaces[h][1]});
    // All nine groups are copied, used or not, so a group that appears or vanishes on reading
    // shows up as a difference.
    for (int n = 1; n <= 9; ++n) {
        const DischargeGroup& d = DischargeGroups[n];
        g.groups.insert(g.groups.end(), {d.type, d.bcKind, d.component, d.noSurfaces, d.xyno});
        g.groups.insert(g.groups.end(), d.surfaces, d.surfaces + d.noSurfaces);
        g.values.push_back(d.discharge);
    }
    for (const WQRelease& r : WQReleases) {
        g.releases.insert(g.releases.end(), {r.component, r.count});
        g.releases.insert(g.releases.end(), r.cells, r.cells + r.count);
        g.values.push_back(r.amount);
    }
    // Runs one past the number of grid lines in both directions, so the outer border of the column
    // map is compared as well.
    for (int i = 1; i <= NoGridLinesI + 1; ++i)
        for (int j = 1; j <= NoGridLinesJ + 1; ++j) g.bottom.push_back(int(ColumnLevels[i][j][0]));
    for (int n = 1; n <= NoNestLinks; ++n) {
        g.links.insert(g.links.end(), {NestLinkTag[n], NestLinkSurface[n], NestLinkCell[n], NestLinkBlock[n]});
        g.links.insert(g.links.end(), NestLinkDonors[n], NestLinkDonors[n] + 4);
        g.values.push_back(NestLinkFlux[n]);
        // Each link has four donors, and each donor has one weight and a direction of three
        // components.
        for (int l = 0; l < 4; ++l) {
            g.values.push_back(NestLinkWeights[n][l]);
            g.values.insert(g.values.end(), NestLinkDirections[n][l], NestLinkDirections[n][l] + 3);
        }
    }
    return g;
}

// Clears the grid file state before and after each test, so that what one test leaves there does
// not reach the next.
class GridSnapshots : public StoreTest {
protected:
    GridSnapshots() { ResetGridFileState(); }
    ~GridSnapshots() override { ResetGridFileState(); }

    // The ASSERT macros return only from this helper; the calling test goes on after a failure
    // here.
    void ReadGrid(const std::string& unstruc)
    {
        // Emptying the store first means that a later match with Content can come only from the
        // file just read, not from leftovers.
        ResetStore();
        ResetGridFileState();
        dir.Write("unstruc", unstruc);
        ASSERT_FALSE(ReadControl(SmallGrid)) << Log();
        // Starts from a value other than 0, so the final check passes only if the reader itself
        // returned 0.
        int result = -100;
        ASSERT_FALSE(ExitCodeOf([&] { result = ReadUnstructure(); })) << Log();
        ASSERT_EQ(0, result) << Log();
    }

    void ReadFixtureWithLinks()
    {
        ReadGrid(ReadWholeFile(fs::path(FLUMO_FIXTURES) / "unstruc_v3_two_columns"));
        NoConnectingSurfaces = NoConnectingSurfacesBase = 1;
        ConnectingSurfaces[1][0] = 2, ConnectingSurfaces[1][1] = 12;
        NoNestLinks = 1;
        NestLinkTag[1] = 7, NestLinkSurface[1] = 3, NestLinkCell[1] = 2, NestLinkBlock[1] = 1, NestLinkFlux[1] = 0.25;
        // The weights become 0.125, 0.25, 0.375 and 0.5 and the directions x, y, z and x, so
        // donors that change places do not compare equal.
        for (int l = 0; l < 4; ++l) {
            NestLinkDonors[1][l] = l + 1;
            NestLinkWeights[1][l] = 0.125 * (l + 1);
            for (int x = 0; x < 3; ++x) NestLinkDirections[1][l][x] = x == l % 3 ? 1.0 : 0.0;
        }
    }
};

}  // namespace

TEST_F(GridSnapshots, F101DecidesTheStepsAndTheNamesAreUnpadded)
{
    const struct { int first, every; std::vector<int> written; } cases[] = {
        {20, 10, {20, 40, 60}},          // F 101 20 10 0 0: the loop calls every 10 steps
        {0, 5, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}},   // F 101 0 5 0 0
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.first);
        ReadFixtureWithLinks();
        UnstrucIntervals[1] = k.first;
        std::vector<int> written;
        int files = 0;
        // The case with first 20 calls the writer at 10, 20, 30 and so on, and only 20, 40 and 60
        // may produce a file. With first 0 every call writes.
        for (Iter = k.every; Iter <= 60; Iter += k.every) {
            WriteNumberedUnstruc();
            // Files are numbered from 0 without gaps, so the next number appearing means this very
            // call wrote it: step 20 gives unstruc.0 and step 40 gives unstruc.1.
            if (dir.Exists("unstruc." + std::to_string(files))) {
                written.push_back(Iter);
                ++files;
            }
        }
        EXPECT_EQ(k.written, written);
        EXPECT_FALSE(dir.Exists("unstruc.00"));
        // Files left behind would be taken for new ones in the next case and would also shift its
        // numbering.
        for (int n = 0; n < files; ++n) fs::remove(dir.Path() / ("unstruc." + std::to_string(n)));
    }
}

TEST_F(GridSnapshots, SnapshotReadsBackAsTheSameGrid)
{
    ReadFixtureWithLinks();
    UnstrucIntervals[1] = 0;
    // With number 0 taken, the snapshot must go to unstruc.1 and leave this text as it is.
    dir.Write("unstruc.0", "an earlier snapshot\n");
    WriteNumberedUnstruc();
    // Must be captured before ReadGrid, which empties the store.
    const GridContent written = Content();
    const std::string text = dir.Read("unstruc.1");
    EXPECT_EQ(0u, text.find("1 4 20 1 1 1 1 18\n")) << text;
    EXPECT_EQ("an earlier snapshot\n", dir.Read("unstruc.0"));

    ReadGrid(text);
    EXPECT_EQ(1, UnstrucVersion);
    EXPECT_EQ(written, Content());
}

// A number whose name is taken (here by a directory) is passed over: the snapshot takes the
// next free number and nothing is written over what holds the taken name.
TEST_F(GridSnapshots, TakenNumberIsPassedOver)
{
    ReadFixtureWithLinks();
    UnstrucIntervals[1] = 0;
    fs::create_directory(dir.Path() / "unstruc.0");
    WriteNumberedUnstruc();
    EXPECT_TRUE(fs::is_directory(dir.Path() / "unstruc.0"));
    EXPECT_TRUE(dir.Exists("unstruc.1"));
}

TEST_F(GridSnapshots, DivergenceGridDumpReadsBackOnceRenamed)
{
    ReadFixtureWithLinks();
    DivergenceDumpFlag = 1;
    // The report looks up the data of this cell, so it has to be one that the small grid contains.
    DefMaxCell = 2;
    ReportDivergence();
    const GridContent written = Content();
    ASSERT_TRUE(dir.Exists("unstruc.dbg"));
    ReadGrid(dir.Read("unstruc.dbg"));
    // The debugging dump reads back as version 3, whereas a numbered snapshot reads back as
    // version 1.
    EXPECT_EQ(3, UnstrucVersion);
    EXPECT_EQ(written, Content());
}
