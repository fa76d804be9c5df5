// Reader of the unstruc grid file (task U): header, points, cells, surfaces, block records,
// connections, discharge groups, releases, column data and nest links of versions 0 to 10; then
// the settings that depend on the grid, the companion files, the level exchange between blocks,
// the geometry and the column index. A version-4 file holds no cells: its grid is generated anew.
#include "geometry/grid_file_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mpi.h>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "grid/grid_generator.h"
#include "grid/grid_work_maps.h"
#include "physics/discharge_groups.h"

GridConnection Connections[MaxConnections];
WQRelease WQReleases[NoWQReleaseRecords];
int iPres2 = 0;
int jPres2 = 0;

void ResetGridFileState()
{
    std::memset(Connections, 0, sizeof Connections);
    std::memset(WQReleases, 0, sizeof WQReleases);
    iPres2 = jPres2 = 0;
}

namespace {

constexpr int WordLength = 64;               // longest word of a grid file, terminator included
constexpr int RefusedCode = -5;              // a file that does not fit ends as the capacity test
constexpr const char* RefusedStatus = " Error in unstruc file       ";
constexpr int TagWaterLevels = 30;
constexpr int TagBedLevels = 31;
constexpr double DegreesToRadians = 0.01745277777777778;   // the system's own factor, not pi / 180
constexpr int EventWalkSteps = 21;

// One file read word by word; the section and the record being read name the place of a refusal.
struct GridFile {
    std::FILE* f = nullptr;
    char name[64] = "";
    int line = 1;
    const char* section = "header";
    char record[64] = "";                    // "cell 3", "node (2, 5) of block 1"; empty in a header
    std::vector<int> cellLines, surfaceLines;  // the line of each cell and surface record

    GridFile() = default;
    GridFile(const GridFile&) = delete;
    GridFile& operator=(const GridFile&) = delete;
    ~GridFile() { Close(); }
    bool Open(const char* file)
    {
        std::snprintf(name, sizeof name, "%s", file);
        f = std::fopen(file, "r");
        return f != nullptr;
    }
    void Close()
    {
        if (f) std::fclose(f);
        f = nullptr;
    }
    void Section(const char* s)
    {
        section = s;
        record[0] = '\0';
    }
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        std::va_list args;
        va_start(args, format);
        std::vsnprintf(record, sizeof record, format, args);
        va_end(args);
    }
};

// "Cpoint3 of cell 4", or the field alone outside a record.
void Where(const GridFile& g, const char* field, char* out, std::size_t n)
{
    if (g.record[0]) std::snprintf(out, n, "%s of %s", field, g.record);
    else std::snprintf(out, n, "%s", field);
}

[[noreturn]] __attribute__((format(printf, 2, 3))) void Refuse(const GridFile& g, const char* format, ...)
{
    char detail[320];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    FatalExit(RefusedCode, RefusedStatus, "Error in the '%s' file, line %d (%s): %s\n", g.name, g.line, g.section,
              detail);
}

// The next word, past blanks and line ends; false at the end of the file. The character after the
// word stays unread.
bool NextWord(GridFile& g, char (&word)[WordLength])
{
    int ch;
    while ((ch = std::getc(g.f)) != EOF && std::isspace(ch))
        if (ch == '\n') ++g.line;
    if (ch == EOF) return false;
    int n = 0;
    for (; ch != EOF && !std::isspace(ch); ch = std::getc(g.f)) {
        if (n == WordLength - 1) {
            word[n] = '\0';
            Refuse(g, "a word longer than %d characters begins '%.20s'", WordLength - 1, word);
        }
        word[n++] = char(ch);
    }
    word[n] = '\0';
    if (ch != EOF) std::ungetc(ch, g.f);
    return true;
}

bool ParseInteger(const char* word, long long& v)
{
    return ParseInteger64(word, v, LLONG_MIN, LLONG_MAX) == ScanOutcome::Read;
}

// A finite number within 1e30 in magnitude (coordinates, levels, discharges).
bool ParseReal(const char* word, double& v)
{
    return ParseNumber(word, v) == ScanOutcome::Read;
}

[[noreturn]] void RefuseEnd(const GridFile& g, const char* field)
{
    char where[160];
    Where(g, field, where, sizeof where);
    Refuse(g, "the file ends before %s", where);
}

long long ReadInteger(GridFile& g, const char* field)
{
    char word[WordLength];
    long long v = 0;
    if (!NextWord(g, word)) RefuseEnd(g, field);
    if (!ParseInteger(word, v)) {
        char where[160];
        Where(g, field, where, sizeof where);
        Refuse(g, "'%s' is not a whole number of 64 bits (%s)", word, where);
    }
    return v;
}

void RequireRange(const GridFile& g, const char* field, long long v, long long lo, long long hi)
{
    if (v >= lo && v <= hi) return;
    char where[160];
    Where(g, field, where, sizeof where);
    Refuse(g, "%s is %lld, accepted %lld to %lld", where, v, lo, hi);
}

int ReadIndex(GridFile& g, const char* field, long long lo, long long hi)
{
    const long long v = ReadInteger(g, field);
    RequireRange(g, field, v, lo, hi);
    return int(v);
}

int ReadInt32(GridFile& g, const char* field) { return ReadIndex(g, field, INT_MIN, INT_MAX); }

double ReadReal(GridFile& g, const char* field)
{
    char word[WordLength];
    double v = 0.0;
    if (!NextWord(g, word)) RefuseEnd(g, field);
    if (!ParseReal(word, v)) {
        char where[160];
        Where(g, field, where, sizeof where);
        Refuse(g, "'%s' is not a finite number within %g in magnitude (%s)", word, MaxInputMagnitude, where);
    }
    return v;
}

