// Bed roughness from geodata (task K): ks of a column is F 295 times the mean distance of the
// points above its bottom face from the face's plane; columns without points take a smoothing of
// the fixed values by the bed-cell sweep.
#include "sediment/bed_roughness_geodata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/geodata.h"
#include "geometry/geometric_kernels.h"
#include "geometry/grid_file_reader.h"
#include "output/file_names.h"
#include "solver/bed_cell_solver.h"
#include "solver/equation_system.h"

namespace {

constexpr double FixedWeight = 1e20;     // central coefficient of a column whose value is fixed

// Bottom cell of column (i, j) of the structured grid, 0 for a dry column.
int BottomCell(int i, int j)
{
    const double c = ColumnLevels[i][j][0];
    return c >= 1.0 && c < NoCells + 1.0 ? int(c) : 0;
}

// Every bottom cell keeps its present roughness unless block 1 sets it below.
void HoldBottomCells()
{
    #pragma omp parallel for schedule(static)
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] > 0) continue;
        Cae[c] = Caw[c] = Can[c] = Cas[c] = 0.0;
        Cap[c] = 1.0;
        Csource[c] = Croughness[c];
    }
}

// Smoothing weights of a column: the area of the face towards each neighbour times the half width.
void SetSmoothingWeights(int c)
{
    Can[c] = Ccelln[c] > 0 ? Farea[Csurfn[c]] * Cjdist[c] : 0.0;
    Cas[c] = Ccells[c] > 0 ? Farea[Csurfs[c]] * Cjdist[c] : 0.0;
    Cae[c] = Ccelle[c] > 0 ? Farea[Csurfe[c]] * Cidist[c] : 0.0;
    Caw[c] = Ccellw[c] > 0 ? Farea[Csurfw[c]] * Cidist[c] : 0.0;
    Cap[c] = Can[c] + Cas[c] + Cae[c] + Caw[c] + 1e-20;
    Csource[c] = 0.0;
}

// Horizontal box of the bottom face of c, to pass over the points that cannot lie inside it.
struct Box {
    double x0, x1, y0, y1;
};

Box BottomBox(int c)
{
    const int q[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
    Box b{Px[q[0]], Px[q[0]], Py[q[0]], Py[q[0]]};
    for (int p : q) {
        b.x0 = std::min(b.x0, Px[p]), b.x1 = std::max(b.x1, Px[p]);
        b.y0 = std::min(b.y0, Py[p]), b.y1 = std::max(b.y1, Py[p]);
    }
    return b;
}

// ks of column c from its points and whether it had any; the plane passes through the centre of
// the bottom face with the face's unit normal.
double RoughnessFromPoints(int c, int& count)
{
    const int s = Csurfb[c];
    const double nx = Fnormalx[s], ny = Fnormaly[s], nz = Fnormalz[s];
    const double x0 = Cxcenter[c], y0 = Cycenter[c], z0 = Czcenter[c] - Ckdist[c];
    const Box box = BottomBox(c);
    double sum = 0.0;
    int n = 0;
    for (int p = 1; p <= NumGeodataPoints; ++p) {
        const double x = GeodataX[p], y = GeodataY[p];
        if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1 || !IsPointInCellBottom(p, c)) continue;
        sum += std::fabs((x - x0) * nx + (y - y0) * ny + (GeodataZ[p] - z0) * nz);
        ++n;
    }
    count = n;
    return RoughnessFactor * sum / (n + 1e-10);
}

// The wet columns of block 1, i then j ascending.
template <class Body>
void ForWetColumns(Body body)
{
    const BlockRecord& r = BlockRecords[1];
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j)
            if (const int c = BottomCell(i, j)) body(i, j, c);
}

void SetColumnEquations()
{
    HoldBottomCells();
    ForWetColumns([](int, int, int c) { SetSmoothingWeights(c); });
    const BlockRecord& r = BlockRecords[1];
    const int nj = r.j2 - r.j1 + 1, columns = (r.i2 - r.i1 + 1) * std::max(nj, 0);
    #pragma omp parallel for schedule(dynamic, 16)
    for (int k = 0; k < columns; ++k) {
        const int c = BottomCell(r.i1 + k / nj, r.j1 + k % nj);
        if (!c) continue;
        int count = 0;
        const double ks = RoughnessFromPoints(c, count);
        Croughness[c] = ks;
        if (count > 0) {
            Cap[c] = FixedWeight;
            Csource[c] = FixedWeight * ks;
        }
    }
}

// bedrough.new in the layout of the bedrough file, with the values taken into the column tables.
void StoreAndWriteRoughness()
{
    char name[80];
    DataFileName(name, sizeof name - 4, "bedrough");
    const std::string file = std::string(name) + ".new";
    const bool writes = WritesFile(std::strcmp(name, "bedrough") != 0, file);
    ReplacingOutputFile out;
    if (writes) OpenOutputOrExit(out, file, false, file.c_str());
    ForWetColumns([&](int i, int j, int c) {
        const double ks = Croughness[c];
        if (writes) std::fprintf(out.Handle(), "B %d %d %lf\n", i, j, ks);
        GridRoughness[i][j] = ks;
        if (Broughness && Cbedcell[c] > 0) Broughness[Cbedcell[c]] = ks;
    });
    if (writes) CommitOutputOrExit(out);
}

}  // namespace

int ComputeBedRoughness()
{
    if (NumGeodataPoints == 0) ReadGeodata();
    if (NumGeodataPoints == 0 || !GeodataX) return 0;
    {
        SolvedVariable solved(Croughness);
        SetColumnEquations();
        SweepBedCells(4);
    }
    StoreAndWriteRoughness();
    return 1;
}
