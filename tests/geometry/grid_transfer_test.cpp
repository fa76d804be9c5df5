// Transfer of flow values and concentrations onto a regenerated grid: the column rules, the
// filling of new columns, the pressure check and the suspended volume kept per size. The new grid
// is a box channel; the old grid is given as old column data and old-value arrays.
#include <cmath>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/column_index.h"
#include "geometry/grid_transfer.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "grid/grid_work_maps.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "sediment/sediment_accounts.h"

namespace {

class GridTransfer : public StoreTest {
protected:
    // The new grid: ni x nj columns of nk cells, 1 m wide, 1 m deep; the old grid first equal
    // to it with every value 0.
    void Build(int ni, int nj, int nk, int copyMode = 2)
    {
        ResetStore();
        TimeStep = 1.0;
        NoSizes = 1;
        GridChangeCopyMode = copyMode;
        box = BoxChannel{ni, nj, nk, double(ni), double(nj), 1.0};
        BuildBoxChannel(box);
        ASSERT_TRUE(Cu_old && conc_old);
        for (int b = 1; b <= NoBedCells; ++b) OldColumn(b, Bcellt[b], Bnocells[b], Bdepth[b]);
        Iter = 2;
    }
    static void OldColumn(int b, int bottom, int cells, double depth)
    {
        Bcellt_old[b] = bottom, Bnocells_old[b] = cells, Bdepth_old[b] = depth;
    }
    // Old cell o with velocity u (v = 2u, w = 3u), pressure p, k, epsilon and concentration.
    static void OldCell(int o, double u, double p, double c)
    {
        Cu_old[o] = u, Cv_old[o] = 2 * u, Cw_old[o] = 3 * u, Pres_old[o] = p;
        Ck_old[o] = u + 1, Ceps_old[o] = u + 2, CinvAp_old[o] = u + 3;
        conc_old[1][o] = c;
    }
    // The suspended volume that leaves the transferred concentrations as they are.
    static void KeepVolumeOf(const std::vector<std::pair<int, double>>& expected)
    {
        SuspendedVolume[1] = 0.0;
        for (const auto& [c, value] : expected) SuspendedVolume[1] += Volume[c] * value;
    }
    int Cell(int i, int j, int k) const { return BoxCell(box, i, j, k); }