// ---- Header (section 1) ----

struct Header {
    int version = 0;
    long long points = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, connecting = 0, nestLinks = 0;
    long long gridI = 0, gridJ = 0;          // version 2 only
};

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

bool CellListsSurface(int c, int s)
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
    g.Section("cells");
    for (int c = 1; c <= NoCells; ++c)
        for (const int* side : sides) {
            const int s = side[c];
            if (s == 0 || Fcell1[s] == c || Fcell2[s] == c) continue;
            g.line = g.cellLines[c];
            g.Record("cell %d", c);
            Refuse(g, "cell %d names surface %d, whose cells are %d and %d", c, s, Fcell1[s], Fcell2[s]);
        }
    g.Section("surfaces");
    for (int s = 1; s <= NoSurfaces; ++s) {
        g.line = g.surfaceLines[s];
        g.Record("surface %d", s);
        if (Fcell1[s] != 0 && Fcell1[s] == Fcell2[s])
            Refuse(g, "surface %d has cell %d on both sides", s, Fcell1[s]);
        for (const int c : {Fcell1[s], Fcell2[s]})
            if (c != 0 && Fcell1[s] != 0 && Fcell2[s] != 0 && !CellListsSurface(c, s))
                Refuse(g, "surface %d lies between cells %d and %d, but cell %d does not list it", s, Fcell1[s],
                       Fcell2[s], c);
    }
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

// ---- Block records, connections and connecting surfaces (sections 5 to 7) ----

void CheckBlockRecord(const GridFile& g, const BlockRecord& r)
{
    RequireRange(g, "i1", r.i1, 1, r.i2);
    RequireRange(g, "j1", r.j1, 1, r.j2);
    RequireRange(g, "nestLevel", r.nestLevel, 0, MaxBlockRecords);
    RequireRange(g, "kind", r.kind, 0, 2);
    if (r.kind != 1 && r.layered != 1) RequireRange(g, "levels (not layered)", r.levels, 1, NoLevels - 1);
    RequireRange(g, "firstCell", r.firstCell, 0, NoCells + 1LL);
    RequireRange(g, "lastCell", r.lastCell, 0, NoCells);
    RequireRange(g, "firstSurface", r.firstSurface, 0, NoSurfaces + 1LL);
    RequireRange(g, "lastSurface", r.lastSurface, 0, NoSurfaces);
    RequireRange(g, "firstPoint", r.firstPoint, 0, NoPoints + 1LL);
    RequireRange(g, "lastPoint", r.lastPoint, 0, NoPoints);
}

// -54 when a block reaches the last grid line in j (tested first), -55 in i, else 0.
int ReadBlocks(GridFile& g)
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
        CheckBlockRecord(g, r);
    }
    return 0;
}

void ReadConnections(GridFile& g)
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

void ReadConnectingSurfaces(GridFile& g)
{
    g.Section("connecting surfaces");
    for (int h = 1; h <= NoConnectingSurfaces; ++h) {
        g.Record("pair %d", h);
        ConnectingSurfaces[h][0] = ReadIndex(g, "the first surface", 0, NoSurfaces);
        ConnectingSurfaces[h][1] = ReadIndex(g, "the second surface", 0, NoSurfaces);
    }
}

// ---- Discharge groups and releases (sections 8 and 9) ----

// A top level below the surface is raised to it (F 276); one that stays low warns when the group
// carries a discharge.
void CheckGroupTopLevel(int n, DischargeGroup& d, int version)
{
    if (d.topLevel < NoLevels && RaiseGroupTopLevel == 1) {
        d.topLevel = NoLevels;
        return;
    }
    if (d.topLevel > NoLevels || !(d.discharge > 1e-20)) return;
    AppendToLog("Warning, low value on TO integer in dialog box for discharge group %d\n", n);
    if (version == 0) {
        AppendToLog("Advice: if you are not sure what you are doing: increase number to at least %d,\n", NoLevels + 2);
        AppendToLog("Regenerate the discharge groups and make a new unstruc file\n\n");
    } else {
        AppendToLog("Advice: if you are not sure what you are doing: increase number to at least %d \n", NoLevels + 2);
    }
}

void ReadGroups(GridFile& g, int version)
{
    g.Section("discharge groups");
    for (int n = 1; n <= 9; ++n) {
        g.Record("group %d", n);
        DischargeGroup& d = DischargeGroups[n];
        d.type = ReadInt32(g, "type");
        d.bcKind = ReadInt32(g, "bcKind");
        d.component = ReadInt32(g, "component");
        d.lowLevel = ReadInt32(g, "lowLevel");
        d.topLevel = ReadInt32(g, "topLevel");
        d.noSurfaces = ReadIndex(g, "noSurfaces", 0, GroupSurfaceLevelOffset);
        d.xyno = version >= 1 ? ReadIndex(g, "xyno", 0, MaxGroupPoints) : 0;
        d.discharge = ReadReal(g, "discharge");
        d.value = ReadReal(g, "value");
        CheckGroupTopLevel(n, d, version);
        for (int k = 0; k < d.noSurfaces; ++k) d.surfaces[k] = ReadIndex(g, "a listed surface", 0, NoSurfaces);
        for (int k = 0; k < d.xyno; ++k) {
            d.x[k] = ReadReal(g, "x of a defining point");
            d.y[k] = ReadReal(g, "y of a defining point");
        }
    }
}

