// The bed result file and its reading for a restart. Layout: a header line with the iteration;
// "K ni nj nk sizes bedcells MaxDepth cells"; one node line "i j bottomcell bed surface
// nonerodible bedmovement" per node of every block of the three-dimensional grid (i outer, j
// inner), the bed as the grid was generated from it, so that task R builds the same grid again;
// one line per bed cell "b Bcellt Broughness Croughness Bedform" and its layer values, thickness
// then fractions per layer, top layer first.
#include "output/bed_result_file.h"

#include <memory>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_family0.h"
#include "grid/grid_generator.h"
#include "output/file_names.h"
#include "output/result_file.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

constexpr const char* BedresReadStatus = " Error reading bedres file";

// Blocks of the three-dimensional grid: neither column blocks nor multigrid levels.
bool CarriesNodeLines(const BlockRecord& r) { return r.kind == 0 && r.mgLevel == 0; }

// The multi-layer bed keeps layers 0..NoBedLayers-1; the two-layer bed layers 1 (top) and 0.
bool MultiLayerBed() { return BtopLayer && NoBedLayers > 2 && FlagTSC == 3; }

bool BedArraysExist() { return Bcellt && Broughness && Bedform && BSedDistrib && Croughness; }

std::string BedresName()
{
    if (ResultSeriesMode()) return NextFreeSeriesFileName(BlockFileName("bedres", "."), 4);
    return BlockFileName("bedres", ".t");
}

void WriteLayer(std::FILE* f, int layer, int b)
{
    for (int k = 0; k <= NoSizes; ++k) std::fprintf(f, "%lf ", BSedDistrib[layer][k][b]);
}

void WriteBedres(std::FILE* f)
{
    std::fprintf(f, "Results from FLUMO 2.0, iter = %d\n", Iter);
    std::fprintf(f, "K %d %d %d %d %d %22.17lf %d\n", NoGridLinesI, NoGridLinesJ, NoLevels, NoSizes, NoBedCells,
                 MaxDepth, NoCells);
    for (int nb = 1; nb <= NoBlocks; ++nb) {
        const BlockRecord& r = BlockRecords[nb];
        if (!CarriesNodeLines(r)) continue;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j)
                std::fprintf(f, "%d %d %6.1lf %20.14lf %20.14lf %lf %lf\n", i, j, ColumnLevels[i][j][0],
                             GeneratedBedLevel(r, i, j), ColumnLevels[i][j][NoLevels], NodePlanes[3][i][j],
                             NodePlanes[1][i][j]);
    }
    for (int b = 1; b <= NoBedCells; ++b) {
        const int c = Bcellt[b];
        std::fprintf(f, "%d %d %lf %lf %lf ", b, c, Broughness[b], Croughness[c], Bedform[b]);
        if (MultiLayerBed()) {
            for (int layer = NoBedLayers - 1; layer >= 0; --layer) WriteLayer(f, layer, b);
        } else {
            WriteLayer(f, 1, b);
            WriteLayer(f, 0, b);
        }
        std::fprintf(f, "\n");
    }
}

// The four structured counts of the K line against those of the control file.
void CheckCounts(long ni, long nj, long nk, long sizes)
{
    if (ni == NoGridLinesI && nj == NoGridLinesJ && nk == NoLevels && sizes == NoSizes) return;
    AppendToLog("Error in reading bedres file: array size is not correct\n");
    if (ni != NoGridLinesI)
        AppendToLog("Number of bedres grid lines in i direction is %ld, and in control file %d.\n", ni, NoGridLinesI);
    if (nj != NoGridLinesJ)
        AppendToLog("Number of bedres grid lines in j direction is %ld, and in control file %d.\n", nj, NoGridLinesJ);
    if (nk != NoLevels)
        AppendToLog("Number of bedres grid lines in k direction is %ld, and in control file %d.\n", nk, NoLevels);
    if (sizes != NoSizes)
        AppendToLog("Number of bedres sediment sizes is %ld, and in control file %d.\n", sizes, NoSizes);
    FatalExit(-3, nullptr, "%s", "");
}

