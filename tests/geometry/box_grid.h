// Hand-built grids for the geometry tests: boxes of unit cells with their whole topology, numbered
// as the grid generator numbers them (columns with j outer and i inner, each from the bed up).
#pragma once

#include <algorithm>
#include <cstring>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"

// Capacities in cells, surfaces and points of the small stores.
struct SmallGridCapacities {
    int cells = 400, surfaces = 1500, points = 800;
};

// Small capacities and a small structured grid, then both stores; call in a working directory.
inline void AllocateSmallGrid(int gridLinesI = 8, int gridLinesJ = 6, int levels = 5, SmallGridCapacities size = {})
{
    MaxCeller = size.cells;
    MaxFlater = size.surfaces;
    MaxPoints = size.points;
    MaxNestLinks = 10;
    MaxConnectingSurfaces = 5;
    NoGridLinesI = gridLinesI;
    NoGridLinesJ = gridLinesJ;
    NoLevels = levels;
    AllocateStructuredArrays();
    AllocateUnstructuredArrays();
    std::memset(static_cast<void*>(BlockRecords), 0, sizeof BlockRecords);
}

// Where a box stands: its lower south-west corner, the structured columns before it and its
// nesting level.
struct BoxPlacement {
    double x0 = 0.0, y0 = 0.0, z0 = 0.0;
    int i0 = 0, j0 = 0;
    int nestLevel = 0;
};

// Appends an nx x ny x nz box of unit cells as block NoBlocks + 1 on the structured columns
// i0 + 1..i0 + nx, j0 + 1..j0 + ny, with its surfaces, bed cells and column levels; returns the
// block number. Boxes are not joined to each other.
inline int AddBox(int nx, int ny, int nz, const BoxPlacement& at = {})
{
    const int p0 = NoPoints, c0 = NoCells, s0 = NoSurfaces, b0 = NoBedCells;
    const int xFaces = (nx + 1) * ny * nz, yFaces = nx * (ny + 1) * nz, zFaces = nx * ny * (nz + 1);
    auto point = [&](int i, int j, int k) { return p0 + 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    auto cell = [&](int i, int j, int k) { return c0 + 1 + k + nz * (i + nx * j); };
    auto xFace = [&](int i, int j, int k) { return s0 + 1 + i + (nx + 1) * (j + ny * k); };
    auto yFace = [&](int i, int j, int k) { return s0 + 1 + xFaces + i + nx * (j + (ny + 1) * k); };
    auto zFace = [&](int i, int j, int k) { return s0 + 1 + xFaces + yFaces + i + nx * (j + ny * k); };

    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int p = point(i, j, k);
                Px[p] = at.x0 + i;
                Py[p] = at.y0 + j;
                Pz[p] = at.z0 + k;
            }

    // Faces between the cell behind (Fcell1: west, south, below) and the one ahead (Fcell2).
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int s = xFace(i, j, k);
                Fcell1[s] = i > 0 ? cell(i - 1, j, k) : 0;
                Fcell2[s] = i < nx ? cell(i, j, k) : 0;
                Fpoint1[s] = point(i, j, k), Fpoint2[s] = point(i, j + 1, k);
                Fpoint3[s] = point(i, j + 1, k + 1), Fpoint4[s] = point(i, j, k + 1);
            }
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int s = yFace(i, j, k);
                Fcell1[s] = j > 0 ? cell(i, j - 1, k) : 0;
                Fcell2[s] = j < ny ? cell(i, j, k) : 0;
                Fpoint1[s] = point(i, j, k), Fpoint2[s] = point(i, j, k + 1);
                Fpoint3[s] = point(i + 1, j, k + 1), Fpoint4[s] = point(i + 1, j, k);
            }
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int s = zFace(i, j, k);
                Fcell1[s] = k > 0 ? cell(i, j, k - 1) : 0;
                Fcell2[s] = k < nz ? cell(i, j, k) : 0;
                Fpoint1[s] = point(i, j, k), Fpoint2[s] = point(i + 1, j, k);
                Fpoint3[s] = point(i + 1, j + 1, k), Fpoint4[s] = point(i, j + 1, k);
            }

    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int b = b0 + 1 + i + nx * j;
            Bcellt[b] = cell(i, j, 0);
            Bnocells[b] = nz;
            Bkooi[b] = at.i0 + 1 + i;
            Bkooj[b] = at.j0 + 1 + j;
            ColumnLevels[at.i0 + 1 + i][at.j0 + 1 + j][0] = cell(i, j, 0);
            for (int k = 0; k < nz; ++k) {
                const int c = cell(i, j, k);
                Cpoint1[c] = point(i, j, k), Cpoint2[c] = point(i + 1, j, k);
                Cpoint3[c] = point(i + 1, j + 1, k), Cpoint4[c] = point(i, j + 1, k);
                Cpoint5[c] = point(i, j, k + 1), Cpoint6[c] = point(i + 1, j, k + 1);
                Cpoint7[c] = point(i + 1, j + 1, k + 1), Cpoint8[c] = point(i, j + 1, k + 1);
                Ccellw[c] = i > 0 ? cell(i - 1, j, k) : 0;
                Ccelle[c] = i < nx - 1 ? cell(i + 1, j, k) : 0;
                Ccells[c] = j > 0 ? cell(i, j - 1, k) : 0;
                Ccelln[c] = j < ny - 1 ? cell(i, j + 1, k) : 0;
                Ccellb[c] = k > 0 ? cell(i, j, k - 1) : 0;
                Ccellt[c] = k < nz - 1 ? cell(i, j, k + 1) : 0;
                Csurfw[c] = xFace(i, j, k), Csurfe[c] = xFace(i + 1, j, k);
                Csurfs[c] = yFace(i, j, k), Csurfn[c] = yFace(i, j + 1, k);
                Csurfb[c] = zFace(i, j, k), Csurft[c] = zFace(i, j, k + 1);
                Cbedcell[c] = b;
            }
        }
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            for (int k = 1; k <= NoLevels; ++k)
                ColumnLevels[at.i0 + i][at.j0 + j][k] = at.z0 + std::min(k - 1, nz);

    const int nb = ++NoBlocks;
    BlockRecord& r = BlockRecords[nb];
    r.i1 = at.i0 + 1, r.i2 = at.i0 + nx, r.j1 = at.j0 + 1, r.j2 = at.j0 + ny;
    r.nestLevel = at.nestLevel;
    r.layered = 1;
    r.firstCell = c0 + 1, r.lastCell = c0 + nx * ny * nz;
    r.firstSurface = s0 + 1, r.lastSurface = s0 + xFaces + yFaces + zFaces;
    r.firstPoint = p0 + 1, r.lastPoint = p0 + (nx + 1) * (ny + 1) * (nz + 1);
    r.firstBedCell = b0 + 1, r.lastBedCell = b0 + nx * ny;
    NoPoints = r.lastPoint;
    NoCells = r.lastCell;
    NoSurfaces = r.lastSurface;
    NoBedCells = r.lastBedCell;
    FirstCell = 1, LastCell = NoCells, FirstSurface = 1, LastSurface = NoSurfaces;
    return nb;
}