void ReadReleases(GridFile& g)
{
    g.Section("water-quality releases");
    for (int n = 0; n < NoWQReleaseRecords; ++n) {
        g.Record("release %d", n);
        WQRelease& r = WQReleases[n];
        r.component = ReadInt32(g, "component");
        r.count = ReadIndex(g, "the cell count", 0, MaxReleaseCells);
        r.amount = ReadReal(g, "amount");
        for (int k = 0; k < r.count; ++k) r.cells[k] = ReadIndex(g, "a release cell", 0, NoCells);
    }
}

// ---- Column data (section 10) ----

// Smallest and largest x and y of the nodes read, for the koomin tolerance.
struct Extent {
    double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
    void Add(double x, double y)
    {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    double Tolerance() const { return std::max(0.0, 1e-7 * std::max(xmax - xmin, ymax - ymin)); }
};

// Versions 3 and 4: per block record, nodes i1 - 1..i2 (outer) by j1 - 1..j2.
void ReadNodeRecords(GridFile& g, Extent& e)
{
    g.Section("column data");
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                g.Record("node (%d, %d) of block %d", i, j, b);
                double* level = ColumnLevels[i][j];
                level[0] = ReadIndex(g, "the bottom cell", 0, NoCells);
                level[1] = ReadReal(g, "the bed level");
                level[NoLevels] = ReadReal(g, "the water level");
                GridX[i][j] = ReadReal(g, "x");
                GridY[i][j] = ReadReal(g, "y");
                e.Add(GridX[i][j], GridY[i][j]);
            }
    }
}

// One bottom cell of an old-format row and whether a line end (or the file end) follows it;
// false at the end of the file.
bool ReadRowNumber(GridFile& g, long long& v, bool& rowEnds)
{
    char word[WordLength];
    if (!NextWord(g, word)) return false;
    if (!ParseInteger(word, v)) Refuse(g, "'%s' is not a whole number (a bottom cell of %s)", word, g.record);
    int ch;
    while ((ch = std::getc(g.f)) == ' ' || ch == '\t' || ch == '\r') {}
    rowEnds = ch == '\n' || ch == EOF;
    if (ch == '\n') ++g.line;
    else if (ch != EOF) std::ungetc(ch, g.f);
    return true;
}

// Versions 0 to 2: rows i = 1..NoGridLinesI + 1 of bottom cells for j = 1..NoGridLinesJ + 1. A
// short row leaves the rest of its columns dry, an early end of the file the remaining rows.
void ReadBottomCellRows(GridFile& g)
{
    g.Section("column data");
    bool fileEnded = false;
    for (int i = 1; i <= NoGridLinesI + 1; ++i) {
        g.Record("row %d", i);
        int j = 1;
        for (bool rowEnds = false; !fileEnded && !rowEnds && j <= NoGridLinesJ + 1; ++j) {
            long long v = 0;
            if (!ReadRowNumber(g, v, rowEnds)) {
                fileEnded = true;
                break;
            }
            RequireRange(g, "a bottom cell", v, 0, NoCells);
            ColumnLevels[i][j][0] = double(v);
            if (j == NoGridLinesJ + 1 && !rowEnds)
                Refuse(g, "row %d holds more than the %d bottom cells of a row", i, NoGridLinesJ + 1);
        }
        for (; j <= NoGridLinesJ + 1; ++j) ColumnLevels[i][j][0] = 0.0;
    }
}

// Versions 0 to 2: the nodes of every wet column take x, y and the bed level from the bottom
// corners of its bottom cell and the water level from the top corners of its top cell.
void NodesFromCellCorners(Extent& e)
{
    for (int i = 1; i <= NoGridLinesI + 1; ++i)
        for (int j = 1; j <= NoGridLinesJ + 1; ++j) {
            const int c = int(ColumnLevels[i][j][0]);
            if (c < 1) continue;
            int t = c;
            while (Ccellt[t] != 0) t = Ccellt[t];   // chains end: cycles are refused with the cells
            const int ni[4] = {i - 1, i, i, i - 1}, nj[4] = {j - 1, j - 1, j, j};
            const int bottom[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
            const int top[4] = {Cpoint5[t], Cpoint6[t], Cpoint7[t], Cpoint8[t]};
            for (int m = 0; m < 4; ++m) {
                double* level = ColumnLevels[ni[m]][nj[m]];
                GridX[ni[m]][nj[m]] = Px[bottom[m]];
                GridY[ni[m]][nj[m]] = Py[bottom[m]];
                level[1] = NodePlanes[0][ni[m]][nj[m]] = Pz[bottom[m]];
                level[NoLevels] = level[NoLevels + 1] = Pz[top[m]];
                e.Add(Px[bottom[m]], Py[bottom[m]]);
            }
        }
}

// ---- Nest links (section 11) and the end of the file ----

void ReadNestLinks(GridFile& g)
{
    g.Section("nest links");
    for (int n = 1; n <= NoNestLinks; ++n) {
        g.Record("nest link %d", n);
        NestLinkTag[n] = ReadInt32(g, "NestLinkTag");
        NestLinkSurface[n] = ReadIndex(g, "NestLinkSurface", 0, NoSurfaces);
        NestLinkCell[n] = ReadIndex(g, "NestLinkCell", 0, NoCells);
        NestLinkBlock[n] = ReadIndex(g, "NestLinkBlock", 1, NoBlocks);
        NestLinkFlux[n] = ReadReal(g, "NestLinkFlux");
        for (int l = 0; l < 4; ++l) {
            NestLinkDonors[n][l] = ReadIndex(g, "a donor cell", 0, NoCells);
            NestLinkWeights[n][l] = ReadReal(g, "a donor weight");
            for (int x = 0; x < 3; ++x) NestLinkDirections[n][l][x] = ReadReal(g, "a donor direction");
        }
    }
}

// Text after the last section that the header counts is passed over with one warning.
void PassOverEndOfFile(GridFile& g)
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
        RefuseInconsistentCrossReferences(g);
    }
    if (const int blocks = ReadBlocks(g); blocks != 0) return blocks;
    ReadConnections(g);
    ReadConnectingSurfaces(g);
    ReadGroups(g, v);
    ReadReleases(g);
    if (v == 3 || v == 4) ReadNodeRecords(g, e);
    else if (v <= 2) ReadBottomCellRows(g);
    if (v != 4) ReadNestLinks(g);
    PassOverEndOfFile(g);
    if (v <= 2) NodesFromCellCorners(e);
    return 0;
}

