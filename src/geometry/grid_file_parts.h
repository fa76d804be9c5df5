// The parts of the unstruc grid-file reader (task U), shared by its files: the word reader of a
// grid file with the place of a refusal, the sections of the file, the settings that depend on the
// grid, the companion files and the level exchange between blocks.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace grid_file {

constexpr int WordLength = 64;               // longest word of a grid file, terminator included
constexpr int RefusedCode = -5;              // a file that does not fit ends as the capacity test
constexpr const char* RefusedStatus = " Error in unstruc file       ";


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


// ---- Words, numbers and refusals (grid_file_words.cpp) ----

// "Cpoint3 of cell 4", or the field alone outside a record.
void Where(const GridFile& g, const char* field, char* out, std::size_t n);
// Ends the process with -5 and a log line naming the file, its line and the section.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Refuse(const GridFile& g, const char* format, ...);
// The next word, past blanks and line ends; false at the end of the file.
bool NextWord(GridFile& g, char (&word)[WordLength]);
bool ParseInteger(const char* word, long long& v);
// A finite number within 1e30 in magnitude (coordinates, levels, discharges).
bool ParseReal(const char* word, double& v);
long long ReadInteger(GridFile& g, const char* field);
void RequireRange(const GridFile& g, const char* field, long long v, long long lo, long long hi);
int ReadIndex(GridFile& g, const char* field, long long lo, long long hi);
int ReadInt32(GridFile& g, const char* field);
double ReadReal(GridFile& g, const char* field);

// ---- Header, block records and the order of the sections (grid_file_header.cpp) ----

struct Header {
    int version = 0;
    long long points = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, connecting = 0, nestLinks = 0;
    long long gridI = 0, gridJ = 0;          // version 2 only
};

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

Header ReadHeader(GridFile& g);
void CheckHeader(const GridFile& g, const Header& h);
void PassOverRestOfHeaderLine(GridFile& g, int version);
void StoreCounts(const Header& h);
// The sections of the grid file in their order; -54 or -55 from the block records, else 0.
int ReadSections(GridFile& g, const Header& h, Extent& e);

// ---- Points, cells and surfaces (grid_file_cells.cpp) ----

void ReadPoints(GridFile& g);
void ReadCells(GridFile& g);
void ReadSurfaces(GridFile& g);
void RefuseInconsistentCrossReferences(GridFile& g);
void RefuseCellCycles(const GridFile& g, const int* next, const char* name);

// ---- Column data and nest links (grid_file_columns.cpp) ----

void ReadNodeRecords(GridFile& g, Extent& e);
void ReadBottomCellRows(GridFile& g);
void NodesFromCellCorners(Extent& e);
void ReadNestLinks(GridFile& g);

// ---- Discharge groups, releases and the settings that depend on the grid (grid_file_groups.cpp) ----

void ReadGroups(GridFile& g, int version);
void ReadReleases(GridFile& g);
void ApplyGroupSettings();
void ApplyBlockDischarges();
void MarkBlockedColumnsAndSmooth(int version);
void LocateReferenceColumns();
void CheckReferenceGroups(int version);
void CreateAutomaticGroups();
void LogGroups();

// ---- Companion files (grid_file_companions.cpp) ----

void ReadKoordina(const char* name);
void FixUpstreamNodeLines();
int ReadNonErodibleLevels(const char* koominName, double tolerance);
void ReadRoughness(const char* name);
void ReadBedAngles();

// ---- The exchange between the blocks of a run (grid_file_exchange.cpp) ----

void ExchangeSharedLevels();
void BarrierIfRunningUnderMPI();
bool AllProcessesHaveTheirGridFile(bool opened);

}  // namespace grid_file