// Node lines of the same blocks as the writer; the i and j of each line say where its values go
// and carry the loop on from there.
void ReadNodeLines(ResultTextReader& r)
{
    for (int nb = 1; nb <= NoBlocks; ++nb) {
        const BlockRecord& rec = BlockRecords[nb];
        if (!CarriesNodeLines(rec)) continue;
        for (int i = rec.i1 - 1; i <= rec.i2; ++i)
            for (int j = rec.j1 - 1; j <= rec.j2; ++j) {
                r.SkipSpace();
                r.BeginRecord("the node line %d (block %d)", r.Line(), nb);
                i = int(r.ExpectIndex("node i", 0, NoGridLinesI + 1));
                j = int(r.ExpectIndex("node j", 0, NoGridLinesJ + 1));
                ColumnLevels[i][j][0] = r.ExpectDouble("bottom cell");
                ColumnLevels[i][j][1] = r.ExpectDouble("bed level");
                ColumnLevels[i][j][NoLevels] = r.ExpectDouble("water level");
                NodePlanes[3][i][j] = r.ExpectDouble("non-erodible level");
                NodePlanes[1][i][j] = r.ExpectDouble("bed movement");
            }
    }
}

void ReadLayer(ResultTextReader& r, int layer, int b)
{
    for (int k = 0; k <= NoSizes; ++k)
        BSedDistrib[layer][k][b] = r.ExpectDouble(k == 0 ? "layer thickness" : "layer fraction");
}

// One line per bed cell of the rebuilt grid; its first number is not used. A file of letter 'H'
// holds the top layer alone of the two-layer bed.
void ReadBedCellLines(ResultTextReader& r, bool topLayerOnly)
{
    for (int b = 1; b <= NoBedCells; ++b) {
        r.SkipSpace();
        r.BeginRecord("the bed-cell line %d (bed cell %d)", r.Line(), b);
        r.ExpectInt("bed-cell number");
        const int c = int(r.ExpectIndex("Bcellt", 0, NoCells));
        Bcellt[b] = c;
        Broughness[b] = r.ExpectDouble("Broughness");
        Croughness[c] = r.ExpectDouble("Croughness");
        Bedform[b] = r.ExpectDouble("Bedform");
        if (MultiLayerBed()) {
            for (int layer = NoBedLayers - 1; layer >= 0; --layer) ReadLayer(r, layer, b);
        } else {
            ReadLayer(r, 1, b);
            if (!topLayerOnly) ReadLayer(r, 0, b);
        }
    }
}

}  // namespace

void WriteBedresFile()
{
    if (NoBedCells <= 0 || !BedArraysExist()) return;
    const std::string name = BedresName();
    if (!WritesFile(FileBlockNumber > 0, name)) return;
    ReplacingOutputFile f;
    OpenOutputOrExit(f, name, false, name.c_str());
    WriteBedres(f.Handle());
    CommitOutputOrExit(f);
}

bool ReadBedresFile()
{
    const std::string name = BlockFileName("bedres");
    InputFile f(std::fopen(name.c_str(), "r"));
    if (!f) {
        AppendToLog("Have not used 'bedres' file\n");
        return false;
    }
    ResultTextReader r(f.get(), name.c_str(), BedresReadStatus);
    r.SkipLine();                        // "Results from FLUMO 2.0, iter = ..."
    r.SkipSpace();
    r.BeginRecord("the count line %d", r.Line());
    const int letter = r.Get();
    if (letter == EOF)
        FatalExit(-4, BedresReadStatus, "Error reading '%s' file: it ends before its count line\n", name.c_str());
    const long ni = r.ExpectInt("grid lines in i"), nj = r.ExpectInt("grid lines in j");
    const long nk = r.ExpectInt("levels"), sizes = r.ExpectInt("sediment sizes");
    const long bedCells = r.ExpectInt("bed cells");
    MaxDepth = r.ExpectDouble("MaxDepth");
    r.ExpectInt("cells");                // holds appended blocks too: not compared
    CheckCounts(ni, nj, nk, sizes);

    ReadNodeLines(r);
    Unstructure();
    metric();
    RebuildColumnIndex();
    if (bedCells != NoBedCells)
        FatalExit(-3, nullptr, "Error in reading bedres file: %ld bed cells in the file, and %d in the grid\n",
                  bedCells, NoBedCells);
    ReadBedCellLines(r, letter == 'H');
    return true;
}
