// The shoreline passes on small family-12 grids: the waterline edge moves and corner cases of
// AdjustMinimumDepth, the raised surfaces of F 102 2, F 315, the corner moves and codes of
// FitShorelineCorners, and the combination of corner codes.
#include "grid/shoreline_fitting.h"

#include <vector>

#include "common/settings.h"
#include "common/structured_store.h"
#include "grid/layer_algorithm_fixture.h"

namespace {

class ShorelineFitting : public LayerAlgorithms {
protected:
    // A family-12 grid of the block i1..i2 x j1..j2 (F 94 0.05 0.2) with node depths depth(i, j)
    // below a surface at 0 m; then F 102 `mode` with the reference depth 0.2 m.
    template <class Depth>
    void Build(int i2, int j2, Depth depth, int mode = 1, const std::string& extra = "")
    {
        Fresh();
        ReadFor(12, 11, "F 94 0.05 0.2\n" + extra);
        AddBlock(2, i2, 2, j2).layered = 1;
        for (int i = 1; i <= i2; ++i)
            for (int j = 1; j <= j2; ++j) Node(i, j, -depth(i, j), 0.0);
        ASSERT_EQ(1, Unstructure());
        MinimumDepthMode = mode;
        MinimumDepth = 0.2;
    }
    static int Bottom(int i, int j) { return int(ColumnLevels[i][j][0]); }
    static std::vector<double> Points()
    {
        std::vector<double> p;
        for (int n = 1; n <= NoPoints; ++n) p.insert(p.end(), {Px[n], Py[n], Pz[n]});
        return p;
    }
    static void ExpectAt(const int* corner, int c, double x, double y)
    {
        EXPECT_NEAR(x, Px[corner[c]], 1e-12);
        EXPECT_NEAR(y, Py[corner[c]], 1e-12);
    }
};

}  // namespace

// Columns whose four corner nodes are deeper than the reference depth keep every point.
TEST_F(ShorelineFitting, DeepColumnsStayAsTheyAre)
{
    Build(3, 3, [](int, int) { return 1.0; }, 1, "F 235 5\n");
    const std::vector<double> before = Points();
    AdjustMinimumDepth();
    FitShorelineCorners();
    EXPECT_EQ(before, Points());
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0, Ctrekant[c]) << c;
}

// Move 1: dSW 0, dNW 1 on the west edge of column (3, 2), whose west neighbour exists: the SW
// corner lies at d of the 5 m edge, capped by F 89 0.5; the cells above take its x and y.
TEST_F(ShorelineFitting, EdgeMoveStopsWhereTheDepthIsTheReference)
{
    for (const auto& [d, y] : {std::pair{0.2, 1.0}, std::pair{0.8, 2.5}}) {
        SCOPED_TRACE(d);
        Build(3, 2, [](int i, int j) { return i == 2 && j == 1 ? 0.0 : 1.0; });
        MinimumDepth = d;
        AdjustMinimumDepth();
        const int b = Bottom(3, 2);
        ExpectAt(Cpoint1, b, 10.0, y);
        ExpectAt(Cpoint2, Bottom(2, 2), 10.0, y);           // the same point of the west column
        for (int c = b; c < b + ColumnCellCount[3][2]; ++c) ExpectAt(Cpoint5, c, 10.0, y);
        ExpectSoundGrid();
    }
}

// The south-west corner of a column with no cell on its south and west: (a) towards the deeper
// first node, (b) towards the deeper second node, (c) both deeper: along the shorter west edge;
// (d) only with F 102 4 and not in the block's own corner column: the midpoint of the two nodes.
TEST_F(ShorelineFitting, CornerConfigurationCases)
{
    const struct { const char* what; double nw, se; double x, y; } lone[] = {
        {"(a)", 1.0, 0.0, 0.0, 1.0},
        {"(b)", 0.0, 1.0, 2.0, 0.0},
        {"(c)", 1.0, 1.0, 0.0, 1.0},
    };
    for (const auto& k : lone) {
        SCOPED_TRACE(k.what);
        Build(2, 2, [&](int i, int j) { return i == 1 && j == 2 ? k.nw : (i == 2 && j == 1 ? k.se : (i == 2 ? 1.0 : 0.0)); });
        AdjustMinimumDepth();
        ExpectAt(Cpoint1, 1, k.x, k.y);
    }
    // column (3, 2) beside the empty column (2, 2): its south-west node and both edge nodes dry
    for (const int mode : {4, 1}) {
        SCOPED_TRACE(testing::Message() << "(d) F 102 " << mode);
        Build(3, 2, [](int i, int j) { return i == 3 && j == 2 ? 1.0 : 0.0; }, mode);
        ASSERT_EQ(0, ColumnCellCount[2][2]);
        AdjustMinimumDepth();
        ExpectAt(Cpoint1, Bottom(3, 2), mode == 4 ? 15.0 : 10.0, mode == 4 ? 2.5 : 0.0);
    }
}

// F 102 2 raises the surfaces of the nodes i1 - 1..i2 - 1 x j1..j2 to exactly bed + MinimumDepth;
// the line i = i2 and the line j = j1 - 1 keep theirs.
TEST_F(ShorelineFitting, MinimumDepthRaisesSurfaces)
{
    Build(3, 3, [](int i, int j) { return i == 3 && j == 3 ? 1.0 : 0.05; }, 2);
    AdjustMinimumDepth();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            SCOPED_TRACE(testing::Message() << i << " " << j);
            const double raised = ColumnLevels[i][j][1] + 0.2;
            const bool shallow = !(i == 3 && j == 3), inRange = i <= 2 && j >= 2;
            EXPECT_DOUBLE_EQ(shallow && inRange ? raised : 0.0, ColumnLevels[i][j][NoLevels]);
        }
}

