// The ParaView plan view on a 2 x 2-column, 2-cell-high box: its layout, points and values, the
// bed mode of P 4, its names, a load through VTK's legacy reader, and task M with every graphics
// switch of F 329.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/grid_file_writer.h"
#include "helpers/run_flumo.h"
#include "output/output_fixture.h"
#include "output/paraview_plan.h"
#include "output/tecplot_plan.h"

namespace {

constexpr BoxChannel Box{.ni = 2, .nj = 2, .nk = 2, .length = 2.0, .width = 2.0, .depth = 1.0};

class PlanViewParaView : public OutputTest {
protected:
    static void Select(const std::string& letters, int level = 1, int size = 0)
    {
        for (const char letter : letters) OutputVariables[NoOutputVariables++] = OutputVariable{level, size, letter};
    }

    // The rows of a data block after its header `head`, up to the empty line before the next block.
    static std::string Block(const std::string& file, const std::string& head)
    {
        const auto at = file.find(head);
        if (at == std::string::npos) return "";
        const auto start = at + head.size();
        return file.substr(start, file.find("\n\n", start) + 1 - start);
    }
    static std::string Scalars(const std::string& file, const std::string& name)
    {
        return Block(file, "\nSCALARS " + name + " float\nLOOKUP_TABLE default\n");
    }

    // One row of four values as the file writes it.
    static std::string Row(double a, double b, double c, double d)
    {
        char text[120];
        std::snprintf(text, sizeof text, " %lg %lg %lg %lg\n", a, b, c, d);
        return text;
    }

    // k of the top cell of the box's columns (i, j), 1-based along and across.
    static double TopK(int i, int j) { return Ck[BoxCell(Box, i, j, 2)]; }
};

}  // namespace

TEST_F(PlanViewParaView, BoxOfFourColumns)
{
    BuildBoxChannel(Box);
    SetTitle("Box ");
    stime = 2.5;
    for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.001 * c, Cu[c] = 0.1 * c, Cv[c] = 0.01 * c;
    ColumnLevels[3][3][1] = 0.4;                             // the bed rises at the north-east corner node
    Select("kyzk");
    Select("M");
    ASSERT_FALSE(ExitCodeOf([] { WriteParaView2D(1, 0); }));
    const std::string file = dir.Read("pav2_00000.vtk");

    // points: i fastest, on the rectangle's edge lines and at the column centres, on the bed
    EXPECT_EQ(0u, file.find("# vtk DataFile Version 2.0\nFLUMO 2 Box  2.500000 seconds.\nASCII\n"
                            "DATASET STRUCTURED_GRID\nDIMENSIONS 4 4 1\nPOINTS 16 double\n"
                            "0.000000 0.000000 0.000000\n0.500000 0.000000 0.000000\n"
                            "1.500000 0.000000 0.000000\n2.000000 0.000000 0.000000\n"
                            "0.000000 0.500000 0.000000\n"))
        << file.substr(0, 300);
    EXPECT_TRUE(Contains(file, "1.500000 1.500000 0.100000\n2.000000 1.500000 0.200000\n"
                               "0.000000 2.000000 0.000000\n0.500000 2.000000 0.000000\n"
                               "1.500000 2.000000 0.200000\n2.000000 2.000000 0.400000\n\nPOINT_DATA 16\n"));

    // k of the P 3 level (2, the top cell) of the point's column, rows from south to north
    const std::string k = Row(TopK(1, 1), TopK(1, 1), TopK(2, 1), TopK(2, 1)) + Row(TopK(1, 1), TopK(1, 1), TopK(2, 1), TopK(2, 1)) +
                          Row(TopK(1, 2), TopK(1, 2), TopK(2, 2), TopK(2, 2)) + Row(TopK(1, 2), TopK(1, 2), TopK(2, 2), TopK(2, 2));
    EXPECT_EQ(k, Scalars(file, "Turbulent_k_1"));
    EXPECT_EQ(k, Scalars(file, "Turbulent_k_1_4"));          // the same letter again, under its own name
    // node letters: the mean of the four nodes; values below 1e-14 as 0.0
    EXPECT_EQ(" 1 1 1 1\n 1 1 1 1\n 1 1 0.9 0.8\n 1 1 0.8 0.6\n", Scalars(file, "Depth"));
    EXPECT_EQ(" 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0\n 0.0 0.0 0.1 0.2\n 0.0 0.0 0.2 0.4\n", Scalars(file, "Bed_level"));
    EXPECT_EQ(" 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0\n",
              Scalars(file, "Slide_movement_(meters)"));
    EXPECT_TRUE(Contains(Log(), "Warning: graphics variable M is written as 0 in pav2_00000.vtk: NodePlanes[6] (F 236)"))
        << Log();

    // velocities of the column at the node itself: none outside the rectangle's columns
    const std::string zero = "0.000000 0.000000 0.000000\n";
    auto velocity = [](int i, int j) {
        const int c = BoxCell(Box, i, j, 2);
        char text[80];
        std::snprintf(text, sizeof text, "%lf %lf %lf\n", Cu[c], Cv[c], Cw[c]);
        return std::string(text);
    };
    EXPECT_TRUE(EndsWith(file, "\nVECTORS Velocities float\n" + zero + zero + zero + zero + zero + velocity(1, 1) +
                                   velocity(2, 1) + zero + zero + velocity(1, 2) + velocity(2, 2) + zero + zero + zero +
                                   zero + zero))
        << file.substr(file.find("VECTORS"));
    EXPECT_STREQ("have written ParaView 2D file  ", StatusLine);
}

