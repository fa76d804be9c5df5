// A small bed for the bed-layer tests: a box channel of three columns of two cells (1 m x 1 m
// columns, flat bed), the sediment settings of the case, and helpers that set a column's layers
// and the change of each size through the inputs the updates read.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sediment/sediment_accounts.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "sediment/bed_layers.h"

class BedLayersTest : public StoreTest {
protected:
    static constexpr double Step = 10.0;     // time step, s

    // Sizes 1..sizes one octave apart from 2 mm down, F 37, F 134 and F 137 as given.
    void Build(int sizes, int flagTsc, int layers = 2, int multiNeighbours = 0)
    {
        NoSizes = sizes;
        FlagTSC = flagTsc;
        NoBedLayers = layers;
        MultiNeighbourCells = multiNeighbours;
        TimeStep = Step;
        for (int s = 1; s <= sizes; ++s) {
            GrainSize[s] = 0.002 / std::pow(2.0, s - 1);
            FallVelocity[s] = 0.01 / s;
        }
        BuildBoxChannel(box);
        FirstBedCell = 1;
        LastBedCell = NoBedCells;
        for (int b = 1; b <= NoBedCells; ++b)
            for (int l = 0; l <= NoBedLayers; ++l) {
                if (BsolidFraction) BsolidFraction[l][b] = SolidFraction;
                for (int k = 0; k <= NoSizes; ++k) BSedDistrib[l][k][b] = 0.0;
            }
        if (BtopLayer)
            for (int b = 1; b <= NoBedCells; ++b) BtopLayer[b] = NoBedLayers - 1;
        logStart = Log().size();
    }

    // What the process log received after the channel was built.
    std::string NewLog() const { return Log().substr(logStart); }

    // Layer l of bed cell b: thickness and the fractions of sizes 1.. in order.
    static void SetLayer(int b, int l, double t, const std::vector<double>& f, double solid = -1.0)
    {
        LayerThickness(l, b) = t;
        for (int s = 1; s <= NoSizes; ++s) LayerFraction(l, s, b) = f[s - 1];
        if (solid > 0.0) BsolidFraction[l][b] = solid;
    }

    // The two-layer changes u (m of bed at SolidFraction) through Bpickup alone, for the deposition
    // form (F 37 2) or the continuity form (F 37 1): no concentration, no neighbour, no drain.
    static void SetTwoLayerChange(int b, int s, double u, bool continuity)
    {
        const int c = Bcellt[b];
        conc[s][c] = 0.0;
        const double source = u * SolidFraction * Barea[b] / (0.001 * TimeStep);
        Bpickup[s][b] = continuity ? source : -source;
    }

    // The multi-layer deposit m (m of bed in the top layer's packing) through Bpickup alone.
    static void SetMultiLayerDeposit(int b, int s, double m)
    {
        conc[s][Bcellt[b]] = 0.0;
        Bpickup[s][b] = -m * Barea[b] * BsolidFraction[BtopLayer[b]][b] / (0.001 * TimeStep);
    }

    // Volume of size s in layers 0..top (fraction x thickness), and its solid volume (times the
    // layer's solid fraction).
    static double SizeVolume(int b, int s, int top = 1)
    {
        double v = 0.0;
        for (int l = 0; l <= top; ++l) v += LayerFraction(l, s, b) * LayerThickness(l, b);
        return v;
    }
    static double SolidVolume(int b, int s, int top)
    {
        double v = 0.0;
        for (int l = 0; l <= top; ++l) v += LayerFraction(l, s, b) * LayerThickness(l, b) * LayerSolidFraction(l, b);
        return v;
    }
    static double StackThickness(int b, int top)
    {
        double t = 0.0;
        for (int l = 0; l <= top; ++l) t += LayerThickness(l, b);
        return t;
    }

    // Every layer 0..top that holds material has fractions summing to 1; none is negative.
    static void ExpectSoundLayers(int b, int top)
    {
        for (int l = 0; l <= top; ++l) {
            SCOPED_TRACE(l);
            EXPECT_GE(LayerThickness(l, b), 0.0);
            if (LayerThickness(l, b) > 0.0) {
                EXPECT_NEAR(1.0, LayerFractionSum(l, b), 1e-9);
            }
        }
    }

    BoxChannel box{3, 1, 2, 3.0, 1.0, 1.0};
    std::size_t logStart = 0;
};
