// Density-gradient sources on small boxes of unit cells with a lateral temperature difference:
// the shared density law, the variant choice, column totals and directions of the U and V
// force, side columns without neighbours or at other heights, the depth-mean scale, the W term
// and the sediment weight.
#include <cmath>
#include <limits>
#include <vector>

#include "physics/density_sources.h"
#include "physics/water_density.h"
#include "unit_box_fixture.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class DensitySources : public UnitBoxTest {
protected:
    DensitySources()
    {
        NoComponents = 1;
        Allocate();
    }

    // A box of nx x ny columns of four cells, its temperatures set by t(i, j, k); F 67 1, F 40 1.
    // Cell 0 carries NaN where a cell would be read, so that a computation reading it shows.
    template <class T>
    void Stratified(int nx, int ny, T&& t, double x0 = 0.0)
    {
        Box(nx, ny, 4, x0);
        Geometry();
        nx_ = nx, ny_ = ny;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                for (int k = 0; k < 4; ++k) Ccomp[0][Cell(i, j, k)] = t(i, j, k);
        Ccomp[0][0] = NaN;
        Czcenter[0] = NaN;
        TemperatureComponent = 1;
        DensityDampingFactor = 1.0;
    }

    // Csource of the equation after one call, from a zero source.
    std::vector<double> Sources(int equation)
    {
        Equation = equation;
        Fill(Csource, 0.0);
        Fill(Cap, 0.0);
        Csource[0] = 0.0;
        AddDensityGradientSources();
        return std::vector<double>(Csource, Csource + NoCells + 1);
    }

    // Selects variant 1 to 4 by its settings.
    static void Variant(int v)
    {
        DensitySource = v == 1 ? 3 : 0;
        DensityProfileSource = v == 2 ? 2 : 0;
        GridAlgorithm = v == 4 ? 1200 : 0;
    }

    double ColumnTotal(const std::vector<double>& s, int i, int j) const
    {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) sum += s[Cell(i, j, k)];
        return sum;
    }

    int nx_ = 0, ny_ = 0;
};

TEST(WaterDensity, LawOfTheTemperature)
{
    EXPECT_NEAR(0.9999726, WaterDensity(4.029325), 5e-8);
    EXPECT_NEAR(0.998201, WaterDensity(20.0), 5e-7);
    EXPECT_GT(WaterDensity(4.0), WaterDensity(0.0));
    EXPECT_GT(WaterDensity(10.0), WaterDensity(25.0));
}

TEST(DensityGradientVariants, ChosenByF69AndF64)
{
    const struct { int profile, source, grid, variant; } cases[] = {
        {0, 3, 0, 1},    {2, 3, 1200, 1}, {2, 0, 0, 2}, {3, 0, 5, 2}, {0, 0, 0, 3}, {1, 0, 0, 3},
        {0, 0, 1200, 4}, {1, 2, 1200, 4}, {0, 0, 7, 0}, {1, 0, 14, 0}, {4, 0, 0, 0}, {4, 0, 1200, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "F 69 " << k.profile << " " << k.source << " F 64 " << k.grid);
        DensityProfileSource = k.profile, DensitySource = k.source, GridAlgorithm = k.grid;
        EXPECT_EQ(k.variant, DensityGradientVariant());
    }
    DensityProfileSource = DensitySource = GridAlgorithm = 0;
}

// F 67 0, F 40 0 or a uniform temperature: no variant adds anything, W included.
TEST_F(DensitySources, NothingWithoutTemperatureDampingOrGradient)
{
    const struct { const char* what; double east; int component; double damping; } cases[] = {
        {"F 67 0", 20.0, 0, 1.0}, {"F 40 0", 20.0, 1, 0.0}, {"uniform temperature", 10.0, 1, 1.0}};
    for (const auto& k : cases) {
        Stratified(3, 2, [&](int i, int, int) { return i == 2 ? k.east : 10.0; });
        TemperatureComponent = k.component;
        DensityDampingFactor = k.damping;
        TimeStep = 1.0, NoTemperatureProfilePoints = 1;
        for (int v = 1; v <= 5; ++v)
            for (int eq : {1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << k.what << ", variant " << v << ", equation " << eq);
                Variant(v == 5 ? 3 : v);
                DensityProfileSource = v == 5 ? 1 : DensityProfileSource;
                Fill(Cw, 0.01);
                const std::vector<double> s = Sources(eq);
                for (int c = 1; c <= NoCells; ++c) {
                    ASSERT_EQ(0.0, s[c]) << "cell " << c;
                    ASSERT_EQ(0.0, Cap[c]) << "cell " << c;
                }
            }
        ResetStore();
        NoComponents = 1;
        Allocate();
    }
}