// A bed letter of P 4 shows the bed quantity in every scalar block, while the rectangle's first
// column has a bed cell.
TEST_F(PlanViewParaView, BedLetterShowsTheBedQuantityInEveryBlock)
{
    BuildBoxChannel(Box);
    for (int b = 1; b <= NoBedCells; ++b) Broughness[b] = 0.01 * b;
    for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.5;
    Select("kp");
    auto roughness = [](int i, int j) { return Broughness[Cbedcell[BoxCell(Box, i, j, 1)]]; };
    const std::string bed = Row(roughness(1, 1), roughness(1, 1), roughness(2, 1), roughness(2, 1)) +
                            Row(roughness(1, 1), roughness(1, 1), roughness(2, 1), roughness(2, 1)) +
                            Row(roughness(1, 2), roughness(1, 2), roughness(2, 2), roughness(2, 2)) +
                            Row(roughness(1, 2), roughness(1, 2), roughness(2, 2), roughness(2, 2));
    const std::string none = " 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0\n";
    const std::string halves = Row(0.5, 0.5, 0.5, 0.5) + Row(0.5, 0.5, 0.5, 0.5) + Row(0.5, 0.5, 0.5, 0.5) +
                               Row(0.5, 0.5, 0.5, 0.5);
    const struct { char letter; bool dryFirstColumn; std::string k, p; } cases[] = {
        {'r', false, bed, bed},
        {'S', false, none, none},                            // the bed letter without a quantity
        {'g', false, halves, none},                          // not a bed letter: each item its own quantity
        {'r', true, halves, none},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.letter << (k.dryFirstColumn ? " without a bed cell at (i1, j1)" : ""));
        GraphicsLetter = k.letter;
        const int kept = pointbed[2][2];
        if (k.dryFirstColumn) pointbed[2][2] = 0;
        ASSERT_FALSE(ExitCodeOf([] { WriteParaView2D(0, 0); }));
        pointbed[2][2] = kept;
        const std::string file = dir.Read("ParaView2.vtk");
        EXPECT_EQ(k.k, Scalars(file, "Turbulent_k_1"));
        EXPECT_EQ(k.p, Scalars(file, "Pressure_1"));
    }
}

// A dry column (no bottom cell) still has its bed cell: a bed letter shows that bed cell's value,
// in the ParaView and in the Tecplot plan view.
TEST_F(PlanViewParaView, DryColumnShowsTheBedValueOfItsBedCell)
{
    GridUpdateMethod = 2;                                    // F 255 2: the store holds BsolidFraction
    BuildBoxChannel(Box);
    ASSERT_TRUE(BsolidFraction);
    for (int b = 1; b <= NoBedCells; ++b) Bedform[b] = 0.1 * b, BsolidFraction[1][b] = 0.5 + 0.01 * b;
    const int dry = pointbed[3][3];                          // the north-east column
    ASSERT_GT(dry, 0);
    Bcellt[dry] = 0;
    ColumnLevels[3][3][0] = 0.0;
    Select("k");
    GraphicsLetter = 'b';
    ASSERT_FALSE(ExitCodeOf([] { WriteParaView2D(0, 0); }));
    auto form = [](int i, int j) { return Bedform[pointbed[i + 1][j + 1]]; };
    EXPECT_EQ(Row(form(1, 1), form(1, 1), form(2, 1), form(2, 1)) + Row(form(1, 1), form(1, 1), form(2, 1), form(2, 1)) +
                  Row(form(1, 2), form(1, 2), form(2, 2), form(2, 2)) + Row(form(1, 2), form(1, 2), form(2, 2), form(2, 2)),
              Scalars(dir.Read("ParaView2.vtk"), "Turbulent_k_1"));

    // Tecplot: letter N of the dry column's bed cell (the last point of the zone is its corner)
    OutputVariables[0] = OutputVariable{1, 0, 'N'};
    ASSERT_FALSE(ExitCodeOf([] { WriteTecplot2D(1, 0); }));
    const std::string tecplot = dir.Read("tecplot2.dat");
    char last[64];
    std::snprintf(last, sizeof last, " %le\n", BsolidFraction[1][dry]);
    EXPECT_TRUE(EndsWith(tecplot, last)) << tecplot.substr(tecplot.size() > 200 ? tecplot.size() - 200 : 0);
}

