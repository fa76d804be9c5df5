// Values at the interpol points: the profile file of each mode, the cross-section discharge, the
// vertical sections read by VTK, and the refusal of an interpol file that does not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "common/unstructured_store.h"
#include "output/output_fixture.h"

namespace {

// 4 x 2 columns of 1 m, two cells of 0.5 m: the top cells have their centres at z = 0.75.
constexpr BoxChannel Box{.ni = 4, .nj = 2, .nk = 2, .length = 4.0, .width = 2.0, .depth = 1.0};

class OutputProfiles : public OutputTest {
protected:
    // Velocities that depend on the level only, so that every weighting gives the same profile.
    void BuildBox(const std::string& interpol)
    {
        BuildBoxChannel(Box);
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 1.0 + Czcenter[c], Cv[c] = 0.1 * Czcenter[c], Cw[c] = 0.0, Ck[c] = 0.01, Ceps[c] = 0.001;
            conc[0][c] = 0.002, conc[1][c] = 0.001;
        }
        OutputSwitches[0] = OutputSwitches[1] = 0;
        std::ofstream("interpol") << interpol;           // into the working directory of the case
    }
    static std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0)
    {
        char text[200];
        std::snprintf(text, sizeof text, format, a, b, c, d);
        return text;
    }
    // The weight of a cell whose centre lies (dx, dy) from the point.
    static double Weight(double dx, double dy) { return 1.0 / (std::hypot(dx, dy) + 1e-6); }
};

const char* const ProfileLines = "0.750000 1.750000 0.075000 0.000000 0.010000 0.001000\n"
                                 "0.250000 1.250000 0.025000 0.000000 0.010000 0.001000\n";

}  // namespace

// Mode 2: the four cells and weights of each point, then its profile from the top cell down.
TEST_F(OutputProfiles, ProfilesOfTheFixturePoints)
{
    BuildBox(Fixture("interpol_box"));
    OutputSwitches[10] = 2;
    ASSERT_FALSE(ExitCodeOf(WriteResults));
    const int g1 = BoxCell(Box, 3, 2, 2), s1 = BoxCell(Box, 3, 1, 2), w1 = BoxCell(Box, 2, 2, 2), sw1 = BoxCell(Box, 2, 1, 2);
    const int g2 = BoxCell(Box, 4, 1, 2), w2 = BoxCell(Box, 3, 1, 2);   // the south-east column: no s, no sw
    const std::string expected =
        "M 2.200000 1.300000 " + std::to_string(g1) + " " + std::to_string(s1) + " " + std::to_string(w1) + " " +
        std::to_string(sw1) + Format(" %lf %lf %lf %lf\n", Weight(0.3, 0.2), Weight(0.3, 0.8), Weight(0.7, 0.2), Weight(0.7, 0.8)) +
        ProfileLines + "M 3.600000 0.400000 " + std::to_string(g2) + " 0 " + std::to_string(w2) + " 0" +
        Format(" %lf %lf %lf %lf\n", Weight(0.1, 0.1), 0, Weight(1.1, 0.1), 0) + ProfileLines;
    EXPECT_EQ(expected, dir.Read("interres.000"));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Have read 3 M data sets from the interpol file\n")) << log;
    EXPECT_EQ(1, CountOf(log, "Warning: interpol point 3 (20000.000000, 0.000000) has no top cell within 10000 m; "
                              "no values are written for it\n"))
        << log;

    ASSERT_FALSE(ExitCodeOf(WriteResults));                 // the next call, the next number
    EXPECT_EQ(expected, dir.Read("interres.001"));
    EXPECT_EQ(1, CountOf(Log(), "Have read 3 M data sets"));
}

