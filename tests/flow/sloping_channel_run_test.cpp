// Whole runs of examples/sloping-channel on a coarser grid (30 x 3 columns of 6 layers, the
// fixture unstruc_v4_sloping_30x3x6): the program moves the surface and regenerates the grid
// through its generator (F 64 2) until the flow is uniform at the normal depth of 0.50 m, the
// regenerating conveyance levels reach that depth too, a transient restart with F 36 50 keeps the
// water volume, and the continuity methods 5 and 6 are refused in a steady run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "helpers/run_flumo.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"

namespace {

// The node records of the column data of an unstruc file written by task H, the only lines of five
// numbers: bottom cell, bed, water level, x, y.
std::vector<std::array<double, 5>> NodeRecords(const std::string& unstruc)
{
    std::vector<std::array<double, 5>> nodes;
    std::istringstream in(unstruc);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double v[6];
        int n = 0;
        while (n < 6 && fields >> v[n]) ++n;
        if (n == 5) nodes.push_back({v[0], v[1], v[2], v[3], v[4]});
    }
    return nodes;
}

// Mean node depth (water level - bed) of every node line x.
std::map<double, double> NodeLineDepths(const std::string& unstruc)
{
    std::map<double, double> sum, count;
    for (const auto& v : NodeRecords(unstruc)) {
        sum[v[3]] += v[2] - v[1];
        count[v[3]] += 1.0;
    }
    for (auto& [x, s] : sum) s /= count[x];
    return sum;
}

// Water volume of the grid of an unstruc file written by task H, m3: per column of four nodes its
// plan area times the mean node depth.
double WaterVolume(const std::string& unstruc)
{
    std::map<std::pair<long, long>, double> depth;   // node at (x, y) in mm
    std::set<long> xs, ys;
    for (const auto& v : NodeRecords(unstruc)) {
        const long x = std::lround(v[3] * 1000.0), y = std::lround(v[4] * 1000.0);
        depth[{x, y}] = v[2] - v[1];
        xs.insert(x), ys.insert(y);
    }
    double volume = 0.0;
    for (auto x = xs.begin(); std::next(x) != xs.end(); ++x)
        for (auto y = ys.begin(); std::next(y) != ys.end(); ++y) {
            const long x2 = *std::next(x), y2 = *std::next(y);
            double sum = 0.0;
            for (const auto& node : {std::pair{*x, *y}, std::pair{x2, *y}, std::pair{x2, y2}, std::pair{*x, y2}})
                sum += depth.count(node) ? depth.at(node) : 0.0;
            volume += 1e-6 * double(x2 - *x) * double(y2 - *y) * sum / 4.0;
        }
    return volume;
}

// The coarse sloping channel with the control lines `edit` changed; with `backwater` its water
// surface starts horizontal at 0.75 m, the outlet level, for a backwater curve on the mild slope.
std::map<std::string, std::string> CoarseChannel(std::map<std::string, std::string> edit, bool backwater)
{
    edit.insert({{"G 1 62 5 13 1", "G 1 32 5 7 1"},
                 {"G 3 0.0 0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.45 0.5 0.55 0.6", "G 3 0.0 0.05 0.1 0.15 0.2 0.25 0.3"},
                 {"G 6 1429 0 0 0.1 0.01", "G 6 355 0 0 0.1 0.01"}});
    auto files = ExampleFiles("sloping-channel", edit);
    std::string grid = ReadWholeFile(std::filesystem::path(FLUMO_FIXTURES) / "unstruc_v4_sloping_30x3x6");
    if (backwater)
        for (std::size_t at = 0; (at = grid.find(" 0.500000 ", at)) != std::string::npos;) grid.replace(at, 10, " 0.750000 ");
    files["unstruc"] = grid;
    return files;
}

// The six residuals of the log line "Iter: n, Resid: ..." of iteration n (empty when missing).
std::vector<double> ResidualsOfIteration(const std::string& log, int n)
{
    const std::string key = "Iter: " + std::to_string(n) + ", Resid:";
    const std::size_t at = log.find(key);
    std::vector<double> r;
    if (at == std::string::npos) return r;
    std::istringstream in(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
    for (double v; in >> v;) r.push_back(v);
    return r;
}

}  // namespace

// Methods 5 and 6 change the levels by the continuity of a time step; a steady run with them is
// refused at the first surface update, naming F 36 and the steady methods, and no level moved.
TEST(SlopingChannelRun, SteadyContinuityMethodsAreRefused)
{
    for (const char* method : {"F 36 5", "F 36 6"}) {
        SCOPED_TRACE(method);
        auto files = CoarseChannel({{"F 36 2", method}, {"F 105 50", "F 105 5"}, {"F 2 UWMH", "F 2 UWH\nK 1 60"}}, true);
        const FlumoRun run = RunFlumo(files);
        EXPECT_EQ(1, run.status);
        const std::string log = run.File("boogie.mpi1");
        EXPECT_TRUE(Contains(log, std::string("Error for F 36 in control: method ") + method[5] +
                                      " changes the water levels by the continuity of a time step, and the run is "
                                      "steady (F 33 time step 1e-20); give a time step in F 33, or move the surface "
                                      "of a steady run with F 36 2, 4, 7, 8 or 9\n"))
            << log;
        EXPECT_FALSE(Contains(log, "Regenerating mesh"));
        EXPECT_EQ(files["unstruc"], run.File("unstruc"));   // every node level where it started
    }
}

