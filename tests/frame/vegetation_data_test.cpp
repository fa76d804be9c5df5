// The vegetation file vegdata and the drag it adds, on a channel of two columns of four cells.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/solver_setup.h"
#include "flow/turbulence_equations.h"
#include "frame/vegetation_data.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "physics/boundary.h"
#include "physics/boundary_sources.h"
#include "solver/equation_system.h"

// A test calls Build for a fresh grid and empty logs, then Read to write vegdata and run the
// reader, and checks Cveg, Cap, Csource or the messages. The reader both reads the file and
// applies the drag for the current Equation in one call, so Equation and the flow fields must be
// set between Build and Read. Since the file is read only once per store, a new file needs a new
// Build.
class Vegetation : public StoreTest {
protected:
    // Columns (2, 2) and (3, 2), cells 1..4 and 5..8 from the bed up, centres 0.125 .. 0.875 m,
    // bottom faces of 1.5 m2.
    const BoxChannel box{2, 1, 4, 3.0, 1.0, 1.0};

    void Build(void (*settings)() = nullptr)
    {
        // The order matters: the reset gives the defaults, settings then changes them, and the
        // grid is built last so that the vegetation arrays get the sizes that were asked for.
        ResetStore();
        VegetationMode = 1;
        if (settings) settings();
        BuildBoxChannel(box);
        Equation = 5;                    // no drag: only the read and the interpolation
        stime = 0.0;
        // Removes the messages of an earlier Build, which could otherwise satisfy a search in the
        // next case.
        std::remove("boogie.mpi1");
        std::remove("boogie");
    }
    // Returns the exit code if the reader ended the process, and no value if it came back
    // normally, hence the ASSERT_FALSE around successful reads.
    std::optional<int> Read(const std::string& text)
    {
        dir.Write("vegdata", text);
        return ExitCodeOf([] { ReadVegetationData(); });
    }
    // The centres of the column's four cells, as levels that the reader takes exactly.
    static std::string CentresOf(int firstCell)
    {
        std::string t;
        char v[40];
        for (int c = firstCell; c < firstCell + 4; ++c) {
            // Seventeen significant digits bring a double back unchanged, so a level can fall
            // exactly on a cell centre. The leading space is relied on when the first centre is
            // cut off below.
            std::snprintf(v, sizeof v, " %.17g", Czcenter[c]);
            t += v;
        }
        return t;
    }
    std::string Boogie() const { return dir.Read("boogie"); }
};

TEST_F(Vegetation, ValuesBetweenTheLevelsOfAColumn)
{
    Build();
    // Confirms the cell numbering that the Cveg indices below assume.
    ASSERT_EQ(1, int(ColumnLevels[2][2][0]));
    ASSERT_EQ(5, int(ColumnLevels[3][2][0]));
    // Column (2, 2): levels 0.2 and the centres of cells 2..4; column (3, 2): 0, 0.25, 0.5, 1.
    const std::string first = "V 2 2 0.2" + CentresOf(1).substr(CentresOf(1).find(' ', 1)) + " 10 20 30 40\n";
    // Searching from position 1 finds the second space, so the centre of cell 1 is dropped and 0.2
    // takes its place among the four levels.
    ASSERT_FALSE(Read(first + "V 3 2 0 0.25 0.5 1.0 0 4 8 16\n")) << Boogie();
    EXPECT_DOUBLE_EQ(10.0, Cveg[1]);                     // below the first level
    EXPECT_DOUBLE_EQ(20.0, Cveg[2]);                     // on an interior level
    EXPECT_DOUBLE_EQ(30.0, Cveg[3]);
    // The top level itself counts as above the vegetation: the value 40 given there is not used,
    // although the centre of cell 4 lies exactly on it.
    EXPECT_DOUBLE_EQ(0.0, Cveg[4]);                      // on the top level
    EXPECT_NEAR(2.0, Cveg[5], 1e-12);                    // halfway between 0 and 0.25
    EXPECT_NEAR(10.0, Cveg[7], 1e-12);                   // 0.625: three quarters of 8, one of 16
    // The centre 0.875 lies three quarters of the way from 0.5 to 1, which gives 0.25 * 8 + 0.75 *
    // 16 = 14.
    EXPECT_NEAR(14.0, Cveg[8], 1e-12);
}