    BoxChannel box;
};

TEST_F(GridTransfer, ColumnsOfEqualCountOneOldCellOrOneNewCell)
{
    // Column 1: 3 cells before and after, depth 1.5 m before; column 2: one old cell, three new;
    // column 3 is built again below with one new cell.
    Build(2, 1, 3);
    OldColumn(1, 1, 3, 1.5);   // old cell numbers lie within the store like the new ones
    for (int k = 0; k < 3; ++k) OldCell(1 + k, 1 + k, 10 + k, 0.1 * (k + 1));
    OldColumn(2, 4, 1, 1.0);
    OldCell(4, 7.0, 70.0, 0.4);
    KeepVolumeOf({{Cell(1, 1, 1), 0.15}, {Cell(1, 1, 2), 0.3}, {Cell(1, 1, 3), 0.45},
                  {Cell(2, 1, 1), 0.4}, {Cell(2, 1, 2), 0.4}, {Cell(2, 1, 3), 0.4}});
    InterpolateGrid();
    for (int k = 0; k < 3; ++k) {
        const int n = Cell(1, 1, k + 1);
        EXPECT_DOUBLE_EQ(1 + k, Cu[n]);
        EXPECT_DOUBLE_EQ(2 * (1 + k), Cv[n]);
        EXPECT_DOUBLE_EQ(3 * (1 + k), Cw[n]);
        EXPECT_DOUBLE_EQ(10 + k, Pres[n]);
        EXPECT_DOUBLE_EQ(k + 2, Ck[n]);
        EXPECT_DOUBLE_EQ(k + 3, Ceps[n]);
        EXPECT_DOUBLE_EQ(k + 4, CinvAp[n]);
        EXPECT_NEAR(0.1 * (k + 1) * 1.5, conc[1][n], 1e-12);   // depth ratio 1.5 / 1
        const int m = Cell(2, 1, k + 1);
        EXPECT_DOUBLE_EQ(7.0, Cu[m]);
        EXPECT_DOUBLE_EQ(70.0, Pres[m]);
        EXPECT_NEAR(0.4, conc[1][m], 1e-12);
    }

    Build(4, 1, 1);   // the other three columns are new and get no sediment
    OldColumn(1, 2, 4, 2.0);
    for (int b = 2; b <= 4; ++b) OldColumn(b, 0, 0, 0.0);
    for (int k = 0; k < 4; ++k) OldCell(2 + k, k, 100 * k, 0.2 * k);
    KeepVolumeOf({{Cell(1, 1, 1), 0.3 * 2.0}});
    InterpolateGrid();
    EXPECT_DOUBLE_EQ(1.5, Cu[Cell(1, 1, 1)]);
    EXPECT_DOUBLE_EQ(150.0, Pres[Cell(1, 1, 1)]);
    EXPECT_NEAR(0.6, conc[1][Cell(1, 1, 1)], 1e-12);   // mean 0.3 times depth ratio 2
}

// Three old cells (centres 0.4, 0.5, 0.6 m for mode 0, half heights 0.1, 0.2, 0.1 m for mode 2)
// onto five new ones (centres 0.1, 0.3, 0.5, 0.7, 0.9 m, half heights 0.1 m, 0.2 m3).
void ThreeOldCells(int ob)
{
    const double centre[3] = {0.4, 0.5, 0.6}, half[3] = {0.1, 0.2, 0.1};
    for (int k = 0; k < 3; ++k) {
        Cu_old[ob + k] = 10.0 * (k + 1);
        Cv_old[ob + k] = Cw_old[ob + k] = Pres_old[ob + k] = Ck_old[ob + k] = Ceps_old[ob + k] = CinvAp_old[ob + k] = 0.0;
        conc_old[1][ob + k] = 1.0 + k;
        if (Czcenter_old) Czcenter_old[ob + k] = centre[k];
        if (Ckdist_old) Ckdist_old[ob + k] = half[k];
    }
}

TEST_F(GridTransfer, ChangedCountsFollowTheCopyMode)
{
    const struct {
        int mode;
        double u[5];      // Cu of the five new cells
    } cases[] = {
        // By levels: 0.1 below the lowest old centre, 0.9 above the highest one.
        {0, {10, 10, 20, 30, 30}},
        // By index proportion: x = 6/5, 9/5, 12/5 limited to 2.
        {1, {10, 10 + 10 * 0.2, 10 + 10 * 0.8, 20, 30}},
        // By centre position: x = 1.4, 2.0, 2.6.
        {2, {10, 10 + 10 * 0.4, 20, 20 + 10 * 0.6, 30}},
        // Any other mode transfers nothing into the changed column.
        {3, {-1, -1, -1, -1, -1}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        Build(1, 1, 5, k.mode);
        std::fill(Cu + 1, Cu + NoCells + 1, -1.0);
        OldColumn(1, 1, 3, 1.0);
        ThreeOldCells(1);
        SuspendedVolume[1] = 1.6;   // twice the content of mode 2: the rescaling keeps it
        InterpolateGrid();
        for (int n = 0; n < 5; ++n) EXPECT_NEAR(k.u[n], Cu[Cell(1, 1, n + 1)], 1e-12) << "cell " << n;
        double content = 0.0, volume = 0.0;
        for (int n = 1; n <= 5; ++n) content += conc[1][Cell(1, 1, n)] * Ckdist[Cell(1, 1, n)];
        for (int n = 1; n <= 5; ++n) volume += conc[1][Cell(1, 1, n)] * Volume[Cell(1, 1, n)];
        if (k.mode == 3) {
            EXPECT_EQ(0.0, content);
            continue;
        }
        EXPECT_NEAR(1.6, volume, 1e-12);
        if (k.mode == 2) {
            EXPECT_NEAR(0.1 * 1 + 0.2 * 2 + 0.1 * 3, content, 1e-12);   // the old content
        }
    }
}

TEST_F(GridTransfer, SuspendedVolumeIsKeptPerSizeAndZeroClearsIt)
{
    for (double kept : {0.37, 0.0}) {
        Build(3, 2, 2);
        for (int c = 1; c <= NoCells; ++c) OldCell(c, 0.0, 1.0, 0.01 * c);
        SuspendedVolume[1] = kept;
        InterpolateGrid();
        double total = 0.0;
        for (int c = 1; c <= NoCells; ++c) total += conc[1][c] * Volume[c];
        EXPECT_NEAR(kept, total, 1e-14);
        for (int c = 1; c <= NoCells; ++c) {
            EXPECT_EQ(conc[1][c], conc_old[1][c]);   // the new state is the old one now
            if (kept == 0.0) {
                EXPECT_EQ(0.0, conc[1][c]);
            }
        }
    }
}

TEST_F(GridTransfer, NewColumnsAreFilledFromTheirNeighbours)
{
    // 3 x 3 columns, the centre one new: 0.2 times the sum of the four velocities, mean pressure.
    Build(3, 3, 2);
    for (int c = 1; c <= NoCells; ++c) OldCell(c, 1.0 * c, 100.0 * c, 0.0);
    const int centre = pointbed[3][3];
    OldColumn(centre, 0, 0, 0.0);
    const int e = Cell(3, 2, 1), w = Cell(1, 2, 1), n = Cell(2, 3, 1), s = Cell(2, 1, 1);
    InterpolateGrid();
    for (int k = 1; k <= 2; ++k) {
        const int c = Cell(2, 2, k);
        EXPECT_NEAR(0.2 * (e + w + n + s), Cu[c], 1e-12);
        EXPECT_NEAR(100.0 * (e + w + n + s) / 4.0, Pres[c], 1e-9);
        EXPECT_NEAR((e + w + n + s + 4.0) / 4.0, Ck[c], 1e-12);
    }

    // One neighbour: the west end of a row.
    Build(3, 1, 1);
    OldCell(Cell(2, 1, 1), 2.0, 50.0, 0.0);
    OldColumn(1, 0, 0, 0.0);
    InterpolateGrid();
    EXPECT_DOUBLE_EQ(0.4, Cu[Cell(1, 1, 1)]);
    EXPECT_DOUBLE_EQ(50.0, Pres[Cell(1, 1, 1)]);
}

TEST_F(GridTransfer, ColumnsAmongNewColumnsWaitForAFilledNeighbour)
{
    // Five columns in a row, only the last one old: column 3 has new neighbours only.
    const struct {
        int iterations, mode;
        bool filled;
    } cases[] = {{1, 1, false}, {20, 1, true}, {20, 0, false}};
    for (const auto& k : cases) {
        Build(5, 1, 1);
        ExtrapolationIterations = k.iterations;
        GridInterpolationMode = k.mode;
        for (int b = 1; b <= 4; ++b) OldColumn(b, 0, 0, 0.0);
        OldCell(Cell(5, 1, 1), 1.0, 80.0, 0.0);
        InterpolateGrid();
        EXPECT_DOUBLE_EQ(80.0, Pres[Cell(4, 1, 1)]);
        EXPECT_EQ(k.filled, Pres[Cell(3, 1, 1)] == 80.0) << k.iterations << " sweeps, mode " << k.mode;
        if (!k.filled) {
            EXPECT_EQ(0.0, Pres[Cell(3, 1, 1)]);
        }
    }
}

TEST_F(GridTransfer, NeighbourTopologyFillingUsesCellsWithPressure)
{
    Build(3, 1, 2);
    GridInterpolationMode = 2;
    for (int c = 1; c <= NoCells; ++c) OldCell(c, 1.0, 60.0, 0.5);
    OldColumn(1, 0, 0, 0.0);
    InterpolateGrid();
    for (int k = 1; k <= 2; ++k) {
        EXPECT_DOUBLE_EQ(0.2, Cu[Cell(1, 1, k)]);
        EXPECT_DOUBLE_EQ(60.0, Pres[Cell(1, 1, k)]);
        EXPECT_EQ(0.0, conc[1][Cell(1, 1, k)]);
    }
}

TEST_F(GridTransfer, CheckReportsUnfilledColumnsAndSteepGradients)
{
    // No sweeps: the new west column keeps zero pressure and is reported, with the F 147 hint.
    Build(3, 1, 1);
    DebugLetter = 'D';
    ExtrapolationIterations = 0;
    GridInterpolationMode = 0;
    OldColumn(1, 0, 0, 0.0);
    for (int c = 1; c <= NoCells; ++c) OldCell(c, 0.0, 500.0 * c, 0.0);
    InterpolateGrid();
    const std::string hint = "The problem could be due to the choise on the F 147 data set in the control file.\n";
    EXPECT_NE(std::string::npos,
              Log().find("Error in extrapolation, non-interpolated pressure\n" + hint +
                         "BCell = 1, pointbed = 1, Cellno = 1\n"
                         "Pres = 0.000000, Pres_old = 0.000000\n"
                         "Iter 2, Grid no. [2,2]\n"
                         "Bcellt_old(1) = 0, Bnocells_old = 0, Bnocells = 1\n"
                         "Bcellt_old, Pres_old, n = 0, 0.000000\n"
                         "Bcellt_old, Pres_old, s = 0, 0.000000\n"
                         "Bcellt_old, Pres_old, e = 2, 1000.000000\n"
                         "Bcellt_old, Pres_old, w = 0, 0.000000\n\n"))
        << Log();
    EXPECT_NE(std::string::npos, Log().find("End InterpolateGrid\n"));

    // The middle column filled with the mean of 0 and 100 kPa: 5 per metre to each side.
    Build(3, 1, 1);
    DebugLetter = 'D';
    OldColumn(2, 0, 0, 0.0);
    OldCell(Cell(3, 1, 1), 0.0, 100000.0, 0.0);
    const size_t before = Log().size();
    InterpolateGrid();
    const std::string log = Log().substr(before);
    const size_t east = log.find("Warning in extrapolation, too high pressure gradients-east\n"
                                 "BCell = 2, pointbed = 2, Cellno = 2, grad = 5.000000\n"
                                 "Pres = 50000.000000, Pres_old = 0.000000, Pres_e = 100000.000000\n"
                                 "Iter 2, Grid no. [3,2]\n");
    const size_t west = log.find("Warning in extrapolation, too high pressure gradients-west\n"
                                 "BCell = 2, pointbed = 2, Cellno = 2, grad = 5.000000\n"
                                 "Pres = 50000.000000, Pres_old = 0.000000, Pres_w = 0.000000\n");
    EXPECT_NE(std::string::npos, east) << log;
    EXPECT_NE(std::string::npos, west) << log;
    EXPECT_LT(east, west);
    EXPECT_EQ(std::string::npos, log.find("Error in extrapolation"));
    EXPECT_EQ(std::string::npos, log.find("choise"));
}

TEST_F(GridTransfer, RegenerationCarriesTheValuesThroughTheColumnIndex)
{
    // Two columns of five cells regenerated with three: mode 2 through the real call point.
    Build(2, 1, 5);
    for (int c = 1; c <= NoCells; ++c) OldCell(c, c, 0.0, 1.0);
    BlockRecords[1].levels = 3;
    SuspendedVolume[1] = 2.0;                  // 1 m3 of water per column at concentration 1
    Unstructure();
    metric();
    RebuildColumnIndex();
    ASSERT_EQ(0, GridRegenerated);
    for (int b = 1; b <= 2; ++b) {
        SCOPED_TRACE(b);
        ASSERT_EQ(3, Bnocells[b]);
        EXPECT_EQ(3, Bnocells_old[b]);
        const int n = Bcellt[b], o = 5 * (b - 1) + 1;
        EXPECT_DOUBLE_EQ(o, Cu[n]);              // old bottom cell
        EXPECT_DOUBLE_EQ(o + 2, Cu[n + 1]);      // the middle old cell (x = 3)
        EXPECT_DOUBLE_EQ(o + 4, Cu[n + 2]);      // old top cell
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(1.0, conc[1][n + k], 1e-12);
            EXPECT_EQ(Cu[n + k], Cu_old[n + k]);
        }
    }
}

TEST_F(GridTransfer, NothingWithoutOldValues)
{
    TimeStep = 0.0;
    BuildBoxChannel(BoxChannel{2, 1, 2, 2.0, 1.0, 1.0});
    ASSERT_EQ(nullptr, Cu_old);
    std::fill(Cu + 1, Cu + NoCells + 1, 3.0);
    Iter = 2;
    InterpolateGrid();
    EXPECT_EQ(3.0, Cu[1]);
}

}  // namespace
