// Writer of the unstruc grid file in versions 2, 3 and 4 (the layout that the reader takes) and of
// the node files of the structured grid beside it. Files with a shared name are written by the
// first process only; a later process writes its own grid under a name with its block number.
#include "geometry/grid_file_writer.h"

#include <algorithm>
#include <cstdio>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_reader.h"
#include "grid/grid_generator.h"
#include "grid/grid_work_maps.h"
#include "output/file_names.h"
#include "physics/discharge_groups.h"

namespace {

// The counts written, bounded by the tables they come from so that the file always holds what
// its header says.
struct WrittenCounts {
    int points, cells, surfaces, blocks, connections, connecting, nestLinks;
};

WrittenCounts CountsToWrite()
{
    auto bounded = [](int n, int top) { return std::clamp(n, 0, std::max(top, 0)); };
    return {bounded(NoPoints, MaxPoints - 1),          bounded(NoCellsBase, MaxCeller - 1),
            bounded(NoSurfacesBase, MaxFlater - 1),    bounded(NoBlocksBase, MaxBlockRecords - 1),
            bounded(NoConnectionsBase, MaxConnections), bounded(NoConnectingSurfacesBase, MaxConnectingSurfaces - 1),
            bounded(NoNestLinks, MaxNestLinks - 1)};
}

bool NodesFit(const BlockRecord& r)
{
    return r.i1 >= 1 && r.j1 >= 1 && r.i2 <= NoGridLinesI + 1 && r.j2 <= NoGridLinesJ + 1;
}

// Columns of the blocks without a bottom cell; F 297 2 and below only.
int CountDryColumns()
{
    int dry = 0;
    for (int b = 1; b <= std::min(NoBlocks, MaxBlockRecords - 1); ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (!NodesFit(r)) continue;
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j)
                if (ColumnLevels[i][j][0] <= 0.0) ++dry;
    }
    return dry;
}

void WriteHeader(std::FILE* f, int version, const WrittenCounts& n)
{
    if (version == 2)
        std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d\n", 2, n.cells, n.surfaces, n.blocks, n.connections,
                     n.connecting, n.nestLinks, n.points, NoGridLinesI, NoGridLinesJ);
    else
        std::fprintf(f, "%d %d %d %d %d %d %d %d\n", version, n.cells, n.surfaces, n.blocks, n.connections,
                     n.connecting, n.nestLinks, n.points);
}

void WriteGridTopology(std::FILE* f, const WrittenCounts& n)
{
    for (int p = 1; p <= n.points; ++p) std::fprintf(f, "%lf %lf %lf\n", Px[p], Py[p], Pz[p]);
    const int* const cellFields[20] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7,
                                       Cpoint8, Csurfs,  Csurfe,  Csurfn,  Csurfw,  Csurfb,  Csurft,
                                       Ccells,  Ccelle,  Ccelln,  Ccellw,  Ccellb,  Ccellt};
    for (int c = 1; c <= n.cells; ++c) {
        for (const int* a : cellFields) std::fprintf(f, "%d ", a[c]);
        std::fputc('\n', f);
    }
    const int* const surfaceFields[6] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4, Fcell1, Fcell2};
    for (int s = 1; s <= n.surfaces; ++s) {
        for (const int* a : surfaceFields) std::fprintf(f, "%d ", a[s]);
        std::fputc('\n', f);
    }
}