// Cold (dense) water on the minus side, warm on the plus side, along x for U and along y for V:
// every variant pushes the middle column towards the warm side at the bed and back at the
// surface, variants 1, 3 and 4 with a zero column total.
TEST_F(DensitySources, DenseWaterIsPushedTowardsTheLightSideNearTheBed)
{
    for (int eq : {1, 2}) {
        const int nx = eq == 1 ? 3 : 1, ny = eq == 1 ? 1 : 3;
        Stratified(nx, ny, [&](int i, int j, int k) { return 6.0 + 8.0 * (eq == 1 ? i : j) + 0.5 * k; });
        const int mi = eq == 1 ? 1 : 0, mj = eq == 1 ? 0 : 1;
        for (int v = 1; v <= 4; ++v) {
            SCOPED_TRACE(testing::Message() << "equation " << eq << ", variant " << v);
            Variant(v);
            const std::vector<double> s = Sources(eq);
            EXPECT_GT(s[Cell(mi, mj, 0)], 1.0) << "bed cell";
            EXPECT_LT(s[Cell(mi, mj, 3)], -1.0) << "top cell";
            for (int c = 1; c <= NoCells; ++c) ASSERT_TRUE(std::isfinite(s[c])) << "cell " << c;
            if (v != 2) {
                for (int i = 0; i < nx; ++i)
                    for (int j = 0; j < ny; ++j) EXPECT_NEAR(0.0, ColumnTotal(s, i, j), 1e-9) << i << " " << j;
            }
        }
        ResetStore();
        NoComponents = 1;
        Allocate();
    }
}

// A column without side neighbours receives 0; a negative index on one side of x zeroes the x
// force of the cell even with a neighbour on the other side.
TEST_F(DensitySources, LoneColumnsAndBoundaryCodesReceiveNothing)
{
    Box(1, 1, 4);
    Stratified(3, 1, [](int i, int, int k) { return 6.0 + 8.0 * i + k; }, 5.0);
    for (int k = 0; k < 4; ++k) Ccellw[Cell(1, 0, k)] = -2;
    const int lone = 1;   // the first box: one column of four cells
    for (int v = 1; v <= 4; ++v) {
        SCOPED_TRACE(testing::Message() << "variant " << v);
        Variant(v);
        const std::vector<double> s = Sources(1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(0.0, s[lone + k]);
            EXPECT_EQ(0.0, s[Cell(1, 0, k)]);
        }
        EXPECT_NE(0.0, s[Cell(2, 0, 0)]);
    }
}

// Variant 1 takes a side column's density at the same depth below its own surface: raising the
// whole east column by 0.25 m changes no source.
TEST_F(DensitySources, DepthMatchedVariantFollowsTheSideSurface)
{
    Stratified(3, 1, [](int i, int, int k) { return 6.0 + 8.0 * i + 2.0 * k; });
    Variant(1);
    const std::vector<double> level = Sources(1);
    for (int k = 0; k < 4; ++k) Czcenter[Cell(2, 0, k)] += 0.25;
    const std::vector<double> raised = Sources(1);
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(level[c], raised[c], 1e-9 * std::fabs(level[c])) << "cell " << c;
}

// East columns whose cells lie at other heights than the own ones: a top cell raised and
// thickened (matched heights above its centre take its temperature, so the middle column keeps
// its sources), or the whole column raised with a thinner top cell (the bottom half of the own
// bed cell lies below the east bed centre: nothing is added, the bed source changes). Cell 0
// holds NaN, so any reading of it as a cell would show.
TEST_F(DensitySources, DepthMatchedVariantBeyondTheSideColumn)
{
    const struct { const char* what; bool wholeColumn; double topHalf; } cases[] = {
        {"above the east top centre", false, 0.75}, {"below the east bottom centre", true, 0.25}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Stratified(3, 1, [](int i, int, int kk) { return 6.0 + 8.0 * i + 2.0 * kk; });
        Variant(1);
        const std::vector<double> level = Sources(1);
        for (int kk = k.wholeColumn ? 0 : 3; kk < 4; ++kk) Czcenter[Cell(2, 0, kk)] += 0.25;
        Ckdist[Cell(2, 0, 3)] = k.topHalf;
        const std::vector<double> moved = Sources(1);
        for (int c = 1; c <= NoCells; ++c) ASSERT_TRUE(std::isfinite(moved[c])) << "cell " << c;
        for (int kk = 0; kk < 4; ++kk) {
            const double before = level[Cell(1, 0, kk)], after = moved[Cell(1, 0, kk)];
            if (k.wholeColumn && kk == 0) {
                EXPECT_GT(std::fabs(after - before), 1e-3 * std::fabs(before));
            }
            if (!k.wholeColumn) {
                EXPECT_NEAR(before, after, 1e-9 * std::fabs(before)) << "level " << kk;
            }
        }
        EXPECT_NEAR(0.0, ColumnTotal(moved, 1, 0), 1e-9);
        ResetStore();
        NoComponents = 1;
        Allocate();
    }
}