// ---- Settings that depend on the grid (steps after the file) ----

// F 237 discharges (m3/s into l/s) and F 263 boundary kinds override the file's.
void ApplyGroupSettings()
{
    for (int n = 1; n <= 9; ++n) {
        if (GroupDischargeGiven[n] > 0) DischargeGroups[n].discharge = 1000.0 * GroupDischargeGiven[n];
        if (GroupBoundaryKind[n] >= 0) DischargeGroups[n].bcKind = GroupBoundaryKind[n];
    }
}

bool BlockDischargesGiven()
{
    for (int b = 0; b < MaxBlockEntries; ++b)
        for (int n = 0; n < MaxDischargeGroupEntries; ++n)
            if (BlockGroupDischarge[b][n] != 0.0) return true;
    return false;
}

void EmptyGroupLists(DischargeGroup& d)
{
    d.noSurfaces = 0;
    d.xyno = 0;
}

// F 337, which needs F 308: every group takes the discharge of this block's row (m3/s into l/s).
// Group 1, the inflow, lies in the first block of the chain and group 2, the outflow, in the last;
// the other blocks keep neither of them.
void ApplyBlockDischarges()
{
    if (FileBlockNumber <= 0 || !BlockDischargesGiven()) return;
    for (int n = 1; n <= 9; ++n)
        DischargeGroups[n].discharge =
            FileBlockNumber < MaxBlockEntries ? 1000.0 * BlockGroupDischarge[FileBlockNumber][n] : 0.0;
    if (FileBlockNumber != 1) EmptyGroupLists(DischargeGroups[1]);
    if (FileBlockNumber != ProcessCount) EmptyGroupLists(DischargeGroups[2]);
}

bool InGrid(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1; }

// G 13 regions are blocked columns; old-format grids smooth the nodes among dry columns.
void MarkBlockedColumnsAndSmooth(int version)
{
    int marked = 0;
    for (int k = 1; k <= NoBlockingRegions && k < MaxBlockingRegions; ++k) {
        const BlockingRegion& r = BlockingRegions[k];
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j)
                if (InGrid(i, j)) {
                    BlockedColumn[i][j] = 1;
                    ++marked;
                }
    }
    if (NoBlocks > 1) marked = std::max(marked, 10);
    if (version > 2) return;
    auto dry = [](int i, int j) { return ColumnLevels[i][j][0] == 0.0; };
    for (int pass = 0; pass < marked; ++pass)
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockRecords[b];
            for (int i = r.i1 + 1; i <= r.i2 - 1; ++i)
                for (int j = r.j1 + 1; j <= r.j2 - 1; ++j) {
                    if (!(dry(i, j) && dry(i + 1, j) && dry(i, j + 1) && dry(i + 1, j + 1))) continue;
                    GridX[i][j] = 0.25 * (GridX[i - 1][j] + GridX[i + 1][j] + GridX[i][j - 1] + GridX[i][j + 1]);
                    GridY[i][j] = 0.25 * (GridY[i - 1][j] + GridY[i + 1][j] + GridY[i][j - 1] + GridY[i][j + 1]);
                }
        }
}

// The bottom cell of the column of c, walked down through Ccellb (cycles are refused on reading).
int BottomOfColumn(int c)
{
    if (c < 1 || c > NoCells) return c;
    while (Ccellb[c] != 0) c = Ccellb[c];
    return c;
}

bool FindReferenceColumn(int cell, int& i, int& j)
{
    for (int a = 1; a <= NoGridLinesI; ++a)
        for (int b = 1; b <= NoGridLinesJ; ++b)
            if (ColumnLevels[a][b][0] == double(cell)) {
                i = a;
                j = b;
                return true;
            }
    return false;
}

// G 6 and G 62: the reference cells become the bottom cells of their columns, whose indexes are found.
void LocateReferenceColumns()
{
    if (FreeSurfaceMethod > 1 && iPres == 0 && ReferenceCell > 0 && FileBlockNumber == 0) {
        ReferenceCell = BottomOfColumn(ReferenceCell);
        if (!FindReferenceColumn(ReferenceCell, iPres, jPres))
            FatalExit(-1, nullptr,
                      "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n"
                      "for cell number %d, first integer on the data set.\n"
                      "Searched areas i=%d,%d; j=%d,%d\n\n",
                      ReferenceCell, 1, NoGridLinesI, 1, NoGridLinesJ);
    }
    if (FreeSurfaceMethod >= 2 && FreeSurfaceMethod <= 10 && ReferenceCell2 > 0 && iPres2 == 0 &&
        FileBlockNumber == 0) {
        ReferenceCell2 = BottomOfColumn(ReferenceCell2);
        if (!FindReferenceColumn(ReferenceCell2, iPres2, jPres2))
            FatalExit(-1, nullptr,
                      "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n"
                      "for cell number %d, second integer on data set.\n\n",
                      ReferenceCell2);
    }
    AppendToLog("G 6/62 2D reference indexes: %d %d %d %d\n", iPres, jPres, iPres2, jPres2);
}