// Block records, connections, connecting surfaces, the nine groups and the ten releases.
void WriteBlocksToReleases(std::FILE* f, const WrittenCounts& n)
{
    for (int b = 1; b <= n.blocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %lf %lf\n", r.i1, r.i2, r.j1, r.j2,
                     r.nestLevel, r.layered, r.levels, r.fileInt1, r.fileInt2, r.fileInt3, r.firstCell, r.lastCell,
                     r.firstSurface, r.lastSurface, r.firstPoint, r.lastPoint, r.kind, r.fileReal1, r.fileReal2);
    }
    for (int k = 0; k < n.connections; ++k)
        std::fprintf(f, "%d %d %d %d\n", Connections[k].iA, Connections[k].iB, Connections[k].jA, Connections[k].jB);
    for (int h = 1; h <= n.connecting; ++h)
        std::fprintf(f, "%d %d\n", ConnectingSurfaces[h][0], ConnectingSurfaces[h][1]);
    for (int g = 1; g <= 9; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        const int listed = GroupSurfaceCount(d);
        const int points = std::clamp(d.xyno, 0, MaxGroupPoints);
        // the surfaces of appended blocks (the 2D block of F 311) are not in the file
        const auto written = [&n](int s) { return s <= n.surfaces; };
        const int surfaces = int(std::count_if(d.surfaces, d.surfaces + listed, written));
        std::fprintf(f, "%d %d %d %d %d %d %d %lf %lf\n", d.type, d.bcKind, d.component, d.lowLevel, d.topLevel,
                     surfaces, points, d.discharge, d.value);
        for (int k = 0; k < listed; ++k)
            if (written(d.surfaces[k])) std::fprintf(f, "%d ", d.surfaces[k]);
        std::fputc('\n', f);
        for (int k = 0; k < points; ++k) std::fprintf(f, "%lf %lf\n", d.x[k], d.y[k]);
    }
    for (const WQRelease& r : WQReleases) {
        const int cells = std::clamp(r.count, 0, MaxReleaseCells);
        std::fprintf(f, "%d %d %lf ", r.component, cells, r.amount);
        for (int k = 0; k < cells; ++k) std::fprintf(f, "%d ", r.cells[k]);
        std::fputc('\n', f);
    }
}

// The bottom cell of column (i, j) among the cells written: slot 0 of the column, or, where an
// appended block took slot 0 over (the shallow-water block of F 311 numbers its 2D cells there),
// the lowest cell of the column's map, so that the file names only cells it holds.
int WrittenBottomCell(int i, int j, const WrittenCounts& n)
{
    const int c = int(ColumnLevels[i][j][0]);
    if (c <= n.cells) return c;
    for (int k = 1; CellIndexMap && k < CellIndexMapDepth; ++k) {
        const int m = CellIndexMap[i][j][k];
        if (m >= 1 && m <= n.cells && Ccellb[m] == 0) return m;
    }
    return 0;
}

// Versions 1 and 2: rows of bottom cells; versions 3 and 4: bottom cell, bed and water level, x
// and y of the nodes of every block record.
void WriteColumnData(std::FILE* f, int version, const WrittenCounts& n)
{
    if (version <= 2) {
        const char* format = version == 1 ? "%d " : " %d";
        for (int i = 1; i <= NoGridLinesI + 1; ++i) {
            for (int j = 1; j <= NoGridLinesJ + 1; ++j) std::fprintf(f, format, WrittenBottomCell(i, j, n));
            std::fputc('\n', f);
        }
        return;
    }
    for (int b = 1; b <= n.blocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (!NodesFit(r)) continue;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                const double* level = ColumnLevels[i][j];
                std::fprintf(f, "%d %lf %lf %lf %lf \n", WrittenBottomCell(i, j, n), level[1], level[NoLevels], GridX[i][j],
                             GridY[i][j]);
            }
    }
}

void WriteNestLinks(std::FILE* f, const WrittenCounts& n)
{
    for (int k = 1; k <= n.nestLinks; ++k) {
        std::fprintf(f, "%d %d %d %d %lf\n", NestLinkTag[k], NestLinkSurface[k], NestLinkCell[k], NestLinkBlock[k],
                     NestLinkFlux[k]);
        for (int l = 0; l < 4; ++l)
            std::fprintf(f, "%d %lf %lf %lf %lf\n", NestLinkDonors[k][l], NestLinkWeights[k][l],
                         NestLinkDirections[k][l][0], NestLinkDirections[k][l][1], NestLinkDirections[k][l][2]);
    }
}

// unstruc.dbg after a divergence, unstruc.dry with dry columns, else unstruc; these carry the
// block number of this process where it has one of its own, .dbg and .dry only after the first.
void GridFileName(char* out, std::size_t size, int dry)
{
    const int own = OwnFileNumber();
    const char* ending = DivergenceDumpFlag > 1 ? ".dbg" : dry > 0 ? ".dry" : "";
    const bool numbered = *ending != '\0' ? ProcessRank > 0 : own > 0;
    if (numbered) std::snprintf(out, size, "unstruc.mpi%d%s", own, ending);
    else std::snprintf(out, size, "unstruc%s", ending);
}

