// Grid algorithms 14 and 15 (F 64 14, 15) on small blocks: point stacks, cells written from them,
// collapsed edges without faces, the steep-column reduction, family 15's second-point rule and
// bottom reconnection, and the capacity tests.
#include "grid/layer_algorithm_fixture.h"

#include "common/structured_store.h"
#include "grid/grid_layer_frame.h"

namespace {

class PointFirstLayers : public LayerAlgorithms {
protected:
    // F 64 `algorithm` on 11 levels, F 94 0.05 0.2 and F 87 1; a block over columns i1..i2 x 2..j2
    // and a far block (column 5, 2) with the reference depth; depths depth(i, j) below surface 0.
    template <class Depth>
    void Build(int algorithm, int i1, int i2, int j2, double reference, Depth depth, const std::string& extra = "")
    {
        Fresh();
        ReadFor(algorithm, 11, "F 94 0.05 0.2\nF 87 1.0\n" + extra);
        AddBlock(i1, i2, 2, j2);
        AddBlock(5, 5, 2, 2);
        for (int i = 0; i <= 5; ++i)
            for (int j = 0; j <= 3; ++j) Node(i, j, -(i >= 4 ? reference : depth(i, j)), 0.0);
    }
    static int CellAt(int i, int j, int k) { return CellIndexMap[i][j][k]; }
    static int Lowest(int i, int j) { return int(ColumnLevels[i][j][0]); }
};

}  // namespace

// Stack sizes: 2 points between the thresholds, 1 + trunc(10 d / reference) above them (1 when
// that is below 1), NoLevels as deep as the reference; point numbers and levels rise from bed to
// surface and the bed point fills the levels below; a column of one-point corners has no cells.
TEST_F(PointFirstLayers, NodeStacksRiseFromTheBed)
{
    const struct { double depth, reference; int points; } cases[] = {
        {0.1, 1.0, 2}, {0.25, 100.0, 1}, {0.5, 1.0, 6}, {1.0, 1.0, 11}, {0.04, 1.0, 1},
    };
    for (const int a : {14, 15})
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << a << " depth " << k.depth << " reference " << k.reference);
            Build(a, 2, 2, 2, k.reference, [&](int, int) { return k.depth; });
            ASSERT_EQ(1, Unstructure());
            ASSERT_EQ(k.points, NodeLevelCount[1][1]);
            const int* stack = PointIndexMap[1][1];
            const int first = NoLevels - k.points + 1;
            EXPECT_DOUBLE_EQ(-k.depth, Pz[stack[first]]);
            for (int q = 1; q < first; ++q) EXPECT_EQ(stack[first], stack[q]) << q;
            for (int q = first + 1; q <= NoLevels; ++q) {
                EXPECT_EQ(stack[q - 1] + 1, stack[q]) << q;
                EXPECT_GT(Pz[stack[q]], Pz[stack[q - 1]]) << q;
            }
            if (k.points > 1) {
                EXPECT_DOUBLE_EQ(0.0, Pz[stack[NoLevels]]);
            }
            EXPECT_EQ(k.points - 1, ColumnCellCount[2][2]);
            EXPECT_EQ(k.points > 1 ? 1 : 0, Lowest(2, 2));
            if (k.points > 1) ExpectSoundGrid();
        }
}

// A shallow node line between two deep columns: the cells below the shallow nodes' surface
// point have collapsed edges there, yet keep their neighbour and the face between them (a
// triangle or no area), which names both cells; the topology check writes no line.
TEST_F(PointFirstLayers, CollapsedEdgesKeepTheirFace)
{
    Build(14, 2, 3, 2, 1.0, [](int i, int) { return i == 2 ? 0.1 : 1.0; });
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(10, ColumnCellCount[2][2]);
    ASSERT_EQ(10, ColumnCellCount[3][2]);
    for (int k = 2; k <= NoLevels; ++k) {
        SCOPED_TRACE(k);
        const int west = CellAt(2, 2, k), east = CellAt(3, 2, k);
        EXPECT_EQ(west, Ccellw[east]);
        EXPECT_EQ(east, Ccelle[west]);
        const bool open = k == NoLevels;                 // only the top cells span the shallow node
        ASSERT_NE(0, Csurfw[east]);
        EXPECT_EQ(Csurfw[east], Csurfe[west]);
        EXPECT_EQ(west, Fcell1[Csurfw[east]]);
        EXPECT_EQ(east, Fcell2[Csurfw[east]]);
        EXPECT_EQ(Cpoint1[east] == Cpoint5[east], !open);
    }
    EXPECT_TRUE(TopologyFailures().empty());
}