bool CellIsInGroup(int cell, int n)
{
    if (n < 1 || n > 9) return false;
    const DischargeGroup& d = DischargeGroups[n];
    for (int k = 0; k < d.noSurfaces; ++k) {
        const int s = d.surfaces[k];
        if (s < 1 || s > NoSurfaces) continue;
        if ((Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]) == cell) return true;
    }
    return false;
}

void CheckReferenceGroups(int version)
{
    if (FileBlockNumber != 0 || version == 4) return;
    static const char* const hint =
        "This error can be caused by a too low 'to' value the 'Vertical level' \n"
        "part in the input dialog box of the discharge editor, when the unstruc file was made.\n";
    if (ReferenceGroup > 0 && !CellIsInGroup(ReferenceCell, ReferenceGroup))
        FatalExit(-4, nullptr, "Error in G 6 or G 62 data set: Cell number %d is not in discharge group %d\n%s",
                  ReferenceCell, ReferenceGroup, hint);
    if (SecondReferenceGroup > 0 && !CellIsInGroup(ReferenceCell2, SecondReferenceGroup))
        FatalExit(-4, nullptr, "Error in G 62 data set: Cell number %d is not in discharge group %d\n%s",
                  ReferenceCell2, SecondReferenceGroup, hint);
}

// F 314: group 1 on the first node line of block record 1 (first process only), group 2 on its
// last node line (last process only), with one defining point per column edge of the line.
void CreateAutomaticGroup(int n, int type, int nodeLine)
{
    const BlockRecord& r = BlockRecords[1];
    DischargeGroup& d = DischargeGroups[n];
    d.type = type;
    d.lowLevel = 1;
    d.topLevel = 170;
    if (GroupBoundaryKind[n] < 0) d.bcKind = 0;
    d.noSurfaces = 0;
    d.value = 0.0;
    d.xyno = std::clamp(r.j2 - r.j1 + 1, 0, MaxGroupPoints);
    for (int k = 0; k < d.xyno; ++k) {
        const int j = r.j1 + k;
        d.x[k] = 0.5 * (GridX[nodeLine][j - 1] + GridX[nodeLine][j]);
        d.y[k] = 0.5 * (GridY[nodeLine][j - 1] + GridY[nodeLine][j]);
    }
    AssignDischargeGroupSurfaces(n);
}

void CreateAutomaticGroups()
{
    if (ProcessRank != ProcessCount - 1) AutoOutflowGroup = 0;
    if (ProcessRank != 0) AutoInflowGroup = 0;
    if (NoBlocks < 1) return;
    if (AutoInflowGroup == 1) CreateAutomaticGroup(1, 1, BlockRecords[1].i1 - 1);
    if (AutoOutflowGroup == 1) CreateAutomaticGroup(2, 0, BlockRecords[1].i2);
}

void LogGroups()
{
    AppendToLog("In ReadUnstructure:\n");
    for (int n = 1; n <= 9; ++n) {
        const DischargeGroup& d = DischargeGroups[n];
        if (!(d.discharge > 1e-20)) continue;
        AppendToLog("Group %d, surfaces %d, xyno %d, discharge %lf l/s%s\n", n, d.noSurfaces, d.xyno, d.discharge,
                    d.bcKind == 0   ? " Dirichlet boundary condition"
                    : d.bcKind == 1 ? " zero gradient boundary condition"
                                    : "");
    }
}

// ---- Companion files ----

// One record of a companion file: an optional leading word, then `ints` whole numbers and `reals`
// numbers. False at the end of the file, or at a record that does not convert (logged when that
// is not the end of the file).
bool ReadRecord(GridFile& g, const char* lead, int ints, int reals, long long* iv, double* rv)
{
    const int first = lead ? 1 : 0, total = first + ints + reals;
    char word[WordLength];
    for (int k = 0; k < total; ++k) {
        if (!NextWord(g, word)) {
            if (k > 0)
                AppendToLog("Warning: the %s file ends inside the record of line %d, which is not used\n", g.name,
                            g.line);
            return false;
        }
        const bool ok = k < first ? std::strcmp(word, lead) == 0
                        : k < first + ints ? ParseInteger(word, iv[k - first])
                                           : ParseReal(word, rv[k - first - ints]);
        if (!ok) {
            AppendToLog("Warning: the %s file, line %d: '%s' does not convert; the lines from there on are not used\n",
                        g.name, g.line, word);
            return false;
        }
    }
    return true;
}

void RequireNode(const GridFile& g, long long i, long long j)
{
    if (i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1) return;
    Refuse(g, "node (%lld, %lld) lies outside the structured grid, accepted i 0 to %d and j 0 to %d", i, j,
           NoGridLinesI + 1, NoGridLinesJ + 1);
}

// koordina: x, y, bed and water level of the nodes it names.
void ReadKoordina(const char* name)
{
    GridFile g;
    if (!g.Open(name)) {
        SetStatusLine("have not used %s file ", name);
        return;
    }
    g.Section("nodes");
    long long iv[2];
    double rv[4];
    while (ReadRecord(g, nullptr, 2, 4, iv, rv)) {
        RequireNode(g, iv[0], iv[1]);
        const int i = int(iv[0]), j = int(iv[1]);
        GridX[i][j] = rv[0];
        GridY[i][j] = rv[1];
        ColumnLevels[i][j][1] = NodePlanes[0][i][j] = rv[2];
        ColumnLevels[i][j][NoLevels] = ColumnLevels[i][j][NoLevels + 1] = rv[3];
    }
    if (RegenerateGridOnRead == 0)
        AppendToLog("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n"
                    "you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n"
                    "correct initially.\n\n\n");
}