// A transient restart of the steady channel in 40 steps of 0.05 s with the block-wise level change
// of F 36 50, inflow and outflow 0.4115 m3/s, with the example's multigrid correction of p': the
// water volume stays what it was and the flow stays near the steady one (residuals of the last step
// below 0.05; without the surface storage on the diagonal of p' they grow to 1e9 over the steps).
TEST(SlopingChannelRun, BlockWiseLevelChangeKeepsTheVolume)
{
    const FlumoRun steady = RunFlumo(CoarseChannel({{"F 2 UWMH", "F 2 UWH"}}, false));
    ASSERT_EQ(0, steady.status) << steady.errors;
    auto files = CoarseChannel({{"F 36 2", "F 36 50\nF 33 0.05 10\nF 179 0 0"},
                                {"F 105 50", "F 105 1"},
                                {"F 2 UWMH", "F 2 URWH\nK 1 40"}},
                               false);
    files["unstruc"] = steady.File("unstruc");
    files["result"] = steady.File("result");
    const FlumoRun run = RunFlumo(files);
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_EQ(40, CountOf(run.File("boogie.mpi1"), "Regenerating mesh from surface computation, cells: 540 540\n"));
    const std::vector<double> last = ResidualsOfIteration(run.File("boogie.mpi1"), 40);
    ASSERT_EQ(6u, last.size());
    for (double r : last) EXPECT_LT(r, 0.05);
    const double before = WaterVolume(steady.File("unstruc")), after = WaterVolume(run.File("unstruc"));
    EXPECT_NEAR(before, after, 0.005 * before);
    std::printf("F 36 50, 40 steps of 0.05 s: water volume %.4f m3 before, %.4f m3 after (%+.3f %%)\n", before,
                after, 100.0 * (after - before) / before);
}

// The regenerating update (F 323 1) with the conveyance levels of method 9 settles at the normal
// depth as method 9 does without it: the conveyance takes the friction of the bed roughness
// ks = 0.05 m when no W 1 is given.
TEST(SlopingChannelRun, RegeneratingConveyanceLevelsReachTheNormalDepth)
{
    const FlumoRun run = RunFlumo(CoarseChannel({{"F 36 2", "F 36 9\nF 323 1"}, {"F 2 UWMH", "F 2 UWH"}}, false));
    ASSERT_EQ(0, run.status) << run.errors;
    EXPECT_TRUE(Contains(run.File("boogie.mpi1"), "Solution converged\n"));
    const std::map<double, double> depth = NodeLineDepths(run.File("unstruc"));
    ASSERT_EQ(31u, depth.size());
    for (const auto& [x, d] : depth) EXPECT_NEAR(0.50, d, 0.03 * 0.50) << "x = " << x << " m";
    std::printf("F 323 1 with F 36 9: depths at x = 0, 75, 125 m: %.4f %.4f %.4f m (normal 0.50 m)\n", depth.at(0.0),
                depth.at(75.0), depth.at(125.0));
}

TEST(SlopingChannelRun, SurfaceMovesThroughTheGeneratorToTheNormalDepth)
{
    auto files = ExampleFiles("sloping-channel", {{"G 1 62 5 13 1", "G 1 32 5 7 1"},
                                                  {"G 3 0.0 0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.45 0.5 0.55 0.6",
                                                   "G 3 0.0 0.05 0.1 0.15 0.2 0.25 0.3"},
                                                  {"G 6 1429 0 0 0.1 0.01", "G 6 355 0 0 0.1 0.01"},
                                                  {"F 2 UWMH", "F 2 UWH"}});
    files["unstruc"] = ReadWholeFile(std::filesystem::path(FLUMO_FIXTURES) / "unstruc_v4_sloping_30x3x6");
    const FlumoRun run = RunFlumo(files);
    ASSERT_EQ(0, run.status) << run.errors;
    const std::string log = run.File("boogie.mpi1");
    EXPECT_TRUE(Contains(log, "Solution converged\n"));
    EXPECT_LT(10, CountOf(log, "Regenerating mesh from surface computation, cells: 540 540\n"));
    EXPECT_FALSE(Contains(log, "Warning: F 64"));

    // started horizontal at 0.5 m: 0.35 m deep at the inflow, 0.5 m at the outlet
    const std::map<double, double> depth = NodeLineDepths(run.File("unstruc"));
    ASSERT_EQ(31u, depth.size());
    for (const auto& [x, d] : depth) {
        if (x >= 30.0 - 1e-9) {
            EXPECT_NEAR(0.50, d, 0.03 * 0.50) << "x = " << x << " m";
        }
        if (x < 1e-9) {
            EXPECT_GT(d, 0.45) << "the inflow depth rose from 0.35 m";
        }
    }
    std::printf("sloping channel, whole run: depths at x = 30, 60, 90, 120, 150 m: %.4f %.4f %.4f %.4f %.4f m "
                "(normal 0.50 m)\n",
                depth.at(30.0), depth.at(60.0), depth.at(90.0), depth.at(120.0), depth.at(150.0));
}
