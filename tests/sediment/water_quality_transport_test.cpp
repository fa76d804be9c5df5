// Transport of the water-quality components: mass conservation in a closed box with a release,
// the mass balance of a channel with an inflow and an outflow group, and the course of task C
// (log line, steady and transient passes, set-up without components, timeo).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/unstructured_store.h"
#include "flow/water_solve.h"
#include "physics/discharge_groups.h"
#include "sediment/water_quality_sources.h"
#include "sediment/water_quality_transport.h"
#include "helpers/reader_fixture.h"
#include "helpers/run_flumo.h"
#include "water_quality_fixture.h"

namespace {

class WaterQualityTransport : public WaterQualityTest {
protected:
    // nx x 1 x nz unit cells, a flow read back (FlowInitialised 1) given by the stream function
    // psi(x, z) = amplitude sin(pi x / nx) sin(pi z / nz) (m3/s per m): every cell balances and no
    // water crosses the walls.
    static void RecirculatingBox(int nx, int nz, double amplitude, double dt)
    {
        Box(nx, 1, nz, 1, dt);
        RecirculatingFluxes(nx, nz, amplitude);
    }
    static void RecirculatingFluxes(int nx, int nz, double amplitude)
    {
        FlowInitialised = 1;
        auto psi = [&](double x, double z) { return amplitude * std::sin(M_PI * x / nx) * std::sin(M_PI * z / nz); };
        for (int s = 1; s <= NoSurfaces; ++s) {
            const int c1 = Fcell1[s], c2 = Fcell2[s];
            Fflux[s] = 0.0;
            if (c1 <= 0 || c2 <= 0) continue;
            const double dx = Cxcenter[c2] - Cxcenter[c1], dz = Czcenter[c2] - Czcenter[c1];
            const double xm = 0.5 * (Cxcenter[c1] + Cxcenter[c2]), zm = 0.5 * (Czcenter[c1] + Czcenter[c2]);
            if (std::fabs(dx) > 0.5)       // face at x = xm from z - 0.5 to z + 0.5, flow along x
                Fflux[s] = 1000.0 * (psi(xm, zm + 0.5) - psi(xm, zm - 0.5)) * (dx > 0 ? 1 : -1);
            else if (std::fabs(dz) > 0.5)  // face at z = zm, flow along z
                Fflux[s] = -1000.0 * (psi(xm + 0.5, zm) - psi(xm - 0.5, zm)) * (dz > 0 ? 1 : -1);
        }
    }
    // Task C with `steps` time steps.
    static void RunTask(int steps)
    {
        iterGlobalMax = steps;
        stime = 0.0;
        ComputeComponents();
    }
};

// A release of 5000 into two cells of a closed box: the mass is the amount after the first step
// and stays so through later steps, in still water and in a recirculating flow.
TEST_F(WaterQualityTransport, ClosedBoxKeepsTheReleasedMass)
{
    for (double amplitude : {0.0, 0.02}) {
        SCOPED_TRACE(amplitude);
        for (int steps : {1, 5}) {
            ResetStore();
            Clear();
            RecirculatingBox(6, 4, amplitude, 20.0);
            InnerIterations = 30;
            WQReleases[0] = {0, 2, 5000.0, {3, 10}};
            RunTask(steps);
            EXPECT_NEAR(5000.0, Mass(0), 1e-9 * 5000.0) << steps << " steps";
            if (amplitude > 0.0 && steps == 5) {
                EXPECT_GT(Ccomp[0][1], 1e-6);   // the flow carried it
            }
        }
    }
}

// F 63 1 assembles second-order coefficients under equation 8 and sets the schemes of equations 8
// and 9 only: the third component (equation 10) is solved on the same stencil that its Cap sums,
// so its released mass is kept in the recirculating flow as well.
TEST_F(WaterQualityTransport, SecondOrderCoefficientsServeEveryComponent)
{
    SecondOrderScalars = 1;
    ConvectionScheme[8] = ConvectionScheme[9] = 1;
    NoComponents = 3;
    TimeStep = 20.0;
    AllocateSmallGrid(8, 3, 5);
    AddBox(6, 1, 4);
    metric();
    for (int c = 1; c <= NoCells; ++c) Ck[c] = Ceps[c] = 1e-4;
    ASSERT_NE(nullptr, Caee);
    RecirculatingFluxes(6, 4, 0.02);
    InnerIterations = 30;
    WQReleases[0] = {2, 2, 5000.0, {3, 10}};
    RunTask(5);
    EXPECT_NEAR(5000.0, Mass(2), 1e-9 * 5000.0);
    EXPECT_EQ(0, ConvectionScheme[10]);  // the setting itself is left as it was
}

// A channel of 8 x 1 x 2 unit cells in plug flow (4 l/s through each cross-section's two faces)
// with inflow group 1 (concentration 3) on the west faces and outflow group 2 on the east faces:
// over one step the mass changes by the inflow load minus the group's discharge times the
// area-weighted concentration of its cells, to 1e-9 of the inflow.
TEST_F(WaterQualityTransport, ChannelMassChangesByInflowLoadMinusOutflow)
{
    const double q = 8.0, value = 3.0, dt = 500.0;   // l/s of the group, s
    std::vector<double> mass;
    std::vector<double> outflow;
    for (int steps : {2, 3}) {
        ResetStore();
        Clear();
        Box(8, 1, 2, 1, dt);
        FlowInitialised = 1;
        InnerIterations = 40;
        DischargeGroup& in = DischargeGroups[1];
        DischargeGroup& out = DischargeGroups[2];
        in.type = 1, in.component = 0, in.value = value, in.discharge = q;
        out.type = 0, out.discharge = q;
        for (int c = 1; c <= NoCells; ++c) {
            if (Ccellw[c] == 0) in.surfaces[in.noSurfaces++] = Csurfw[c];
            if (Ccelle[c] == 0) out.surfaces[out.noSurfaces++] = Csurfe[c];
            if (Ccelle[c] != 0) Fflux[Csurfe[c]] = q / 2.0;   // kg/s through each face of a section
        }
        RunTask(steps);
        mass.push_back(Mass(0));
        double sum = 0.0;
        for (int n = 0; n < out.noSurfaces; ++n) sum += Farea[out.surfaces[n]] * Ccomp[0][GroupSurfaceCell(out.surfaces[n])];
        outflow.push_back(q * sum / out.area);
    }
    const double load = q * value;
    EXPECT_GT(outflow[1], 0.1 * load) << mass[0] << " " << mass[1];   // the tracer has reached the outflow
    EXPECT_NEAR(dt * (load - outflow[1]), mass[1] - mass[0], 1e-9 * dt * load);
}


// What the sources step saw at each call, and the equations of the boundary calls.
struct SourceCall {
    int equation;
    double value;                        // Ccomp of the component at cell 1
};
std::vector<SourceCall> SourceCalls;
std::vector<int> BoundaryEquations;

void InstallCountingSteps()
{
    SourceCalls.clear();
    BoundaryEquations.clear();
    Steps.addWaterQualitySources = [] { SourceCalls.push_back({Equation, Ccomp[Equation - 8][1]}); };
    Steps.boundary = [] { BoundaryEquations.push_back(Equation); };
}

// Task C on a grid without flow: the log line, the boundary of the velocities before the fluxes,
// then one pass of F 33 x components solves from the values in memory when steady, or K 1 steps
// that start from zero concentrations; without components only the set-up runs.
TEST_F(WaterQualityTransport, TaskCMakesOneSteadyPassOrTimeStepsFromZero)
{
    const struct {
        const char* name;
        int components;
        double dt;
        int calls;
        double first, time;
    } cases[] = {
        {"steady", 2, 1e-20, 3 * 2, 5.0, 0.0},
        {"time at most 1e-8", 2, 1e-8, 3 * 2, 5.0, 0.0},
        {"transient", 2, 10.0, 4 * 3 * 2, 0.0, 40.0},
        {"no components", 0, 10.0, 0, 0.0, 40.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        Clear();
        Box(2, 1, 2, k.components, k.dt);
        InnerIterations = 3;
        for (int m = 0; m < k.components; ++m) Fill(Ccomp[m], 5.0);
        InstallCountingSteps();
        RunTask(4);
        EXPECT_TRUE(Contains(Log(), "Started components\n"));
        EXPECT_EQ((std::vector<int>{1, 2, 3}), BoundaryEquations);
        EXPECT_EQ(1, FlowInitialised);
        ASSERT_EQ(size_t(k.calls), SourceCalls.size());
        for (size_t n = 0; n < SourceCalls.size(); ++n) EXPECT_EQ(8 + int(n % 2), SourceCalls[n].equation);
        if (k.calls > 0) {
            EXPECT_EQ(k.first, SourceCalls[0].value);
        }
        EXPECT_DOUBLE_EQ(k.time, stime);
    }
}

// With nest links each component equation needs the connection sources, which this build does
// not hold: the run ends naming the step.
TEST_F(WaterQualityTransport, TaskCWithNestLinksNeedsTheConnectionSources)
{
    Box(2, 1, 1, 1);
    NoNestLinks = 1;
    Steps.addConnectionSources = nullptr;
    EXPECT_EQ(1, ExitCodeOf([] { RunTask(1); }));
    EXPECT_TRUE(EndsWith(Log(), "Error: the flow step AddConnectionSources is not available in this build\n")) << Log();
    Steps = BuiltInFlowSteps();
}

// A transient task C with O events creates timeo empty (rank 0), also without components; one
// that cannot be created ends the run with -3 after its log line.
TEST_F(WaterQualityTransport, TaskCCreatesAnEmptyTimeoOrEndsWithMinusThree)
{
    for (int components : {1, 0}) {
        SCOPED_TRACE(components);
        ResetStore();
        Box(2, 1, 1, components, 10.0);
        NoOutputEvents = 1;
        dir.Write("timeo", "old lines\n");
        RunTask(1);
        EXPECT_TRUE(dir.Exists("timeo"));
        EXPECT_EQ("", dir.Read("timeo"));
    }

    std::filesystem::remove(dir.Path() / "timeo");
    std::filesystem::create_directory(dir.Path() / "timeo");
    EXPECT_EQ(-3, ExitCodeOf([] { RunTask(1); }));
    EXPECT_TRUE(EndsWith(Log(), "cannot open file 'timeo' \n")) << Log();
}

// A whole run: the flow of the example channel is computed and written, then read back by task R
// in a second run, whose task C transports a temperature (12 degrees from the inflow group's own
// record, a small surface heat flux) and an oxygen-like component (8 from an M data set, surface
// exchange towards 9), and task E writes both to compres.
TEST(WaterQualityRun, ComponentsOfAFlowReadBackReachCompres)
{
    const FlumoRun flow = RunFlumo(ExampleChannelFiles({{"F 2 UWM", "F 2 UWM\nK 1 60 50000"}}));
    ASSERT_EQ(0, flow.status) << flow.File("boogie.mpi1");
    std::map<std::string, std::string> files = ExampleChannelFiles(
        {{"F 2 UWM", "F 2 URCE\nF 50 2\nF 67 1\nF 33 1e-9 60\nM 1 1 8.0\nQ 1001 0 0.0001\nQ 1102 1 9.0 0.0001"}});
    std::string& grid = files["unstruc"];
    const std::string inflow = "1 0 0 1 6 0 5 0.000000 0.000000\n";
    ASSERT_NE(std::string::npos, grid.find(inflow));
    grid.replace(grid.find(inflow), inflow.size(), "1 0 0 1 6 0 5 0.000000 12.000000\n");
    files["result"] = flow.File("result");
    files["bedres"] = flow.File("bedres.t");
    const FlumoRun run = RunFlumo(files);
    const std::string log = run.File("boogie.mpi1");
    EXPECT_EQ(0, run.status) << log;
    EXPECT_TRUE(Contains(log, "Started components\n")) << log;
    ASSERT_TRUE(run.Has("compres")) << log;
    const std::string compres = run.File("compres");
    std::istringstream lines(compres);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        std::istringstream v(line);
        double temperature = 0.0, oxygen = 0.0;
        ASSERT_TRUE(v >> temperature >> oxygen) << line;
        EXPECT_TRUE(temperature >= 12.0 - 1e-6 && temperature < 13.0) << n << ": " << line;
        EXPECT_TRUE(oxygen >= 8.0 - 1e-6 && oxygen <= 9.0 + 1e-6) << n << ": " << line;
        ++n;
    }
    EXPECT_EQ(500, n);
}

// Components 0 and 1 by M data sets only (the grid file's groups carry component 0 at 0): the
// example channel fills at the given concentrations, in task C on the flow read back and in the
// components of task W's own loop.
TEST(WaterQualityRun, MDataSetsFillTheChannelAtTheirValuesForEveryComponent)
{
    const FlumoRun flow = RunFlumo(ExampleChannelFiles({{"F 2 UWM", "F 2 UWM\nK 1 60 50000"}}));
    ASSERT_EQ(0, flow.status) << flow.File("boogie.mpi1");
    const char* const components = "F 50 2\nM 1 0 2.0\nM 1 1 3.0";
    for (const std::string tasks : {"F 2 URCE\nF 33 1e-9 60", "F 2 UWE\nK 1 60 50000"}) {
        SCOPED_TRACE(tasks);
        std::map<std::string, std::string> files = ExampleChannelFiles({{"F 2 UWM", tasks + "\n" + components}});
        files["result"] = flow.File("result");
        const FlumoRun run = RunFlumo(files);
        ASSERT_EQ(0, run.status) << run.File("boogie.mpi1");
        std::istringstream lines(run.File("compres"));
        std::string line;
        int n = 0;
        for (double c0 = 0.0, c1 = 0.0; std::getline(lines, line); ++n) {
            std::istringstream v(line);
            ASSERT_TRUE(v >> c0 >> c1) << line;
            EXPECT_NEAR(2.0, c0, 1e-6) << n;
            EXPECT_NEAR(3.0, c1, 1e-6) << n;
        }
        EXPECT_EQ(500, n);
    }
}

// First-order decay (Q 2, rate 0.002 1/s) of component 1 entering at 1 (M data set) in the example
// channel's converged flow, 80 steps of 10 s (four residence times): the flux-weighted
// concentration of the cross-sections falls as exp(-k x / U), U the mean velocity, whatever the
// inner iterations of F 33. The upwind step over the 5 m cells gives ln(1 + k dx / U) / dx, 1 %
// below k here (2.4 % at 0.005 1/s).
class DecayRun : public StoreTest {
protected:
    std::optional<int> Run(const std::string& control)
    {
        ResetStore();
        Tasks = BuiltInTaskServices();
        dir.Write("control", control);
        dir.Write("unstruc", ReadWholeFile(std::filesystem::path(FLUMO_EXAMPLES) / "channel" / "unstruc"));
        return ExitCodeOf([] { RunTasks(); });
    }
    // Decay rate along x from the cross-sections of columns i = 5 and i = 18, 1/s.
    static double DecayRate()
    {
        double sum[2] = {0, 0}, weight[2] = {0, 0}, x[2] = {0, 0}, flux = 0.0, volume = 0.0;
        for (int c = 1; c <= NoCells; ++c) {
            const double q = Cu[c] * Volume[c];
            flux += q;
            volume += Volume[c];
            const int i = Bkooi[Cbedcell[c]];
            if (i != 5 && i != 18) continue;
            const int k = i == 5 ? 0 : 1;
            sum[k] += q * Ccomp[1][c];
            weight[k] += q;
            x[k] = Cxcenter[c];
        }
        const double u = flux / volume;
        return -std::log((sum[1] / weight[1]) / (sum[0] / weight[0])) * u / (x[1] - x[0]);
    }
};

TEST_F(DecayRun, FirstOrderDecayKeepsItsRateWhateverTheInnerIterations)
{
    std::string control = ReadWholeFile(std::filesystem::path(FLUMO_EXAMPLES) / "channel" / "control");
    const std::string tasks = "F 2 UWM\n";
    const std::size_t at = control.find(tasks);
    ASSERT_NE(std::string::npos, at);
    ASSERT_EQ(std::nullopt, Run(control)) << Log();
    ASSERT_TRUE(Contains(Log(), "Solution converged\n")) << Log();
    for (const int inner : {5, 20}) {
        SCOPED_TRACE(inner);
        const std::string decay = "F 2 URC\nF 50 2\nM 1 1 1.0\nQ 2 1 1 -0.002\nK 1 80\nF 33 10.0 " +
                                  std::to_string(inner) + "\n";
        ASSERT_EQ(std::nullopt, Run(std::string(control).replace(at, tasks.size(), decay))) << Log();
        const double k = DecayRate();
        std::printf("decay rate with F 33 10.0 %d: %.5f 1/s\n", inner, k);
        EXPECT_NEAR(0.002, k, 0.02 * 0.002);
    }
}

}  // namespace
