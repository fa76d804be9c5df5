// The flow steps on several threads of one process (F 206): with the solver kept sequential the
// laminar and turbulent channels give the fields of the sequential run bit for bit on every
// thread count, each G 50 switch sends its step back to one thread without changing them, the
// options that a threaded assembly could drop are assembled alike, and with the asynchronous
// threaded solver both channels converge near the sequential field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <omp.h>
#include <string>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "flow/thread_switches.h"
#include "flow/water_solve.h"
#include "helpers/box_channel.h"
#include "helpers/channel_runs.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "physics/boundary.h"
#include "physics/connection_sources.h"
#include "physics/unit_box_fixture.h"
#include "solver/equation_system.h"
#include "solver/surface_fluxes.h"

namespace {

constexpr double Depth = 0.5, Width = 1.0;

// The arrays compared between runs, by name.
using Fields = std::map<std::string, std::vector<double>>;

Fields FlowFields()
{
    Fields f;
    auto cells = [&](const char* name, const double* a) { f[name].assign(a + 1, a + NoCells + 1); };
    cells("Cu", Cu), cells("Cv", Cv), cells("Cw", Cw), cells("Pres", Pres), cells("Ck", Ck), cells("Ceps", Ceps);
    cells("Cnut", Cnut), cells("CinvAp", CinvAp);
    f["Fflux"].assign(Fflux + 1, Fflux + NoSurfaces + 1);
    return f;
}

// Thread counts of a sweep that this machine can run: 1 always, more up to its processors.
bool Runnable(int threads) { return threads <= std::max(1, omp_get_num_procs()); }

class ThreadedChannel : public StoreTest {
protected:
    ThreadedChannel() : threads_(omp_get_max_threads()) {}
    ~ThreadedChannel() override
    {
        omp_set_num_threads(threads_);
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        stime = 0.0;
    }

    // A channel of `along` x 2 x `levels` cells of 1 m length from a fresh store, `iterations`
    // outer iterations with F 206 `threads`; `laminar` a smooth-bed laminar flow of 0.5 l/s, else
    // the rough turbulent channel of 250 l/s. `settings` runs after the defaults.
    int Run(bool laminar, int along, int levels, int iterations, int threads, const std::function<void()>& settings)
    {
        ResetStore();
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
        const int across = 2;
        q_ = laminar ? 0.5 : 250.0;                 // l/s
        SetDischargeChannelSettings(laminar, across, along, Width, Depth, q_, iterations);
        NumThreads = threads;
        omp_set_num_threads(std::max(threads, 1));
        settings();
        for (double& r : MaxResidual) r = 0.0;
        for (int& n : StepTeamSize) n = 0;
        BuildBoxChannel(BoxChannel{.ni = along, .nj = across, .nk = levels, .length = double(along), .width = Width,
                                   .depth = Depth});
        Steps = BuiltInFlowSteps();
        ResetFlowDriverState();
        const int status = WaterSolve();
        omp_set_num_threads(threads_);
        return status;
    }

    std::vector<double> Residuals() const { return std::vector<double>(MaxResidual + 1, MaxResidual + 7); }

