// The box channel that the flow tests stand on: counts, numbering, reciprocal topology, geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "common/run_state.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"

using BoxChannelGrid = StoreTest;

TEST_F(BoxChannelGrid, HasTheCellsSurfacesAndColumnsOfTheBox)
{
    const BoxChannel box{.ni = 6, .nj = 3, .nk = 4, .length = 12.0, .width = 3.0, .depth = 2.0};
    BuildBoxChannel(box);
    EXPECT_EQ(6 * 3 * 4, NoCells);
    // Each shared face counts once, so a direction with n cells has n + 1 layers of faces: 84
    // across the length, 96 across the width and 90 horizontal, 270 in all.
    EXPECT_EQ(7 * 3 * 4 + 6 * 4 * 4 + 6 * 3 * 5, NoSurfaces);
    EXPECT_EQ(7 * 4 * 5, NoPoints);
    EXPECT_EQ(18, NoBedCells);
    for (int b = 1; b <= NoBedCells; ++b) {
        EXPECT_EQ(4, Bnocells[b]);
        // A bed cell is 12 / 6 = 2 m long and 3 / 3 = 1 m wide.
        EXPECT_NEAR(2.0, Barea[b], 1e-12);
    }
    double volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) volume += Volume[c];
    EXPECT_NEAR(12.0 * 3.0 * 2.0, volume, 1e-9);
}

TEST_F(BoxChannelGrid, ColumnsAreConsecutiveAndNeighboursReciprocal)
{
    const BoxChannel box{.ni = 5, .nj = 2, .nk = 3};
    BuildBoxChannel(box);
    for (int j = 1; j <= box.nj; ++j)
        for (int i = 1; i <= box.ni; ++i)
            for (int k = 1; k <= box.nk; ++k) {
                const int c = BoxCell(box, i, j, k);
                // Numbers rise by one from the bed upwards within a column, and 0 stands for no
                // neighbour at the box's edges.
                EXPECT_EQ(k == 1 ? 0 : c - 1, Ccellb[c]);
                EXPECT_EQ(k == box.nk ? 0 : c + 1, Ccellt[c]);
                EXPECT_EQ(i == box.ni ? 0 : BoxCell(box, i + 1, j, k), Ccelle[c]);
                EXPECT_EQ(j == box.nj ? 0 : BoxCell(box, i, j + 1, k), Ccelln[c]);
                // The way back is tested only where a neighbour exists, since 0 is no cell to look
                // up.
                if (Ccelle[c]) {
                    EXPECT_EQ(c, Ccellw[Ccelle[c]]);
                }
                if (Ccelln[c]) {
                    EXPECT_EQ(c, Ccells[Ccelln[c]]);
                }
                // Layers are equally thick with the bed at z = 0, so the centre of layer k lies k
                // - 0.5 thicknesses up.
                EXPECT_NEAR((k - 0.5) * box.depth / box.nk, Czcenter[c], 1e-12);
            }
    // The bed is a wall, faces between cells are inner ones.
    const int c = BoxCell(box, 2, 1, 1);
    EXPECT_EQ(-1, Fflagflow[Csurfb[c]]);
    EXPECT_EQ(1, Fflagflow[Csurfe[c]]);
}
