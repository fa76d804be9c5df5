// Groundwater computation of the porous block under the river. One unknown per groundwater
// column, held at the bottom cell in Cf with the previous level in Cf_old; the equation arrays
// Cap, Cae, Caw, Can, Cas and Csource serve as scratch space.
#include "sediment/groundwater.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/bed_stability_state.h"
#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "physics/boundary.h"

namespace {

constexpr double Held = 1e30;            // central coefficient of a column held at the river level

int TopCell(int c)
{
    while (Ccellt[c] > 0) c = Ccellt[c];
    return c;
}
double ColumnTop(int c)
{
    const int t = TopCell(c);
    return Czcenter[t] + Ckdist[t];
}

// One wlinit line (line `number` of the file): i, j and the level; false when the line does not
// give three numbers. A number that cannot be held (not finite, beyond 1e30, beyond 32 bits) and
// the words nan and inf end the run naming the line.
bool ParseWlinitLine(const char* line, std::size_t length, int number, int& i, int& j, double& level)
{
    std::unique_ptr<std::FILE, InputFileCloser> m(fmemopen(const_cast<char*>(line), length, "r"));
    if (!m) return false;
    return ReadFileInt(m.get(), "wlinit", i, 1, number) && ReadFileInt(m.get(), "wlinit", j, 1, number) &&
           ReadFileReal(m.get(), "wlinit", level, 1, number);
}

bool Blank(const char* line)
{
    for (const char* p = line; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    return true;
}

// Levels of wlinit on the wet columns of the grid; the count of levels used, or -1 without the file.
int ReadWlinit()
{
    std::FILE* f = std::fopen("wlinit", "r");
    if (!f) return -1;
    std::unique_ptr<std::FILE, InputFileCloser> file(f);
    char* line = nullptr;
    std::size_t size = 0;
    int used = 0, number = 0;
    for (ssize_t n; (n = getline(&line, &size, f)) >= 0;) {
        ++number;
        if (Blank(line)) continue;
        int i = 0, j = 0;
        double level = 0.0;
        if (!ParseWlinitLine(line, std::size_t(n), number, i, j, level)) {
            line[std::strcspn(line, "\r\n")] = '\0';
            AppendToLog("Warning: wlinit, line %d \"%s\" does not give the three values i j level; the rest of the "
                        "file is not read\n", number, line);
            break;
        }
        if (i <= 0 || i >= NoGridLinesI || j <= 0 || j >= NoGridLinesJ || pointbed[i][j] <= 0) continue;
        Bgroundwater[pointbed[i][j]] = level;
        ++used;
    }
    std::free(line);
    return used;
}

// First call: the start levels, the passes per call and the groundwater block.
void StartGroundwater()
{
    const int used = ReadWlinit();
    if (used >= 0) {
        GroundwaterWlinit = WlinitRead;
        AppendToLog("Have read %d water level points from wlinit file\n", used);
    } else {
        GroundwaterWlinit = WlinitMissing;
        SetStatusLine("have not used 'wlinit' file ");
        for (int b = 1; b <= NoBedCells; ++b) Bgroundwater[b] = 1.1;
    }
    GroundwaterPasses = GroundwaterMode == 1 ? iterGlobalMax : 20;
    GroundwaterBlock = 0;
    for (int n = 1; n <= NoBlocks && n < MaxBlockRecords; ++n)
        if (BlockRecords[n].porousFlag == 1) GroundwaterBlock = n;
    // A computation that has no block to compute on must not end as a success.
    if (GroundwaterBlock == 0)
        FatalExit(1, nullptr, "Error in groundwater computation: groundwater grid not generated\n"
                              "Data sets F ??? are missing in your control file\n\n");
    ComputeColumnAreasAndBedLevels();
    GroundwaterCalled = 1;
}

// Storage coefficient of a column, m2/s; a steady run has none.
double Storage(int i, int j) { return TimeStep > 1e-8 ? m_armap[i][j] / TimeStep : 0.0; }

int BottomCell(int i, int j) { return pointbed[i][j] > 0 ? Bcellt[pointbed[i][j]] : 0; }

// Column (i, j) of the river above groundwater column (i, j) of block `block`, false when the
// block has no river block before it in j (numbered 1, not offset, or outside the grid).
bool RiverColumn(int block, int j, int& rj)
{
    if (block <= 1) return false;
    const int dj = BlockRecords[block].j2 - BlockRecords[block - 1].j2;
    rj = j - dj;
    return dj != 0 && rj >= 1 && rj <= NoGridLinesJ;
}

// Steps 2 to 4: levels, conduction coefficients and the coupling to the river columns above.
void SetGroundwaterEquation(const BlockRecord& r)
{
    const double k = GroundwaterConductivity;
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int b = pointbed[i][j], c = BottomCell(i, j);
            if (c <= 0) continue;
            Cf[c] = Cf_old[c] = Bgroundwater[b];
            Cas[c] = j > r.j1 ? k : 0.0;
            Can[c] = j < r.j2 ? k : 0.0;
            Caw[c] = i > r.i1 ? k : 0.0;
            Cae[c] = i < r.i2 ? k : 0.0;
            const double storage = Storage(i, j);
            Cap[c] = Cas[c] + Can[c] + Caw[c] + Cae[c] + storage;
            Csource[c] = Cf_old[c] * storage;

            int rj = 0;
            const bool river = RiverColumn(GroundwaterBlock, j, rj);
            const int wet = river ? int(ColumnLevels[i][rj][0]) : 0;
            if (wet > 0) {
                const double level = ColumnTop(wet);
                Cap[c] = Held;
                Csource[c] = Held * level;
                Cf[c] = level;
                continue;
            }
            // A dry column starts at most at its top; the limited level goes into the bottom cell
            // that the passes solve (and the top cell), so a column of several cells keeps it too.
            const int t = TopCell(c);
            const double zt = Czcenter[t] + Ckdist[t];
            Bgroundwater[b] = std::min(Bgroundwater[b], zt);
            Cf[t] = Cf_old[t] = Cf[c] = Cf_old[c] = Bgroundwater[b];
            Csource[t] = Csource[c] = Bgroundwater[b] * storage;
            const int above = river ? pointbed[i][rj] : 0;
            if (above > 0) Bgroundwater[above] = std::min(Bgroundwater[above], zt);
        }
}

void UpdateColumn(int i, int j, const BlockRecord& r)
{
    const int c = BottomCell(i, j);
    if (c <= 0 || Cap[c] <= 0.0) return;      // a lone column of a steady run keeps its level
    const int e = i < r.i2 ? BottomCell(i + 1, j) : 0, w = i > r.i1 ? BottomCell(i - 1, j) : 0;
    const int n = j < r.j2 ? BottomCell(i, j + 1) : 0, s = j > r.j1 ? BottomCell(i, j - 1) : 0;
    Cf[c] = (Cae[c] * Cf[e] + Caw[c] * Cf[w] + Can[c] * Cf[n] + Cas[c] * Cf[s] + Csource[c]) / Cap[c];
}

// One pass: a symmetric Gauss-Seidel sweep, the levels stored and, with F 262 1, a time step.
void GroundwaterPass(const BlockRecord& r)
{
    for (int j = r.j1; j <= r.j2; ++j)
        for (int i = r.i1; i <= r.i2; ++i) UpdateColumn(i, j, r);
    for (int j = r.j2; j >= r.j1; --j)
        for (int i = r.i2; i >= r.i1; --i) UpdateColumn(i, j, r);
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j)
            if (BottomCell(i, j) > 0) Bgroundwater[pointbed[i][j]] = Cf[BottomCell(i, j)];
    if (GroundwaterMode == 1) {
        // The storage source is refreshed from the previous Cf_old before Cf_old takes the new
        // levels, so each pass steps from the level two passes back.
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                const int c = BottomCell(i, j);
                if (c > 0 && Cap[c] < 1e4) Csource[c] = Cf_old[c] * Storage(i, j);
            }
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j)
                if (BottomCell(i, j) > 0) Cf_old[BottomCell(i, j)] = Cf[BottomCell(i, j)];
        stime += TimeStep;
    }
    if (PauseFlag == 3) FatalExit(1, " PauseFlag = 3", "Debugging stop of F 156 3 in ComputeGroundwater\n");
}

}  // namespace

void ComputeGroundwater()
{
    if (!Bgroundwater)
        FatalExit(1, nullptr, "Error in groundwater computation: no groundwater levels; give F 262 in the control "
                              "file\n");
    if (!GroundwaterCalled) StartGroundwater();
    const BlockRecord& r = BlockRecords[GroundwaterBlock];
    Cf[0] = 0.0;
    SetGroundwaterEquation(r);
    for (int p = 0; p < GroundwaterPasses; ++p) GroundwaterPass(r);
}
