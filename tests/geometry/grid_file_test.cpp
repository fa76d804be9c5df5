// The unstruc grid file: reading every version, the checks that refuse what does not fit, the
// companion files, writing and reading back, and whole runs of tasks U and H.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "frame/task_driver.h"
#include "geometry/grid_file_reader.h"
#include "geometry/grid_file_writer.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"
#include "helpers/text.h"

namespace {

std::string Fixture(const std::string& name)
{
    return ReadWholeFile(std::filesystem::path(FLUMO_FIXTURES) / name);
}
std::string Example(const std::string& name)
{
    return ReadWholeFile(std::filesystem::path(FLUMO_EXAMPLES) / "channel" / name);
}
// The reader's lines on the two discharge groups of the channel example, 5 m3/s each (F 237).
const std::string ExampleGroupLines =
    "Group 1, surfaces 0, xyno 5, discharge 5000.000000 l/s Dirichlet boundary condition\n"
    "Group 2, surfaces 0, xyno 5, discharge 5000.000000 l/s Dirichlet boundary condition\n";

// The grid of the two-column fixtures: nodes 1..3 by 1..2, 10 m by 5 m, two cells per column.
const std::string SmallGrid = "G 1 5 4 3 1\nG 3 0.0 0.5 1.0\n";

using Lines = std::vector<std::string>;
Lines SplitLines(const std::string& text)
{
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
std::string JoinLines(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class GridFile : public StoreTest {
protected:
    GridFile() { ResetGridFileState(); }
    ~GridFile() override { ResetGridFileState(); }
    static void Fresh()
    {
        ResetStore();
        ResetGridFileState();
    }
    // Writes the grid file and `control` (the small grid and `extra`), reads the control file and
    // then the grid: the exit code when the process ended, else nothing and `result` set.
    std::optional<int> ReadGrid(const std::string& unstruc, const std::string& extra, int& result,
                                const std::string& name = "unstruc")
    {
        dir.Write(name, unstruc);
        if (const auto code = ReadControl(SmallGrid + extra)) return code;
        return ExitCodeOf([&] { result = ReadUnstructure(); });
    }
    // The same for a file that must be read: fails the test otherwise.
    void MustRead(const std::string& unstruc, const std::string& extra = "", const std::string& name = "unstruc")
    {
        int result = -100;
        const auto code = ReadGrid(unstruc, extra, result, name);
        ASSERT_FALSE(code.has_value()) << "ended with " << *code << "\n" << Log();
        ASSERT_EQ(0, result) << Log();
    }
};

// Topology and points of the current grid, to compare two ways of building it.
struct GridSnapshot {
    int cells = 0, surfaces = 0, points = 0;
    std::vector<int> topology;
    std::vector<double> coordinates;
    bool operator==(const GridSnapshot&) const = default;
};

GridSnapshot Snapshot()
{
    GridSnapshot s{NoCells, NoSurfaces, NoPoints, {}, {}};
    for (const int* a : {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8, Csurfs, Csurfe, Csurfn,
                         Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt})
        s.topology.insert(s.topology.end(), a + 1, a + NoCells + 1);
    for (const int* a : {Fpoint1, Fpoint2, Fpoint3, Fpoint4, Fcell1, Fcell2})
        s.topology.insert(s.topology.end(), a + 1, a + NoSurfaces + 1);
    for (const double* a : {Px, Py, Pz}) s.coordinates.insert(s.coordinates.end(), a + 1, a + NoPoints + 1);
    return s;
}

}  // namespace

// The version-4 channel holds blocks and column data only: the reader generates the grid, which
// equals the one the generator builds from the same block, with geometry and column index.
TEST_F(GridFile, Version4ChannelGivesTheGridOfTheGenerator)
{
    ASSERT_FALSE(ReadControl(Example("control")));
    AllocateUnstructuredArrays();
    BlockRecord& r = BlockRecords[NoBlocks = 1];
    r.i1 = 2, r.i2 = 21, r.j1 = 2, r.j2 = 6, r.layered = 1, r.levels = 5, r.fileReal1 = r.fileReal2 = 1.0;
    for (int i = 1; i <= 21; ++i)
        for (int j = 1; j <= 6; ++j) {
            GridX[i][j] = 5.0 * (i - 1);
            GridY[i][j] = 2.0 * (j - 1);
            ColumnLevels[i][j][1] = 0.0;
            ColumnLevels[i][j][NoLevels] = 1.0;
        }
    ASSERT_EQ(1, Unstructure());
    metric();
    const GridSnapshot generated = Snapshot();
    ASSERT_EQ(500, generated.cells);

    Fresh();
    dir.Write("unstruc", Example("unstruc"));
    ASSERT_FALSE(ReadControl(Example("control")));
    int result = -100;
    ASSERT_FALSE(ExitCodeOf([&] { result = ReadUnstructure(); })) << Log();
    EXPECT_EQ(0, result);
    EXPECT_EQ(4, UnstrucVersion);
    EXPECT_TRUE(generated == Snapshot());
    EXPECT_TRUE(Contains(Log(), "G 6/62 2D reference indexes: 0 0 0 0\nIn ReadUnstructure:\n" + ExampleGroupLines +
                                "Generating grid with F 64 0 algorithm\n"))
        << Log();

    double volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) volume += Volume[c];
    EXPECT_NEAR(1000.0, volume, 1e-9);                  // 100 m x 10 m x 1 m
    ASSERT_EQ(100, NoBedCells);
    for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(5, Bnocells[b]) << b;
    for (int c = 1; c <= NoCells; ++c) EXPECT_GE(Cbedcell[c], 1) << c;
    EXPECT_EQ(1, FirstCell);
    EXPECT_EQ(500, LastCell);
}

// Written and read back: the fixtures are the writer's own files, so reading one and writing it
// again in its version gives it byte for byte; what was read is checked field by field.
TEST_F(GridFile, ReadingAndWritingAgainGivesTheSameFile)
{
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        Fresh();
        const std::string text = Fixture("unstruc_v" + std::to_string(version) + "_two_columns");
        MustRead(text, "F 297 " + std::to_string(version) + "\n");

        EXPECT_EQ(version, UnstrucVersion);
        EXPECT_EQ(4, NoCells);
        EXPECT_EQ(20, NoSurfaces);
        EXPECT_EQ(18, NoPoints);
        EXPECT_EQ(1, NoBlocks);
        const BlockRecord& r = BlockRecords[1];
        EXPECT_EQ((std::vector<int>{2, 3, 2, 2, 0, 1, 2, 1, 4, 1, 20, 1, 18, 0}),
                  (std::vector<int>{r.i1, r.i2, r.j1, r.j2, r.nestLevel, r.layered, r.levels, r.firstCell, r.lastCell,
                                    r.firstSurface, r.lastSurface, r.firstPoint, r.lastPoint, r.kind}));
        EXPECT_EQ(1, NoConnections);
        EXPECT_EQ((std::vector<int>{1, 2, 1, 2}),
                  (std::vector<int>{Connections[0].iA, Connections[0].iB, Connections[0].jA, Connections[0].jB}));
        const DischargeGroup &in = DischargeGroups[1], &out = DischargeGroups[2];
        EXPECT_EQ((std::vector<int>{1, 0, 5, 2, 4, 10, 0}),
                  (std::vector<int>{in.type, in.bcKind, in.topLevel, in.noSurfaces, in.surfaces[0], in.surfaces[1],
                                    in.xyno}));
        EXPECT_DOUBLE_EQ(250.5, in.discharge);
        EXPECT_EQ((std::vector<int>{0, 1, 2, 13, 18, 2}),
                  (std::vector<int>{out.type, out.bcKind, out.noSurfaces, out.surfaces[0], out.surfaces[1], out.xyno}));
        EXPECT_DOUBLE_EQ(3.75, out.y[1]);
        EXPECT_EQ((std::vector<int>{1, 2, 1, 3, 2, 1, 4}),
                  (std::vector<int>{WQReleases[0].component, WQReleases[0].count, WQReleases[0].cells[0],
                                    WQReleases[0].cells[1], WQReleases[4].component, WQReleases[4].count,
                                    WQReleases[4].cells[0]}));
        EXPECT_DOUBLE_EQ(0.75, WQReleases[0].amount);
        EXPECT_EQ(1.0, ColumnLevels[2][2][0]);
        EXPECT_EQ(3.0, ColumnLevels[3][2][0]);
        EXPECT_EQ(20.0, GridX[3][1]);
        EXPECT_EQ(1.0, ColumnLevels[3][1][NoLevels]);
        EXPECT_TRUE(Contains(Log(), "In ReadUnstructure:\nGroup 1, surfaces 2, xyno 0, discharge 250.500000 l/s "
                                    "Dirichlet boundary condition\n"))
            << Log();

        EXPECT_EQ(0, WriteUnstructFile());
        EXPECT_EQ(text, dir.Read("unstruc"));
        EXPECT_STREQ(" Have written unstruc file       ", StatusLine);
    }
}