    double q_ = 0.0;
    int threads_;
};

// Every flow array of a run with F 206 1 to 4 equals that of F 206 0 bit for bit; the residual
// sums are reductions and agree to rounding.
TEST_F(ThreadedChannel, SequentialSolverGivesTheSequentialFieldsOnEveryThreadCount)
{
    for (bool laminar : {true, false}) {
        SCOPED_TRACE(laminar ? "laminar" : "turbulent");
        const auto solverSequential = [] { ThreadSwitches[8] = 1; };
        ASSERT_EQ(1, Run(laminar, 12, 6, 30, 0, solverSequential));
        const Fields reference = FlowFields();
        const std::vector<double> residuals = Residuals();
        for (int threads = 1; threads <= 4; ++threads) {
            if (!Runnable(threads)) continue;
            SCOPED_TRACE(testing::Message() << "F 206 " << threads);
            ASSERT_EQ(1, Run(laminar, 12, 6, 30, threads, solverSequential));
            const Fields fields = FlowFields();
            for (const auto& [name, values] : reference) EXPECT_TRUE(values == fields.at(name)) << name;
            for (int e = 0; e < 6; ++e) EXPECT_NEAR(residuals[e], Residuals()[e], 1e-12 * residuals[e]) << e + 1;
        }
    }
}

// Each G 50 switch set: its step ran on one thread, the other steps on the whole team, and the
// fields are those of the default switches (the first value, coefficient1 in one sequential call
// for k and epsilon, to 1e-10 relative).
TEST_F(ThreadedChannel, EachSwitchSendsItsStepToOneThreadAndKeepsTheFields)
{
    const int team = std::min(4, std::max(1, omp_get_num_procs()));
    if (team < 2) GTEST_SKIP() << "one processor";
    const int entries[] = {SwitchMomentumCoefficients, SwitchMomentumAssembly, SwitchPressureFluxes,
                           SwitchCorrections,          SwitchKCellTerms,       SwitchEpsilonCellTerms,
                           SwitchPressureAssembly,     SwitchTurbulenceCompletion};
    ASSERT_EQ(1, Run(false, 8, 4, 6, team, [] { ThreadSwitches[8] = 1; }));
    for (int e : entries) EXPECT_EQ(team, StepTeamSize[e]) << "entry " << e;
    const Fields reference = FlowFields();

    // entries 2 and 9 are threaded only when 0, so 2 sends them back as 1 does
    for (int e : entries) {
        const int value = e == SwitchMomentumAssembly || e == SwitchTurbulenceCompletion ? 2 : 1;
        SCOPED_TRACE(testing::Message() << "G 50 value " << e + 1 << " = " << value);
        ASSERT_EQ(1, Run(false, 8, 4, 6, team, [&] {
            ThreadSwitches[8] = 1;
            ThreadSwitches[e] = value;
        }));
        for (int other : entries) EXPECT_EQ(other == e ? 1 : team, StepTeamSize[other]) << "entry " << other;
        const Fields fields = FlowFields();
        for (const auto& [name, values] : reference) EXPECT_TRUE(values == fields.at(name)) << name;
    }

    SCOPED_TRACE("G 50 first value 1");
    ASSERT_EQ(1, Run(false, 8, 4, 6, team, [] {
        ThreadSwitches[8] = 1;
        ThreadSwitches[0] = 1;
    }));
    const Fields fields = FlowFields();
    for (const char* name : {"Ck", "Ceps", "Cu"})
        for (size_t c = 0; c < fields.at(name).size(); ++c)
            ASSERT_NEAR(reference.at(name)[c], fields.at(name)[c], 1e-10 * std::fabs(reference.at(name)[c]))
                << name << " of cell " << c + 1;
}

// The default threaded solver sweeps its slices at once: both channels converge on 2 and 4
// threads, every velocity within 1 % of the mean velocity of the sequential field, the continuity
// defect below 1e-6 of the discharge.
TEST_F(ThreadedChannel, AsynchronousSolverConvergesNearTheSequentialField)
{
    for (bool laminar : {true, false}) {
        SCOPED_TRACE(laminar ? "laminar" : "turbulent");
        const int levels = laminar ? 6 : 8;
        ASSERT_EQ(0, Run(laminar, 16, levels, 20000, 0, [] {}));
        ASSERT_TRUE(Contains(Log(), "Solution converged\n"));
        const std::vector<double> reference(Cu + 1, Cu + NoCells + 1);
        const double mean = 1e-3 * q_ / (Width * Depth);   // m/s
        for (int threads : {2, 4}) {
            if (!Runnable(threads)) continue;
            SCOPED_TRACE(testing::Message() << "F 206 " << threads);
            ASSERT_EQ(0, Run(laminar, 16, levels, 20000, threads, [] {}));
            EXPECT_TRUE(Contains(Log(), "Solution converged\n"));
            double worst = 0.0;
            for (int c = 1; c <= NoCells; ++c) worst = std::max(worst, std::fabs(Cu[c] - reference[c - 1]));
            EXPECT_LT(worst / mean, 0.01);
            EXPECT_LT(std::fabs(Cont), 1e-6 * q_);
            RecordProperty((laminar ? "laminar, threads " : "turbulent, threads ") + std::to_string(threads),
                           std::to_string(Iter) + " iterations, largest difference " + std::to_string(worst / mean));
        }
    }
}

// Options whose terms a threaded assembly might leave out, assembled on a box of unit cells with
// one thread and with four: the momentum step (Cap and Csource of W, CinvAp, U and V after the
// solve) and the p' assembly give the same numbers.
class ThreadedAssembly : public UnitBoxTest {
protected:
    ThreadedAssembly() : threads_(omp_get_max_threads()) {}
    ~ThreadedAssembly() override
    {
        omp_set_num_threads(threads_);
        ResetFlowDriverState();
    }

