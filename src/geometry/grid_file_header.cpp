// The header of the grid file, the block records, connections and connecting surfaces, and the
// order in which the sections are read, with the text after the last one passed over.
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
#include "grid/refined_block.h"

namespace grid_file {

// ---- Header (section 1) ----

// The rest of the header line is passed over: files of other tools and hand-edited files carry
// further numbers there. One warning names the line.
void PassOverRestOfHeaderLine(GridFile& g, int version)
{
    int ch;
    bool more = false;
    while ((ch = std::getc(g.f)) != EOF && ch != '\n') more = more || !std::isspace(ch);
    if (more)
        AppendToLog("Warning: the '%s' file, line %d: the header holds more numbers than a version %d header; "
                    "they are passed over\n",
                    g.name, g.line, version);
    if (ch == '\n') ++g.line;
}

Header ReadHeader(GridFile& g)
{
    Header h;
    const long long first = ReadInteger(g, "the first integer");
    if (first < 0) Refuse(g, "the first integer is %lld, accepted a version 0 to 10 or a point count above 10", first);
    h.version = first <= 10 ? int(first) : 0;
    h.points = first;
    h.cells = ReadInteger(g, "the cell count");
    h.surfaces = ReadInteger(g, "the surface count");
    h.blocks = ReadInteger(g, "the block count");
    h.connections = ReadInteger(g, "the connection count");
    h.connecting = ReadInteger(g, "the connecting-surface count");
    h.nestLinks = ReadInteger(g, "the nest-link count");
    if (first <= 10 && h.version > 0) h.points = ReadInteger(g, "the point count");
    if (h.version == 2) {
        h.gridI = ReadInteger(g, "NoGridLinesI");
        h.gridJ = ReadInteger(g, "NoGridLinesJ");
    }
    return h;
}

[[noreturn]] void RefuseCapacity(const char* file)
{
    FatalExit(-5, " Error reading unstruc file - arrays ",
              "Error reading the '%s' file: the allocated arrays are smaller than the \n"
              "data in the file. Increase the values on the F 65 data set in the control\n"
              "file and try again\n\n",
              file);
}

// Counts against the tables and capacities, before anything is read into them.
void CheckHeader(const GridFile& g, const Header& h)
{
    const struct { const char* what; long long v; } counts[] = {
        {"point", h.points}, {"cell", h.cells}, {"surface", h.surfaces}, {"block", h.blocks},
        {"connection", h.connections}, {"connecting-surface", h.connecting}, {"nest-link", h.nestLinks}};
    for (const auto& c : counts)
        if (c.v < 0) Refuse(g, "the %s count is %lld, accepted 0 or more", c.what, c.v);
    if (h.blocks < NoBlockPassEntries)
        FatalExit(1, nullptr, "Error on first integer on G 25 data set in control file\n");
    if (h.version == 2 && (h.gridI != NoGridLinesI || h.gridJ != NoGridLinesJ))
        FatalExit(1, nullptr,
                  "Error: The two first integers on the G 1 data set in the control file\n"
                  "must be the same as when the unstruc file was created (G 1 %lld %lld ..).\n",
                  h.gridI, h.gridJ);
    if (h.points >= MaxPoints || h.cells >= MaxCeller || h.surfaces >= MaxFlater ||
        h.connecting >= MaxConnectingSurfaces || h.nestLinks >= MaxNestLinks)
        RefuseCapacity(g.name);
    if (h.blocks > MaxBlockRecords - 1)
        Refuse(g, "the block count is %lld, the block records hold at most %d", h.blocks, MaxBlockRecords - 1);
    if (h.connections > MaxConnections)
        Refuse(g, "the connection count is %lld, the connection records hold at most %d", h.connections,
               MaxConnections);
}

void StoreCounts(const Header& h)
{
    UnstrucVersion = h.version;
    NoPoints = int(h.points);
    NoCells = NoCellsBase = int(h.cells);
    NoSurfaces = NoSurfacesBase = int(h.surfaces);
    NoBlocks = NoBlocksBase = int(h.blocks);
    NoConnections = NoConnectionsBase = int(h.connections);
    NoConnectingSurfaces = NoConnectingSurfacesBase = int(h.connecting);
    NoNestLinks = int(h.nestLinks);
}

// ---- Block records, connections and connecting surfaces (sections 5 to 7) ----

// Record 2 placed as the groundwater block of record 1 in a run with a groundwater block: shifted
// past it in j by its own width, over the same i.
static bool IsGroundwaterRecord(int b, const BlockRecord& r)
{
    if (b != 2 || !(PorousBlockMode >= 2 || GroundwaterMode >= 1)) return false;
    const BlockRecord& s = BlockRecords[1];
    return r.i1 == s.i1 && r.i2 == s.i2 && r.j1 == s.j2 + 3 && r.j2 == 2 * s.j2 + 3 - s.j1;
}

// The groundwater block keeps the record fields of its source block that the generator never
// sets, so its levels are not those of a flat block.
static void CheckBlockRecord(const GridFile& g, const BlockRecord& r, bool groundwater)
{
    RequireRange(g, "i1", r.i1, 1, r.i2);
    RequireRange(g, "j1", r.j1, 1, r.j2);
    RequireRange(g, "nestLevel", r.nestLevel, 0, MaxBlockRecords);
    RequireRange(g, "kind", r.kind, 0, 2);
    if (r.kind != 1 && r.layered != 1 && !groundwater)
        RequireRange(g, "levels (not layered)", r.levels, 1, NoLevels - 1);
    RequireRange(g, "firstCell", r.firstCell, 0, NoCells + 1LL);
    RequireRange(g, "lastCell", r.lastCell, 0, NoCells);
    RequireRange(g, "firstSurface", r.firstSurface, 0, NoSurfaces + 1LL);
    RequireRange(g, "lastSurface", r.lastSurface, 0, NoSurfaces);
    RequireRange(g, "firstPoint", r.firstPoint, 0, NoPoints + 1LL);
    RequireRange(g, "lastPoint", r.lastPoint, 0, NoPoints);
}

// The refined block of F 130 that task H wrote, the last record placed as the generator places it
// (past the block before it in j): the generator rebuilds it in place instead of appending another.
static void FindRefinedBlock()
{
    if (RefineI1 < 1 || NoBlocks < 2) return;
    const int b = NoBlocks, j = BlockRecords[b - 1].j2;
    const BlockRecord& r = BlockRecords[b];
    if (r.nestLevel == 2 && r.layered == 1 && r.i1 == 2 && r.i2 == 3 * (RefineI2 - RefineI1) + 10 && r.j1 == j + 2 &&
        r.j2 == j + 3 * (RefineJ2 - RefineJ1) + 10) {
        RefinedBlockNumber = b;
        RefinedConnectionsFirst = std::max(0, NoConnections - RefinedConnectionCount);
    }
}

// -54 when a block reaches the last grid line in j (tested first), -55 in i, else 0.
static int ReadBlocks(GridFile& g)
{
    g.Section("blocks");
    for (int b = 1; b <= NoBlocks; ++b) {
        g.Record("block %d", b);
        BlockRecord& r = BlockRecords[b];
        int* const ints[17] = {&r.i1,        &r.i2,       &r.j1,           &r.j2,          &r.nestLevel, &r.layered,
                               &r.levels,    &r.fileInt1, &r.fileInt2,     &r.fileInt3,    &r.firstCell, &r.lastCell,
                               &r.firstSurface, &r.lastSurface, &r.firstPoint, &r.lastPoint, &r.kind};
        static const char* const names[17] = {"i1",        "i2",        "j1",           "j2",          "nestLevel",
                                              "layered",   "levels",    "fileInt1",     "fileInt2",    "fileInt3",
                                              "firstCell", "lastCell",  "firstSurface", "lastSurface", "firstPoint",
                                              "lastPoint", "kind"};
        for (int k = 0; k < 17; ++k) *ints[k] = ReadInt32(g, names[k]);
        r.fileReal1 = ReadReal(g, "fileReal1");
        r.fileReal2 = ReadReal(g, "fileReal2");
        if (r.i2 > 2) r.active = 1;
        if (r.j2 >= NoGridLinesJ) return -54;
        if (r.i2 >= NoGridLinesI) return -55;
        // the post-processing rebuilds the groundwater block, the generator leaves it
        const bool groundwater = IsGroundwaterRecord(b, r);
        if (groundwater) r.porousFlag = 1;
        CheckBlockRecord(g, r, groundwater);
    }
    FindRefinedBlock();
    return 0;
}

static void ReadConnections(GridFile& g)
{
    g.Section("connections");
    for (int k = 0; k < NoConnections; ++k) {
        g.Record("connection %d", k);
        GridConnection& c = Connections[k];
        c.iA = ReadIndex(g, "iA", 0, NoGridLinesI + 1LL);
        c.iB = ReadIndex(g, "iB", 0, NoGridLinesI + 1LL);
        c.jA = ReadIndex(g, "jA", 0, NoGridLinesJ + 1LL);
        c.jB = ReadIndex(g, "jB", 0, NoGridLinesJ + 1LL);
    }
}

static void ReadConnectingSurfaces(GridFile& g)
{
    g.Section("connecting surfaces");
    for (int h = 1; h <= NoConnectingSurfaces; ++h) {
        g.Record("pair %d", h);
        ConnectingSurfaces[h][0] = ReadIndex(g, "the first surface", 0, NoSurfaces);
        ConnectingSurfaces[h][1] = ReadIndex(g, "the second surface", 0, NoSurfaces);
    }
}

// Text after the last section that the header counts is passed over with one warning.
static void PassOverEndOfFile(GridFile& g)
{
    g.Section("end of the file");
    int ch;
    while ((ch = std::getc(g.f)) != EOF && std::isspace(ch))
        if (ch == '\n') ++g.line;
    if (ch == EOF) return;
    AppendToLog("Warning: the '%s' file, line %d: the text after the last section that the header counts is "
                "passed over\n",
                g.name, g.line);
}

// The sections of the grid file in their order; -54 or -55 from the block records, else 0.
int ReadSections(GridFile& g, const Header& h, Extent& e)
{
    const int v = h.version;
    if (v != 4) {
        ReadPoints(g);
        ReadCells(g);
        RefuseCellCycles(g, Ccellt, "Ccellt");
        RefuseCellCycles(g, Ccellb, "Ccellb");
        ReadSurfaces(g);
    }
    if (const int blocks = ReadBlocks(g); blocks != 0) return blocks;
    ReadConnections(g);
    ReadConnectingSurfaces(g);
    if (v != 4) RefuseInconsistentCrossReferences(g);
    ReadGroups(g, v);
    ReadReleases(g);
    if (v == 3 || v == 4) ReadNodeRecords(g, e);
    else if (v <= 2) ReadBottomCellRows(g);
    if (v != 4) ReadNestLinks(g);
    PassOverEndOfFile(g);
    if (v <= 2) NodesFromCellCorners(e);
    return 0;
}

}  // namespace grid_file