// The 10 m wide column with corner depths 0.5 m and 12 m (reference 16 m: mdeep = 8, the shallow
// corners 1 point): E = 11.5 - 10, r = trunc(8 x 1.5 / 12) = 1 cell fewer; family 15 records it.
TEST_F(PointFirstLayers, SteepColumnLosesCells)
{
    for (const int a : {14, 15}) {
        SCOPED_TRACE(a);
        Build(a, 2, 2, 2, 16.0, [](int i, int j) { return i == 2 && j == 2 ? 12.0 : 0.5; });
        Spacing(10.0, 5, 3);
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(8, NodeLevelCount[2][2]);
        ASSERT_EQ(1, NodeLevelCount[1][1]);
        EXPECT_EQ(6, ColumnCellCount[2][2]);
        if (a == 15) {
            EXPECT_EQ(1, SteepColumn[2][2]);
        }
    }
}

// Family 15 in an unreduced column: at a 2-point corner every cell above the lowest has zero
// height at the surface point and the lowest spans the full depth; family 14 keeps the bed there.
TEST_F(PointFirstLayers, SecondPointRule)
{
    for (const int a : {14, 15}) {
        SCOPED_TRACE(a);
        Build(a, 2, 2, 2, 1.0, [](int i, int j) { return i == 1 && j == 1 ? 0.1 : 1.0; });
        ASSERT_EQ(1, Unstructure());
        ASSERT_EQ(10, ColumnCellCount[2][2]);
        const int lowest = Lowest(2, 2), surface = PointIndexMap[1][1][NoLevels];
        EXPECT_EQ(PointIndexMap[1][1][NoLevels - 1], Cpoint1[lowest]);
        EXPECT_EQ(a == 15 ? surface : Cpoint1[lowest], Cpoint5[lowest]);
        for (int c = lowest + 1; c < lowest + 10; ++c) {
            EXPECT_EQ(a == 15 ? surface : Cpoint1[lowest], Cpoint1[c]) << c;
            if (a == 15) {
                EXPECT_EQ(surface, Cpoint5[c]) << c;
            }
        }
    }
}

// Family 15's bottom reconnection: unreduced neighbours of 4 and 2 cells have their lowest cells
// joined through one surface, the face left behind is a wall; equal counts stay joined by level;
// a reduced column keeps its links.
TEST_F(PointFirstLayers, LowestCellsOfUnevenNeighboursJoin)
{
    // nodes i = 1: 5 points (4 cells), i = 2, 3: 3 points (2 cells), F 87 1 with reference 1 m
    Build(15, 2, 3, 2, 1.0, [](int i, int) { return i == 1 ? 0.4 : 0.2; });
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(4, ColumnCellCount[2][2]);
    ASSERT_EQ(2, ColumnCellCount[3][2]);
    ASSERT_EQ(0, SteepColumn[2][2]);
    ASSERT_EQ(0, SteepColumn[3][2]);
    const int tall = Lowest(2, 2), low = Lowest(3, 2);
    EXPECT_EQ(low, Ccelle[tall]);
    EXPECT_EQ(tall, Ccellw[low]);
    EXPECT_EQ(Csurfe[tall], Csurfw[low]);
    EXPECT_EQ(tall, Fcell1[Csurfw[low]]);
    EXPECT_EQ(low, Fcell2[Csurfw[low]]);
    // the tall column's cell at the short column's lowest level lost its east neighbour; the face
    // between them is that cell's wall alone, on its own corners, and the check writes no line
    const int left = CellAt(2, 2, NoLevels - 1), wall = Csurfe[left];
    EXPECT_EQ(0, Ccelle[left]);
    EXPECT_EQ(left, Fcell1[wall]);
    EXPECT_EQ(0, Fcell2[wall]);
    EXPECT_EQ(Cpoint2[left], Fpoint1[wall]);
    EXPECT_EQ(Cpoint3[left], Fpoint2[wall]);
    EXPECT_EQ(Cpoint7[left], Fpoint3[wall]);
    EXPECT_EQ(Cpoint6[left], Fpoint4[wall]);
    EXPECT_TRUE(TopologyFailures().empty());

    Build(15, 2, 3, 2, 1.0, [](int, int) { return 0.4; });
    ASSERT_EQ(1, Unstructure());
    for (int k = NoLevels - 3; k <= NoLevels; ++k) EXPECT_EQ(CellAt(3, 2, k), Ccelle[CellAt(2, 2, k)]) << k;
}

