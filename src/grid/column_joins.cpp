// Column joins: a top cell with an open side finds the top cell of another column whose open side
// has the same horizontal edge; the two columns are linked cell by cell from the top down.
#include "grid/column_joins.h"

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "grid/grid_work_maps.h"
#include "grid/hex_cell_builder.h"

namespace {

constexpr int East = 2, North = 3;

int* SideNeighbour(int side)
{
    int* const a[5] = {nullptr, Ccells, Ccelle, Ccelln, Ccellw};
    return a[side];
}

int* SideSurface(int side)
{
    int* const a[5] = {nullptr, Csurfs, Csurfe, Csurfn, Csurfw};
    return a[side];
}

// Points of the lower edge of a side: south 1-2, east 2-3, north 3-4, west 4-1.
void LowerEdge(int c, int side, int& p, int& q)
{
    int* const first[5] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4};
    int* const second[5] = {nullptr, Cpoint2, Cpoint3, Cpoint4, Cpoint1};
    p = first[side][c];
    q = second[side][c];
}

// The first top cell other than `cell` with an open side on the edge pa-pb, in either order.
int FindPartner(int pa, int pb, int cell, int& partnerSide)
{
    for (int u = FirstCell; u <= LastCell; ++u) {
        if (u == cell || Ccellt[u] != 0) continue;
        for (int h = 1; h <= 4; ++h) {
            if (SideNeighbour(h)[u] != 0) continue;
            int p = 0, q = 0;
            LowerEdge(u, h, p, q);
            const int match = CompareSegments2D(Px[pa], Px[pb], Px[p], Px[q], Py[pa], Py[pb], Py[p], Py[q]);
            if (match == 1 || match == 2) {
                partnerSide = h;
                return u;
            }
        }
    }
    return 0;
}

// Cell u on side h and cell c on side s become neighbours; each surface gets the cell on its
// south or west side as Fcell1. Returns the pair, the surface of the south or west cell first.
void LinkCells(int u, int h, int c, int s, int pair[2])
{
    SideNeighbour(h)[u] = c;
    SideNeighbour(s)[c] = u;
    const int J = SideSurface(h)[u], K = SideSurface(s)[c];
    const bool uFirst = h == East || h == North;
    Fcell1[J] = uFirst ? u : c;
    Fcell2[J] = uFirst ? c : u;
    const bool cFirst = s == East || s == North;
    Fcell1[K] = cFirst ? c : u;
    Fcell2[K] = cFirst ? u : c;
    pair[0] = uFirst ? J : K;
    pair[1] = uFirst ? K : J;
}

// One more row of ConnectingSurfaces; a full table ends the run after its message.
void AddConnectingPair(const int pair[2])
{
    ++NoConnectingSurfaces;
    if (!ConnectingSurfaces || NoConnectingSurfaces >= MaxConnectingSurfaces) {
        std::FILE* f = OpenSharedLog();
        const bool logged = f != nullptr;
        if (logged) {
            std::fprintf(f, "Error, increase 5th integer on F 65 data set, now at: %d\n", NoConnectingSurfaces);
            std::fclose(f);
        } else {
            SetStatusLine("cannot open file 'boogie' ");
        }
        FatalExit(1, logged ? " Too many connecting surfaces" : nullptr,
                  "Error: %d connecting surfaces, MaxConnectingSurfaces=%d. Increase the 5th integer on the "
                  "F 65 data set.\n",
                  NoConnectingSurfaces, MaxConnectingSurfaces);
    }
    ConnectingSurfaces[NoConnectingSurfaces][0] = pair[0];
    ConnectingSurfaces[NoConnectingSurfaces][1] = pair[1];
}

// F 64 values whose columns of different lengths are joined at the bottom of the longer one.
bool JoinsBottomOfLongerColumn()
{
    return (GridAlgorithm >= 8 && GridAlgorithm <= 13) || (GridAlgorithm >= 30 && GridAlgorithm <= 40) ||
           GridAlgorithm >= 100;
}

}  // namespace

int ConnectColumnCell(int pa, int pb, int cell, int side)
{
    int h = 0;
    int u = FindPartner(pa, pb, cell, h);
    if (u == 0) return 0;

    int c = cell, pair[2];
    for (;;) {
        LinkCells(u, h, c, side, pair);
        AddConnectingPair(pair);
        if (Ccellb[u] == 0 || Ccellb[c] == 0) break;
        u = Ccellb[u];
        c = Ccellb[c];
    }

    // The last cell of the shorter column goes with the bottom cell of the longer one instead.
    if (JoinsBottomOfLongerColumn() && (Ccellb[u] != 0) != (Ccellb[c] != 0)) {
        const bool uLonger = Ccellb[u] != 0;
        int longer = uLonger ? u : c;
        const int longerSide = uLonger ? h : side, shorter = uLonger ? c : u;
        SideNeighbour(longerSide)[longer] = 0;
        const int s = SideSurface(longerSide)[longer];
        if (Fcell1[s] == shorter) Fcell1[s] = 0;
        else if (Fcell2[s] == shorter) Fcell2[s] = 0;
        while (Ccellb[longer] != 0) longer = Ccellb[longer];
        if (uLonger) LinkCells(longer, h, c, side, pair);
        else LinkCells(u, h, longer, side, pair);
        ConnectingSurfaces[NoConnectingSurfaces][0] = pair[0];
        ConnectingSurfaces[NoConnectingSurfaces][1] = pair[1];
    }
    return 1;
}