TEST_F(OutputProfiles, EachModeWritesItsLines)
{
    const struct { const char* what; int mode, code, interresMode; std::string text; } cases[] = {
        {"all modes 0", 0, 0, 0, ""},
        {"Z lines", 4, 0, 0, "Z 2.200000 1.300000 0.000000 1.000000\nZ 3.600000 0.400000 0.000000 1.000000\n"},
        {"N lines", 5, 0, 0, "N 2.200000 1.300000 1.751606\nN 3.600000 0.400000 0.000000\n"},
        {"C lines", 6, 0, 0,
         "C 2.200000 1.300000\n0.750000 2.000000e-03 1.000000e-03\n0.250000 2.000000e-03 1.000000e-03\n"
         "C 3.600000 0.400000\n0.750000 2.000000e-03 1.000000e-03\n0.250000 2.000000e-03 1.000000e-03\n"},
        {"code 16: no mode matches", 0, 16, 0, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ResetStore();
        Reset();
        WorkDir here;
        BuildBox(Fixture("interpol_box"));
        OutputSwitches[10] = k.mode, OutputCode = k.code, InterresMode = k.interresMode;
        ASSERT_FALSE(ExitCodeOf(WriteResults));
        EXPECT_EQ(k.text, here.Read("interres.000"));
    }
}

// Points across the channel at x = 2.5 m in a uniform flow of 1 m/s along it: 1 m2/s per point
// but the last; a single point gives no line.
TEST_F(OutputProfiles, CrossSectionDischarge)
{
    const struct { const char* interpol; const char* text; } cases[] = {
        {"M 2.5 0.2\nM 2.5 1.0\nM 2.5 1.8\n", "Q 2.500000 0.200000 1.000000\nQ 2.500000 1.000000 1.000000\n"},
        {"M 2.5 1.8\nM 2.5 0.2\n", "Q 2.500000 1.800000 1.000000\n"},
        {"M 2.5 1.0\n", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.interpol);
        ResetStore();
        Reset();
        WorkDir here;
        BuildBox(k.interpol);
        for (int c = 1; c <= NoCells; ++c) Cu[c] = 1.0, Cv[c] = 0.0;
        OutputCode = 14;
        ASSERT_FALSE(ExitCodeOf(WriteResults));
        EXPECT_EQ(k.text, here.Read("interres14"));
        EXPECT_TRUE(here.Exists("interres.000"));
    }
}

TEST_F(OutputProfiles, VerticalSectionsLoadInVtk)
{
    if (!VtkAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import vtk";
    const struct { int code; const char* file; const char* arrays; } cases[] = {
        {12, "ParaView2c.vtk", "array Velocities\n"},
        {16, "ParaView2cc.vtk", "array Concentrations_0\narray Concentrations_1\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        ResetStore();
        Reset();
        WorkDir here;
        BuildBox(Fixture("interpol_box"));
        OutputCode = k.code;
        ASSERT_FALSE(ExitCodeOf(WriteResults));
        const std::string file = here.Read(k.file);
        // NoLevels + 1 levels of the two points found, in two planes
        EXPECT_TRUE(Contains(file, "DIMENSIONS 4 2 2\nPOINTS 16 double\n0.000000 0.000000 1.000000\n"
                                   "0.000000 0.000000 0.750000\n0.000000 0.000000 0.250000\n"))
            << file;
        const VtkCheck check = CheckWithVtk(k.file);
        EXPECT_EQ(0, check.status) << check.report;
        EXPECT_TRUE(Contains(check.report, std::string("points 16\ncells 3\n") + k.arrays)) << check.report;
    }
}

TEST_F(OutputProfiles, InterpolIsFreeTextButPointsThatDoNotFitAreRefused)
{
    std::string limit, over;
    for (int n = 0; n < MaxInterpolPoints; ++n) limit += "M 1.0 1.0\n";
    over = limit + "M 2.0 2.0\n";
    const struct { std::string interpol; int code; const char* log; } cases[] = {
        {limit, 0, "Have read 10000 M data sets from the interpol file\n"},
        {over, 1, "Error in interpol: 10001 points, at most 10000 points are accepted\n"},
        // free text: an M that starts no point is passed over with a warning
        {"M 1.0 1.0\nM 2.0\nend\n", 0, "Warning: interpol, line 2: 'M' is not followed by the x and y of a point"},
        {"Measured verticals\nM 1.0 1.0\n", 0, "Have read 1 M data sets from the interpol file\n"},
        {"M 1.0 1.0\nM 2.0 nan\n", 1, "Error in the 'interpol' file, line 2: the point of an 'M' is not a finite"},
        {"M 1.0 1.0\nM inf 2.0\n", 1, "Error in the 'interpol' file, line 2: the point of an 'M' is not a finite"},
        {"M 1.0 1.0\nM 1e999 2.0\n", 1, "Error in the 'interpol' file, line 2: the point of an 'M'"},
        {"M 1.0 1.0\nM 2.0 -1e308\n", 1, "Error in the 'interpol' file, line 2: the point of an 'M'"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.log);
        ResetStore();
        Reset();
        WorkDir here;
        BuildBox(k.interpol);
        const auto code = ExitCodeOf(WriteResults);
        EXPECT_EQ(k.code, code.value_or(0));
        EXPECT_TRUE(Contains(here.Read("boogie.mpi1"), k.log)) << here.Read("boogie.mpi1");
        EXPECT_EQ(k.code == 0, here.Exists("interres.000"));
    }
}
