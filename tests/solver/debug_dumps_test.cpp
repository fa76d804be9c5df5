// The coefficient check and the debug dumps of single cells on a 2 x 2 x 2 box of unit cells whose
// fields hold values made from the cell number; entry 0 of every array holds its own mark, which a
// side without a neighbour prints. The dump texts are compared with golden files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "physics/unit_box_fixture.h"
#include "solver/coefficient_checks.h"
#include "solver/debug_dumps.h"
#include "solver/equation_system.h"

namespace {

class DebugDumps : public UnitBoxTest {
protected:
    DebugDumps()
    {
        ResidualFieldFlag = 1;               // Cpres_res exists
        Allocate();
        Box(2, 2, 2);
        Geometry();
        FirstCell = 1;
        LastCell = NoCells;
        for (int c = 0; c <= NoCells; ++c) {
            const double v = c == 0 ? -9.0 : c;     // entry 0: -9 and its multiples
            Cu[c] = 0.1 * v, Cv[c] = 0.2 * v, Cw[c] = 0.3 * v;
            Pres[c] = 10.0 * v;
            Cf[c] = 0.01 * v;
            Cap[c] = 2.0 * v;
            Csource[c] = -0.5 * v;
            Cnut[c] = 0.001 * v, Ck[c] = 1e-4 * v, Ceps[c] = 1e-6 * v;
            CinvAp[c] = 1.0 / (10.0 + v);
            Cpres_res[c] = 0.004 * v;
            Croughness[c] = 0.02;
            Cae[c] = 1.0 + v, Caw[c] = 2.0 + v, Can[c] = 3.0 + v, Cas[c] = 4.0 + v, Cat[c] = 5.0 + v, Cab[c] = 6.0 + v;
        }
        for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = s == 0 ? -99.0 : 0.5 * s;
        Ctrekant[3] = 2;
        Iter = 7;
        Equation = 4;
        MaxResidual[4] = 0.02;
        std::filesystem::remove(dir.Path() / "boogie.mpi1");
    }
    ~DebugDumps() override
    {
        ResidualFieldFlag = 0;
        DebugDumpMode = 0;
        BugtrapCell = 0;
        BugtrapIteration = -10;
        CoefficientCheck = 0;
    }

    static std::string Golden(const char* name)
    {
        return ReadWholeFile(std::filesystem::path(FLUMO_FIXTURES) / "debug_dumps" / name);
    }
};

TEST_F(DebugDumps, SingleCellDumpsMatchTheirGoldenTexts)
{
    DumpBugtrapTrekant(3, 2);
    BugtrapCell = 3;
    DumpBugtrapCell(1);
    EXPECT_EQ(Golden("cell_3.txt"), Log());
}

TEST_F(DebugDumps, PressureCorrectionDumpWritesEverySuspiciousCell)
{
    // nothing suspicious: the mode stays 1 and nothing is written
    for (int c = 1; c <= NoCells; ++c) Cap[c] = 1.0;
    DebugDumpMode = 1;
    DumpPressureCorrectionDebug();
    EXPECT_EQ(1, DebugDumpMode);
    EXPECT_EQ("", Log());

    // cell 2 with a runaway p', cell 6 with a small diagonal, cell 4 with a NaN passed over
    Cf[2] = -2e5;
    Cap[6] = 5e-4;
    Cf[4] = Cap[4] = std::nan("");
    DumpPressureCorrectionDebug();
    EXPECT_EQ(99, DebugDumpMode);
    EXPECT_EQ(Golden("pressure_correction_2_6.txt"), Log());

    // any other mode stays as it is
    DebugDumpMode = 5;
    DumpPressureCorrectionDebug();
    EXPECT_EQ(5, DebugDumpMode);
}

TEST_F(DebugDumps, CoefficientCheckReportsTheSidesLeftUnsetAndGoesOn)
{
    for (int c = 1; c <= NoCells; ++c) Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0.0;
    Cae[5] = -10.0;
    Cab[2] = -0.02;
    Cat[2] = -0.005;                         // above -0.01: a coefficient that was set
    CoefficientCheck = 2;
    CheckCoefficients();
    EXPECT_EQ("", Log());
    CoefficientCheck = 1;
    CheckCoefficients();
    EXPECT_EQ("Error in setting coefficients: Cab[2] = -0.020000 for Iter = 7\n"
              "Error in setting coefficients: Cae[5] = -10.000000 for Iter = 7\n",
              Log());
}

}  // namespace