// A version-0 file (first integer above 10): seven counts, groups without points, and rows of
// bottom cells, a short row leaving its other columns dry and the end of the file the other rows.
// The nodes of the wet columns take their place and levels from the cell corners.
TEST_F(GridFile, OldVersionTakesTheNodesFromTheCellCorners)
{
    MustRead(Fixture("unstruc_v0_short_rows"));
    EXPECT_EQ(0, UnstrucVersion);
    EXPECT_EQ(18, NoPoints);
    EXPECT_EQ(0, DischargeGroups[2].xyno);
    EXPECT_EQ(2, DischargeGroups[2].noSurfaces);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 5; ++j) {
            const double bottom = (i == 2 && j == 2) ? 1.0 : (i == 3 && j == 2) ? 3.0 : 0.0;
            EXPECT_EQ(bottom, ColumnLevels[i][j][0]) << i << " " << j;
        }
    EXPECT_EQ(20.0, GridX[3][1]);                       // the default grid had GridX = i
    EXPECT_EQ(5.0, GridY[3][2]);
    EXPECT_EQ(0.0, ColumnLevels[3][2][1]);
    EXPECT_EQ(1.0, ColumnLevels[3][2][NoLevels]);      // from the top corners of cell 4
    EXPECT_EQ(1.0, ColumnLevels[3][2][NoLevels + 1]);
    EXPECT_EQ(4.0, GridX[4][1]);                        // no wet column touches node (4, 1)
}