// Water levels (tag 30, F 313 above 0) and bed levels (tag 31, above 1) of the node lines that
// neighbouring blocks share: the last two lines of a block are the first two of the next one.
// Receives are posted before the sends, and every received count is checked.
void ExchangeSharedLevels()
{
    if (ProcessCount <= 1 || DebugLevel <= 0) return;
    const BlockRecord& r = BlockRecords[1];
    const int count = NoBlocks >= 1 ? 2 * (r.j2 - r.j1 + 2) : 0;
    const int capacity = 2 * (NoGridLinesJ + 2) + 2;   // more than any block of this grid can send
    const bool fromUp = ProcessRank > 0, toDown = ProcessRank < ProcessCount - 1;
    const int channels = DebugLevel > 1 ? 2 : 1;
    const int tags[2] = {TagWaterLevels, TagBedLevels}, slots[2] = {NoLevels, 1};
    std::vector<double> in(2 * std::size_t(capacity), 0.0), out(2 * std::size_t(count) + 1, 0.0);
    MPI_Request requests[2] = {MPI_REQUEST_NULL, MPI_REQUEST_NULL};

    for (int m = 0; fromUp && m < channels; ++m)
        MPI_Irecv(&in[m * std::size_t(capacity)], capacity, MPI_DOUBLE, ProcessRank - 1, tags[m], MPI_COMM_WORLD,
                  &requests[m]);
    for (int m = 0; toDown && m < channels; ++m) {
        double* buffer = &out[m * std::size_t(count)];
        for (int j = r.j1 - 1, k = 0; k < count; ++j, k += 2) {
            buffer[k] = ColumnLevels[r.i2 - 1][j][slots[m]];
            buffer[k + 1] = ColumnLevels[r.i2][j][slots[m]];
        }
        MPI_Send(buffer, count, MPI_DOUBLE, ProcessRank + 1, tags[m], MPI_COMM_WORLD);
        AppendToLog("Have sent %d surface values to block %d\n", count, ProcessRank + 2);
        if (m == 0 && DebugLevel >= 4 && count >= 4) {
            AppendToLog("Z-wl coordinates sending cell: %lf %lf %lf %lf\n", buffer[0], buffer[1], buffer[2], buffer[3]);
            AppendToLog("X coordinates sending cell: %lf %lf %lf %lf\n", GridX[r.i2 - 1][r.j1 - 1],
                        GridX[r.i2][r.j1 - 1], GridX[r.i2 - 1][r.j1], GridX[r.i2][r.j1]);
        }
    }
    for (int m = 0; fromUp && m < channels; ++m) {
        MPI_Status status;
        MPI_Wait(&requests[m], &status);
        int received = 0;
        MPI_Get_count(&status, MPI_DOUBLE, &received);
        if (received != count)
            FatalExit(1, " Error in level exchange",
                      "Error reading the grid: the message with tag %d from block %d holds %d values, expected %d\n",
                      tags[m], ProcessRank, received, count);
        const double* buffer = &in[m * std::size_t(capacity)];
        auto corners = [&](const char* what) {
            if (DebugLevel < 4 || count < 4) return;
            const int s = slots[m];
            AppendToLog(what, ColumnLevels[r.i1 - 1][r.j1 - 1][s], ColumnLevels[r.i1][r.j1 - 1][s],
                        ColumnLevels[r.i1 - 1][r.j1][s], ColumnLevels[r.i1][r.j1][s]);
        };
        corners(m == 0 ? "Z-wl coordinates before update: %lf %lf %lf %lf\n"
                       : "Z-bed coordinates before update: %lf %lf %lf %lf\n");
        if (m == 0 && DebugLevel >= 4 && count >= 4)
            AppendToLog("X coordinates receiving cell: %lf %lf %lf %lf\n", GridX[r.i1 - 1][r.j1 - 1],
                        GridX[r.i1][r.j1 - 1], GridX[r.i1 - 1][r.j1], GridX[r.i1][r.j1]);
        for (int j = r.j1 - 1, k = 0; k < count; ++j, k += 2) {
            ColumnLevels[r.i1 - 1][j][slots[m]] = buffer[k];
            ColumnLevels[r.i1][j][slots[m]] = buffer[k + 1];
        }
        AppendToLog("Have received %d surface values from block %d\n", count, ProcessRank);
        if (DebugLevel > 2)
            for (int k = 0; k < count; ++k) AppendToLog("%d level %lf\n", k, buffer[k]);
        corners(m == 0 ? "Z-wl coordinates after update: %lf %lf %lf %lf\n"
                       : "Z-bed coordinates after update: %lf %lf %lf %lf\n");
    }
}

void BarrierIfRunningUnderMPI()
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    if (initialised) MPI_Barrier(MPI_COMM_WORLD);
}

// A block of a later process keeps its first two node lines, which the previous block shares.
void FixUpstreamNodeLines()
{
    if (FileBlockNumber <= 1 || NoBlocks < 1) return;
    const BlockRecord& r = BlockRecords[1];
    for (int i = r.i1 - 1; i <= r.i1; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            bool fixed = false;
            for (int p = 1; p <= NoMovePointCount && !fixed; ++p)
                fixed = NoMovePointI[p] == i && NoMovePointJ[p] == j;
            if (fixed) continue;
            if (NoMovePointCount >= MaxMovePoints - 1)
                FatalExit(RefusedCode, RefusedStatus,
                          "Error reading the grid: node (%d, %d) makes more than %d fixed points (W 6)\n", i, j,
                          MaxMovePoints - 1);
            ++NoMovePointCount;
            NoMovePointI[NoMovePointCount] = i;
            NoMovePointJ[NoMovePointCount] = j;
        }
}

