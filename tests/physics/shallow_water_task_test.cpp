// Task L on the 2D block that the generator appends with F 311: set-up refusals, the initial and
// inflow state, the friction law, the built-in channel over 400 s, the normal depth of a uniform
// slope, volume balance, and the depth stop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "grid/layer_algorithm_fixture.h"
#include "physics/shallow_water_task.h"

namespace {

class ShallowWaterTask : public LayerAlgorithms {
protected:
    // A 10 x 4 channel of 1 m columns over columns 2..11, 2..5, bed 0 and surface 0.22 m, with the
    // 2D block after its 3D block; `skew` shifts the nodes of line i by skew * i in y, tilting the
    // south and north faces.
    // `dx` is the column length (m), `slope` the bed's fall along x, `depth` the initial depth (m).
    void Build(int steps, double skew = 0.0, const std::string& extra = "", double dx = 1.0, double slope = 0.0,
               double depth = 0.22)
    {
        ReadFor(0, 5, "F 311 1\nF 33 0.02 1\nK 1 " + std::to_string(steps) + " 5\n" + extra);
        BlockRecord& r = AddFlatBlock(2, 11, 2, 5, 2);
        r.fileReal1 = r.fileReal2 = depth;  // the 3D block spans the same water
        for (int i = 1; i <= 11; ++i)
            for (int j = 1; j <= 5; ++j) {
                GridX[i][j] = dx * i;
                GridY[i][j] = j + skew * i;
                const double bed = -slope * dx * i;
                Node(i, j, bed, bed + depth);
            }
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(1, BlockRecords[NoBlocks].kind);
        first = BlockRecords[NoBlocks].firstCell;
        last = BlockRecords[NoBlocks].lastCell;
        ASSERT_EQ(40, last - first + 1);
    }
    // The 2D cell of column (i, j), 1-based along and across the channel.
    int Cell(int i, int j) const { return first + (i - 1) + 10 * (j - 1); }
    std::optional<int> Run() { return ExitCodeOf([] { SolveShallowWaterEquations(); }); }
    std::string Boogie() const { return dir.Exists("boogie") ? dir.Read("boogie") : ""; }

    // Volume of the block, m3: depth times bed area.
    double Volume() const
    {
        double v = 0.0;
        for (int c = first; c <= last; ++c) v += SWState[0][c] * Fareaz[Csurfb[c]];
        return v;
    }

    int first = 0, last = 0;
};

// Volume flux of surface s from its face values over the area vector `ax`, `ay`, m3/s.
double FaceFlux(int s, double ax, double ay) { return SWFaceX[0][s] * ax / SWFaceX[3][s] + SWFaceY[0][s] * ay; }

}  // namespace

TEST_F(ShallowWaterTask, RefusedSetUpKeepsItsLinesAndEndsWithStatusOne)
{
    const char* const noF311 =
        "The F 311 data set has to be used in the control file when computing the \nShallow-Water equations\n\n";
    const char* const noBlock = "Error in computation of Shallow Water Equations: 2D block not correctly made\n";
    const struct { const char* control; void (*spoil)(); const char* lines; } cases[] = {
        {"", [] {}, noF311},
        {"F 311 1\n", [] { --NoBlocks; }, noBlock},                                   // the 3D block is the last
        {"F 311 1\n", [] { Csurfn[BlockRecords[NoBlocks].lastCell] = 0; }, noBlock},  // a cell without its north side
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        Fresh();
        std::filesystem::remove(dir.Path() / "boogie");
        ReadFor(0, 5, k.control);
        AddFlatBlock(2, 5, 2, 3, 2);
        ASSERT_EQ(1, Unstructure());
        k.spoil();
        EXPECT_EQ(1, Run());
        EXPECT_EQ(k.lines, Boogie());
    }
}

TEST_F(ShallowWaterTask, NoTimeStepSetsOnlyTheInitialAndInflowValues)
{
    Build(0);
    ASSERT_FALSE(Run()) << Log();
    const double h0 = 0.22;
    for (int c = first; c <= last; ++c) {
        EXPECT_NEAR(h0, SWState[0][c], 1e-12);
        EXPECT_NEAR(0.2 * h0, SWState[1][c], 1e-12);
        EXPECT_EQ(0.0, SWState[2][c]);
        EXPECT_NEAR(4.905 * h0 * h0, SWFluxY[2][c], 1e-12);
    }
    for (int j = 1; j <= 4; ++j) {
        const int c = Cell(1, j), w = Csurfw[c];
        EXPECT_EQ(0, Ccellw[c]);
        EXPECT_EQ((std::vector<double>{0.066, 0.257202, 0.0, 0.22}),
                  (std::vector<double>{SWFaceX[0][w], SWFaceX[1][w], SWFaceX[2][w], SWFaceX[3][w]}));
        EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.237402}),
                  (std::vector<double>{SWFaceY[0][w], SWFaceY[1][w], SWFaceY[2][w]}));
        EXPECT_EQ((std::vector<double>{0.066, 0.257202, 0.0}),
                  (std::vector<double>{SWFluxX[0][c], SWFluxX[1][c], SWFluxX[2][c]}));
        EXPECT_EQ(0.22, Pz[Cpoint5[c]]);
        EXPECT_EQ(0.1, Fnormalx[Csurft[c]]);
        EXPECT_EQ(0.994987, Fnormalz[Csurft[c]]);
        const int inner = Cell(2, j);     // the next cell keeps the initial fluxes
        EXPECT_NEAR(0.2 * h0, SWFluxX[0][inner], 1e-12);
        EXPECT_NEAR(0.04 * h0 + 4.905 * h0 * h0, SWFluxX[1][inner], 1e-12);
    }
    EXPECT_FALSE(Contains(Boogie(), "Iter"));
}