// Counts of points, cells and surfaces must stay below the capacities of F 65, entry 0 being unused.
TEST_F(GridFile, HeaderCountsMustStayBelowTheCapacities)
{
    const struct { const char* capacities; bool accepted; } cases[] = {
        {"F 65 5 21 19 10 10\n", true}, {"F 65 4 21 19 10 10\n", false},
        {"F 65 5 20 19 10 10\n", false}, {"F 65 5 21 18 10 10\n", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.capacities);
        Fresh();
        int result = -100;
        const auto code = ReadGrid(Fixture("unstruc_v3_two_columns"), k.capacities, result);
        if (k.accepted) {
            EXPECT_FALSE(code.has_value());
            EXPECT_EQ(0, result);
            continue;
        }
        EXPECT_EQ(-5, code);
        EXPECT_STREQ(" Error reading unstruc file - arrays ", StatusLine);
        EXPECT_TRUE(EndsWith(Log(), "Error reading the 'unstruc' file: the allocated arrays are smaller than the \n"
                                    "data in the file. Increase the values on the F 65 data set in the control\n"
                                    "file and try again\n\n"))
            << Log();
    }
}

// A block on the last grid line ends the run through the task driver before its next letter.
TEST_F(GridFile, BlockOnTheLastGridLineStopsTheRun)
{
    const struct { const char* block; int result; const char* status; } cases[] = {
        {"2 3 2 4", -54, " Error on 2nd integer, G 1 data set "},
        {"2 5 2 4", -54, " Error on 2nd integer, G 1 data set "},   // j is tested first
        {"2 5 2 2", -55, " Error on 1st integer, G 1 data set "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.block);
        Fresh();
        Lines lines = SplitLines(Fixture("unstruc_v3_two_columns"));
        lines[43].replace(0, 7, k.block);
        int result = 0;
        ASSERT_FALSE(ReadGrid(JoinLines(lines), "", result));
        EXPECT_EQ(k.result, result);

        Fresh();
        dir.Write("control", SmallGrid + "F 2 UX\n");
        EXPECT_EQ(1, ExitCodeOf([] { RunTasks(); }));   // X would have ended with 0
        EXPECT_STREQ(k.status, StatusLine);
    }
}

TEST_F(GridFile, KoominPointOffItsNodeStopsTheRun)
{
    dir.Write("koomin", "2 1 10.0 0.0 -1.0\n2 2 10.0 5.5 -1.0\n");
    int result = 0;
    ASSERT_FALSE(ReadGrid(Fixture("unstruc_v3_two_columns"), "", result));
    EXPECT_EQ(-58, result);
    EXPECT_TRUE(EndsWith(Log(), "Error in koomin file for point (2,2)\nX-values: grid: 10.000000, koomin: 10.000000\n"
                                "Y-values: grid: 5.000000, koomin: 5.500000\n"))
        << Log();
    EXPECT_EQ(-1.0, NodePlanes[3][2][1]);               // the line before it was taken

    Fresh();
    dir.Write("control", SmallGrid + "F 2 UX\n");
    EXPECT_EQ(1, ExitCodeOf([] { RunTasks(); }));
    EXPECT_STREQ(" Error in x or y values in koomin file       ", StatusLine);
}

// koordina moves nodes and levels; koomink goes before koomin, and a level above the bed is
// lowered to it unless F 249 is set; bedrough sets the inner columns it names; bedangle gives the
// slope parameters of the bed cells.
TEST_F(GridFile, CompanionFilesSetTheStructuredNodes)
{
    const struct { bool koomink; int f249; double level; } cases[] = {
        {false, 0, -3.0}, {true, 0, -0.2}, {true, 1, 0.4}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.koomink << " " << k.f249);
        Fresh();
        dir.Write("koordina", "3 2 20.0 5.0 -0.2 1.3\n");
        dir.Write("koomin", "3 2 20.0 5.0 -3.0\n");
        std::filesystem::remove(dir.Path() / "koomink");
        if (k.koomink) dir.Write("koomink", "3 2 20.0 5.0 0.4 7.0\n");
        dir.Write("bedrough", "B 2 2 0.05\nB 5 2 0.3\n");
        dir.Write("bedangle", "3 2 45 60 0.3 10\n");
        MustRead(Fixture("unstruc_v3_two_columns"), "F 249 " + std::to_string(k.f249) + "\nF 274 1\nF 16 -1\n");
        EXPECT_EQ(k.level, NodePlanes[3][3][2]);
        EXPECT_EQ(k.koomink && k.f249 == 0, Contains(Log(), "Lowering koomink level from 0.400000 m. to -0.200000 m."));
        EXPECT_EQ(k.koomink,
                  Contains(Log(), "Warning, koomink levels above koordina levels at grid line intersection (3,2).\n"));
    }
    EXPECT_EQ(-0.2, ColumnLevels[3][2][1]);
    EXPECT_EQ(-0.2, NodePlanes[0][3][2]);
    EXPECT_EQ(1.3, ColumnLevels[3][2][NoLevels + 1]);
    EXPECT_TRUE(Contains(Log(), "you should specify an F 112 1 option in the control file."));
    EXPECT_EQ(0.05, GridRoughness[2][2]);
    EXPECT_NEAR(std::pow(26.0 / 50.0, 6.0), GridRoughness[3][2], 1e-15);   // F 16 -1 with W 1 50
    EXPECT_TRUE(Contains(Log(), "Have read 1 roughness points from bedrough file\n"));
    const int b = Cbedcell[3];
    EXPECT_NEAR(1.0, BslopeParam1[b], 1e-4);            // 1 / tan(45 degrees) by the system's factor
    EXPECT_NEAR(1.0 / std::tan(60 * 0.01745277777777778), BslopeParam2[b], 1e-15);
    EXPECT_EQ(0.3, BslopeParam3[b]);
    EXPECT_EQ(SlopeParam1, BslopeParam1[Cbedcell[1]]);
    EXPECT_EQ(2, BedangleMode);
    EXPECT_TRUE(Contains(Log(), "Have read 1 bed angle data sets bedangle file\n"));
}