    // One momentum step and one p' assembly with F 206 `threads` on an nx x ny x nz box whose bed
    // cells are flat for F 327; `options` runs before the store is sized, `grid` before the step.
    std::vector<double> Assemble(int threads, const std::function<void()>& options, int nx, int ny, int nz,
                                 const std::function<void()>& grid = [] {})
    {
        ResetStore();
        options();
        Allocate();
        Box(nx, ny, nz);
        Geometry();
        for (int c = 1; c <= NoCells; ++c)
            if (Ccellb[c] == 0) Ckdist[c] = 0.004;   // below 0.01 sqrt(Fareaz)
        ResetFlowDriverState();
        WallLawType = 1;
        TurbulenceModel = 4;
        for (double& r : ResidualNorm) r = 1.0;
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 0.1 + 0.01 * c, Cv[c] = 0.02 * (c % 3), Cw[c] = 0.001 * (c % 4);
            Pres[c] = 100.0 * (NoCells - c);
            if (Cu_old) Cu_old[c] = 0.9 * Cu[c], Cv_old[c] = 0.9 * Cv[c], Cw_old[c] = 0.0;
            if (Ctrekant) Ctrekant[c] = c % 5 == 0 ? 1 : 0;
            if (Cdeadend) Cdeadend[c] = c % 4 == 0 ? 1 : 0;
            if (NoComponents > 0) Ccomp[0][c] = 5.0 + c;          // water temperature, degrees
        }
        for (int b = 1; b <= NoBedCells; ++b) Barea[b] = b % 2 ? 2.0 : 1.0;   // steep-bed cells
        grid();
        NumThreads = threads;
        ThreadSwitches[8] = 1;
        omp_set_num_threads(std::max(threads, 1));
        std::vector<double> out;
        const auto keep = [&](const double* a) { out.insert(out.end(), a + 1, a + NoCells + 1); };
        const bool failed = ExitCodeOf([] { SolveVelocityComponents(1, MomentumCaller::WaterFlowDriver); }).has_value();
        EXPECT_FALSE(failed) << Log();
        keep(Cap), keep(Csource), keep(CinvAp), keep(Cu), keep(Cv);
        ComputeSurfaceFluxes(1, NoSurfaces);
        SetPressureCorrectionCoefficients();
        AssemblePressureCorrectionDiagonal();
        if (NoNestLinks > 0) {
            Equation = 4;
            AddConnectionSources();
            keep(Csource);
        }
        keep(Cap);
        omp_set_num_threads(threads_);
        return out;
    }

    int threads_;
};

