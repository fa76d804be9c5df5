// Grid algorithm family 9 (F 64 9): level counts of exponent 0.6 on the generation's largest depth,
// jump edges of the cell count against the bed slope (F 232), their cleaning, the corners below
// the bed on jump lines, and a sound grid on every case.
#include "grid/layer_algorithm_fixture.h"

namespace {

// Depths of 1 m (the largest, 11 levels), 0.9 m (10 levels), 0.6 m (8 levels), 0.45 m (7 levels).
constexpr double Deep = 1.0, Level10 = 0.9, Level8 = 0.6, Level7 = 0.45;

class JumpLines : public LayerAlgorithms {
protected:
    void ReadJumps(const std::string& f232 = "1 0 0")
    {
        ReadFor(9, 11, "F 94 0.05 0.2\nF 232 " + f232 + "\n");
    }
    // Nodes 0..ni x 0..nj with bed bed(i, j) and depth depth(i, j).
    template <class BedOf, class DepthOf>
    static void Nodes(int ni, int nj, BedOf bed, DepthOf depth)
    {
        for (int i = 0; i <= ni; ++i)
            for (int j = 0; j <= nj; ++j) Node(i, j, bed(i, j), bed(i, j) + depth(i, j));
    }
    static int CellOf(int i, int j, int m) { return int(ColumnLevels[i][j][0]) + m - 1; }
    static int JumpsRecorded()
    {
        int n = 0;
        for (int i = 0; i <= NoGridLinesI; ++i)
            for (int j = 0; j <= NoGridLinesJ; ++j) n += (CellJumpI[i][j] != 0) + (CellJumpJ[i][j] != 0);
        return n;
    }
};

}  // namespace

// Uniform depth: every node as deep as the scale gets NoLevels levels, every column 10 cells in
// layers of a tenth of the depth, and no jump.
TEST_F(JumpLines, UniformDepthGivesTheRegularGrid)
{
    ReadJumps("1 1 0");
    AddBlock(2, 4, 2, 3).layered = 1;
    Nodes(4, 3, [](int i, int) { return 0.25 * i; }, [](int, int) { return 2.0; });   // depths exact
    ASSERT_EQ(1, Unstructure());
    EXPECT_EQ(11, NodeLevelCount[2][2]);
    EXPECT_EQ(60, NoCells);
    EXPECT_EQ(0, JumpsRecorded());
    const int c = CellOf(3, 3, 1);
    for (int m = 0; m < 10; ++m) EXPECT_NEAR(0.75 + 0.2 * m, Z(Cpoint3, c + m), Tol) << m;
    ExpectNumbering(false);
    ExpectSoundGrid();
}

