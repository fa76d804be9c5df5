// Task S in whole runs: a trench across a straight channel fills with the fine sand that the flow
// brings, within what settles and with the mass accounted to the last kilogram; and the example
// channel's sediment case ends with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"
#include "output/result_file.h"
#include "physics/boundary.h"
#include "sediment/bed_concentration_rijn.h"
#include "sediment/morphology_loop.h"
#include "sediment/sediment_accounts.h"

namespace {

// The channel: 80 columns of 0.25 m along x, two of 0.25 m across; water surface at 0.7 m, bed at
// 0.2 m except the trench between x = 6 and 13 m (0.2 m deeper, slopes 1:5). The grid generator
// cuts the columns at the fixed levels of G 3, every 0.1 m from 0 to 0.7 m (a bed between two
// levels drops to the lower one): 5 cells in the reach, 7 in the trench, the slopes in two steps.
constexpr int TrenchColumns = 80;
constexpr int TrenchRows = 2;
constexpr double TrenchDx = 0.25, TrenchDy = 0.25;

double TrenchBed(double x, double reach)
{
    if (x <= 6.0 || x >= 13.0) return reach;
    if (x < 7.0) return reach - reach * (x - 6.0);
    if (x > 12.0) return reach - reach * (13.0 - x);
    return 0.0;
}

// `reach`: the bed level outside the trench, m.
std::string TrenchGridFile(double reach = 0.2)
{
    const int ni = TrenchColumns, nj = TrenchRows, nk = 7;   // cells of the deepest column
    const int cells = ni * nj * nk;
    const int surfaces = (ni + 1) * nj * nk + ni * (nj + 1) * nk + ni * nj * (nk + 1);
    const int points = (ni + 1) * (nj + 1) * (nk + 1);
    char line[256];
    std::string s;
    std::snprintf(line, sizeof line, "4 %d %d 1 0 0 0 %d\n", cells, surfaces, points);
    s += line;
    std::snprintf(line, sizeof line, "2 %d 2 %d 0 1 %d 0 0 0 1 %d 1 %d 1 %d 0 0.500000 0.500000\n", ni + 1, nj + 1,
                  nk, cells, surfaces, points);
    s += line;
    const double length = ni * TrenchDx;
    // the inflow group at x = 0 and the outflow group at the end, by the centres of their columns
    for (const double x : {0.0, length}) {
        std::snprintf(line, sizeof line, "%d 0 0 1 6 0 %d 0.000000 0.000000\n\n", x == 0.0 ? 1 : 0, nj);
        s += line;
        for (int j = 0; j < nj; ++j) {
            std::snprintf(line, sizeof line, "%f %f\n", x, (j + 0.5) * TrenchDy);
            s += line;
        }
    }
    for (int g = 3; g <= 9; ++g) s += "1 0 0 1 151 0 0 0.000000 0.000000\n\n";
    for (int k = 0; k < 10; ++k) s += "0 0 0.000000 \n";
    for (int i = 1; i <= ni + 1; ++i)
        for (int j = 1; j <= nj + 1; ++j) {
            const int bottom = i > 1 && j > 1 ? 1 + nk * ((i - 2) + ni * (j - 2)) : 0;
            const double x = (i - 1) * TrenchDx;
            std::snprintf(line, sizeof line, "%d %f 0.700000 %f %f \n", bottom, TrenchBed(x, reach), x,
                          (j - 1) * TrenchDy);
            s += line;
        }
    return s;
}

// The example channel's turbulence settings on the trench channel, 0.125 m3/s (0.5 m/s upstream).
// F 200 2 gives the inflow k and epsilon that the defaults take (0.0025 u^2 and 0.8 k sqrt(k / A))
// with residual norms of a tenth of the default ones: the sand that the flow's continuity defect
// makes in the concentration equation falls from 3e-6 of the inflow over the run to 5e-8.
std::string TrenchControl(const std::string& tasks, const std::string& extra)
{
    return "T trench across a straight channel\n"
           "G 1 82 4 8 1\n"
           "G 3 0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7\n"
           "W 1 50 1 0.7\n"
           "F 237 1 0.125\n"
           "F 237 2 0.125\n"
           "F 16 0.01\n"
           "F 200 2 6.25e-4 2.5e-5 6.25 12.5\n"
           "F 2 " + tasks + "\n" + extra;
}

constexpr double FallSpeed = 0.01;       // m/s, fine sand of 0.1 mm
const char* const SedimentSettings = "S 1 0.0001 0.01\nN 0 1 1.0\nF 37 2\nF 64 30\nF 68 2\nF 33 20.0 5\nK 1 100\n"
                                     "F 4 0.5 400 0.01\nF 1 D\nM 1 1 0.0\n";

class TrenchRun : public StoreTest {
protected:
    std::optional<int> Run(const std::string& control, int (*readR)() = nullptr)
    {
        return RunAllTasks(control, TrenchGridFile(reachBed), readR);
    }
    double reachBed = 0.2;               // bed level outside the trench, m
};

double ColumnX(int b) { return (Bkooi[b] - 1.5) * TrenchDx; }
bool InTrench(int b) { return ColumnX(b) > 6.0 && ColumnX(b) < 13.0; }

// After the flow is read back: the inflow concentration of group 1 is the bed concentration of the
// upstream reach (the columns at x = 3 m). Uniform over the depth it carries more than the
// equilibrium profile (2.5 times its flux-weighted mean), so the upstream reach fills too: its
// adaptation length, h U / w_s, is about 22 m against its 6 m.
int ReadFlowThenMatchInflow()
{
    const int result = readres();
    CheckBedConcentrationSettings();
    concRijn();
    const int b = pointbed[2 + int(3.0 / TrenchDx)][2];
    InflowConcentration[1].value[1] = Bconc[1][b];
    return result;
}

TEST_F(TrenchRun, TrenchFillsWithinWhatSettlesAndTheMassBalances)
{
    ASSERT_EQ(std::nullopt, Run(TrenchControl("UWM", ""))) << Log();
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Log();
    ASSERT_TRUE(dir.Exists("result"));

    ASSERT_EQ(std::nullopt, Run(TrenchControl("URS", SedimentSettings), ReadFlowThenMatchInflow)) << Log();
    ASSERT_TRUE(Contains(Log(), "Total change in bed levels: ")) << Log();
    EXPECT_NEAR(100 * 20.0, stime, 1e-9);

    // bed change of the whole run per column, from the quarter-node accumulation of NodePlanes[1]
    double trenchRise = 0.0, upstreamLargest = 0.0;
    int trenchColumns = 0;
    for (int b = 1; b <= NoBedCells; ++b) {
        const int i = Bkooi[b], j = Bkooj[b];
        const double rise = 0.25 * (NodePlanes[1][i][j] + NodePlanes[1][i - 1][j] + NodePlanes[1][i][j - 1] +
                                    NodePlanes[1][i - 1][j - 1]);
        const int bottom = Bcellt[b];
        const double bed = Czcenter[bottom] - Ckdist[bottom];   // the generated grid keeps the trench
        if (ColumnX(b) > 7.0 && ColumnX(b) < 12.0) {
            EXPECT_NEAR(0.0, bed, 1e-9) << "column " << i;
        } else if (ColumnX(b) < 6.0) {
            EXPECT_NEAR(0.2, bed, 1e-9) << "column " << i;
        }
        if (InTrench(b)) {
            EXPECT_GT(rise, 0.0) << "column " << i;
            trenchRise += rise;
            ++trenchColumns;
            // the last step: the bed rises, by at most what settles at the bottom cell
            const double settles = FallSpeed * conc[1][Bcellt[b]] / SolidFraction;
            EXPECT_GT(Bedmove[b] / TimeStep, 0.0) << "column " << i;
            EXPECT_LE(Bedmove[b] / TimeStep, settles * (1.0 + 1e-9)) << "column " << i;
        } else if (ColumnX(b) > 1.0 && ColumnX(b) < 5.0) {
            upstreamLargest = std::max(upstreamLargest, std::fabs(rise));
        }
    }
    ASSERT_GT(trenchColumns, 20);
    trenchRise /= trenchColumns;
    // 0.048 m against 0.025 m: the upstream reach takes the excess of the uniform inflow profile
    EXPECT_GT(trenchRise, 1.5 * upstreamLargest) << trenchRise << " " << upstreamLargest;

    // mass: what came in and did not leave is in suspension or in the bed, up to the source that the
    // flow's continuity defect makes in the concentration equation (5e-8 of the inflow)
    const double in = InflowMass;
    ASSERT_GT(in, 0.0);
    EXPECT_NEAR(in - OutflowMass - SuspendedMass2[1], BedChangeMass, 1e-6 * in);
    const double d1 = InflowMassSize[1] - OutflowMassSize[1] - SuspendedMass2[1] - BedLayerMassChange[1];
    const double d2 = InflowMassSize[1] - OutflowMassSize[1] - SuspendedMass2[1] - BedChangeSize[1] * SedimentDensity;
    EXPECT_LT(std::fabs(d1), 1e-6 * in);
    EXPECT_LT(std::fabs(d2), 1e-6 * in);
}

// The trench channel on the grid of F 137, whose columns take as many cells as their depth asks
// for: the top cells of the shallower columns face several cells of the deeper ones at the trench
// slopes. In still water with a constant eddy viscosity (k and epsilon held, no groups' flow) a
// cloud of sand (one size, or two on the per-size equations) over the upstream half settles and
// spreads through those faces; task S with F 37 1 changes the bed through TSC1, and what left the
// suspension is in the bed, to 1e-6.
TEST_F(TrenchRun, SeveralNeighboursOnASideCloseTheMassBalance)
{
    for (const int sizes : {1, 2}) {
        SCOPED_TRACE(sizes);
        std::string control = TrenchControl("U", std::string("F 137 1\nF 10 X\n") + SedimentSettings);
        control.replace(control.find("F 37 2"), 6, "F 37 1");
        control.replace(control.find("K 1 100"), 7, "K 1 20");
        if (sizes == 2) {
            control.replace(control.find("N 0 1 1.0"), 9, "N 0 1 0.5\nN 0 2 0.5\nS 2 0.00005 0.005\nF 79 0 2");
            control += "M 1 2 0.0\n";
        }
        for (const char* group : {"F 237 1 0.125\n", "F 237 2 0.125\n"}) control.erase(control.find(group), 14);
        reachBed = 0.62;                 // shallow reach: two cells beside the deeper slopes and trench
        ASSERT_EQ(std::nullopt, Run(control)) << Log();
        int listed = 0;                  // cells whose side faces several cells
        for (int c = 1; c <= NoCells; ++c) listed += CnoE[c] + CnoW[c] + CnoN[c] + CnoS[c] > 0 ? 1 : 0;
        double start = 0.0;
        for (int c = 1; c <= NoCells; ++c) {
            Ck[c] = 1e-3, Ceps[c] = 1e-5;
            for (int s = 1; s <= sizes; ++s) {
                conc[s][c] = Cxcenter[c] < 10.0 ? 1e-4 / s : 0.0;
                start += conc[s][c] * Volume[c] * 1000.0 * SedimentDensity;
            }
        }
        InMorphologyTask = 1;
        ASSERT_EQ(std::nullopt, ExitCodeOf([] { morphology_tsc(); })) << Log();
        double end = 0.0;
        for (int s = 1; s <= sizes; ++s) end += SuspendedMass2[s];
        std::printf("%d sizes, cells with several neighbours on a side %d of %d; suspended %.8g kg at the start, "
                    "%.8g kg at the end, bed change %.8g kg, defect %.3g kg\n", sizes, listed, NoCells, start, end,
                    BedChangeMass, start - end - BedChangeMass);
        EXPECT_GT(listed, 0);
        EXPECT_EQ(0.0, InflowMass);
        EXPECT_EQ(0.0, OutflowMass);
        ASSERT_GT(BedChangeMass, 0.5 * start);
        EXPECT_NEAR(start - end, BedChangeMass, 1e-6 * BedChangeMass);
    }
}

}  // namespace