// The built-in channel over 400 s: positive depths, the corners raised, the volume changed only
// by the flow through the edges, and the inflow edge carrying its discharge.
TEST_F(ShallowWaterTask, BuiltInChannelStaysStableWithItsVolumeBalanced)
{
    constexpr int steps = 20000;   // 400 s of 0.02 s
    Build(0);
    ASSERT_FALSE(Run()) << Log() << Boogie();
    std::vector<int> edges;        // the west and east surfaces of the edge cells
    for (int c = first; c <= last; ++c) {
        if (Ccellw[c] == 0) edges.push_back(Csurfw[c]);
        if (Ccelle[c] == 0) edges.push_back(Csurfe[c]);
    }
    std::vector<double> ax(edges.size());
    const double start = Volume();
    double through = 0.0, inflow = 0.0;   // m3 out of the block through its edges; m3 in at the west
    for (int n = 0; n < steps; ++n) {
        for (size_t k = 0; k < edges.size(); ++k) ax[k] = Fareax[edges[k]];
        ASSERT_FALSE(ExitCodeOf([&] { AdvanceShallowWater(n); })) << n << "\n" << Boogie().substr(Boogie().size() - 200);
        for (size_t k = 0; k < edges.size(); ++k) {
            const int s = edges[k], c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
            const double q = FaceFlux(s, ax[k], 0.0) * TimeStep;
            through += Fcell1[s] == c ? q : -q;
            if (Ccellw[c] == 0) inflow -= Fcell1[s] == c ? q : -q;
        }
    }
    EXPECT_NEAR(start - through, Volume(), 1e-9 * Volume());
    EXPECT_NEAR(0.066 * 4.0 * steps * TimeStep, inflow, 1e-9 * inflow);   // the 4 m wide inflow edge
    for (int c = first; c <= last; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(std::isfinite(SWState[0][c]) && SWState[0][c] > 0.0);
        EXPECT_TRUE(std::isfinite(SWState[1][c]));
        EXPECT_EQ(0.0, SWState[2][c]);
        EXPECT_NEAR(SWState[1][c] / SWState[0][c], Cu[c], 1e-12);
        EXPECT_EQ(0.0, Cv[c]);
        const double least = Ccelle[c] == 0 ? 0.2 : 0.1;
        for (const int* corner : {Cpoint5, Cpoint6, Cpoint7, Cpoint8}) EXPECT_GE(Pz[corner[c]], least);
    }
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(SWState[0][Cell(1, j)], Pz[Cpoint8[Cell(1, j)]], 1e-6);   // the inflow depth
    // the geometry follows the new corner heights
    const int c = Cell(5, 2);
    EXPECT_NEAR(0.125 * (Pz[Cpoint5[c]] + Pz[Cpoint6[c]] + Pz[Cpoint7[c]] + Pz[Cpoint8[c]]), Czcenter[c], 1e-12);
    const std::string text = Boogie();
    EXPECT_TRUE(text.starts_with("Iter 0\nIter 1\n")) << text.substr(0, 100);
    EXPECT_TRUE(EndsWith(text, "Iter " + std::to_string(steps - 2) + "\nIter " + std::to_string(steps - 1) + "\n"));
}

// A 500 m channel of uniform slope 3e-3 and Strickler coefficient 10, started 0.22 m deep, settles
// at the Manning-Strickler normal depth h = (q / (K sqrt(S)))^(3/5) = 0.281 m of its unit discharge
// 0.066 m2/s over its upstream half, several backwater lengths h / S from the outflow edge.
TEST_F(ShallowWaterTask, UniformSlopeReachesTheNormalDepth)
{
    const double slope = 3e-3, normal = std::pow(0.066 / (10.0 * std::sqrt(slope)), 0.6);
    Build(2000, 0.0, "F 33 2 1\nW 1 10 1 0.22\n", 50.0, slope);
    ASSERT_FALSE(Run()) << Log() << Boogie().substr(Boogie().size() - 200);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) {
            SCOPED_TRACE(testing::Message() << i << " " << j);
            EXPECT_NEAR(normal, SWState[0][Cell(i, j)], 0.02 * normal);
            EXPECT_NEAR(0.066, SWState[1][Cell(i, j)], 0.02 * 0.066);
        }
}