TEST_F(Vegetation, TimeWeightBetweenTwoStepsAndAfterTheLast)
{
    // The number of times must be set before the grid is built and has to agree with the U line,
    // which ends in 2.
    Build([] { NoVegTimes = 2; });
    ASSERT_FALSE(Read("U 1 4 2\nT 100\nV 2 2 2 3 4 5 10 10 10 10\nT 200\nV 2 2 2 3 4 5 50 50 50 50\n")) << Log();
    // Between T 100 and T 200 the value is linear in time: at 125 it is 10 + 0.25 * (50 - 10) =
    // 20. Outside the two times the nearest step holds. Cell 1 lies below the first level, 2, so
    // it takes the first value and height plays no part.
    const struct { double time, value; } cases[] = {{150.0, 30.0}, {125.0, 20.0}, {200.0, 50.0}, {900.0, 50.0},
                                                    {100.0, 10.0}, {0.0, 10.0}};   // before the first: step 0
    for (const auto& k : cases) {
        SCOPED_TRACE(k.time);
        stime = k.time;
        // The file has been read already, so these calls only interpolate for the new time.
        ReadVegetationData();
        EXPECT_NEAR(k.value, Cveg[1], 1e-9);
    }
}

TEST_F(Vegetation, DragOnCapOrSource)
{
    // Mode 1 puts the drag on the diagonal Cap, mode 2 on the source. Mode 2 leaves W alone, and
    // the k equation gets no drag.
    const struct {
        const char* what;
        int mode, equation;
        const char* letter;
        bool onCap, onSource;
    } cases[] = {
        {"F 115 1 on U", 1, 1, "V", true, false},     {"F 115 1 on W", 1, 3, "V", true, false},
        {"F 115 2 on U", 2, 1, "V", false, true},     {"F 115 2 on V", 2, 2, "V", false, true},     {"F 115 2 on W: nothing", 2, 3, "V", false, false},
        {"F 115 1 on k: nothing", 1, 5, "V", false, false}, {"area form", 1, 2, "A", true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Build();
        VegetationMode = k.mode;
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 0.5;
            // A negative velocity separates u * |u| from u * u: with -2.0 the source must grow by
            // 4 * d, against the flow direction.
            Cv[c] = -2.0;
            Cw[c] = 0.1;
            Cap[c] = 1.0;
            Csource[c] = 3.0;
        }
        // Set after Build, which selects equation 5, and before Read, which already applies the
        // drag.
        Equation = k.equation;
        ASSERT_FALSE(Read(std::string(k.letter) + " 2 2 2 3 4 5 0.7 0.7 0.7 0.7\n"));
        const double u = k.equation == 1 ? 0.5 : k.equation == 2 ? -2.0 : 0.1;
        for (int c = 1; c <= 4; ++c) {
            double d = 1000.0 * Ckdist[c] * 0.7;
            // The area form multiplies by the bottom face of the cell, 1.5 m2 in this channel.
            if (*k.letter == 'A') d *= Farea[Csurfb[c]];
            EXPECT_NEAR(k.onCap ? 1.0 + d * std::fabs(u) : 1.0, Cap[c], 1e-9) << "cell " << c;
            EXPECT_NEAR(k.onSource ? 3.0 - d * u * std::fabs(u) : 3.0, Csource[c], 1e-9) << "cell " << c;
        }
        EXPECT_DOUBLE_EQ(1.0, Cap[5]);                   // no vegetation in column (3, 2)
    }
}

TEST_F(Vegetation, OneVDataSetSwitchesTheAreaFormOff)
{
    Build();
    Equation = 1;
    for (int c = 1; c <= NoCells; ++c) Cu[c] = 1.0, Cap[c] = 0.0;
    // The V set has the same values as the A sets and names column (0, 0), yet it must change the
    // result in column (2, 2). Only the factor 1.5 tells the two forms apart: 1000 * Ckdist[1]
    // without it, 1.5 times as much with it.
    ASSERT_FALSE(Read("A 2 2 2 3 4 5 1 1 1 1\nA 3 2 2 3 4 5 1 1 1 1\nV 0 0 2 3 4 5 1 1 1 1\n"));
    EXPECT_NEAR(1000.0 * Ckdist[1], Cap[1], 1e-9);
    EXPECT_DOUBLE_EQ(1.5, Farea[Csurfb[1]]);             // the area would have shown
}

