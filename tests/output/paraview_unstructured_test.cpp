// The unstructured ParaView file: its layout and point averages on a 2 x 2-column, 2-cell-high
// box, its names, and a load through VTK's own legacy reader with every letter selected.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/unstructured_store.h"
#include "helpers/run_flumo.h"
#include "output/output_fixture.h"
#include "output/paraview_unstructured.h"

namespace {

constexpr BoxChannel Box{.ni = 2, .nj = 2, .nk = 2, .length = 2.0, .width = 2.0, .depth = 1.0};

class OutputParaView : public OutputTest {
protected:
    static void Select(const std::string& letters, int level = 1, int size = 0)
    {
        for (const char letter : letters) OutputVariables[NoOutputVariables++] = OutputVariable{level, size, letter};
    }

    // The values of the scalar block `name`, point by point.
    static std::vector<double> Scalars(const std::string& file, const std::string& name)
    {
        const std::string head = "\nSCALARS " + name + " float\nLOOKUP_TABLE default\n";
        const auto at = file.find(head);
        std::vector<double> values;
        if (at == std::string::npos) return values;
        std::istringstream in(file.substr(at + head.size()));
        for (int p = 0; p < NoPoints; ++p) values.push_back(0), in >> values.back();
        return values;
    }

    // The point at (x, y, z), counted from 0 as the file counts.
    static int PointAt(double x, double y, double z)
    {
        for (int p = 1; p <= NoPoints; ++p)
            if (std::fabs(Px[p] - x) + std::fabs(Py[p] - y) + std::fabs(Pz[p] - z) < 1e-9) return p - 1;
        return -1;
    }
};

}  // namespace

TEST_F(OutputParaView, BoxOfFourColumnsTwoCellsHigh)
{
    BuildBoxChannel(Box);
    ASSERT_EQ(8, NoCells);
    ASSERT_EQ(27, NoPoints);
    SetTitle("Box ");
    stime = 2.5;
    for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.001 * c, Cu[c] = 0.1 * c;
    Select("ky");
    ASSERT_FALSE(ExitCodeOf(WriteParaViewUnstructured));
    const std::string file = dir.Read("ParaView3U.vtk");

    EXPECT_EQ(0u, file.find("# vtk DataFile Version 2.0\nFLUMO 2 Box  2.500000 seconds\nASCII\n"
                            "DATASET UNSTRUCTURED_GRID\nPOINTS 27 double\n"));
    EXPECT_TRUE(Contains(file, "\n\nCELLS 8 72\n8 "));
    EXPECT_TRUE(Contains(file, "\n12\n12\n12\n12\n12\n12\n12\n12\nPOINT_DATA 27\nVECTORS Velocity float\n"));
    EXPECT_EQ(1, CountOf(file, "CELL_TYPES 8\n"));
    // 0-based connectivity: the corners span 0..26 and every point is a corner
    std::istringstream cells(file.substr(file.find("CELLS 8 72\n") + 11));
    std::vector<int> used(27, 0);
    for (int c = 0; c < 8; ++c) {
        int n = 0;
        cells >> n;
        EXPECT_EQ(8, n);
        for (int k = 0; k < 8; ++k) {
            int p = -1;
            cells >> p;
            ASSERT_TRUE(p >= 0 && p < 27) << p;
            ++used[p];
        }
    }
    for (int p = 0; p < 27; ++p) EXPECT_GT(used[p], 0) << p;

    const std::vector<double> k = Scalars(file, "Turbulent_k"), depth = Scalars(file, "Depth");
    ASSERT_EQ(27u, k.size());
    const int centreBed = PointAt(1, 1, 0), aboveIt = PointAt(1, 1, 0.5), cornerBed = PointAt(0, 0, 0);
    const double bottomCells = BoxCell(Box, 1, 1, 1) + BoxCell(Box, 2, 1, 1) + BoxCell(Box, 1, 2, 1) + BoxCell(Box, 2, 2, 1);
    EXPECT_NEAR(0.001 * bottomCells / 4, k[centreBed], 1e-9);           // the four bottom cells
    EXPECT_NEAR(0.001 * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8) / 8, k[aboveIt], 1e-9);   // all eight
    EXPECT_NEAR(0.001 * BoxCell(Box, 1, 1, 1), k[cornerBed], 1e-9);     // one cell
    EXPECT_DOUBLE_EQ(1.0, depth[centreBed]);                           // node letter at the point's node
    const std::string velocities = file.substr(file.find("VECTORS Velocity float\n") + 23);
    std::istringstream v(velocities);
    std::vector<double> u(27);
    for (int p = 0; p < 27; ++p) {
        double y, z;
        v >> u[p] >> y >> z;
    }
    EXPECT_NEAR(0.1 * BoxCell(Box, 1, 1, 1), u[cornerBed], 1e-9);
}