// koomink (six values a line) or else koomin (five): the non-erodible levels, which must lie on
// the nodes they name and not above the bed; without either file they follow F 41 or F 42.
int ReadNonErodibleLevels(const char* koominName, double tolerance)
{
    GridFile g;
    const bool withSixth = g.Open("koomink");
    if (!withSixth && !g.Open(koominName)) {
        SetStatusLine("Have not used %s file", koominName);
        for (int i = 1; i <= NoGridLinesI; ++i)
            for (int j = 1; j <= NoGridLinesJ; ++j) {
                const double bed = ColumnLevels[i][j][1];
                NodePlanes[3][i][j] = NonErodibleLevelMode == 41   ? bed - NonErodibleDepth
                                      : NonErodibleLevelMode == 42 ? NonErodibleLevel
                                                                   : bed - 10.0;
            }
        return 0;
    }
    const char* word = withSixth ? "koomink" : "koomin";
    g.Section("nodes");
    long long iv[2];
    double rv[4];
    while (ReadRecord(g, nullptr, 2, withSixth ? 4 : 3, iv, rv)) {
        RequireNode(g, iv[0], iv[1]);
        const int i = int(iv[0]), j = int(iv[1]);
        if (std::fabs(rv[0] - GridX[i][j]) > tolerance || std::fabs(rv[1] - GridY[i][j]) > tolerance) {
            AppendToLog("Error in %s file for point (%d,%d)\n", word, i, j);
            AppendToLog("X-values: grid: %lf, koomin: %lf\n", GridX[i][j], rv[0]);
            AppendToLog("Y-values: grid: %lf, koomin: %lf\n", GridY[i][j], rv[1]);
            return -58;
        }
        double level = rv[2];
        const double bed = ColumnLevels[i][j][1];
        if (level > bed) {
            AppendToLog("Warning, %s levels above koordina levels at grid line intersection (%d,%d).\n", word, i, j);
            if (KoominAboveWarning == 0) {
                AppendToLog("Lowering %s level from %lf m. to %lf m. at this point.\n", word, level, bed);
                level = bed;
            }
        }
        NodePlanes[3][i][j] = level;
        if (PorousBlockMode > 0) NodePlanes[5][i][j] = level + 0.1;
    }
    return 0;
}

// F 16 roughness on every column, then the columns that bedrough names; F 90 1 needs the file.
void ReadRoughness(const char* name)
{
    if (Roughness < 0) Roughness = std::pow(26.0 / StricklerCoefficient, 6.0);
    Roughness = std::max(Roughness, 1e-5);
    for (int i = 2; i <= NoGridLinesI; ++i)
        for (int j = 2; j <= NoGridLinesJ; ++j) GridRoughness[i][j] = Roughness;
    GridFile g;
    if (!g.Open(name)) {
        SetStatusLine("have not used %s file ", name);
        if (RoughnessMode == 1) FatalExit(-5, nullptr, "Error: bedrough file not found when using F 90 1\n\n");
        return;
    }
    g.Section("columns");
    long long iv[2];
    double ks = 0.0;
    int n = 0;
    while (ReadRecord(g, "B", 2, 1, iv, &ks)) {
        if (iv[0] <= 0 || iv[0] >= NoGridLinesI || iv[1] <= 0 || iv[1] >= NoGridLinesJ) continue;
        GridRoughness[iv[0]][iv[1]] = ks;
        ++n;
    }
    AppendToLog("Have read %d roughness points from bedrough file\n", n);
}

// Bed cell of column (i, j) through its bottom cell; 0 for a dry column.
int BedCellOfColumn(int i, int j)
{
    const double bottom = ColumnLevels[i][j][0];
    return bottom >= 1.0 && bottom < NoCells + 1.0 ? Cbedcell[int(bottom)] : 0;
}

// 1 / tan of an angle in degrees; an angle whose tangent is zero is refused, not divided by.
double Cotangent(const GridFile& g, const char* what, double degrees, long long i, long long j)
{
    const double t = std::tan(degrees * DegreesToRadians);
    if (!(std::fabs(t) > 0.0) || !std::isfinite(1.0 / t))
        Refuse(g, "%s of column (%lld, %lld) is %g degrees, whose tangent is zero", what, i, j, degrees);
    return 1.0 / t;
}

// F 274: bed-slope parameters per column, the F 109 and F 56 values unless bedangle names it.
void ReadBedAngles()
{
    if (BedangleMode <= 0) return;
    GridFile g;
    if (!g.Open("bedangle")) {
        SetStatusLine("have not used 'bedangle' file ");
        return;
    }
    if (NoBedCells == 0) RebuildColumnIndex();
    for (int i = 2; i <= NoGridLinesI; ++i)
        for (int j = 2; j <= NoGridLinesJ; ++j) {
            const int b = BedCellOfColumn(i, j);
            if (b < 1) continue;
            BslopeParam1[b] = SlopeParam1;
            BslopeParam2[b] = SlopeParam2;
            BslopeParam3[b] = SlopeParam3;
            BcriticalSlope[b] = CriticalBedSlope;
        }
    g.Section("columns");
    long long iv[2];
    double a[4];
    int n = 0;
    while (ReadRecord(g, nullptr, 2, 4, iv, a)) {
        if (iv[0] <= 0 || iv[0] >= NoGridLinesI || iv[1] <= 0 || iv[1] >= NoGridLinesJ) continue;
        const double p1 = Cotangent(g, "angle 1", a[0], iv[0], iv[1]);
        const double p2 = Cotangent(g, "angle 2", a[1], iv[0], iv[1]);
        const double critical = std::tan(a[3] * DegreesToRadians);
        const int b = BedCellOfColumn(int(iv[0]), int(iv[1]));
        ++n;
        if (b < 1) continue;
        BslopeParam1[b] = p1;
        BslopeParam2[b] = p2;
        BslopeParam3[b] = a[2];
        BcriticalSlope[b] = critical;
    }
    AppendToLog("Have read %d bed angle data sets bedangle file\n", n);
    BedangleMode = 2;
}

