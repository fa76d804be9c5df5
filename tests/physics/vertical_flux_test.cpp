// The vertical flux from continuity on columns of unit cells: two three-cell columns and a
// one-cell column, the defects of the present fluxes put into Csource, every variant against the
// fluxes and W it gives, and the pressure corrections made even over each column.
#include <gtest/gtest.h>

#include <vector>

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/unit_box_fixture.h"
#include "physics/vertical_flux.h"

namespace {

class VerticalFlux : public UnitBoxTest {
protected:
    VerticalFlux()
    {
        Allocate();
        Box(1, 1, 1, 5.0);                   // the one-cell column
        single_ = NoCells;
        Box(2, 1, 3);
        Geometry();
        for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = 0.25 * s;   // fluxes as the corrections left them
        for (int c = 0; c <= NoCells; ++c) Cw[c] = 0.01 * c, Csource[c] = 0.0;
        FirstCell = 1;
        LastCell = NoCells;
    }
    ~VerticalFlux() override { VerticalVelocityMode = 0; }

    // Defects of the first three-cell column, from the bed up.
    void Defects(double bottom, double middle, double top)
    {
        Csource[Cell(0, 0, 0)] = bottom;
        Csource[Cell(0, 0, 1)] = middle;
        Csource[Cell(0, 0, 2)] = top;
    }
    double Bed(int k) const { return Fflux[Csurfb[Cell(0, 0, k)]]; }
    static double WFormula(int c) { return (Fflux[Csurft[c]] + Fflux[Csurfb[c]]) * 5e-4 / Farea[Csurft[c]]; }

    void Run(int mode)
    {
        VerticalVelocityMode = mode;
        ComputeVerticalFluxFromContinuity();
    }

    static std::vector<double> Snapshot()
    {
        std::vector<double> v(Fflux, Fflux + NoSurfaces + 1);
        v.insert(v.end(), Cw, Cw + NoCells + 1);
        v.insert(v.end(), Csource, Csource + NoCells + 1);
        return v;
    }