// F 315 1 leaves out the first and the last column line in i: the dry node (1, 2), a corner only
// of the first line's columns, keeps its point.
TEST_F(ShorelineFitting, F315KeepsTheOuterColumnLines)
{
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        Build(4, 3, [](int i, int j) { return i == 1 && j == 2 ? 0.0 : 1.0; }, 1,
              "F 315 " + std::to_string(option) + "\n");
        AdjustMinimumDepth();
        ExpectAt(Cpoint1, Bottom(2, 3), option == 1 ? 0.0 : 2.0, 5.0);
    }
}

// The south-west corner of a lone column: a dry node snaps onto the nearer corner 4 (a
// triangular bottom face), shallow nodes at 0.8 d pull it 28 % of the way to corner 3, at 0.3 d
// 55 %; a one-cell column with F 235 5 gets code 1.
TEST_F(ShorelineFitting, ShorelineCornerMovesIntoTheWater)
{
    const struct { const char* what; double sw, edge; double x, y; } cases[] = {
        {"dry node", -0.1, 0.1, 0.0, 5.0},
        {"0.8 d", 0.1, 0.16, 2.8, 1.4},
        {"0.3 d", 0.1, 0.06, 5.5, 2.75},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Build(2, 2, [&](int i, int j) { return i == 1 && j == 1 ? k.sw : (i == 2 && j == 2 ? 0.1 : k.edge); }, 1,
              "F 235 5\n");
        ASSERT_EQ(1, NoCells);
        FitShorelineCorners();
        ExpectAt(Cpoint1, 1, k.x, k.y);
        ExpectAt(Cpoint5, 1, k.x, k.y);
        EXPECT_EQ(1, Ctrekant[1]);
    }
}

// A whole family-12 grid with F 102 1 over a channel with sloping banks that reach above the
// surface: the post-processing fits it, and metric accepts every cell.
TEST_F(ShorelineFitting, FittedChannelPassesMetric)
{
    Fresh();
    ReadFor(12, 11, "F 94 0.05 0.2\nF 102 1\n");
    AddBlock(2, 5, 2, 6).layered = 1;
    for (int i = 1; i <= 5; ++i)                 // depths 0.775, 0.325 and -0.125 m from the middle out
        for (int j = 1; j <= 6; ++j) Node(i, j, -1.0 + 0.45 * std::abs(j - 3.5), 0.0);
    ASSERT_EQ(1, Unstructure());
    ASSERT_GT(NoCells, 0);
    const int b = int(ColumnLevels[3][2][0]);
    EXPECT_NEAR(5.0 * 0.175 / 0.45, Py[Cpoint1[b]], 1e-12);   // move 1 to the depth 0.05 m
    ExpectSoundGrid(false);
}

// Combined codes of four corner cells SW, SE, NW, NE of one 2 x 2 patch, numbered as a grid
// builds them (SW first) or in reverse (NE first); each cell sees the codes that earlier cells set.
TEST_F(ShorelineFitting, AdjoiningCornerCodesCombine)
{
    enum { SWc, SEc, NWc, NEc };
    const struct { bool reverse; int before[4], after[4]; } cases[] = {
        {false, {1, 2, 4, 0}, {13, 14, 24, 0}},
        {false, {1, 2, 0, 0}, {5, 6, 0, 0}},
        {false, {1, 0, 4, 3}, {23, 0, 22, 21}},
        {false, {1, 0, 4, 0}, {12, 0, 11, 0}},
        {false, {0, 2, 4, 3}, {0, 18, 20, 19}},
        {false, {0, 2, 0, 3}, {0, 7, 0, 8}},
        {false, {0, 0, 4, 3}, {0, 0, 10, 9}},
        {false, {1, 2, 0, 3}, {5, 6, 0, 3}},      // the south-east cell is taken already
        {true, {1, 2, 0, 3}, {15, 16, 0, 17}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.before[0] << k.before[1] << k.before[2] << k.before[3] << k.reverse);
        Build(3, 3, [](int, int) { return 1.0; });              // allocates the arrays
        for (int c = 0; c <= NoCells; ++c)
            for (int* a : {Ccells, Ccelle, Ccelln, Ccellw, Ctrekant}) a[c] = 0;
        NoCells = 4;
        int cell[4];
        for (int q = 0; q < 4; ++q) cell[q] = k.reverse ? 4 - q : q + 1;
        const auto link = [&](int west, int east, int* we, int* ew) { we[cell[west]] = cell[east], ew[cell[east]] = cell[west]; };
        link(SWc, SEc, Ccelle, Ccellw);
        link(NWc, NEc, Ccelle, Ccellw);
        link(SWc, NWc, Ccelln, Ccells);
        link(SEc, NEc, Ccelln, Ccells);
        for (int q = 0; q < 4; ++q) Ctrekant[cell[q]] = k.before[q];
        CombineCornerCodes();
        for (int q = 0; q < 4; ++q) EXPECT_EQ(k.after[q], Ctrekant[cell[q]]) << q;
    }
}