namespace {

std::string ExampleFile(const char* example, const char* name)
{
    return ReadWholeFile(std::filesystem::path(FLUMO_EXAMPLES) / example / name);
}

TEST(MorphologyProgram, ExampleSedimentCaseEndsWithStatusZero)
{
    const std::string unstruc = ExampleFile("channel", "unstruc");
    const FlumoRun flow = RunFlumo({{"control", ExampleFile("channel", "control")}, {"unstruc", unstruc}});
    ASSERT_EQ(0, flow.status) << flow.File("boogie.mpi1");
    const FlumoRun run = RunFlumo({{"control", ExampleFile("channel_sediment", "control")},
                                   {"unstruc", unstruc},
                                   {"result", flow.File("result")}});
    EXPECT_EQ(0, run.status) << run.File("boogie.mpi1");
    const std::string log = run.File("boogie.mpi1");
    EXPECT_NE(std::string::npos, log.find("Time: 200.000000 seconds\n"));
    EXPECT_NE(std::string::npos, log.find("Total change in bed levels: "));
}

// Task S with each column flow driver, one step on the example channel's layered grid: the loop
// reads no node outside the structured tables (the column blocks lie outside the grid blocks it
// changes) and ends as the flow-held case does.
TEST(MorphologyProgram, ColumnFlowDriversRunTheLoopToItsEnd)
{
    std::string control = ExampleFile("channel_sediment", "control");
    for (const char* line : {"F 64 30\n", "F 68 2\n", "K 1 20\n", "F 2 URS\n"})
        control.erase(control.find(line), std::strlen(line));
    for (const int driver : {1, 3, 4, 10}) {
        SCOPED_TRACE(driver);
        const FlumoRun run = RunFlumo({{"control", control + "F 64 2\nF 68 " + std::to_string(driver) + "\nK 1 1\nF 2 US\n"},
                                       {"unstruc", ExampleFile("channel", "unstruc")}});
        const std::string log = run.File("boogie.mpi1");
        EXPECT_EQ(0, run.status) << log << run.errors;
        EXPECT_NE(std::string::npos, log.find("Total change in bed levels: ")) << log;
    }
}

}  // namespace