TEST_F(OutputParaView, NamesFollowTheSeriesAndTheBlockNumber)
{
    const struct { int series, block; const char* present; const char* name; } cases[] = {
        {0, 0, "", "ParaView3U.vtk"},
        {0, 2, "", "ParaView3U.mpi2.dat"},
        {10, 0, "paru3_00000.vtk", "paru3_00001.vtk"},
        {10, 3, "", "paru.mpi3.00000.vtk"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WorkDir here;
        if (*k.present) here.Write(k.present, "");
        ResultSeriesInterval = k.series, FileBlockNumber = k.block;
        EXPECT_EQ(k.name, ParaViewUnstructuredFileName());
    }
    ResultSeriesInterval = 0, FileBlockNumber = 0;
    BuildBoxChannel(Box);
    ProcessCount = 2, ProcessRank = 1;                      // a shared name: rank 0 writes it
    ASSERT_FALSE(ExitCodeOf(WriteParaViewUnstructured));
    EXPECT_FALSE(dir.Exists("ParaView3U.vtk"));
    ProcessCount = 1, ProcessRank = 0;
}

// Every letter of both alphabets, some twice, a percentage that prints with a blank, a
// non-number and a value beyond the float range: VTK must find every array under its own name.
TEST_F(OutputParaView, VtkReadsEveryLetterUnderUniqueNames)
{
    if (!VtkAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk";
    NoComponents = 1;
    BuildBoxChannel(Box);
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 0.5, Ck[c] = 0.01, Pres[c] = 9810.0 * c;
    Pres[1] = std::numeric_limits<double>::quiet_NaN();
    Ceps[2] = 1e300;
    GraphicsDepthFraction = 0.05;
    Select("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Select("abcdefghijklmnopqrstuvwxyz");
    Select("VqHWOae[");
    ASSERT_FALSE(ExitCodeOf(WriteParaViewUnstructured));
    const VtkCheck check = CheckWithVtk("ParaView3U.vtk");
    EXPECT_EQ(0, check.status) << check.report;
    EXPECT_TRUE(Contains(check.report, "points 27\ncells 8\n")) << check.report;
    EXPECT_EQ(1 + NoOutputVariables, CountOf(check.report, "array ")) << check.report;
    for (const char* name : {"array D_5_level1\n", "array Water_Quality_0\n", "array Horiz_velocity_53\n",
                             "array Residual_horizontal_velocity\n", "array Potential_bed_concentration\n"})
        EXPECT_TRUE(Contains(check.report, name)) << name << check.report;
    const std::string log = Log();
    EXPECT_EQ(1, CountOf(log, "Warning: graphics variable P is written as 0 in ParaView3U.vtk: Cveg does not exist"))
        << log;
    // the eight corners of cells 1 and 2
    EXPECT_TRUE(Contains(log, "Warning: 8 values of Pressure in ParaView3U.vtk are not numbers")) << log;
    EXPECT_TRUE(Contains(log, "Warning: 8 values of Epsilon in ParaView3U.vtk are not numbers")) << log;
}

// The example channel writes ParaView3U.vtk (F 329), and VTK's legacy reader loads it whole.
TEST(ExampleChannelParaView, UnstructuredFileLoadsInVtk)
{
    if (!VtkAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk";
    const FlumoRun run = RunFlumo(ExampleChannelFiles());
    ASSERT_EQ(0, run.status);
    WorkDir here;
    const VtkCheck check = CheckWithVtk((run.dir->Path() / "ParaView3U.vtk").string());
    EXPECT_EQ(0, check.status) << check.report;
    EXPECT_EQ("points 756\ncells 500\narray Velocity\narray Pressure\narray Turbulent_k\narray Depth\n"
              "array Horiz_velocity\narray Bed_slope\n",
              check.report);
}