// One row of columns with 10 cells west of node line 3 and fewer east of it (F 232 first value 3,
// third value 0): a step of 4 cells where the bed rises is recorded, one of 3 is not, nor a step
// up where the bed is higher; one column row records no j-direction jump.
TEST_F(JumpLines, StepsAgainstTheBedSlopeAreRecorded)
{
    // the step lies between columns 3 and 4 when the west is deeper, else between 2 and 3
    const struct { const char* what; double west, east, rise; int at, jump; } cases[] = {
        {"4 fewer cells up the bed", Deep, Level7, 0.25, 3, -4},
        {"3 fewer cells", Deep, Level8, 0.25, 3, 0},
        {"4 more cells up the bed", Level7, Deep, 0.25, 2, 0},
        {"4 more cells down the bed", Level7, Deep, -0.25, 2, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        ReadJumps("3 0 0");
        AddBlock(2, 5, 2, 2).layered = 1;
        Nodes(5, 2, [&](int i, int j) { return k.rise * i + 0.25 * j; },
              [&](int i, int) { return i <= 2 ? k.west : k.east; });
        ASSERT_EQ(1, Unstructure());
        EXPECT_EQ(k.jump, CellJumpI[k.at][2]);
        EXPECT_EQ(k.jump != 0 ? 1 : 0, JumpsRecorded());
        ExpectSoundGrid();
    }
}

// A single edge of a 1-cell step (F 232 first value 0) between two interior line ends, with no
// count difference of 2 beside it: the first cleaning pass removes it; without cleaning it stays
// and its end nodes lose a level.
TEST_F(JumpLines, IsolatedEdgeVanishesInTheFirstCleaningPass)
{
    for (const int cleaning : {0, 1}) {
        SCOPED_TRACE(cleaning);
        Fresh();
        ReadJumps("0 " + std::to_string(cleaning) + " 0");
        AddBlock(2, 5, 2, 5).layered = 1;
        // node (3, 3) one level deeper; the bed rises only at node (5, 2), beside column (4, 3)
        Nodes(5, 5, [](int i, int j) { return i == 5 && j == 2 ? 0.2 : 0.0; },
              [](int i, int j) { return i == 3 && j == 3 ? Deep : Level10; });
        ASSERT_EQ(1, Unstructure());
        EXPECT_EQ(cleaning ? 0 : -1, CellJumpI[4][3]);
        EXPECT_EQ(cleaning ? 0 : 1, JumpsRecorded());
        EXPECT_EQ(cleaning ? 10 : 9, NodeLevelCount[4][2]);
        EXPECT_EQ(cleaning ? 10 : 9, NodeLevelCount[4][3]);
        ExpectSoundGrid();
    }
}

// A jump line across a block of two rows (4 and 3 fewer cells east of node line 4, F 232 1 1 0):
// its ends on the block boundary count 2 and keep it through the cleaning; at the interior node
// where its two edges meet the deep column's cells go below the bed by NodeJumpMin = 3 layers
// at most, and the cells across meet at equal levels.
TEST_F(JumpLines, JumpLineReachingTheBoundaryKeepsItsEdges)
{
    ReadJumps("1 1 0");
    AddBlock(2, 5, 2, 3).layered = 1;
    Nodes(5, 3, [](int i, int) { return 0.25 * i; },
          [](int i, int j) { return i <= 3 ? Deep : (j == 3 ? Level8 : Level7); });
    ASSERT_EQ(1, Unstructure());
    ASSERT_EQ(10, ColumnCellCount[4][2]);
    ASSERT_EQ(6, ColumnCellCount[5][2]);
    ASSERT_EQ(7, ColumnCellCount[5][3]);
    EXPECT_EQ(-4, CellJumpI[4][2]);
    EXPECT_EQ(-3, CellJumpI[4][3]);
    EXPECT_EQ(1, CellJumpJ[5][2]);       // the gap between the two edges of the same sense filled
    EXPECT_EQ(3, JumpsRecorded());
    EXPECT_EQ(2, SteepColumn[4][1]);
    EXPECT_EQ(2, SteepColumn[4][2]);
    EXPECT_EQ(2, SteepColumn[4][3]);
    EXPECT_EQ(3, NodeJumpMin[4][2]);
    EXPECT_EQ(7, NodeLevelCount[4][2]);   // no line end
    // node (4, 2): bed 1, depth 0.45, layers of 0.075 m; the bottom cell 1.5 depths down, not 10/6
    const int c = CellOf(4, 2, 1);
    EXPECT_NEAR(1.0 - 0.5 * Level7, Z(Cpoint3, c), Tol);
    EXPECT_NEAR(1.0 - Level7 / 3.0, Z(Cpoint7, c), Tol);
    EXPECT_NEAR(1.0 - Level7 / 3.0, Z(Cpoint3, c + 1), Tol);
    EXPECT_NEAR(1.0 - Level7 / 6.0, Z(Cpoint3, c + 3), Tol);
    // across the jump edge the cells meet at equal levels only: the four lower cells face no cell
    for (int m = 1; m <= 10; ++m) EXPECT_EQ(m <= 4 ? 0 : CellOf(5, 2, m - 4), Ccelle[c + m - 1]) << m;
    // across the filled edge the cells are linked by level while node (5, 2), counted before the
    // filling, keeps the corners of an edge without a jump: those faces do not meet in place
    ExpectSoundGrid(false);
}

// A bank rising above the surface across a bed falling along the channel (nodes of j <= 2 dry):
// the columns beside it keep their counts while the line ends lose a level, so their lowest cells
// would lie flat at every corner; they are left out, every built cell has height at some corner,
// the cells stay numbered up each column and metric accepts the grid.
TEST_F(JumpLines, BankColumnsLeaveOutCellsFlatAtEveryCorner)
{
    for (const double slope : {0.5, 0.8}) {
        SCOPED_TRACE(slope);
        Fresh();
        ASSERT_FALSE(ReadControl("G 1 14 8 9 1\nF 64 9\n").has_value()) << Log();
        AddBlock(2, 13, 2, 7).layered = 1;
        for (int i = 1; i <= 13; ++i)
            for (int j = 1; j <= 7; ++j) {
                GridX[i][j] = i, GridY[i][j] = j;
                const double bed = -1.0 + (slope > 0.6 ? 0.0 : 0.02 * (13 - i)) + 0.1 * std::sin(1.3 * i) * std::cos(0.7 * j);
                Node(i, j, std::max(bed, (slope > 0.6 ? 0.1 : 0.0) + slope * (3 - j) + 0.01 * i), 0.0);
            }
        EXPECT_EQ(1, Unstructure());
        for (int c = 1; c <= NoCells; ++c) {
            const double height = std::max({Z(Cpoint5, c) - Z(Cpoint1, c), Z(Cpoint6, c) - Z(Cpoint2, c),
                                            Z(Cpoint7, c) - Z(Cpoint3, c), Z(Cpoint8, c) - Z(Cpoint4, c)});
            EXPECT_GT(height, 0.0) << "cell " << c;
        }
        ExpectNumbering(false);
        ExpectSoundGrid(false);
    }
}