TEST_F(Vegetation, FileIsReadOnceAndReportedWithF1D)
{
    Build([] { DebugLetter = 'D'; });
    // The text ends directly after the last number, so the reader must also accept a file without
    // a final newline. The later V set replaces the C values in column (3, 2).
    ASSERT_FALSE(Read("T 0 A 2 2 2 3 4 5 1 1 1 1\nC 3 2 2 3 4 5 8 8 8 8\nV 3 2 2 3 4 5 6 6 6 6"));
    EXPECT_TRUE(Contains(Log(), "Have read 2 data sets from vegdata file\nLast parameters: V 3 2\n")) << Log();
    EXPECT_DOUBLE_EQ(6.0, Cveg[5]);
    // A missing file ends the process with -4, so a normal return after this shows that the file
    // was not opened again.
    std::remove("vegdata");
    ASSERT_FALSE(ExitCodeOf([] { ReadVegetationData(); }));   // no second read
    EXPECT_DOUBLE_EQ(6.0, Cveg[5]);
}

TEST_F(Vegetation, F1DReportsValuesFarOutOfRange)
{
    Build([] { DebugLetter = 'D'; });
    // The values are only reported, not refused: the read has to finish normally.
    ASSERT_FALSE(Read("V 2 2 2 3 4 5 2e6 2e6 2e6 2e6\n"));
    EXPECT_TRUE(Contains(Log(), "Error in setting porosity: value (1) = 2.000000e+06 \ni=2,j=2,b=1,nx=4,ny=3,iTime=0\n"
                                "midt = 1.000000e+00,\nBveg[b][iTime][0][0] = 2.000000e+00,Bveg[b][iTime][1][0] = "
                                "2.000000e+06\n"))
        << Log();
    EXPECT_FALSE(Contains(Log(), "value (5)"));
}

TEST_F(Vegetation, FewerLevelsThanF201IsReportedAndReadingGoesOn)
{
    Build();
    // The fourth level stays 0, which still rises above the three negative ones.
    ASSERT_FALSE(Read("V 2 2 -3 -2 -1 - 5 6 7 8\nV 3 2 2 3 4 5 6 6 6 6\n"));
    // Too few levels give a message in boogie but no exit code, unlike too few values, which end
    // the process with -8. That the next data set is still used shows in cell 5.
    EXPECT_EQ("Error for cell (2,2) at time 1\nHave not read sufficient number of levels\n", Boogie());
    EXPECT_DOUBLE_EQ(6.0, Cveg[5]);
}

