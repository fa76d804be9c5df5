// A small box channel for the bed-change services: columns of 1 m x 1 m, two cells of 0.5 m each
// (bed at 0, water at 1 m), one block covering them, sand of 0.2 mm under a bed shear of 1 Pa and
// a flow of 0.5 m/s along +x, two thick layers of one composition. Box column (i, j) is
// structured column (i + 1, j + 1); its NE corner node is (i + 1, j + 1).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "sediment/bed_change_grid.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_accounts.h"

class BedChangeGridTest : public StoreTest {
protected:
    static constexpr double Tau = 1.0;          // bed shear, Pa
    static constexpr double Speed = 0.5;        // m/s along +x

    void Build(int ni, int nj, int sizes = 1, int nk = 2)
    {
        box = {ni, nj, nk, double(ni), double(nj), 1.0};
        NoSizes = sizes;
        BuildBoxChannel(box);
        FirstBedCell = 1, LastBedCell = NoBedCells;
        TopCellFlag = 0;
        SedimentDensity = 2.65, CriticalShields = 0.05, SolidFraction = 0.6;
        TimeStep = 10.0;
        for (int s = 1; s <= sizes; ++s) GrainSize[s] = 2e-4 / s;
        for (int c = 1; c <= NoCells; ++c) {
            Ck[c] = Tau / 300.0;
            Cu[c] = Speed, Cv[c] = 0.0;
        }
        std::vector<double> f(sizes, 1.0 / sizes);
        for (int b = 1; b <= NoBedCells; ++b) SetLayers(b, 0.1, f, 1.0, f);
        ClearSedimentTotals();
        BedOutflowDefect = 0.0;
        logStart = Log().size();
    }

    // Bed cell and bottom cell of box column (i, j).
    static int Bed(int i, int j) { return pointbed[i + 1][j + 1]; }
    static int Bottom(int i, int j) { return Bcellt[Bed(i, j)]; }

    static void SetLayers(int b, double t1, const std::vector<double>& f1, double t0, const std::vector<double>& f0)
    {
        LayerThickness(1, b) = t1, LayerThickness(0, b) = t0;
        for (int s = 1; s <= NoSizes; ++s) LayerFraction(1, s, b) = f1[s - 1], LayerFraction(0, s, b) = f0[s - 1];
    }
    // The unit upward normal (nx, ny, nz) on the bottom surface of every column.
    static void TiltBottoms(double nx, double ny)
    {
        for (int b = 1; b <= NoBedCells; ++b) {
            const int f = Csurfb[Bcellt[b]];
            Fnormalx[f] = nx, Fnormaly[f] = ny, Fnormalz[f] = std::sqrt(1.0 - nx * nx - ny * ny);
        }
    }
    // Volume of size s in the two layers of bed cell b, m3.
    static double SizeVolume(int b, int s)
    {
        return (LayerThickness(1, b) * LayerFraction(1, s, b) + LayerThickness(0, b) * LayerFraction(0, s, b)) * Barea[b];
    }
    static void ExpectFractionsSumToOne(int b)
    {
        for (int l = 0; l <= 1; ++l)
            if (LayerThickness(l, b) > 0.0) {
                EXPECT_NEAR(1.0, LayerFractionSum(l, b), 1e-12) << "bed cell " << b << " layer " << l;
            }
    }
    // Node (i, j) of the structured grid: bed level, water level.
    static double& BedLevel(int i, int j) { return ColumnLevels[i][j][1]; }
    static double& WaterLevel(int i, int j) { return ColumnLevels[i][j][NoLevels]; }

    std::string NewLog() const { return Log().substr(logStart); }

    BoxChannel box;
    std::size_t logStart = 0;
};
