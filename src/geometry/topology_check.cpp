// Diagnostic of the grid topology over the active cells: one line in the shared log boogie per
// failed test, 36 tests per cell in code order; nothing is changed. A surface corner passes when
// it is the cell's corner point or another point at the same position.
#include "geometry/topology_check.h"

#include <cmath>
#include <cstdio>

#include "common/run_state.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

namespace {

// Entry of a per-cell or per-surface array, or -1 (never a cell or point) for an index outside it.
int CellEntry(const int* a, int c) { return (c >= 0 && c <= NoCells) ? a[c] : -1; }
int SurfaceEntry(const int* a, int s) { return (s >= 0 && s <= NoSurfaces) ? a[s] : -1; }

// One line in boogie, opened and closed for it; when boogie cannot be opened the line goes to
// the process log instead.
void LogGridError(int code, int c)
{
    FILE* f = std::fopen("boogie", "a");
    if (!f) {
        AppendToLog("Error %d in grid for cell %d\n", code, c);
        return;
    }
    std::fprintf(f, "Error %d in grid for cell %d\n", code, c);
    std::fclose(f);
}

// Both cells of surface s are a and b.
bool SurfaceJoins(int s, int a, int b)
{
    const int f1 = SurfaceEntry(Fcell1, s), f2 = SurfaceEntry(Fcell2, s);
    return (f1 == a && f2 == b) || (f1 == b && f2 == a);
}

// Cell n names c as its neighbour on another side, through a surface of n and the surface
// `ownSurface` of c that both name the two cells: columns joined where a refined block's ring
// meets the neighbouring columns face each other on sides of different names.
bool JoinedOnAnotherSide(int c, int n, int ownSurface)
{
    if (n < 1 || n > NoCells || !SurfaceJoins(ownSurface, c, n)) return false;
    const int* const sides[4] = {Ccells, Ccelle, Ccelln, Ccellw};
    const int* const surfaces[4] = {Csurfs, Csurfe, Csurfn, Csurfw};
    for (int h = 0; h < 4; ++h)
        if (sides[h][n] == c && SurfaceJoins(surfaces[h][n], c, n)) return true;
    return false;
}

// A neighbour link must come back to c (on the opposite side, or on another side through two
// surfaces that name both cells), or lead nowhere.
void CheckMutual(int code, int c, const int* there, const int* back, const int* surface)
{
    const int n = CellEntry(there, c), v = CellEntry(back, n);
    if (v != c && v != 0 && !JoinedOnAnotherSide(c, n, CellEntry(surface, c))) LogGridError(code, c);
}

void CheckSurfaceCell(int code, int c, const int* side, const int* cellOfSurface)
{
    if (SurfaceEntry(cellOfSurface, CellEntry(side, c)) != c) LogGridError(code, c);
}

// Points a and b are one corner: the same number, or two points at one position (within 1e-8 m
// in each coordinate), which the builders leave where columns of different cell counts meet.
bool SameCorner(int a, int b)
{
    if (a == b) return true;
    if (a < 1 || b < 1 || a > NoPoints || b > NoPoints) return false;
    constexpr double tolerance = 1e-8;
    return std::fabs(Px[a] - Px[b]) < tolerance && std::fabs(Py[a] - Py[b]) < tolerance &&
           std::fabs(Pz[a] - Pz[b]) < tolerance;
}

// Corners Fpoint1..4 of the surface on one side of c against the cell corners named in `corner`.
void CheckSurfaceCorners(int firstCode, int c, const int* side, const int* const cellPoint[9], const int corner[4])
{
    const int s = CellEntry(side, c);
    const int* const surfacePoint[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
    for (int k = 0; k < 4; ++k)
        if (!SameCorner(SurfaceEntry(surfacePoint[k], s), cellPoint[corner[k]][c])) LogGridError(firstCode + k, c);
}

}  // namespace

void CheckGridTopology()
{
    const int* const cellPoint[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
    static const int east[4] = {2, 3, 7, 6}, south[4] = {1, 5, 6, 2}, west[4] = {1, 4, 8, 5};
    static const int north[4] = {4, 8, 7, 3}, bottom[4] = {1, 2, 3, 4}, top[4] = {5, 6, 7, 8};
    const int first = FirstCell < 1 ? 1 : FirstCell, last = LastCell > NoCells ? NoCells : LastCell;
    for (int c = first; c <= last; ++c) {
        CheckMutual(1, c, Ccells, Ccelln, Csurfs);
        CheckMutual(2, c, Ccelln, Ccells, Csurfn);
        CheckMutual(3, c, Ccellw, Ccelle, Csurfw);
        CheckMutual(4, c, Ccelle, Ccellw, Csurfe);
        CheckMutual(5, c, Ccellb, Ccellt, Csurfb);
        CheckMutual(6, c, Ccellt, Ccellb, Csurft);
        CheckSurfaceCell(7, c, Csurfe, Fcell1);
        CheckSurfaceCell(8, c, Csurfn, Fcell1);
        CheckSurfaceCell(9, c, Csurft, Fcell1);
        CheckSurfaceCell(10, c, Csurfw, Fcell2);
        CheckSurfaceCell(11, c, Csurfs, Fcell2);
        CheckSurfaceCell(12, c, Csurfb, Fcell2);
        CheckSurfaceCorners(13, c, Csurfe, cellPoint, east);
        CheckSurfaceCorners(17, c, Csurfs, cellPoint, south);
        CheckSurfaceCorners(21, c, Csurfw, cellPoint, west);
        CheckSurfaceCorners(25, c, Csurfn, cellPoint, north);
        CheckSurfaceCorners(29, c, Csurfb, cellPoint, bottom);
        CheckSurfaceCorners(33, c, Csurft, cellPoint, top);
    }
}
