// A box-channel grid with distinct flow, node and bed values, for the result writers and readres.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

// Everything a result or bed file carries, copied out of the store.
struct SavedResults {
    std::vector<double> u, v, w, k, eps, p, flux, invAp;
    std::vector<double> bed, surface, nonErodible, bedMovement;   // per node of block 1
    std::vector<int> bottomCell;                                  // Bcellt per bed cell
    std::vector<double> broughness, croughness, bedform, layers;
};

class ResultTest : public StoreTest {
protected:
    ~ResultTest() override
    {
        stime = 0.0;
        std::memset(MaxResidual, 0, sizeof MaxResidual);
    }

    // The run title as the T data set leaves it: positions 1.. of Title.
    static void SetTitle(const char* text)
    {
        std::memset(Title, 0, sizeof Title);
        std::strncpy(Title + 1, text, sizeof Title - 2);
    }

    // Values with many digits, different in every cell, surface, node and bed cell.
    static void FillValues()
    {
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 1.0 / 3.0 + 0.01 * c;
            Cv[c] = -std::sqrt(2.0) * 1e-3 * c;
            Cw[c] = std::sin(double(c)) * 1e-4;
            Ck[c] = 1e-3 * (1.0 + std::cos(double(c)));
            Ceps[c] = 2e-5 * c + 1e-7;
            Pres[c] = 9810.0 / 7.0 * c;
            CinvAp[c] = 1e-3 / (3.0 + c);
        }
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = std::exp(0.1 * s) - 2.0;
        ForEachNode([](int i, int j) {
            NodePlanes[3][i][j] = -1.0 - 0.01 * i - 0.001 * j;
            NodePlanes[1][i][j] = 1e-3 * i * j / 3.0;
        });
        for (int b = 1; b <= NoBedCells; ++b) {
            Broughness[b] = 0.01 * b / 3.0;
            Croughness[Bcellt[b]] = 0.02 + 0.001 * b;
            Bedform[b] = 1e-3 * b;
            for (int layer = 0; layer <= NoBedLayers; ++layer)
                for (int k = 0; k <= NoSizes; ++k) BSedDistrib[layer][k][b] = 0.1 * (layer + 1) + 0.01 * k + 1e-4 * b;
        }
        MaxDepth = 1.0 + 1.0 / 3.0;
    }

    static SavedResults Save()
    {
        SavedResults r;
        for (int c = 0; c <= NoCells; ++c) {
            r.u.push_back(Cu[c]), r.v.push_back(Cv[c]), r.w.push_back(Cw[c]);
            r.k.push_back(Ck[c]), r.eps.push_back(Ceps[c]), r.p.push_back(Pres[c]), r.invAp.push_back(CinvAp[c]);
        }
        for (int s = 0; s <= NoSurfaces; ++s) r.flux.push_back(Fflux[s]);
        ForEachNode([&r](int i, int j) {
            r.bed.push_back(ColumnLevels[i][j][1]);
            r.surface.push_back(ColumnLevels[i][j][NoLevels]);
            r.nonErodible.push_back(NodePlanes[3][i][j]);
            r.bedMovement.push_back(NodePlanes[1][i][j]);
        });
        for (int b = 1; b <= NoBedCells; ++b) {
            r.bottomCell.push_back(Bcellt[b]);
            r.broughness.push_back(Broughness[b]);
            r.croughness.push_back(Croughness[Bcellt[b]]);
            r.bedform.push_back(Bedform[b]);
            for (int layer = 0; layer < NoBedLayers; ++layer)      // the layers a bed file holds
                for (int k = 0; k <= NoSizes; ++k) r.layers.push_back(BSedDistrib[layer][k][b]);
        }
        return r;
    }

    // What readres fills, back to 0.
    static void ClearValues()
    {
        for (double* a : {Cu, Cv, Cw, Ck, Ceps, Pres, Cnut, CnutVertical, Croughness, CinvAp})
            std::fill_n(a, NoCells + 1, 0.0);
        FluxRefreshFlag = 0;
        std::fill_n(Fflux, NoSurfaces + 1, 0.0);
        ForEachNode([](int i, int j) { NodePlanes[3][i][j] = NodePlanes[1][i][j] = 0.0; });
        for (int b = 1; b <= NoBedCells; ++b) {
            Bcellt[b] = 0;
            Broughness[b] = Bedform[b] = 0.0;
            for (int layer = 0; layer <= NoBedLayers; ++layer)
                for (int k = 0; k <= NoSizes; ++k) BSedDistrib[layer][k][b] = 0.0;
        }
        MaxDepth = 0.0;
    }

    // Nodes of block 1, i outer and j inner, as the bed file lists them.
    template <class F>
    static void ForEachNode(F f)
    {
        const BlockRecord& r = BlockRecords[1];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) f(i, j);
    }
};
