// Points, cells and surfaces of the grid file, with the checks of the cell chains and of the
// cross references of cells and surfaces.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_parts.h"
#include "geometry/grid_file_reader.h"
#include "grid/grid_work_maps.h"

namespace grid_file {

// ---- Points, cells and surfaces (sections 2 to 4) ----

void ReadPoints(GridFile& g)
{
    g.Section("points");
    for (int p = 1; p <= NoPoints; ++p) {
        g.Record("point %d", p);
        Px[p] = ReadReal(g, "x");
        Py[p] = ReadReal(g, "y");
        Pz[p] = ReadReal(g, "z");
    }
}

void ReadCells(GridFile& g)
{
    g.Section("cells");
    int* const fields[20] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8, Csurfs, Csurfe,
                             Csurfn, Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt};
    static const char* const names[20] = {"Cpoint1", "Cpoint2", "Cpoint3", "Cpoint4", "Cpoint5", "Cpoint6", "Cpoint7",
                                          "Cpoint8", "Csurfs",  "Csurfe",  "Csurfn",  "Csurfw",  "Csurfb",  "Csurft",
                                          "Ccells",  "Ccelle",  "Ccelln",  "Ccellw",  "Ccellb",  "Ccellt"};
    g.cellLines.assign(std::size_t(NoCells) + 1, 0);
    for (int c = 1; c <= NoCells; ++c) {
        g.Record("cell %d", c);
        for (int k = 0; k < 20; ++k) {
            const int top = k < 8 ? NoPoints : k < 14 ? NoSurfaces : NoCells;
            fields[k][c] = ReadIndex(g, names[k], 0, top);
            if (k == 0) g.cellLines[c] = g.line;
        }
    }
}

void ReadSurfaces(GridFile& g)
{
    g.Section("surfaces");
    int* const fields[6] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4, Fcell1, Fcell2};
    static const char* const names[6] = {"Fpoint1", "Fpoint2", "Fpoint3", "Fpoint4", "Fcell1", "Fcell2"};
    g.surfaceLines.assign(std::size_t(NoSurfaces) + 1, 0);
    for (int s = 1; s <= NoSurfaces; ++s) {
        g.Record("surface %d", s);
        for (int k = 0; k < 6; ++k) {
            fields[k][s] = ReadIndex(g, names[k], 0, k < 4 ? NoPoints : NoCells);
            if (k == 0) g.surfaceLines[s] = g.line;
        }
    }
}

static bool CellListsSurface(int c, int s)
{
    for (const int* side : {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft})
        if (side[c] == s) return true;
    return false;
}

// The cross references of cells and surfaces agree before any task uses them: a surface that a
// cell names has that cell on one of its sides, both cells of an inner surface list it, and no
// surface has the same cell on both sides. A refusal names the record's line and the numbers.
void RefuseInconsistentCrossReferences(GridFile& g)
{
    const int* const sides[6] = {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft};
    const int line = g.line;             // reading goes on from here when nothing disagrees
    for (int c = 1; c <= NoCells; ++c)
        for (const int* side : sides) {
            const int s = side[c];
            if (s == 0 || Fcell1[s] == c || Fcell2[s] == c) continue;
            g.Section("cells");
            g.line = g.cellLines[c];
            Refuse(g, "cell %d names surface %d, whose cells are %d and %d", c, s, Fcell1[s], Fcell2[s]);
        }
    // a surface of a connecting pair joins a cell to one of a finer block, which lists the other
    // surface of the pair: one of its cells lists it
    std::vector<unsigned char> connecting(std::size_t(NoSurfaces) + 1, 0);
    for (int h = 1; h <= NoConnectingSurfaces; ++h)
        for (const int s : ConnectingSurfaces[h])
            if (s >= 1 && s <= NoSurfaces) connecting[s] = 1;
    for (int s = 1; s <= NoSurfaces; ++s) {
        const int a = Fcell1[s], b = Fcell2[s];
        const bool same = a != 0 && a == b;
        int unlisted = a == 0 || b == 0 ? 0 : !CellListsSurface(a, s) ? a : !CellListsSurface(b, s) ? b : 0;
        if (unlisted != 0 && connecting[s] && (CellListsSurface(a, s) || CellListsSurface(b, s))) unlisted = 0;
        if (!same && unlisted == 0) continue;
        g.Section("surfaces");
        g.line = g.surfaceLines[s];
        if (same) Refuse(g, "surface %d has cell %d on both sides", s, a);
        Refuse(g, "surface %d lies between cells %d and %d, but cell %d does not list it", s, a, b, unlisted);
    }
    g.line = line;
}

// Every chain of cells through `next` ends: a chain that comes back to a cell on it is a cycle,
// which would make every walk up or down a column endless. Each cell is visited once.
void RefuseCellCycles(const GridFile& g, const int* next, const char* name)
{
    std::vector<unsigned char> state(std::size_t(NoCells) + 1, 0);   // 0 new, 1 on the walk, 2 known to end
    for (int c = 1; c <= NoCells; ++c) {
        int k = c;
        while (k != 0 && state[k] == 0) {
            state[k] = 1;
            k = next[k];
        }
        if (k != 0 && state[k] == 1)
            Refuse(g, "the %s chain from cell %d comes back to cell %d, a cycle", name, c, k);
        for (k = c; k != 0 && state[k] == 1; k = next[k]) state[k] = 2;
    }
}

}  // namespace grid_file