TEST_F(PlanViewParaView, NamesFollowTheSeriesTheBlockAndTheRank)
{
    const struct { int series, block, p10, p15, fileBlock; const char* present; const char* name; } cases[] = {
        {1, 0, 0, 0, 0, "", "pav2_00000.vtk"},
        {1, 0, 0, 0, 0, "pav2_00000.vtk", "pav2_00001.vtk"},
        {0, 0, 0, 0, 0, "", "ParaView2.vtk"},
        {0, 0, 0, 7, 0, "", "ParaView2.vtk"},                // P 15 does not number the plan views
        {0, 0, 5, 0, 0, "", "pav2_00000.vtk"},
        {0, 0, 0, 0, 2, "", "ParaView2.mpi2.vtk"},
        {1, 0, 0, 0, 2, "", "pav2.mpi2.00000.vtk"},
        {1, 1, 0, 0, 0, "", "ParaView2_n1.vtk"},
        {1, 3, 0, 0, 2, "", "ParaView2_n3.mpi2.vtk"},
        {1, 2, 5, 0, 2, "pav2_n2_00000.vtk", "pav2_n2_00001.vtk"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WorkDir here;
        if (*k.present) here.Write(k.present, "");
        ResultSeriesInterval = k.p10, IntermediateResultsStart = k.p15, FileBlockNumber = k.fileBlock;
        EXPECT_EQ(k.name, ParaViewPlanFileName(k.series, k.block));
    }

    // rank 1 of two writes only the names that carry its block number
    ResultSeriesInterval = IntermediateResultsStart = 0;
    BuildBoxChannel(Box);
    ProcessCount = 2, ProcessRank = 1;
    const struct { int p10, fileBlock, block; const char* name; bool written; } ranks[] = {
        {0, 0, 0, "pav2_00000.vtk", false},
        {0, 0, 1, "ParaView2_n1.vtk", false},
        {5, 2, 1, "pav2_n1_00000.vtk", false},
        {0, 2, 1, "ParaView2_n1.mpi2.vtk", true},
        {0, 2, 0, "pav2.mpi2.00000.vtk", true},
    };
    for (const auto& k : ranks) {
        SCOPED_TRACE(k.name);
        ResultSeriesInterval = k.p10, FileBlockNumber = k.fileBlock;
        ASSERT_FALSE(ExitCodeOf([&] { WriteParaView2D(1, k.block); }));
        EXPECT_EQ(k.written, dir.Exists(k.name));
    }
    ProcessCount = 1, ProcessRank = 0, FileBlockNumber = 0, ResultSeriesInterval = 0;
}

// Every letter of both alphabets, some twice, names with blanks, brackets and a trailing blank:
// VTK's legacy reader loads the plan view without a message and finds every array by its name.
TEST_F(PlanViewParaView, VtkReadsEveryLetterUnderUniqueNames)
{
    if (!VtkAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk";
    NoComponents = 1;
    BuildBoxChannel(Box);
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.5, Ck[c] = 0.01, Pres[c] = 9810.0 * c;
    GraphicsDepthFraction = 0.05;
    Select("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Select("abcdefghijklmnopqrstuvwxyz");
    Select("VqHWOaeMk[");
    ASSERT_FALSE(ExitCodeOf([] { WriteParaView2D(1, 0); }));
    const VtkCheck check = CheckWithVtk("pav2_00000.vtk");
    EXPECT_EQ(0, check.status) << check.report;
    EXPECT_TRUE(Contains(check.report, "points 16\ncells 9\n")) << check.report;   // 4 x 4 points, 3 x 3 quads
    EXPECT_EQ(1 + NoOutputVariables, CountOf(check.report, "array ")) << check.report;
    for (const char* name : {"array Velocities\n", "array D_5_level_1\n", "array Water_Quality_0\n",
                             "array Slide_movement_(meters)\n", "array Turbulent_k_1_61\n", "array Error_3\n",
                             "array Slide_movement_(meters)_60\n"})
        EXPECT_TRUE(Contains(check.report, name)) << name << check.report;
}

// Task M after task U with F 329 positions 0..7 set leaves every file they select.
TEST(PlanViewTaskM, EveryGraphicsSwitchLeavesItsFile)
{
    std::string grid;
    {
        WorkDir here;
        ResetStore();
        BuildBoxChannel({.ni = 3, .nj = 2, .nk = 2});
        ASSERT_EQ(0, WriteUnstructFile());
        grid = here.Read("unstruc");
        ResetStore();
    }
    const FlumoRun run = RunFlumo({{"control", "G 1 5 4 3 1\nF 2 UM\nF 329 1 1 1 1 1 1 1 1\nG 24 2 k 1 0 y 0 0\n"},
                                   {"unstruc", grid}});
    const std::string log = run.File("boogie.mpi1");
    EXPECT_EQ(0, run.status) << log;
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(run.dir->Path())) files.insert(e.path().filename().string());
    for (const char* name : {"result", "bedres.t", "tecplot2.dat", "tecplfe.dat", "ParaView3U.vtk", "pav2_00000.vtk",
                             "ParaView2_n1.vtk"})
        EXPECT_TRUE(files.count(name)) << name << "\n" << log;
    EXPECT_EQ(0, CountOf(log, "Error")) << log;
}