TEST_F(Vegetation, BadFilesEndTheProcess)
{
    const std::string four = " 2 3 4 5 1 1 1 1\n";
    // Each case is broken in a single way and expects its own code and message. Numbers that
    // cannot be accepted end with 1, the other errors with codes from -4 to -8.
    const struct {
        const char* what;
        std::string text;
        void (*settings)();
        int code;
        std::string boogie, log;     // parts of the shared and the process log
    } cases[] = {
        {"U differs from F 201", "U 1 4 2\n", nullptr, -5,
         "Error in Vegdata file: U data set does not correspond with F 201 data set in control file\n", ""},
        {"more T than F 201", "T 0\nV 2 2" + four + "T 100\nV 2 2" + four, nullptr, -4, "",
         "Error in Vegdata file: number of time steps is larger than what is given on the F 201 data set\n"},
        {"a C number not read", "C 2 2 1 2 3\n", nullptr, -7,
         "Error in Vegdata file, line i=2, j=2, timestep=0, var=0, level=3\n", ""},
        {"fewer values than levels", "V 2 2 2 3 4 5 1 1\n", nullptr, -8,
         "Error for cell (2,2) at time 1\nHave not read sufficient number of vegparam values\n", ""},
        {"levels not rising", "V 3 2 0 1 1 3 5 6 7 8\n", nullptr, -8,
         "Error for cell (3,2) at time 1\nLevels must be given in rising order\nLev[1] = 1.000000, Lev[2] = 1.000000\n",
         ""},
        {"U missing", "V 2 2 1 2 3 5 6 7\n", [] { NoVegLevels = 3; }, -6, "",
         "Error in Vegdata file, U data set is missing\n"},
        {"T count below F 201", "U 1 4 2\nT 0\nV 2 2" + four, [] { NoVegTimes = 2; }, -8, "",
         "Error in vegdata file: 1 time steps given, while the\nF 201 data set in the control file specifies 2 data sets\n"},
        {"A column outside the grid", "A 6 2" + four, nullptr, -4, "",
         "Error in Vegdata file: the A data set names column i = 6, j = 2, accepted 0 to 5 and 0 to 4\n"},
        {"C column outside the grid", "C 2 -1" + four, nullptr, -4, "", "the C data set names column i = 2, j = -1"},
        {"F 201 beyond the column buffers", "", [] { NoVegLevels = 23; }, -4, "",
         "Error for F 201 in control: 23 vegetation levels, vegdata columns hold at most 22\n"},
        // values that are not finite numbers within 1e30 are refused naming the line
        {"a nan level", "V 2 2 2 3 nan 5 1 1 1 1\n", nullptr, 1, "",
         "Error in the 'vegdata' file, line 1: 'nan' is not a number that can be read"},
        {"a level beyond 1e30", "V 2 2 2 3 4 5\n1 1 1e999 1\n", nullptr, 1, "",
         "Error in the 'vegdata' file, line 2: '1e999' is not a number that can be read"},
        {"an infinite time", "T -inf\n", nullptr, 1, "", "Error in the 'vegdata' file, line 1: '-inf' is not a number"},
        {"a column beyond 32 bits", "V 4294967298 2" + four, nullptr, 1, "",
         "Error in the 'vegdata' file, line 1: '4294967298' is out of range for an integer\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Build(k.settings);
        // A marker in the second time entry. In the case with two T sets and room for one, the
        // reader has to stop before it stores the second time here.
        VegTimes[1] = -1.0;
        EXPECT_EQ(k.code, Read(k.text));
        EXPECT_TRUE(Contains(Boogie(), k.boogie)) << Boogie();
        // The search text is k.log followed by k.boogie, so a message expected in boogie must
        // appear in the process log too.
        EXPECT_TRUE(Contains(Log(), k.log + k.boogie)) << Log();
        EXPECT_DOUBLE_EQ(-1.0, VegTimes[1]);             // nothing past the time steps of F 201
    }

    Build();
    std::remove("vegdata");
    // Build left the file unread, so the reader has to open it and finds none.
    EXPECT_EQ(-4, ExitCodeOf([] { ReadVegetationData(); }));
    EXPECT_TRUE(Contains(Log(), "Error: cannot open the vegdata file that F 115 1 asks for\n"));
}

// The momentum sources and the turbulence step call the reader: the first call reads the file,
// the momentum equations get the drag, k and epsilon none.
TEST_F(Vegetation, MomentumSourcesAndTurbulenceStepCallIt)
{
    // Used twice, because Build also clears the mark that the file has been read. vegdata itself
    // stays in place, so the turbulence step below reads the same file anew.
    const auto prepare = [this] {
        Build();
        FirstCell = FirstSurface = 1;
        LastCell = NoCells;
        LastSurface = NoSurfaces;
        for (int c = 0; c <= NoCells; ++c) Cu[c] = 1.0, Croughness[c] = 0.05, Ck[c] = 1e-3, Ceps[c] = 1e-4;
        ResidualNorm[5] = 1.0;
        WorkingRelaxation[5] = 0.5;
    };
    prepare();
    dir.Write("vegdata", "V 2 2 2 3 4 5 0.5 0.5 0.5 0.5\n");

    Equation = 1;
    const auto assemble = [] {
        // Must be a named object: a temporary would be destroyed before the sources are applied.
        const SolvedVariable solved(Cu);
        // Cleared on every run, so that the two assemblies can be compared.
        for (int c = 0; c <= NoCells; ++c) Cap[c] = Csource[c] = 0.0;
        ApplyBoundaryConditionsAndSources();
    };
    // The first run without vegetation gives the reference, and the copy is needed because the
    // second run overwrites Cap. The difference is then the drag alone: 1000 * Ckdist[2] * 0.5
    // with velocity 1, and nothing in cell 6 of the bare column.
    VegetationMode = 0;
    ASSERT_FALSE(ExitCodeOf(assemble));
    std::vector<double> without(Cap, Cap + NoCells + 1);
    VegetationMode = 1;
    ASSERT_FALSE(ExitCodeOf(assemble));
    EXPECT_EQ(1, VegdataRead);
    EXPECT_NEAR(without[2] + 1000.0 * Ckdist[2] * 0.5, Cap[2], 1e-9);
    EXPECT_DOUBLE_EQ(without[6], Cap[6]);

    prepare();
    ASSERT_FALSE(ExitCodeOf([] { SolveTurbulenceEquation(5); })) << Log();
    // The file was read from within the turbulence step, as nothing else called the reader after
    // prepare.
    EXPECT_EQ(1, VegdataRead);
    EXPECT_DOUBLE_EQ(0.5, Cveg[2]);
}