// A cell inside the uniform initial state feels nothing but the friction in its first step:
// 9.81 h dt u|u| / (K^2 h^(4/3)) off its discharge.
TEST_F(ShallowWaterTask, FrictionFollowsManningStrickler)
{
    for (const double k : {50.0, 25.0}) {
        SCOPED_TRACE(k);
        Fresh();
        Build(1, 0.0, "W 1 " + std::to_string(k) + " 1 0.22\n");
        ASSERT_FALSE(Run()) << Log();
        const double h = 0.22, u = 0.2, dt = 0.02;
        const double slope = u * u / (k * k * std::pow(h, 4.0 / 3.0));
        EXPECT_NEAR(u * h - 9.81 * h * dt * slope, SWState[1][Cell(5, 2)], 1e-15);
        EXPECT_NEAR(h, SWState[0][Cell(5, 2)], 1e-15);
    }
}

// On a skewed grid every side surface carries flux: each cell's depth changes by its net outflow
// along the surface normals, the block's volume by the flow through its edges, and the east edge
// takes the y values of its own cell.
TEST_F(ShallowWaterTask, VolumeBalancesCellByCellAndAtTheEdges)
{
    Build(0, 0.3);
    ASSERT_FALSE(Run()) << Log();
    const double dt = TimeStep;
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        std::vector<double> ax(NoSurfaces + 1), ay(NoSurfaces + 1), h(NoCells + 1), fy(NoCells + 1);
        for (int s = 1; s <= NoSurfaces; ++s) ax[s] = Fareax[s], ay[s] = Fareay[s];
        for (int c = first; c <= last; ++c) h[c] = SWState[0][c], fy[c] = SWFluxY[2][c];
        const double before = Volume();
        AdvanceShallowWater(step);

        double edges = 0.0;
        for (int c = first; c <= last; ++c) {
            double out = 0.0;
            for (int s : {Csurfe[c], Csurfw[c], Csurfn[c], Csurfs[c]}) {
                const double q = FaceFlux(s, ax[s], ay[s]);
                out += Fcell1[s] == c ? q : -q;
                if (Fcell1[s] == 0 || Fcell2[s] == 0) edges += Fcell1[s] == c ? q : -q;
            }
            EXPECT_NEAR(h[c] - dt * out / Fareaz[Csurfb[c]], SWState[0][c], 1e-14) << c;
            if (Ccelle[c] == 0) {
                EXPECT_EQ(fy[c], SWFaceY[2][Csurfe[c]]) << c;
            }
        }
        EXPECT_NEAR(before - dt * edges, Volume(), 1e-12);
        EXPECT_GT(std::fabs(edges), 1e-4);
    }
}

TEST_F(ShallowWaterTask, DepthAtOrBelowZeroEndsTheTaskNamingStepAndCell)
{
    // cell x nearly dry beside an east neighbour e whose discharge pulls more than x holds, or
    // given a negative depth that leaves the face mean below zero (the predictor's change, held
    // within 0.05 of the face mean, never empties a face of positive mean)
    const struct { double depth, pull; int step; bool atFace; } cases[] = {{1e-4, 5.0, 7, false},
                                                                            {-0.5, 100.0, 3, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        Fresh();
        std::filesystem::remove(dir.Path() / "boogie");
        Build(0);
        ASSERT_FALSE(Run()) << Log();
        const int x = Cell(4, 1), e = Cell(5, 1);   // on the south wall: e has no other inner face toward it
        SWState[0][x] = k.depth;
        SWState[1][x] = SWFluxX[0][x] = 0.0;
        SWState[1][e] = SWFluxX[0][e] = k.pull;
        TimeStep = 0.01;
        EXPECT_EQ(1, ExitCodeOf([&] { AdvanceShallowWater(k.step); }));
        const std::string where = k.atFace ? "at surface " + std::to_string(Csurfw[x]) + " between cells " +
                                                 std::to_string(Cell(3, 1)) + " and " + std::to_string(x)
                                           : "in cell " + std::to_string(x);
        const std::string tail = where + " at step " + std::to_string(k.step) + "\n";
        const std::string text = Boogie();
        EXPECT_TRUE(text.starts_with("Error in computation of Shallow Water Equations: depth -")) << text;
        EXPECT_TRUE(EndsWith(text, tail)) << text;
        EXPECT_TRUE(Contains(Log(), tail)) << Log();
    }
}