// Variant 3 stops a column at the first cell with a side neighbour at another height and writes
// nothing from there down; a column whose top cell has one is left alone.
TEST_F(DensitySources, SameHeightVariantStopsAtTheFirstStep)
{
    const struct { const char* what; int raisedLevel, walked; } cases[] = {
        {"step at the third level from the top", 1, 2}, {"step at the top cell", 3, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Stratified(3, 1, [](int i, int, int kk) { return 6.0 + 8.0 * i + kk; });
        Variant(3);
        Czcenter[Cell(2, 0, k.raisedLevel)] += 0.01;
        Fill(CdensPresI, -7.0);
        Fill(CdensPresJ, -7.0);
        for (int s = 0; s <= NoSurfaces; ++s) FdensPres[s] = -7.0;
        const std::vector<double> s = Sources(1);
        for (int kk = 0; kk < 4; ++kk) {
            const int c = Cell(1, 0, kk);
            const bool walked = 3 - kk < k.walked;
            SCOPED_TRACE(testing::Message() << "level " << kk);
            EXPECT_EQ(walked, s[c] != 0.0);
            EXPECT_EQ(walked, CdensPresI[c] != -7.0);
            EXPECT_EQ(walked, FdensPres[Csurfw[c]] != -7.0);
        }
        EXPECT_NEAR(0.0, ColumnTotal(s, 1, 0), 1e-9);
        ResetStore();
        NoComponents = 1;
        Allocate();
    }
}

// F 69 3: the depth-mean force over the level force sets the scale, held within 0.1 and 1; on a
// depth-uniform lateral difference the ratio is 1 / F 40. The scale shows as the ratio of the
// vertical differences of the sources with F 69 3 and F 69 2.
TEST_F(DensitySources, DepthMeanScaleStaysWithinATenthAndOne)
{
    for (int eq : {1, 2}) {
        Stratified(eq == 1 ? 3 : 1, eq == 1 ? 1 : 3, [&](int i, int j, int) { return 6.0 + 8.0 * (eq == 1 ? i : j); });
        const int mi = eq == 1 ? 1 : 0, mj = eq == 1 ? 0 : 1;
        for (double damping : {0.5, 2.0, 20.0}) {
            SCOPED_TRACE(testing::Message() << "equation " << eq << ", F 40 " << damping);
            DensityDampingFactor = damping;
            DensityProfileSource = 2;
            const std::vector<double> two = Sources(eq);
            DensityProfileSource = 3;
            const std::vector<double> three = Sources(eq);
            const double scale = (three[Cell(mi, mj, 0)] - three[Cell(mi, mj, 3)]) /
                                 (two[Cell(mi, mj, 0)] - two[Cell(mi, mj, 3)]);
            EXPECT_NEAR(std::min(1.0, std::max(0.1, 1.0 / damping)), scale, 1e-9);
        }
        ResetStore();
        NoComponents = 1;
        Allocate();
    }
}

// Variant 5 in the middle cell of a stably stratified column, G = V dt g 9810.
TEST_F(DensitySources, StratificationTermSplitsTheDampingByTheSourceSign)
{
    Stratified(1, 1, [](int, int, int k) { return 8.0 + 4.0 * k; });   // warm on top: stable
    TimeStep = 2.0, DensityProfileSource = 1, NoTemperatureProfilePoints = 1;
    const int c = Cell(0, 0, 1);
    const double g = (WaterDensity(Ccomp[0][Cell(0, 0, 0)]) - WaterDensity(Ccomp[0][Cell(0, 0, 2)])) / 2.0;
    const double big = 1.0 * 2.0 * g * 9810.0;
    ASSERT_GT(big, 0.0);
    const struct { const char* what; double source, w, newSource, newCap; } cases[] = {
        {"r at or below 0", -1.0, 0.5, -1.0, big},
        {"r between 0 and 1", 0.25 * big * 0.5, 0.5, 0.0, 0.75 * big},
        {"r at or above 1", 3.0 * big * 0.5, 0.5, 2.0 * big * 0.5, 0.0},
        {"Cw 0, positive source", 1.0, 0.0, 1.0, 0.0},
        {"Cw 0, negative source", -1.0, 0.0, -1.0, big},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fill(Csource, 0.0);
        Fill(Cap, 0.0);
        Csource[c] = k.source;
        Cw[c] = k.w;
        Equation = 3;
        AddDensityGradientSources();
        EXPECT_NEAR(k.newSource, Csource[c], 1e-9 * big);
        EXPECT_NEAR(k.newCap, Cap[c], 1e-9 * big);
    }
}

TEST_F(DensitySources, SedimentWeightPullsDown)
{
    Box(2, 1, 2);
    Geometry();
    SedimentDensity = 2.65, SedimentBuoyancyFactor = 0.8;
    Fill(Csource, 0.0);
    AddSedimentBuoyancySource();
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.0, Csource[c]);
    for (int c = 1; c <= NoCells; ++c) conc[0][c] = 1e-3 * c;
    AddSedimentBuoyancySource();
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(-1000.0 * Volume[c] * 9.81 * 2.65 * 0.8 * 1e-3 * c, Csource[c], 1e-9);
}

}  // namespace