// A node file of lines i, j, x, y, bed level (and the water level) for the nodes i1..i2 by
// j1..j2, j written less jShift; it replaces an earlier file only once written completely.
void WriteNodeFile(const char* name, int i1, int i2, int j1, int j2, bool water, int jShift)
{
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name);
    std::FILE* f = file.Handle();
    for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) {
            const double* level = ColumnLevels[i][j];
            if (water)
                std::fprintf(f, "%d %d %lf %lf %lf %lf\n", i, j - jShift, GridX[i][j], GridY[i][j], level[1],
                             level[NoLevels]);
            else
                std::fprintf(f, "%d %d %lf %lf %lf\n", i, j - jShift, GridX[i][j], GridY[i][j], level[1]);
        }
    CommitOutputOrExit(file);
}

// koomin.bed and koordina.t of the interior nodes, the two last node lines of block 1 for the next
// block, and block records 1 and 2 in koordina.si1 and koordina.si2 (first process only).
void WriteNodeFiles()
{
    const int own = OwnFileNumber();
    char name[64];
    if (own > 0) std::snprintf(name, sizeof name, "koomin.mpi%d.bed", own);
    else std::snprintf(name, sizeof name, "koomin.bed");
    WriteNodeFile(name, 1, NoGridLinesI - 1, 1, NoGridLinesJ - 1, false, 0);
    if (own > 0) std::snprintf(name, sizeof name, "koordina.mpi%d.t", own);
    else std::snprintf(name, sizeof name, "koordina.t");
    WriteNodeFile(name, 1, NoGridLinesI - 1, 1, NoGridLinesJ - 1, true, 0);
    if (NoBlocks < 1 || !NodesFit(BlockRecords[1])) return;
    const BlockRecord& first = BlockRecords[1];
    if (FileBlockNumber > 0) {
        std::snprintf(name, sizeof name, "koordina.mpi%d.m", FileBlockNumber + 1);
        WriteNodeFile(name, first.i2 - 1, first.i2, 1, NoGridLinesJ - 1, true, 0);
    }
    if (ProcessRank != 0) return;
    WriteNodeFile("koordina.si1", first.i1 - 1, first.i2, first.j1 - 1, first.j2, false, 0);
    if (NoBlocks > 1 && NodesFit(BlockRecords[2])) {
        const BlockRecord& second = BlockRecords[2];
        WriteNodeFile("koordina.si2", second.i1 - 1, second.i2, second.j1 - 1, second.j2, false, first.j2);
    }
}

}  // namespace

int OwnFileNumber()
{
    if (FileBlockNumber > 0) return FileBlockNumber;
    return ProcessCount > 1 && ProcessRank > 0 ? ProcessRank + 1 : 0;
}

void WriteUnstrucLayout(std::FILE* f, int version)
{
    const WrittenCounts n = CountsToWrite();
    WriteHeader(f, version, n);
    if (version != 4) WriteGridTopology(f, n);
    WriteBlocksToReleases(f, n);
    WriteColumnData(f, version, n);
    if (version != 4) WriteNestLinks(f, n);
}

int WriteUnstructFile()
{
    const int version = std::clamp(UnstrucFormat, 2, 4);
    const int dry = version <= 2 ? CountDryColumns() : 0;
    if (dry > 0) {
        AppendToLog("WARNING: You are writing an unstruc file which does not cover the whole domain\n");
        AppendToLog("This unstruc file should not be used as a start for a wetting/drying computation\n");
        AppendToLog("It should only be used for debugging purposes and display of graphics\n\n");
    }
    char name[64];
    GridFileName(name, sizeof name, dry);
    const bool special = DivergenceDumpFlag > 1 || dry > 0;
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name);
    WriteUnstrucLayout(file.Handle(), version);
    CommitOutputOrExit(file);
    SetStatusLine(" Have written unstruc file       ");
    if (special && ProcessRank > 0) AppendToLog("The grid of this block is written to the '%s' file\n", name);
    WriteNodeFiles();
    return dry;
}
