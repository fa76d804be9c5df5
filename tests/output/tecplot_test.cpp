// The Tecplot plan view and brick file on a 2 x 2-column, 2-cell-high box and on hand-built grids
// of several blocks: layout, points, values, the F 268 ranges, the nearest-node values, names, and
// a load through VTK's Tecplot reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "common/reader_state.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "output/output_fixture.h"
#include "output/tecplot_brick.h"
#include "output/tecplot_plan.h"

namespace {

// Each writer test builds a small grid in global arrays, sets the globals that steer the output,
// runs a writer inside ExitCodeOf and reads the file back from the test's directory, as lines or
// through an external VTK script. Grid, fields and selected variables must be in place before the
// writer runs, and settings changed for one case are overwritten or restored for the next. This
// box has 8 cells of 1 x 1 x 0.5 and 27 points, so column centres lie at 0.5 and 1.5 and cell
// centres at heights 0.25 and 0.75.
constexpr BoxChannel Box{.ni = 2, .nj = 2, .nk = 2, .length = 2.0, .width = 2.0, .depth = 1.0};

std::vector<std::string> Lines(const std::string& text)
{
    // A final newline adds no empty entry, since getline stops at the end of the text, but blank
    // lines inside are kept. The exact line counts in the tests rest on this: "a\nb\n" gives two
    // lines.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The words of a line as numbers.
std::vector<double> Numbers(const std::string& line)
{
    // Reading stops at the first word that is not a number, so "1 2 x 3" gives {1, 2}. Callers
    // check the size before they index the result.
    std::vector<double> v;
    std::istringstream in(line);
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// The arguments must match the format in type and number, as for printf. Expected lines are made
// this way so that they round exactly as printf-style output does.
template <class... T>
std::string Formatted(const char* format, T... values)
{
    // Longer results are cut to 199 characters, so long lines are put together from two calls.
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Whether /usr/bin/python3 has VTK's Tecplot reader.
bool TecplotReaderAvailable()
{
    // The static keeps the answer, so the interpreter starts once per test process. A python3 that
    // is not installed and a failing import both give a nonzero status and hence false.
    static const bool available =
        std::system("/usr/bin/python3 -c 'import vtkmodules.vtkIOGeometry' > /dev/null 2>&1") == 0;
    return available;
}

// Reads `file` (in the working directory) with tests/output/tecplot_check.py.
VtkCheck CheckWithTecplotReader(const std::string& file)
{
    // The script lies in the directory "output" next to the fixtures, so it is found whatever the
    // working directory is. The data file and the two report files are relative to the working
    // directory.
    const auto script = std::filesystem::path(FLUMO_FIXTURES).parent_path() / "output" / "tecplot_check.py";
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + file + "' > tecplot_check.out 2> tecplot_check.err";
    // system returns a wait status, not the exit code: an exit with 1 has to be unpacked by
    // WEXITSTATUS. A shell ended by a signal gives -1, which no test takes for success.
    const int raw = std::system(command.c_str());
    // Standard error is appended to the report, so that a Python traceback appears in the message
    // of the failed check.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            ReadWholeFile("tecplot_check.out") + ReadWholeFile("tecplot_check.err")};
}

// The "values NAME ..." line of a report as VTK read the point array.
std::string ValuesOf(const std::string& report, const std::string& name)
{
    // The space after the name keeps X1 from matching a longer name such as X10. The 8 is "values
    // " with its 7 characters plus that space: "values X1 0 0.5" gives "0 0.5".
    for (const std::string& line : Lines(report))
        if (line.rfind("values " + name + " ", 0) == 0) return line.substr(8 + name.size());
    // An array that the report does not list gives an empty string, which then fails the
    // comparison with the expected values.
    return "";
}

// Holds the setup shared by the plan view and brick tests. Both helpers change global state, and
// FillFields needs a grid built before it, because it runs over NoCells.
class TecplotTest : public OutputTest {
protected:
    // Appends one variable per letter, all with the same level, after those already selected.
    // Calls therefore add up: Select("k") and then Select("y", 0) give the columns "Turbulent k 1
    // " and "Depth" in that order.
    static void Select(const std::string& letters, int level = 1, int size = 0)
    {
        for (const char letter : letters) OutputVariables[NoOutputVariables++] = OutputVariable{level, size, letter};
    }
    // Box fields that tell cells apart.
    static void FillFields()
    {
        // Every value is proportional to the cell number, so a wrong cell shows up in the output:
        // cell 5 has Ck 0.005, Cu 0.5 and Cv 0.05. A mean over cells gives the mean of their
        // numbers.
        for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.001 * c, Cu[c] = 0.1 * c, Cv[c] = 0.01 * c;
    }
};

// The two empty classes only give the plan view and brick tests suite names of their own, for
// example for a test filter.
class TecplotPlan : public TecplotTest {};
class TecplotBrick : public TecplotTest {};

}  // namespace

// ---- plan view ----

TEST_F(TecplotPlan, BoxOfFourColumns)
{
    // The selection mixes a variable of level 1 with one of level 0, whose name in the header
    // carries no level.
    BuildBoxChannel(Box);
    FillFields();
    SetTitle("Box ");
    std::snprintf(OutputTitle, sizeof OutputTitle, "Written from initial");
    stime = 2.5;
    Select("k");
    Select("y", 0);
    ASSERT_FALSE(ExitCodeOf([] { WriteTecplot2D(1, 0); }));
    const std::vector<std::string> lines = Lines(dir.Read("tecplot2.dat"));
    // Four header lines, then 4 x 4 points: in each direction the two column centres and the two
    // outer edges, at 0, 0.5, 1.5 and 2.
    ASSERT_EQ(4u + 16u, lines.size());
    EXPECT_EQ("TITLE = \"PLAN-2_Box  Written from initial\"", lines[0]);
    EXPECT_EQ("VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"Turbulent k 1 \",\"Depth\"", lines[1]);
    EXPECT_EQ("ZONE I=4,J=4,F=POINT", lines[2]);
    EXPECT_EQ("SOLUTIONTIME=2.500000", lines[3]);
    // corner point of column (1, 1): the P 3 cell (level 2) gives X3 and the velocity, k of level 1
    const int bottom = BoxCell(Box, 1, 1, 1), top = BoxCell(Box, 1, 1, 2);
    EXPECT_EQ(Formatted("0.000000 0.000000 0.750000 %lf %lf", Cu[top], Cv[top]) +
                  Formatted(" %le 1.000000e+00", Ck[bottom]),
              lines[4]);
    // i fastest: the second point lies on the column centre line of the first column line
    EXPECT_EQ(0u, lines[5].find("0.500000 0.000000 0.750000 "));
    EXPECT_EQ(0u, lines[19].find("2.000000 2.000000 0.750000 "));
}

// X3 and the velocity by P 3 level, and a dry column.
TEST_F(TecplotPlan, LevelOfThePointsAndDryColumns)
{
    // Looks only at the first point, the corner at (0, 0), whose values come from column (1, 1) of
    // the box. The grid arrays count that column as (2, 2).
    BuildBoxChannel(Box);
    ASSERT_EQ(3, NoLevels);
    FillFields();
    // The variable has its own level 2, so its column shows the top cell's value whatever
    // PlanLevel is. Only X3 and the velocity follow PlanLevel.
    Select("k", 2);
    const struct { int planLevel; bool dry; double x3; int velocityLevel; } cases[] = {
        {1, false, 0.0, 1},                                 // the bed and the bottom cell
        {2, false, 0.75, 2},
        {4, false, 1.0, 2},                                 // NoLevels + 1: the water level, the top cell
        {9, false, 0.75, 2},                                // beyond the column: its top cell
        {2, true, 0.0, 0},                                  // no cell: the bed, no velocity, quantity 0
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "P 3 level " << k.planLevel << (k.dry ? ", dry" : ""));
        PlanLevel = k.planLevel;
        // Entry 0 of the column set to 0 makes it dry. The value is put back right after the
        // write, so that the next case starts from a wet column again.
        const double kept = ColumnLevels[2][2][0];
        if (k.dry) ColumnLevels[2][2][0] = 0;
        ASSERT_FALSE(ExitCodeOf([] { WriteTecplot2D(1, 0); }));
        ColumnLevels[2][2][0] = kept;
        const std::vector<double> v = Numbers(Lines(dir.Read("tecplot2.dat"))[4]);
        // Six columns: X1, X2, X3, Ux, Uy and the one selected variable.
        ASSERT_EQ(6u, v.size());
        // Velocity level 0 stands for no cell here, and the expected velocity is then 0.
        const int c = k.velocityLevel ? BoxCell(Box, 1, 1, k.velocityLevel) : 0;
        EXPECT_DOUBLE_EQ(k.x3, v[2]);
        EXPECT_DOUBLE_EQ(c ? Cu[c] : 0.0, v[3]);
        EXPECT_DOUBLE_EQ(c ? Cv[c] : 0.0, v[4]);
        EXPECT_DOUBLE_EQ(k.dry ? 0.0 : Ck[BoxCell(Box, 1, 1, 2)], v[5]);
    }
}

// F 268 chooses the rectangle of a record with at least two cells; the zone declares the points
// written, also where the rectangle does not start at column 2.
TEST_F(TecplotPlan, GraphicsBlockChoosesTheRectangle)
{
    // Two separate blocks of four cells each, so record 2 ends at cell 8. Their rectangles have
    // the same size, and only the y of the first point tells which one was written.
    AllocateSmallGrid(4, 9, 2);
    AddBox(2, 2, 1, {.i0 = 1, .j0 = 1});                     // columns 2..3 x 2..3
    AddBox(2, 2, 1, {.y0 = 5.0, .i0 = 1, .j0 = 6});          // columns 2..3 x 7..8
    // The node coordinates are set by index for the whole grid. Block 2 has nodes j = 6 to 8,
    // hence y from 5 to 7.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 8; ++j) GridX[i][j] = i - 1, GridY[i][j] = j - 1;
    // A last cell of 1 leaves record 2 without the two cells it needs, and record 5 was never
    // added. Both fall back to the rectangle that starts at y = 0, as do 0 and 1.
    const struct { int graphicsBlock, lastCell; double firstY; } cases[] = {
        {0, 8, 0.0}, {1, 8, 0.0}, {2, 8, 5.0}, {2, 1, 0.0}, {5, 8, 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 268 " << k.graphicsBlock << ", last cell of record 2 " << k.lastCell);
        GraphicsBlock = k.graphicsBlock;
        BlockRecords[2].lastCell = k.lastCell;
        ASSERT_FALSE(ExitCodeOf([] { WriteTecplot2D(1, 0); }));
        const std::vector<std::string> lines = Lines(dir.Read("tecplot2.dat"));
        ASSERT_EQ(4u + 16u, lines.size());
        EXPECT_EQ("ZONE I=4,J=4,F=POINT", lines[2]);
        EXPECT_DOUBLE_EQ(k.firstY, Numbers(lines[4])[1]);
    }
    // The last case that changed the record may have left another value in spirit only, but the
    // load below selects record 2 and needs its real last cell.
    BlockRecords[2].lastCell = 8;

    // The checks above have already run at this point, so without VTK only the load through the
    // reader is left out.
    if (!TecplotReaderAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk";
    GraphicsBlock = 2;
    ASSERT_FALSE(ExitCodeOf([] { WriteTecplot2D(1, 0); }));
    const VtkCheck check = CheckWithTecplotReader("tecplot2.dat");
    EXPECT_EQ(0, check.status) << check.report;
    EXPECT_TRUE(Contains(check.report, "zone vtkStructuredGrid\ndimensions 4 4 1\npoints 16\n")) << check.report;
    // The four points of a row share one y, and the rows run from the edge at 5 over the column
    // centres 5.5 and 6.5 to the edge at 7.
    EXPECT_EQ("5 5 5 5 5.5 5.5 5.5 5.5 6.5 6.5 6.5 6.5 7 7 7 7", ValuesOf(check.report, "X2")) << check.report;
}

TEST_F(TecplotPlan, NamesFollowTheSeriesTheBlockAndTheRank)
{
    // Either p10 or p15 turns on the numbered series, which continues after the files present. A
    // block number appears only in series names, where it replaces the mpi part: block 2 with
    // fileBlock 2 gives tec2_n2_00000.dat.
    const struct { int block, p10, p15, fileBlock; const char* present; const char* name; } cases[] = {
        {0, 0, 0, 0, "", "tecplot2.dat"},
        {3, 0, 0, 0, "", "tecplot2.dat"},
        {0, 0, 0, 2, "", "tecplot2.mpi2.dat"},
        {0, 5, 0, 0, "tec2_00000.dat", "tec2_00001.dat"},
        {0, 0, 7, 0, "", "tec2_00000.dat"},
        {0, 5, 0, 2, "", "tec2.mpi2.00000.dat"},
        {2, 0, 7, 2, "", "tec2_n2_00000.dat"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new directory for each case keeps the files of one case from raising the series number
        // of the next.
        WorkDir here;
        if (*k.present) here.Write(k.present, "");
        ResultSeriesInterval = k.p10, IntermediateResultsStart = k.p15, FileBlockNumber = k.fileBlock;
        EXPECT_EQ(k.name, TecplotPlanFileName(k.block));
    }
    ResultSeriesInterval = IntermediateResultsStart = 0;
    BuildBoxChannel(Box);
    ProcessCount = 2, ProcessRank = 1;
    // Rank 1 may write only a name that carries its mpi number. tec2_n1_00000.dat has none, so it
    // is not written although FileBlockNumber is 2.
    const struct { int p10, fileBlock, block; const char* name; bool written; } ranks[] = {
        {0, 0, 0, "tecplot2.dat", false},
        {5, 2, 1, "tec2_n1_00000.dat", false},
        {0, 2, 1, "tecplot2.mpi2.dat", true},
    };
    for (const auto& k : ranks) {
        SCOPED_TRACE(k.name);
        ResultSeriesInterval = k.p10, FileBlockNumber = k.fileBlock;
        ASSERT_FALSE(ExitCodeOf([&] { WriteTecplot2D(1, k.block); }));
        EXPECT_EQ(k.written, dir.Exists(k.name));
    }
    // These are globals that outlive the test body, so they go back to a single process without
    // series or block number.
    ProcessCount = 1, ProcessRank = 0, FileBlockNumber = 0, ResultSeriesInterval = 0;
}

// Every letter, some twice, and a title with double quotes: VTK reads one ordered 2-D zone with
// the points' X1, X2, X3 and every distinct name; its note on SOLUTIONTIME is the only message.
TEST_F(TecplotPlan, VtkReadsTheZone)
{
    if (!TecplotReaderAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk";
    NoComponents = 1;
    BuildBoxChannel(Box);
    FillFields();
    // Raises the bed at one corner node, and with PlanLevel 1 X3 shows the bed. The corner point
    // gets 0.4, the edge points next to it the mean of two nodes, 0.2, and the column centre the
    // mean of four, 0.1.
    ColumnLevels[3][3][1] = 0.4;
    PlanLevel = 1;
    SetTitle("Box \"A\" ");
    std::snprintf(OutputTitle, sizeof OutputTitle, "Written from initial");
    Select("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Select("abcdefghijklmnopqrstuvwxyz");
    // Repeats letters selected above and adds a character that is no letter. The reader must still
    // get distinct variable names and the right number of values per point.
    Select("VqHWOaek[");
    ASSERT_FALSE(ExitCodeOf([] { WriteTecplot2D(1, 0); }));
    // Double quotes delimit the title in the file, so those inside it are expected as single
    // quotes.
    EXPECT_EQ(0u, dir.Read("tecplot2.dat").find("TITLE = \"PLAN-2_Box 'A'  Written from initial\"\n"));
    const VtkCheck check = CheckWithTecplotReader("tecplot2.dat");
    EXPECT_EQ(0, check.status) << check.report;
    EXPECT_TRUE(Contains(check.report, "zone vtkStructuredGrid\ndimensions 4 4 1\npoints 16\ncells 9\n")) << check.report;
    EXPECT_TRUE(Contains(check.report, "expected ")) << check.report;
    EXPECT_EQ("0 0.5 1.5 2 0 0.5 1.5 2 0 0.5 1.5 2 0 0.5 1.5 2", ValuesOf(check.report, "X1")) << check.report;
    EXPECT_EQ("0 0 0 0 0.5 0.5 0.5 0.5 1.5 1.5 1.5 1.5 2 2 2 2", ValuesOf(check.report, "X2")) << check.report;
    // The digits are those of single precision printed with nine places: 0.1 appears as
    // 0.100000001.
    EXPECT_EQ("0 0 0 0 0 0 0 0 0 0 0.100000001 0.200000003 0 0 0.200000003 0.400000006", ValuesOf(check.report, "X3"))
        << check.report;
}

// ---- bricks ----

TEST_F(TecplotBrick, BoxOfEightCells)
{
    BuildBoxChannel(Box);
    FillFields();
    SetTitle("Box ");
    stime = 2.5;
    GroupDischarge[1] = 12.5;
    Select("k");
    Select("y", 0);
    ASSERT_FALSE(ExitCodeOf(WriteTecplotFE));
    const std::vector<std::string> lines = Lines(dir.Read("tecplfe.dat"));
    ASSERT_EQ(3u + 27u + 8u, lines.size());
    EXPECT_EQ("TITLE = \"FE_Box  2.500000 sec. \"", lines[0]);
    EXPECT_EQ("VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"No\",\"Turbulent k 1 \",\"Depth\"", lines[1]);
    EXPECT_EQ("ZONE T=\"Discharge: 12.500000 l/s, time: 2.500000 sec\" N=27,E=8,F=FEPOINT, ET=BRICK", lines[2]);

    // a point's line: coordinates, the mean of the cells around it, column No, the node value
    auto lineOf = [&lines](double x, double y, double z) {
        // The exact comparison of doubles works because the box coordinates are multiples of 0.5.
        for (int p = 1; p <= NoPoints; ++p)
            if (Px[p] == x && Py[p] == y && Pz[p] == z) return lines[2 + p];
        // Without a matching point the empty string fails the comparison instead of an index
        // running out of range.
        return std::string();
    };
    const int corner = BoxCell(Box, 1, 1, 1);
    EXPECT_EQ(Formatted("0.000000 0.000000 0.000000 %lf %lf 0", Cu[corner], Cv[corner]) +
                  Formatted(" %le 1.000000e+00", Ck[corner]),
              lineOf(0, 0, 0));
    // The middle point touches cells 1 to 8, whose mean number is 4.5: Cu 0.45, Cv 0.045 and Ck
    // 0.0045.
    EXPECT_EQ("1.000000 1.000000 0.500000 0.450000 0.045000 0 4.500000e-03 1.000000e+00", lineOf(1, 1, 0.5));   // all 8

    // cells: the eight corners counted from 1, every point used
    std::vector<int> used(28, 0);
    for (int c = 0; c < 8; ++c) {
        const std::vector<double> corners = Numbers(lines[30 + c]);
        ASSERT_EQ(8u, corners.size());
        for (const double p : corners) {
            // Must stop the test on a bad number, because p is the index into used on the next
            // line.
            ASSERT_TRUE(p >= 1 && p <= 27) << p;
            ++used[int(p)];
        }
    }
    for (int p = 1; p <= 27; ++p) EXPECT_GT(used[p], 0) << p;
}

// Node letters take the nearest structured node, or interpolate towards the next one.
TEST_F(TecplotBrick, NodeLettersFromTheNearestNodes)
{
    BuildBoxChannel(Box);
    FillFields();
    // the grid lines 4 hold no nodes of the block; in a real grid they lie elsewhere
    for (int n = 0; n <= 5; ++n) GridX[4][n] = GridY[4][n] = GridX[n][4] = GridY[n][4] = 1e6;
    // Gives every node a bed level of its own: 0.22 at node (2, 2) and 0.32 at node (3, 2).
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) ColumnLevels[i][j][1] = 0.1 * i + 0.01 * j;
    Select("kz");
    // The search has no upper bound and relies on the box having a point at the middle of its bed.
    int p = 1;
    while (!(Px[p] == 1.0 && Py[p] == 1.0 && Pz[p] == 0.0)) ++p;   // on node (2, 2)
    // Between the two nodes the value is linear in the distance: at x = 1.25 it is 0.22 + 0.25
    // (0.32 - 0.22) = 0.245. With no node in reach it is 0, and with a single one that node's
    // value is taken unchanged.
    const struct { const char* what; double x, y; bool alone; double z; } cases[] = {
        {"on a node", 1.0, 1.0, false, 0.22},
        {"within 0.001 of it", 1.0009, 1.0, false, 0.22},
        {"midway to node (3, 2)", 1.5, 1.0, false, 0.27},
        {"a quarter of the way", 1.25, 1.0, false, 0.245},
        {"no node within 1000 m", 5000.0, 1.0, false, 0.0},
        {"one node within 1000 m", 500.0, 1.0, true, 0.22},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Px[p] = k.x, Py[p] = k.y;
        // Kept to prove that the shift by 1e6 is undone without rounding. Small whole coordinates
        // survive the addition and subtraction exactly.
        const double keptX = GridX[3][2];
        if (k.alone)
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j <= 3; ++j)
                    if (i != 2 || j != 2) GridX[i][j] += 1e6;
        ASSERT_FALSE(ExitCodeOf(WriteTecplotFE));
        if (k.alone)
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j <= 3; ++j)
                    if (i != 2 || j != 2) GridX[i][j] -= 1e6;
        EXPECT_EQ(keptX, GridX[3][2]);
        const std::vector<double> v = Numbers(Lines(dir.Read("tecplfe.dat"))[2 + p]);
        ASSERT_EQ(8u, v.size());
        // The tight tolerance holds although the file has only seven significant digits, because
        // the expected values need fewer.
        EXPECT_NEAR(k.z, v[7], 1e-12);
        // Moving the point changes only its coordinates, not the cells it belongs to. The mean is
        // still over the four bottom cells that meet there.
        EXPECT_NEAR(0.001 * (BoxCell(Box, 1, 1, 1) + BoxCell(Box, 2, 1, 1) + BoxCell(Box, 1, 2, 1) + BoxCell(Box, 2, 2, 1)) / 4,
                    v[6], 1e-12);                            // the cells stay those of the point's node
    }
}

// F 268 ranges on grids of one-cell blocks with the nest levels given; column No marks the points
// after the last block of level 0.
TEST_F(TecplotBrick, GraphicsBlockRanges)
{
    // Range 1 takes the blocks up to the last one of level 0, range 2 those after it. With levels
    // 0, 1, 0, 1 range 2 is only the fourth block, and its points are counted from 1 again. A
    // range that selects nothing gives the whole grid and a warning.
    const struct {
        std::vector<int> levels;
        int graphicsBlock, points, cells;
        std::vector<std::string> cellLines;
        std::string no;                                      // column No of the points written
        bool warned;
    } cases[] = {
        {{0, 1, 2}, 0, 24, 3, {"1 2 4 3 5 6 8 7", "9 10 12 11 13 14 16 15", "17 18 20 19 21 22 24 23"},
         "000000001111111111111111", false},
        {{0, 0, 0}, 1, 24, 3, {"1 2 4 3 5 6 8 7", "9 10 12 11 13 14 16 15", "17 18 20 19 21 22 24 23"},
         "000000000000000000000000", false},
        {{0, 1, 2}, 1, 8, 1, {"1 2 4 3 5 6 8 7"}, "00000000", false},
        {{0, 1, 2}, 2, 16, 2, {"1 2 4 3 5 6 8 7", "9 10 12 11 13 14 16 15"}, "1111111111111111", false},
        {{0, 1, 0, 1}, 2, 8, 1, {"1 2 4 3 5 6 8 7"}, "11111111", false},
        {{0, 0, 0}, 2, 24, 3, {"1 2 4 3 5 6 8 7", "9 10 12 11 13 14 16 15", "17 18 20 19 21 22 24 23"},
         "000000000000000000000000", true},
        {{0, 1, 2}, 3, 24, 3, {"1 2 4 3 5 6 8 7", "9 10 12 11 13 14 16 15", "17 18 20 19 21 22 24 23"},
         "000000001111111111111111", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 268 " << k.graphicsBlock << ", " << k.levels.size() << " blocks");
        ResetStore();
        WorkDir here;
        AllocateSmallGrid(8, 6, 5);
        // Blocks lie 3 apart in x and 2 apart in i, so they share no points and each adds exactly
        // 8 points and 1 cell.
        for (std::size_t b = 0; b < k.levels.size(); ++b)
            AddBox(1, 1, 1, {.x0 = 3.0 * b, .i0 = int(2 * b), .nestLevel = k.levels[b]});
        GraphicsBlock = k.graphicsBlock;
        ASSERT_FALSE(ExitCodeOf(WriteTecplotFE));
        const std::vector<std::string> lines = Lines(here.Read("tecplfe.dat"));
        ASSERT_EQ(std::size_t(3 + k.points + k.cells), lines.size());
        EXPECT_TRUE(Contains(lines[2], " N=" + std::to_string(k.points) + ",E=" + std::to_string(k.cells) + ",")) << lines[2];
        std::string no;
        // Word 5 of a point's line is column No, after three coordinates and two velocities. The
        // digits of all points are joined, so one comparison covers them.
        for (int p = 0; p < k.points; ++p) no += std::to_string(int(Numbers(lines[3 + p])[5]));
        EXPECT_EQ(k.no, no);
        for (std::size_t c = 0; c < k.cellLines.size(); ++c) EXPECT_EQ(k.cellLines[c], lines[3 + k.points + c]);
        const std::string warning = "Warning: F 268 = " + std::to_string(k.graphicsBlock) +
                                    " selects no block range for the Tecplot brick file; tecplfe.dat holds the whole grid\n";
        // Counts the whole message, so that a warning given twice fails as well as one given where
        // the range is valid.
        EXPECT_EQ(k.warned ? 1 : 0, CountOf(here.Read("boogie.mpi1"), warning));
    }
}

TEST_F(TecplotBrick, NamesAndTheRank)
{
    const struct { int p10, p15, fileBlock; const char* present; const char* name; } cases[] = {
        {0, 0, 0, "", "tecplfe.dat"},
        {0, 0, 3, "", "tecplfe.mpi3.dat"},
        {5, 0, 0, "tec3_00000.dat", "tec3_00001.dat"},
        {0, 7, 3, "", "tec3_00000.dat"},                     // the series carries no block number
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WorkDir here;
        if (*k.present) here.Write(k.present, "");
        ResultSeriesInterval = k.p10, IntermediateResultsStart = k.p15, FileBlockNumber = k.fileBlock;
        EXPECT_EQ(k.name, TecplotBrickFileName());
    }
    ResultSeriesInterval = IntermediateResultsStart = 0;
    BuildBoxChannel(Box);
    ProcessCount = 2, ProcessRank = 1;
    // The series name is shared by all processes, so rank 1 skips it even with a block number.
    // Without a series the mpi name is its own and is written.
    const struct { int p10, fileBlock; const char* name; bool written; } ranks[] = {
        {0, 0, "tecplfe.dat", false}, {5, 2, "tec3_00000.dat", false}, {0, 2, "tecplfe.mpi2.dat", true}};
    for (const auto& k : ranks) {
        SCOPED_TRACE(k.name);
        ResultSeriesInterval = k.p10, FileBlockNumber = k.fileBlock;
        ASSERT_FALSE(ExitCodeOf(WriteTecplotFE));
        EXPECT_EQ(k.written, dir.Exists(k.name));
    }
    ProcessCount = 1, ProcessRank = 0, FileBlockNumber = 0, ResultSeriesInterval = 0;
}

// Every letter, some twice, and a title with double quotes: VTK reads one zone of hexahedra whose
// X1, X2, X3 are the points' coordinates.
TEST_F(TecplotBrick, VtkReadsTheBricks)
{
    if (!TecplotReaderAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk";
    NoComponents = 1;
    BuildBoxChannel(Box);
    FillFields();
    SetTitle("Box \"A\" ");
    Select("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Select("abcdefghijklmnopqrstuvwxyz");
    Select("VqHWOaek[");
    ASSERT_FALSE(ExitCodeOf(WriteTecplotFE));
    EXPECT_EQ(0u, dir.Read("tecplfe.dat").find("TITLE = \"FE_Box 'A'  0.000000 sec. \"\n"));
    const VtkCheck check = CheckWithTecplotReader("tecplfe.dat");
    EXPECT_EQ(0, check.status) << check.report;
    // Cell type 12 is VTK's hexahedron.
    EXPECT_TRUE(Contains(check.report, "zone vtkUnstructuredGrid\npoints 27\ncells 8\ncelltype 12\n")) << check.report;
    // Joins the coordinates in point order with nine digits, as the report does. The box
    // coordinates are exact in single precision too, so both sides give the same text.
    auto coordinates = [](const double* a) {
        std::string s;
        char text[32];
        for (int p = 1; p <= NoPoints; ++p) std::snprintf(text, sizeof text, "%s%.9g", p > 1 ? " " : "", a[p]), s += text;
        return s;
    };
    EXPECT_EQ(coordinates(Px), ValuesOf(check.report, "X1")) << check.report;
    EXPECT_EQ(coordinates(Py), ValuesOf(check.report, "X2")) << check.report;
    EXPECT_EQ(coordinates(Pz), ValuesOf(check.report, "X3")) << check.report;
}