// Monitoring items that name a cell get the column of that cell and its height above the bed.
void LocateEventItems()
{
    for (int e = 0; e < std::min(NoOutputEvents, MaxOutputEvents); ++e) {
        TimeiOutputEvent& ev = TimeiOutputEvents[e];
        for (int m = 0; m < std::min(ev.count, MaxEventItems); ++m) {
            if (ev.letter[m] == 'h' || ev.letter[m] == 'z') continue;   // these name a column already
            int c = ev.number[m];
            if (c < 1 || c > NoCells) continue;
            int steps = 0;
            for (; steps < EventWalkSteps && Ccellb[c] != 0; ++steps) c = Ccellb[c];
            const int b = Cbedcell[c];
            ev.gridI[m] = Bkooi[b];
            ev.gridJ[m] = Bkooj[b];
            ev.reserved[m] = steps;
        }
    }
}

// The name of a data file of this process: ".mpi%d" with the block number when F 308 is given,
// unless F 2 holds 'A'.
void DataFileName(char* out, std::size_t n, const char* base)
{
    if (FileBlockNumber != 0 && UnstrucWithoutBlockSuffix != 1)
        std::snprintf(out, n, "%s.mpi%d", base, FileBlockNumber);
    else std::snprintf(out, n, "%s", base);
}

// With several processes every one must have its grid file, or none: a process that reads a grid
// meets its neighbours in the exchanges that follow.
bool AllProcessesHaveTheirGridFile(bool opened)
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    if (ProcessCount <= 1 || !initialised) return opened;
    const int mine = opened ? 1 : 0;
    int fewest = 0, most = 0;
    MPI_Allreduce(&mine, &fewest, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    MPI_Allreduce(&mine, &most, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (fewest != most)
        FatalExit(1, nullptr,
                  "Error: the unstruc file of %s block cannot be opened; the blocks cannot be read together\n",
                  opened ? "another" : "this");
    return opened;
}

}  // namespace

int ReadUnstructure()
{
    const double allocated = Cu ? 0.0 : AllocateUnstructuredArrays();
    if (allocated < -0.01) {
        AppendToLog("Error in allocation of arrays. The array size is probably\n");
        AppendToLog("larger than what is available of memory on your computer\n\n");
        SetStatusLine(" Error in array allocation       ");
        return -1;
    }

    char unstrucName[64], koordinaName[64], koominName[64], bedroughName[64];
    DataFileName(unstrucName, sizeof unstrucName, "unstruc");
    DataFileName(koordinaName, sizeof koordinaName, "koordina");
    DataFileName(koominName, sizeof koominName, "koomin");
    DataFileName(bedroughName, sizeof bedroughName, "bedrough");

    GridFile g;
    const bool opened = g.Open(unstrucName);
    if (!opened) {
        SetStatusLine("have not read '%s' file", unstrucName);
        AppendToLog("Error: can not open '%s' file\n", unstrucName);
    }
    if (!AllProcessesHaveTheirGridFile(opened)) return 1;

    const Header h = ReadHeader(g);
    CheckHeader(g, h);
    PassOverRestOfHeaderLine(g, h.version);
    StoreCounts(h);
    Extent extent;
    if (const int blocks = ReadSections(g, h, extent); blocks != 0) return blocks;
    g.Close();
    if (h.version != 4) {
        FirstCell = FirstSurface = 1;
        LastCell = NoCells;
        LastSurface = NoSurfaces;
    }

    ApplyGroupSettings();
    ApplyBlockDischarges();
    MarkBlockedColumnsAndSmooth(h.version);
    if (h.version != 4) metric();
    SetStatusLine(" Have read unstruc file       ");
    LocateReferenceColumns();
    CheckReferenceGroups(h.version);
    CreateAutomaticGroups();
    LogGroups();

    ReadKoordina(koordinaName);
    if (FileBlockNumber == 0 || UnstrucWithoutBlockSuffix == 1) DebugLevel = 0;
    ExchangeSharedLevels();
    BarrierIfRunningUnderMPI();
    FixUpstreamNodeLines();
    if (ReadNonErodibleLevels(koominName, extent.Tolerance()) == -58) return -58;
    ReadRoughness(bedroughName);

    ComputeColumnAreasAndBedLevels();
    if (h.version == 4 || RegenerateGridOnRead == 1) {
        if (Unstructure() < 0) return -1;
        metric();
    }
    RebuildColumnIndex();
    LocateEventItems();
    if (PorousBlockMode == 1 && NoBlocks >= 1) BlockRecords[1].porousFlag = 1;
    if (NoCells > 100000) GraphicsLetter = 'Z';
    if (WaterLevelChangeMode > 0 && BLevelCorrection)
        std::fill(BLevelCorrection + 1, BLevelCorrection + NoBedCells + 1, 0.0);
    ReadBedAngles();
    MaxNestingLevel = 0;
    for (int b = 1; b <= NoBlocks; ++b) MaxNestingLevel = std::max(MaxNestingLevel, BlockRecords[b].nestLevel);
    return 0;
}