// A reduced column (family 15) keeps the plain corners and is not reconnected: column (2, 2)
// (corners 0.5, 2 and 12 m on 10 m spacing) loses 1 cell, its unreduced east neighbour has 7.
TEST_F(PointFirstLayers, ReducedColumnIsNotReconnected)
{
    Build(15, 2, 3, 2, 16.0, [](int i, int j) { return i == 2 && j == 2 ? 12.0 : (i == 1 ? 0.5 : 2.0); });
    Spacing(10.0, 5, 3);
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(1, SteepColumn[2][2]);
    ASSERT_EQ(0, SteepColumn[3][2]);
    ASSERT_EQ(6, ColumnCellCount[2][2]);
    ASSERT_EQ(7, ColumnCellCount[3][2]);
    const int lowest = Lowest(2, 2);
    EXPECT_EQ(PointIndexMap[2][1][NoLevels - 1], Cpoint2[lowest + 1]);   // the bed point, not raised
    for (int k = NoLevels - 5; k <= NoLevels; ++k) EXPECT_EQ(CellAt(3, 2, k), Ccelle[CellAt(2, 2, k)]) << k;
    EXPECT_EQ(0, Ccellw[Lowest(3, 2)]);
}

// F 65 capacities too small: the overflow report in boogie, koosurf and control.new, a non-zero
// exit, and no count past its capacity.
TEST_F(PointFirstLayers, FullArraysEndTheRun)
{
    const struct { const char* f65; } cases[] = {{"F 65 5 1000 1000 10 10\n"}, {"F 65 1000 1000 30 10 10\n"},
                                                 {"F 65 1000 20 1000 10 10\n"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.f65);
        Build(14, 2, 3, 3, 1.0, [](int, int) { return 1.0; }, k.f65);
        const auto code = ExitCodeOf([] { Unstructure(); });
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(0, *code);
        const std::string boogie = dir.Read("boogie");
        EXPECT_EQ(0u, boogie.find("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"));
        int np = 0, mp = 0, ns = 0, mf = 0, nc = 0, mc = 0;
        const std::size_t at = boogie.find("NoPoints=");
        ASSERT_NE(std::string::npos, at);
        ASSERT_EQ(6, std::sscanf(boogie.c_str() + at, "NoPoints=%d, MaxPoints=%d\nNoSurface=%d, MaxFlater=%d\n"
                                                      "NoCells=%d, MaxCeller=%d", &np, &mp, &ns, &mf, &nc, &mc));
        EXPECT_LT(np, mp);
        EXPECT_LT(ns, mf);
        EXPECT_LT(nc, mc);
        EXPECT_TRUE(dir.Exists("koosurf"));
        EXPECT_TRUE(dir.Exists("control.new"));
        for (const char* f : {"boogie", "koosurf", "control.new"}) std::filesystem::remove(dir.Path() / f);
    }
}