    int single_ = 0;
};

TEST_F(VerticalFlux, OneCellColumnsAndOtherModesChangeNothing)
{
    Defects(0.3, -0.1, 0.5);
    Csource[single_] = 2.0;
    const double flux[2] = {Fflux[Csurfb[single_]], Fflux[Csurft[single_]]}, w = Cw[single_];
    for (int mode : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        Run(mode);
        EXPECT_EQ(flux[0], Fflux[Csurfb[single_]]);
        EXPECT_EQ(flux[1], Fflux[Csurft[single_]]);
        EXPECT_EQ(w, Cw[single_]);
    }
    const std::vector<double> before = Snapshot();
    for (int mode : {0, 6, -1}) {
        Run(mode);
        EXPECT_EQ(before, Snapshot()) << mode;
    }
}

TEST_F(VerticalFlux, TopDownVariantsCarryMinusTheDefectsAbove)
{
    Defects(0.3, -0.1, 0.5);
    const int top = Cell(0, 0, 2);
    const double waterSurface = Fflux[Csurft[top]];
    const double old[3] = {Bed(0), Bed(1), Bed(2)};
    const double oldW[3] = {Cw[Cell(0, 0, 0)], Cw[Cell(0, 0, 1)], Cw[Cell(0, 0, 2)]};
    const double direct[3] = {-0.7, -0.4, -0.5};          // bed, middle, top cell's bottom surface

    // each bottom surface changes by minus the defects of its cell and the cells above it
    Run(3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(old[k] + direct[k], Bed(k)) << k;
        EXPECT_DOUBLE_EQ(WFormula(Cell(0, 0, k)), Cw[Cell(0, 0, k)]) << k;
    }
    EXPECT_EQ(waterSurface, Fflux[Csurft[top]]);          // never written
    EXPECT_DOUBLE_EQ((waterSurface + old[2] - 0.5) * 5e-4, Cw[top]);

    // variant 1 takes 0.2 of the flux change and 0.2 of the new W + 0.8 of the old
    Defects(0.3, -0.1, 0.5);
    for (int k = 0; k < 3; ++k) Fflux[Csurfb[Cell(0, 0, k)]] = old[k], Cw[Cell(0, 0, k)] = oldW[k];
    Run(1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(old[k] + 0.2 * direct[k], Bed(k)) << k;
        EXPECT_DOUBLE_EQ(0.2 * WFormula(Cell(0, 0, k)) + 0.8 * oldW[k], Cw[Cell(0, 0, k)]) << k;
    }

    // a balanced column keeps the flux of its bed
    Defects(0.3, -0.8, 0.5);
    Fflux[Csurfb[Cell(0, 0, 0)]] = 0.0;
    Run(3);
    EXPECT_NEAR(0.0, Bed(0), 1e-15);

    // the balance ahead of the pressure correction: the same changes, the bed surface left alone
    Defects(0.3, -0.1, 0.5);
    for (int k = 0; k < 3; ++k) Fflux[Csurfb[Cell(0, 0, k)]] = old[k];
    BalanceInnerVerticalFluxes();
    EXPECT_EQ(old[0], Bed(0));
    for (int k = 1; k < 3; ++k) EXPECT_DOUBLE_EQ(old[k] + direct[k], Bed(k)) << k;
}

TEST_F(VerticalFlux, ColumnBalanceScalesInflowsAndOutflowsToHalfTheirSum)
{
    const struct {
        const char* what;
        double in[3], out[3];
    } cases[] = {
        {"both signs: inflows and outflows each add up to 0.8 = (1 + 0.6) / 2", {0.6, -0.6, 0.4}, {0.48, -0.8, 0.32}},
        {"one sign: halved, not balanced", {1.0, 2.0, 3.0}, {0.5, 1.0, 1.5}},
        {"all zero: unchanged", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Defects(k.in[0], k.in[1], k.in[2]);
        const double old = Bed(0);
        Run(4);
        double sum = 0.0;
        for (int n = 0; n < 3; ++n) {
            EXPECT_NEAR(k.out[n], Csource[Cell(0, 0, n)], 1e-9) << n;
            sum += Csource[Cell(0, 0, n)];
            EXPECT_DOUBLE_EQ(WFormula(Cell(0, 0, n)), Cw[Cell(0, 0, n)]) << n;
        }
        EXPECT_NEAR(old + 0.2 * -sum, Bed(0), 1e-9);
    }
}

TEST_F(VerticalFlux, VelocityFirstTakesWFromEachCellsOwnDefect)
{
    Defects(0.0, 0.0, 0.4);
    const double bed = Bed(0), water = Fflux[Csurft[Cell(0, 0, 2)]];
    Run(2);
    EXPECT_EQ(0.0, Cw[Cell(0, 0, 0)]);
    EXPECT_EQ(0.0, Cw[Cell(0, 0, 1)]);
    EXPECT_DOUBLE_EQ(-0.0004, Cw[Cell(0, 0, 2)]);
    EXPECT_EQ(0.0, Bed(1));                               // between the two cells without a defect
    EXPECT_DOUBLE_EQ(-0.0004 * 500.0, Bed(2));
    EXPECT_EQ(bed, Bed(0));
    EXPECT_EQ(water, Fflux[Csurft[Cell(0, 0, 2)]]);
}

TEST_F(VerticalFlux, BottomUpVariantMatchesTheTopDownOneOnABalancedColumn)
{
    auto start = [this] {
        Defects(0.3, -0.8, 0.5);
        for (int k = 1; k < 3; ++k) Fflux[Csurfb[Cell(0, 0, k)]] = 7.0;
        for (int k = 0; k < 3; ++k) Cw[Cell(0, 0, k)] = 7.0;
        Fflux[Csurfb[Cell(0, 0, 0)]] = 0.0;                // no flux through the bed
    };
    start();
    Run(3);
    const std::vector<double> topDown = Snapshot();

    start();
    Run(5);
    const std::vector<double> bottomUp = Snapshot();
    ASSERT_EQ(topDown.size(), bottomUp.size());
    for (std::size_t n = 0; n < topDown.size(); ++n) EXPECT_NEAR(topDown[n], bottomUp[n], 1e-14) << n;
    EXPECT_DOUBLE_EQ(7.3, Bed(1));                         // + the bottom cell's own defect, upward
}

// Without a W equation the pressure correction changes evenly over the depth: each three-cell
// column takes the mean of its p', the one-cell column keeps its own.
TEST_F(VerticalFlux, PressureCorrectionsBecomeEvenOverEachColumn)
{
    std::vector<double> p(NoCells + 1, 0.0);
    for (int c = 1; c <= NoCells; ++c) p[c] = 1.0 + c * c;
    const double single = p[single_];
    double mean[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) mean[i] += p[Cell(i, 0, k)] / 3.0;
    EvenColumnPressureCorrections(p.data());
    EXPECT_EQ(single, p[single_]);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(mean[i], p[Cell(i, 0, k)]) << i << " " << k;
}

}  // namespace