TEST_F(ThreadedAssembly, OptionsAreAssembledAlikeWithAndWithoutThreads)
{
    const auto none = [] {};
    const auto transient = [] { TimeStep = 1.0; };
    // bottom cells of the first column line face the two lowest cells of the next column through
    // lists; one nest link feeds the first bottom cell from four donors of the box (block 1 nested)
    const auto lists = [] {
        for (int c = 1; c <= NoCells; ++c)
            if (Ccellb[c] == 0 && Ccellw[c] == 0 && Ccelle[c] > 0) CnoE[c] = 2, CnbListE[c][0] = Ccelle[c];
    };
    const auto link = [] {
        NoNestLinks = 1;
        BlockRecords[1].nestLevel = 1;
        NestLinkSurface[1] = Csurfw[1], NestLinkCell[1] = 1, NestLinkBlock[1] = 1;
        for (int m = 0; m < 4; ++m) NestLinkDonors[1][m] = 2 + m, NestLinkDirections[1][m][0] = -1.0;
    };
    // the upper half of the cells a nested block whose cells have the lower half as parents
    const auto nested = [] {
        NoBlocks = 2;
        const int half = NoCells / 2;
        BlockRecords[1].lastCell = half;
        BlockRecords[2] = BlockRecords[1];
        BlockRecords[2].firstCell = half + 1, BlockRecords[2].lastCell = NoCells, BlockRecords[2].nestLevel = 1;
        for (int c = half + 1; c <= NoCells; ++c) Cparent[c] = c - half, Volume[c] = 0.5;
    };
    const struct {
        const char* name;
        std::function<void()> base, options, grid;
        int nx, ny, nz;
    } cases[] = {
        {"F 137 cells with several neighbours", none, [] { MultiNeighbourCells = 1; }, lists, 3, 2, 3},
        {"nest links", none, none, link, 3, 2, 3},
        {"K 6 1 second-order upwind U", none, [] { ConvectionScheme[1] = 1; },
         [] { ComputeSurfaceFluxes(1, NoSurfaces); }, 3, 2, 3},
        {"F 261 3 restriction to the parents", none, [] { NestingOption = 3; }, nested, 3, 2, 3},
        {"F 261 16 defect to the parents", none, [] { NestingOption = 16; }, nested, 3, 2, 3},
        {"F 261 11 defect to the parents", none, [] { NestingOption = 11; }, nested, 3, 2, 3},
        {"F 96 1 extra diagonal", none, [] { ExtraDiagonalFlag = 1; }, none, 3, 2, 3},
        {"F 235 11 corner cells", none, [] { CornerCellMode = 11; }, none, 3, 2, 3},
        {"F 291 2 steep-bed cells", none, [] { SteepBedDiagonal = 2; }, none, 3, 2, 3},
        {"F 74 1 time term after the relaxation", transient, [] { TimeStep = 1.0, TransientTermOrder = 1; }, none,
         3, 2, 3},
        {"F 327 1 column-averaged CinvAp", none, [] { ColumnAveragedInvAp = 1; }, none, 3, 2, 3},
        {"F 316 4 extra p' diagonal", none, [] { InterfacePressureCoupling = 4; }, none, 3, 2, 3},
        {"F 104 isolated-cell diagonal", none, [] { IsolatedCellDiagonal = 3; }, none, 3, 1, 1},
        {"F 75 1 temperature buoyancy", [] { NoComponents = 1; }, [] { NoComponents = 1, TemperatureBuoyancy = 1; },
         none, 3, 2, 3},
        {"F 236 1 porous block", none, [] { PorousBlockMode = 1, PorousBlockViscosity = 0.5; }, none, 3, 2, 3},
        {"F 52 wind stress", none, [] { Wind[0] = 8.0, Wind[1] = 0.6, Wind[2] = 0.8; }, none, 3, 2, 3},
        {"F 67 1 F 40 1 density gradient", [] { NoComponents = 1; },
         [] { NoComponents = 1, TemperatureComponent = 1, DensityDampingFactor = 1.0; }, none, 3, 2, 3},
        {"F 80 Coriolis with an implicit share", none,
         [] { CoriolisFlag = 1, CoriolisParameter = 1e-4, CoriolisImplicitFactor = 0.5; }, none, 3, 2, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<double> one = Assemble(0, k.options, k.nx, k.ny, k.nz, k.grid);
        const std::vector<double> four = Assemble(4, k.options, k.nx, k.ny, k.nz, k.grid);
        EXPECT_TRUE(one == four);
        EXPECT_FALSE(four == Assemble(4, k.base, k.nx, k.ny, k.nz)) << "the option changes nothing here";
    }
}

}  // namespace