// What does not fit the arrays or the header is refused before it is used, with a line naming
// the file, the item and its value; nothing crashes and nothing hangs.
TEST_F(GridFile, RefusesMalformedFiles)
{
    // Lines of the version-3 fixture: 0 header, 1..18 points, 19..22 cells, 23..42 surfaces,
    // 43 block, 44 connection, 45..64 groups (group 1 on 45, 46), 65..74 releases, 75..80 nodes.
    using Edit = std::function<void(Lines&)>;
    const struct {
        const char* what;
        Edit edit;
        const char* extra;
        const char* file;                // a companion file and its text, or ""
        const char* text;
        const char* message;
    } cases[] = {
        {"negative count", [](Lines& l) { l[0] = "3 -4 20 1 1 0 0 18"; }, "", "", "",
         "Error in the 'unstruc' file, line 1 (header): the cell count is -4, accepted 0 or more"},
        {"huge count", [](Lines& l) { l[0] = "3 4 20 1 1 0 0 99999999999"; }, "", "", "",
         "Error reading the 'unstruc' file: the allocated arrays are smaller than the"},
        {"count beyond 64 bits", [](Lines& l) { l[0] = "3 4 20 1 1 0 0 123456789012345678901234"; }, "", "", "",
         "'123456789012345678901234' is not a whole number of 64 bits (the point count)"},
        {"too many blocks", [](Lines& l) { l[0] = "3 4 20 100 1 0 0 18"; }, "", "", "",
         "the block count is 100, the block records hold at most 99"},
        {"not a number", [](Lines& l) { l[1] = "0.000000 abc 0.000000"; }, "", "", "",
         "line 2 (points): 'abc' is not a finite number within 1e+30 in magnitude (y of point 1)"},
        {"coordinate beyond 1e30", [](Lines& l) { l[1] = "0.000000 0.000000 -1e308"; }, "", "", "",
         "line 2 (points): '-1e308' is not a finite number within 1e+30 in magnitude (z of point 1)"},
        {"cell names a surface of other cells", [](Lines& l) { l[19].replace(16, 1, "7"); }, "", "", "",
         "line 20 (cells): cell 1 names surface 7, whose cells are 0 and 2"},
        {"boundary surface with one cell on both sides", [](Lines& l) { l[23] = "1 2 3 4 1 1 "; }, "", "", "",
         "line 24 (surfaces): surface 1 has cell 1 on both sides"},
        {"inner surface not listed by its cell", [](Lines& l) { l[23] = "1 2 3 4 3 1 "; }, "", "", "",
         "line 24 (surfaces): surface 1 lies between cells 3 and 1, but cell 3 does not list it"},
        {"corner past the points", [](Lines& l) { l[19].replace(0, 1, "19"); }, "", "", "",
         "(cells): Cpoint1 of cell 1 is 19, accepted 0 to 18"},
        {"chain cycle", [](Lines& l) { l[20].replace(l[20].size() - 2, 1, "1"); }, "", "", "",
         "the Ccellt chain from cell 1 comes back to cell 1, a cycle"},
        {"file ends in the cells", [](Lines& l) { l.resize(21); }, "", "", "",
         "(cells): the file ends before Cpoint1 of cell 3"},
        {"block column 0", [](Lines& l) { l[43].replace(0, 1, "0"); }, "", "", "",
         "i1 of block 1 is 0, accepted 1 to 3"},
        {"flat block without levels", [](Lines& l) { l[43].replace(10, 3, "0 0"); }, "", "", "",
         "levels (not layered) of block 1 is 0, accepted 1 to 2"},
        {"connection past the grid", [](Lines& l) { l[44] = "1 2 1 9"; }, "", "", "",
         "jB of connection 0 is 9, accepted 0 to 5"},
        {"group surface past the surfaces", [](Lines& l) { l[46] = "4 21 "; }, "", "", "",
         "a listed surface of group 1 is 21, accepted 0 to 20"},
        {"too many group surfaces", [](Lines& l) { l[45] = "1 0 0 1 5 2000000 0 250.5 0.1"; }, "", "", "",
         "noSurfaces of group 1 is 2000000, accepted 0 to 1000000"},
        {"file ends in the groups", [](Lines& l) { l.resize(49); }, "", "", "",
         "(discharge groups): the file ends before x of a defining point of group 2"},
        {"too many release cells", [](Lines& l) { l[65] = "1 101 0.75 1 3"; }, "", "", "",
         "the cell count of release 0 is 101, accepted 0 to 100"},
        {"bottom cell past the cells", [](Lines& l) { l[75].replace(0, 1, "9"); }, "", "", "",
         "the bottom cell of node (1, 1) of block 1 is 9, accepted 0 to 4"},
        {"file ends in the nest links", [](Lines& l) { l[0] = "3 4 20 1 1 0 1 18"; }, "", "", "",
         "(nest links): the file ends before NestLinkTag of nest link 1"},
        {"nest link of no block",
         [](Lines& l) {
             l[0] = "3 4 20 1 1 0 1 18";
             l.push_back("0 4 1 2 0.0");
         },
         "", "", "", "NestLinkBlock of nest link 1 is 2, accepted 1 to 1"},
        {"koordina node outside the grid", [](Lines&) {}, "", "koordina", "9 2 0.0 0.0 0.0 1.0\n",
         "Error in the 'koordina' file, line 1 (nodes): node (9, 2) lies outside the structured grid"},
        {"zero bed angle", [](Lines&) {}, "F 274 1\n", "bedangle", "3 2 0 30 0.2 30\n",
         "Error in the 'bedangle' file, line 1 (columns): angle 1 of column (3, 2) is 0 degrees, whose tangent is "
         "zero"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        Lines lines = SplitLines(Fixture("unstruc_v3_two_columns"));
        k.edit(lines);
        if (*k.file) dir.Write(k.file, k.text);
        int result = 0;
        EXPECT_EQ(-5, ReadGrid(JoinLines(lines), k.extra, result));
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
        if (*k.file) std::filesystem::remove(dir.Path() / k.file);
    }
}

// Files of other tools carry further numbers on the header line or text after the last section:
// both are passed over with one warning naming the line, and the grid is the one without them.
TEST_F(GridFile, TextBeyondTheCountedSectionsIsPassedOver)
{
    const std::string plain = Fixture("unstruc_v3_two_columns");
    MustRead(plain);
    const GridSnapshot expected = Snapshot();
    const struct { const char* what; std::function<void(Lines&)> edit; const char* warning; } cases[] = {
        {"longer header", [](Lines& l) { l[0] += " 7 8"; },
         "Warning: the 'unstruc' file, line 1: the header holds more numbers than a version 3 header; they are "
         "passed over\n"},
        {"trailing text", [](Lines& l) { l.push_back(""); l.push_back("written by another tool 5"); },
         "Warning: the 'unstruc' file, line 83: the text after the last section that the header counts is passed "
         "over\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        Lines lines = SplitLines(plain);
        k.edit(lines);
        MustRead(JoinLines(lines));
        EXPECT_EQ(expected, Snapshot());
        EXPECT_TRUE(Contains(Log(), k.warning)) << Log();
    }
}

// A monitoring item that names a cell gets its column and the cells it lies above the bed; an h or
// z item names a column by its node and is left as given, not walked as if it named a cell.
TEST_F(GridFile, MonitoringItemsOfCellsGetTheirColumns)
{
    dir.Write("unstruc", Fixture("unstruc_v3_two_columns"));
    ASSERT_FALSE(ReadControl(SmallGrid));
    NoOutputEvents = 1;
    TimeiOutputEvent& ev = TimeiOutputEvents[0];
    ev.count = 3;
    const char letters[3] = {'u', 'h', 'z'};
    for (int m = 0; m < 3; ++m) {
        ev.letter[m] = letters[m];
        ev.number[m] = 2;                // cell 2 lies on cell 1 of column (2, 2); node i 2 for h and z
        ev.gridI[m] = 7;
        ev.gridJ[m] = 1;
        ev.reserved[m] = -1;
    }
    int result = -100;
    ASSERT_FALSE(ExitCodeOf([&] { result = ReadUnstructure(); })) << Log();
    ASSERT_EQ(0, result);
    EXPECT_EQ((std::vector<int>{2, 2, 1}), (std::vector<int>{ev.gridI[0], ev.gridJ[0], ev.reserved[0]}));
    for (int m = 1; m < 3; ++m)
        EXPECT_EQ((std::vector<int>{7, 1, -1}), (std::vector<int>{ev.gridI[m], ev.gridJ[m], ev.reserved[m]})) << m;
}

// The version-2 size check and the G 25 block count end the run with status 1.
TEST_F(GridFile, MismatchesWithTheControlFileEndTheRun)
{
    const struct { const char* header; const char* extra; const char* message; } cases[] = {
        {"2 4 20 1 1 0 0 18 6 4", "",
         "Error: The two first integers on the G 1 data set in the control file\n"
         "must be the same as when the unstruc file was created (G 1 6 4 ..).\n"},
        {nullptr, "G 25 2 1 1\n", "Error on first integer on G 25 data set in control file\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        Fresh();
        Lines lines = SplitLines(Fixture("unstruc_v3_two_columns"));
        if (k.header) lines[0] = k.header;
        int result = 0;
        EXPECT_EQ(1, ReadGrid(JoinLines(lines), k.extra, result));
        EXPECT_TRUE(Contains(Log(), k.message)) << Log();
    }
}

// The control file overrides the groups of the file: F 237 discharges and F 263 boundary kinds;
// F 314 puts group 1 on the first and group 2 on the last node line of the block, whose faces
// are listed; F 337 gives the discharges of this block (a single block keeps both groups).
TEST_F(GridFile, ControlFileOverridesTheGroups)
{
    const struct {
        const char* extra;
        const char* name;
        int types[2], kinds[2], points[2];
        double discharges[2];
        std::vector<int> surfaces[2];
    } cases[] = {
        {"F 237 1 0.5\nF 263 2 0\n", "unstruc", {1, 0}, {0, 0}, {0, 2}, {500.0, 0.0}, {{4, 10}, {13, 18}}},
        {"F 314 1 1\n", "unstruc", {1, 0}, {0, 0}, {1, 1}, {250.5, 0.0}, {{10, 4}, {18, 13}}},   // from the top down
        {"F 308 1\nF 337 1 1 2.5\n", "unstruc.mpi1", {1, 0}, {0, 1}, {0, 2}, {2500.0, 0.0}, {{4, 10}, {13, 18}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.extra);
        Fresh();
        MustRead(Fixture("unstruc_v3_two_columns"), k.extra, k.name);
        for (int n = 0; n < 2; ++n) {
            const DischargeGroup& d = DischargeGroups[n + 1];
            EXPECT_EQ(k.types[n], d.type);
            EXPECT_EQ(k.kinds[n], d.bcKind);
            EXPECT_EQ(k.points[n], d.xyno);
            EXPECT_EQ(k.discharges[n], d.discharge);
            EXPECT_EQ(k.surfaces[n], std::vector<int>(d.surfaces, d.surfaces + d.noSurfaces));
        }
    }
    // The last case's F 314 points: midpoints of the column edges on node lines 1 and 3.
    Fresh();
    MustRead(Fixture("unstruc_v3_two_columns"), "F 314 1 1\n");
    EXPECT_EQ((std::vector<double>{0.0, 2.5, 20.0, 2.5}),
              (std::vector<double>{DischargeGroups[1].x[0], DischargeGroups[1].y[0], DischargeGroups[2].x[0],
                                   DischargeGroups[2].y[0]}));
    EXPECT_EQ(170, DischargeGroups[2].topLevel);
    EXPECT_DOUBLE_EQ(5.0, DischargeGroups[1].area);     // two faces of 5 m by 0.5 m
}

// A version-2 file of a grid with a dry column goes to unstruc.dry with three warning lines; in
// version 3 the same grid goes to unstruc without a warning.
TEST_F(GridFile, DryColumnsSendVersion2ToTheDryFile)
{
    for (const int version : {2, 3}) {
        SCOPED_TRACE(version);
        Fresh();
        std::filesystem::remove(dir.Path() / "unstruc.dry");
        MustRead(Fixture("unstruc_v4_two_columns"), "G 13 0 3 3 2 2 2 3\nF 297 " + std::to_string(version) + "\n");
        ASSERT_EQ(0.0, ColumnLevels[3][2][0]);          // the blocked column has no cells
        const std::string before = Log();
        EXPECT_EQ(version == 2 ? 1 : 0, WriteUnstructFile());
        const std::string added = Log().substr(before.size());
        const bool dry = version == 2;
        EXPECT_EQ(dry, added == "WARNING: You are writing an unstruc file which does not cover the whole domain\n"
                               "This unstruc file should not be used as a start for a wetting/drying computation\n"
                               "It should only be used for debugging purposes and display of graphics\n\n")
            << added;
        const std::string written = dir.Read(dry ? "unstruc.dry" : "unstruc");
        EXPECT_EQ(0u, written.find(dry ? "2 2 11 1 1 0 0 12 5 4\n" : "3 2 11 1 1 0 0 12\n")) << written;
        EXPECT_EQ(dry, dir.Exists("unstruc.dry"));
        if (dry) {
            EXPECT_TRUE(Contains(written, "\n 0 0 0 0 0\n 0 1 0 0 0\n 0 0 0 0 0\n")) << written;
        }
    }
}

TEST_F(GridFile, NodeFilesBesideTheGridFile)
{
    MustRead(Fixture("unstruc_v3_two_columns"), "F 308 1\n", "unstruc.mpi1");
    EXPECT_EQ(0, WriteUnstructFile());
    EXPECT_TRUE(dir.Exists("unstruc.mpi1"));
    EXPECT_EQ("1 1 0.000000 0.000000 0.000000\n", dir.Read("koomin.mpi1.bed").substr(0, 31));
    EXPECT_EQ(12, CountOf(dir.Read("koomin.mpi1.bed"), "\n"));      // nodes 1..4 by 1..3
    EXPECT_TRUE(Contains(dir.Read("koordina.mpi1.t"), "3 2 20.000000 5.000000 0.000000 1.000000\n"));
    EXPECT_EQ("2 1 10.000000 0.000000 0.000000 1.000000\n2 2 10.000000 5.000000 0.000000 1.000000\n"
              "2 3 2.000000 3.000000 0.000000 1.000000\n3 1 20.000000 0.000000 0.000000 1.000000\n"
              "3 2 20.000000 5.000000 0.000000 1.000000\n3 3 3.000000 3.000000 0.000000 1.000000\n",
              dir.Read("koordina.mpi2.m"));                         // the last two node lines of block 1
    EXPECT_EQ(6, CountOf(dir.Read("koordina.si1"), "\n"));
    EXPECT_FALSE(dir.Exists("koordina.si2"));                       // a single block
}

// Every file of task H replaces an earlier one only once written completely: a read-only grid or
// node file, or a name that is a directory, ends the task with -3 and keeps what stood there; a
// name that is a symbolic link keeps pointing at the new file.
TEST_F(GridFile, FilesThatMayNotBeReplacedAreRefusedAndKept)
{
    namespace fs = std::filesystem;
    const struct { const char* blocked; bool directory; } cases[] = {
        {"unstruc", false}, {"koordina.t", false}, {"koomin.bed", true}, {"koordina.si1", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.blocked);
        Fresh();
        MustRead(Fixture("unstruc_v3_two_columns"));
        fs::remove(dir.Path() / k.blocked);
        if (k.directory) fs::create_directory(dir.Path() / k.blocked);
        else {
            dir.Write(k.blocked, "kept\n");
            fs::permissions(dir.Path() / k.blocked, fs::perms::owner_read | fs::perms::group_read);
        }
        EXPECT_EQ(-3, ExitCodeOf([] { Tasks.byLetter['H' - 'A'](); }));
        EXPECT_TRUE(Contains(Log(), std::string("Error: cannot open file '") + k.blocked + "' for writing")) << Log();
        EXPECT_EQ("cannot open file '" + std::string(k.blocked) + "' ", std::string(StatusLine));
        if (!k.directory) {
            EXPECT_EQ("kept\n", dir.Read(k.blocked));
        }
        for (const auto& e : fs::directory_iterator(dir.Path()))   // no temporary left behind
            EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp")) << e.path();
        fs::permissions(dir.Path() / k.blocked, fs::perms::owner_all);
        fs::remove_all(dir.Path() / k.blocked);
    }

    Fresh();
    MustRead(Fixture("unstruc_v3_two_columns"));
    dir.Write("grid.kept", "old\n");
    fs::remove(dir.Path() / "unstruc");
    fs::create_symlink("grid.kept", dir.Path() / "unstruc");
    EXPECT_EQ(0, Tasks.byLetter['H' - 'A']());
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "unstruc"));
    EXPECT_EQ(0u, dir.Read("grid.kept").find("3 ")) << dir.Read("grid.kept").substr(0, 40);
}

// Whole runs of the channel example with its tasks replaced: task U alone, then U and H twice, the
// second run reading the first run's version-3 file and writing it again unchanged.
TEST(GridFileRun, ChannelExampleReadsWritesAndReadsBack)
{
    std::string control = Example("control");
    const std::size_t task = control.find("F 2 ");
    ASSERT_NE(std::string::npos, task);
    const std::string settings = control.substr(0, task);
    const FlumoRun read = RunFlumo({{"control", settings + "F 2 U\n"}, {"unstruc", Example("unstruc")}});
    EXPECT_EQ(0, read.status) << read.File("boogie.mpi1");
    EXPECT_TRUE(Contains(read.File("boogie.mpi1"),
                         "In ReadUnstructure:\n" + ExampleGroupLines + "Generating grid with F 64 0 algorithm\n"));
    EXPECT_EQ(Example("unstruc"), read.File("unstruc"));

    const FlumoRun first = RunFlumo({{"control", settings + "F 2 UH\n"}, {"unstruc", Example("unstruc")}});
    EXPECT_EQ(0, first.status) << first.File("boogie.mpi1");
    const std::string written = first.File("unstruc");
    EXPECT_EQ(0u, written.find("3 500 1725 1 0 0 0 756\n"));
    for (const char* name : {"koomin.bed", "koordina.t", "koordina.si1"}) EXPECT_TRUE(first.Has(name)) << name;
    EXPECT_EQ(21 * 6, CountOf(first.File("koordina.t"), "\n"));
    EXPECT_FALSE(first.Has("koordina.si2"));

    const FlumoRun second = RunFlumo({{"control", settings + "F 2 UH\n"}, {"unstruc", written}});
    EXPECT_EQ(0, second.status);
    EXPECT_EQ(written, second.File("unstruc"));

    // A read-only input grid is read by task U and refused by task H, byte for byte as it was.
    const FlumoRun kept = RunFlumo({{"control", settings + "F 2 UH\n"}, {"unstruc", Example("unstruc")}}, 1,
                                   [](const std::filesystem::path& d) {
                                       std::filesystem::permissions(d / "unstruc", std::filesystem::perms::owner_read);
                                   });
    EXPECT_EQ(253, kept.status);
    EXPECT_TRUE(Contains(kept.File("boogie.mpi1"), "Error: cannot open file 'unstruc' for writing")) << kept.errors;
    EXPECT_EQ(Example("unstruc"), kept.File("unstruc"));
}

// A version-3 file without the lines of its nine discharge groups (a header line of nine numbers
// and the line of its surfaces each; the example's groups have five points).
static std::string WithoutGroupLines(const std::string& text)
{
    std::istringstream in(text);
    std::string out, line;
    int skip = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int n = 0;
        for (std::string w; words >> w;) ++n;
        if (skip > 0) --skip;
        else if (n == 9 && line.find('.') != std::string::npos) skip = 1;   // the group's surface line
        else out += line + "\n";
    }
    return out;
}

// Every block type the generator builds under the channel example, written by task H in versions 3
// and 4 and read back by task U: the second run writes the same file, so it holds the same grid
// (a version-4 file is generated anew from its block records and column data).
TEST(GridFileRun, EveryBlockTypeReadsBackIntoTheSameGrid)
{
    const struct { const char* type; const char* grid; const char* sets; const char* header; } cases[] = {
        {"refined", "G 1 40 30 6 1", "F 130 5 7 3 4", "1080 3766 2 12 185 0 1722\n"},
        {"hydrostatic column", "G 1 22 7 6 1", "F 68 1", "500 1725 1 0 0 0 1008\n"},
        {"shallow-water", "G 1 22 7 6 1", "F 311 1", "500 1725 1 0 0 0 1008\n"},
        {"groundwater", "G 1 22 14 6 1", "F 262 2 0.01", "600 2150 2 0 0 0 1008\n"},
        {"groundwater variant", "G 1 22 14 6 1", "F 262 2 0.01\nF 41 0.5\nF 289 0 1 0 0",
         "800 2800 2 0 0 0 1260\n"},
        {"multi-neighbour", "G 1 22 7 6 1", "F 137 1", "500 1725 1 0 0 0 756\n"},
    };
    for (const auto& k : cases)
        for (const char* version : {"3", "4"}) {
            SCOPED_TRACE(std::string(k.type) + ", F 297 " + version);
            const auto files = ExampleChannelFiles(
                {{"G 1 22 7 6 1", k.grid}, {"F 2 UWM", "F 2 UH"}, {"", std::string(k.sets) + "\nF 297 " + version}});
            const FlumoRun first = RunFlumo(files);
            ASSERT_EQ(0, first.status) << first.File("boogie.mpi1");
            const std::string written = first.File("unstruc");
            EXPECT_EQ(0u, written.find(std::string(version) + " " + k.header)) << written.substr(0, 40);
            auto again = files;
            again["unstruc"] = written;
            const FlumoRun second = RunFlumo(again);
            ASSERT_EQ(0, second.status) << second.File("boogie.mpi1");
            // the 2D block of F 311 holds the groups in the first run; a version-3 file is not generated
            // anew, so the second run lists the groups on the 3D surfaces: all but the group lines agree
            const bool groupsMove = std::string(k.sets) == "F 311 1" && version == std::string("3");
            EXPECT_TRUE(groupsMove ? WithoutGroupLines(written) == WithoutGroupLines(second.File("unstruc"))
                                   : written == second.File("unstruc"));
            EXPECT_EQ(first.File("koordina.t"), second.File("koordina.t"));
        }
}

TEST(GridFileRun, CellCountAtTheCapacityEndsWithStatus251)
{
    const FlumoRun run = RunFlumo({{"control", SmallGrid + "F 65 4 21 19 10 10\nF 2 UX\n"},
                                   {"unstruc", Fixture("unstruc_v3_two_columns")}});
    EXPECT_EQ(251, run.status);
    EXPECT_TRUE(Contains(run.File("boogie.mpi1"), "the allocated arrays are smaller than the"));
}

// Task U of a whole run refuses a grid file whose cells and surfaces disagree: status 251 and the
// line with the two numbers in the log, before any later task runs.
TEST(GridFileRun, InconsistentCrossReferencesEndTheRunInTaskU)
{
    Lines lines = SplitLines(Fixture("unstruc_v3_two_columns"));
    lines[19].replace(16, 1, "7");       // cell 1 names surface 7, which lies between cells 0 and 2
    const FlumoRun run = RunFlumo({{"control", SmallGrid + "F 2 UH\n"}, {"unstruc", JoinLines(lines)}});
    EXPECT_EQ(251, run.status);
    EXPECT_TRUE(Contains(run.File("boogie.mpi1"),
                         "Error in the 'unstruc' file, line 20 (cells): cell 1 names surface 7, whose cells are 0 "
                         "and 2\n"))
        << run.File("boogie.mpi1");
    EXPECT_EQ(JoinLines(lines), run.File("unstruc"));   // task H never ran
}

// Two blocks: the first process writes unstruc.dry, the second its own grid as unstruc.mpi2.dry.
TEST(GridFileRun, SecondProcessWritesItsOwnDryFile)
{
    const std::string grid = Fixture("unstruc_v4_two_columns");
    const FlumoRun run = RunFlumo({{"control", SmallGrid + "F 308 1\nG 13 0 3 3 2 2 2 3\nF 297 2\nF 2 UH\n"},
                                   {"unstruc.mpi1", grid},
                                   {"unstruc.mpi2", grid}},
                                  2);
    EXPECT_EQ(0, run.status) << run.File("boogie.mpi2");
    EXPECT_TRUE(run.Has("unstruc.dry"));
    EXPECT_TRUE(run.Has("unstruc.mpi2.dry"));
    EXPECT_FALSE(run.Has("unstruc.mpi1.dry"));
    const std::string log = run.File("boogie.mpi2");
    EXPECT_TRUE(Contains(log, "WARNING: You are writing an unstruc file which does not cover the whole domain\n"));
    EXPECT_TRUE(Contains(log, "The grid of this block is written to the 'unstruc.mpi2.dry' file\n"));
}

// Neighbouring blocks whose shared lines differ in length: the receiver refuses the message
// instead of reading past its buffer, and the job ends.
TEST(GridFileRun, LevelMessageOfTheWrongLengthEndsTheJob)
{
    Lines wider = SplitLines(Fixture("unstruc_v4_two_columns"));
    wider[1].replace(0, 7, "2 3 2 3");                               // block 1 spans j = 2..3
    wider.resize(wider.size() - 6);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            wider.push_back("0 0.000000 1.000000 " + std::to_string(10 * (i - 1)) + " " + std::to_string(5 * (j - 1)));
    const FlumoRun run = RunFlumo({{"control", SmallGrid + "F 308 1\nF 313 1\nF 2 U\n"},
                                   {"unstruc.mpi1", Fixture("unstruc_v4_two_columns")},
                                   {"unstruc.mpi2", JoinLines(wider)}},
                                  2);
    EXPECT_NE(0, run.status);
    EXPECT_TRUE(Contains(run.File("boogie.mpi2"),
                         "Error reading the grid: the message with tag 30 from block 1 holds 4 values, expected 6\n"))
        << run.File("boogie.mpi2");
}
