// The geodata points and task V: the bed level of each structured node from the nearest survey
// point in each of the four quadrants around it. Rank 0 keeps the log boogie.bed.
#include "geometry/geodata.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"

double* GeodataX = nullptr;
double* GeodataY = nullptr;
double* GeodataZ = nullptr;
double GeodataBox[4] = {};
int GeodataBoxValid = 0;

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

constexpr int SpareEntries = 5002;                       // entries beyond the counted points
constexpr int MaxGeodataPoints = INT_MAX - SpareEntries;
constexpr double NoDistance = 1e10;                      // start of the nearest-point search, m
constexpr double WindowLimit = 10000.0;                  // search ranges above this mean no window, m

std::size_t GeodataCapacity = 0;                         // entries of each point array

enum Quadrant { NE = 0, NW = 1, SW = 2, SE = 3 };

// What one node received, kept so that the log lines are written in node order after the threads.
struct NodeOutcome {
    int point[4];                        // nearest point per quadrant, 0 = none
    double d[4], w[4], z[4];             // its distance (m), weight and level (m)
    double level;                        // the node's new bed level, m
    bool exact;                          // took a point's level directly (DebugLetter 'D')
    bool approximate, none, skewed;
};

// boogie.bed has one name for all blocks, so only rank 0 keeps it; elsewhere the handle stays null.
FileHandle OpenBedLog(const char* mode)
{
    return FileHandle(ProcessRank == 0 ? std::fopen("boogie.bed", mode) : nullptr);
}

void BedLine(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void BedLine(FILE* log, const char* format, ...)
{
    if (!log) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
}

void GeodataFileName(char* name, std::size_t size)
{
    if (FileBlockNumber != 0) std::snprintf(name, size, "geodata.mpi%d", FileBlockNumber);
    else std::snprintf(name, size, "geodata");
}

// Counting pass: E records with three readable numbers, up to a Z, the end of the file or an
// E record whose numbers cannot be read.
int CountGeodataPoints(FILE* f, const char* name)
{
    int n = 0;
    double x, y, z;
    for (int c; (c = std::fgetc(f)) != EOF && c != 'Z';) {
        if (c != 'E') continue;
        if (ScanFileValues(f, name, " %lf %lf %lf", &x, &y, &z) != 3) break;
        if (n >= MaxGeodataPoints)
            FatalExit(1, " Reading geodata", "Error in %s: more than %d points, the point arrays hold at most %d\n",
                      name, MaxGeodataPoints, MaxGeodataPoints);
        ++n;
    }
    return n;
}

// Zero-filled arrays of n + 5002 entries; arrays of an earlier read are reused when large enough.
// The bytes that could not be allocated, 0 when all three exist.
double AllocateGeodataArrays(int n)
{
    const std::size_t entries = std::size_t(n) + SpareEntries;
    if (GeodataX && GeodataY && GeodataZ && entries <= GeodataCapacity) {
        for (double* a : {GeodataX, GeodataY, GeodataZ}) std::memset(a, 0, GeodataCapacity * sizeof(double));
        return 0.0;
    }
    ReleaseGeodataArrays();
    double failed = 0.0;
    for (double** a : {&GeodataX, &GeodataY, &GeodataZ}) {
        *a = static_cast<double*>(AllocateZeroed(entries, sizeof(double)));
        if (!*a) failed += double(entries * sizeof(double));
    }
    if (failed > 0.0) ReleaseGeodataArrays();
    else GeodataCapacity = entries;
    return failed;
}

// S record: the bounding box, valid when its minima are not above its maxima.
void ReadGeodataBox(FILE* f)
{
    double box[4];
    if (ScanFileValues(f, "geodata", "%lf %lf %lf %lf\n", &box[0], &box[1], &box[2], &box[3]) != 4) {
        GeodataBoxValid = 0;
        return;
    }
    std::memcpy(GeodataBox, box, sizeof box);
    GeodataBoxValid = (box[0] <= box[2] && box[1] <= box[3]) ? 1 : 0;
}

// Reading pass: points 1..NumGeodataPoints at most, scaled and offset by F 225; the points stored.
long StoreGeodataPoints(FILE* f, FILE* log)
{
    long n = 0;
    GeodataBoxValid = 0;
    for (int c; n < NumGeodataPoints && (c = std::fgetc(f)) != EOF && c != 'Z';) {
        if (c == 'S') {
            ReadGeodataBox(f);
            continue;
        }
        if (c != 'E') continue;
        double x, y, z;
        if (ScanFileValues(f, "geodata", " %lf %lf %lf", &x, &y, &z) != 3) break;
        ++n;
        GeodataX[n] = x * GeodataScale + GeodataOffset;
        GeodataY[n] = y * GeodataScale + GeodataOffset;
        GeodataZ[n] = z * GeodataScale + GeodataOffset;
        if (std::fabs(GeodataX[n]) > 1e12) BedLine(log, "xg = %le\n", GeodataX[n]);
    }
    return n;
}

// Nearest point in each quadrant around (X, Y); with a search window a point must lie within the
// range in x and in y, and one straight south of the node then belongs to no quadrant.
void SearchQuadrants(double X, double Y, NodeOutcome& r)
{
    const bool window = GeodataSearchRange <= WindowLimit;
    for (int q = 0; q < 4; ++q) {
        r.point[q] = 0;
        r.d[q] = NoDistance;
        r.w[q] = r.z[q] = 0.0;
    }
    for (int p = 1; p <= NumGeodataPoints; ++p) {
        const double dx = GeodataX[p] - X, dy = GeodataY[p] - Y;
        if (window && !(std::fabs(dx) < GeodataSearchRange && std::fabs(dy) < GeodataSearchRange)) continue;
        int q;
        if (GeodataY[p] >= Y) q = GeodataX[p] >= X ? NE : NW;
        else if (GeodataX[p] < X) q = SW;
        else if (!window || GeodataX[p] > X) q = SE;
        else continue;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < r.d[q]) {
            r.d[q] = d;
            r.point[q] = p;
        }
    }
    for (int q = 0; q < 4; ++q)
        if (r.point[q] != 0) r.z[q] = GeodataZ[r.point[q]];
}

// With DebugLetter 'D' a found point closer than F 47 gives the node its level, SE first, then SW, NW, NE.
bool TakeExactValue(NodeOutcome& r)
{
    if (DebugLetter != 'D') return false;
    for (int q : {SE, SW, NW, NE})
        if (r.point[q] != 0 && r.d[q] < GeodataSnapDistance) {
            r.exact = true;
            r.level = r.z[q];
            return true;
        }
    return false;
}

// Weights of four points: inverse distances, or (F 129 = 1) weights from the diagonal distance sums.
void WeightFourPoints(NodeOutcome& r)
{
    const double* d = r.d;
    if (GeodataWeighting == 0) {
        double sum = 0.0;
        for (int q = 0; q < 4; ++q) sum += 1.0 / (d[q] + 1e-20);
        for (int q = 0; q < 4; ++q) r.w[q] = (1.0 / (d[q] + 1e-20)) / sum;
        return;
    }
    const double s = (d[NE] + d[SW]) / (d[NE] + d[NW] + d[SW] + d[SE]);
    const double a = d[SW] / (d[SW] + d[NE]);
    const double b = d[SE] / (d[SE] + d[NW]);
    r.w[NE] = a * (1.0 - s);
    r.w[SW] = (1.0 - a) * (1.0 - s);
    r.w[NW] = b * s;
    r.w[SE] = (1.0 - b) * s;
}

// Level of one node from its quadrant points: four points, one complete diagonal pair, or the
// mean of what was found (0 without any point).
void InterpolateNode(double X, double Y, NodeOutcome& r)
{
    r.exact = r.approximate = r.none = r.skewed = false;
    SearchQuadrants(X, Y, r);
    if (TakeExactValue(r)) return;
    const bool ne = r.point[NE] != 0, nw = r.point[NW] != 0, sw = r.point[SW] != 0, se = r.point[SE] != 0;
    if (ne && nw && sw && se) {
        WeightFourPoints(r);
    } else if (ne && sw) {
        r.w[NE] = r.d[SW] / (r.d[NE] + r.d[SW]);
        r.w[SW] = 1.0 - r.w[NE];
    } else if (nw && se) {
        r.w[NW] = r.d[SE] / (r.d[NW] + r.d[SE]);
        r.w[SE] = 1.0 - r.w[NW];
    } else {
        const int found = int(ne) + int(nw) + int(sw) + int(se);
        for (int q = 0; q < 4; ++q)
            if (r.point[q] != 0) r.w[q] = 1.0 / found;
        r.approximate = found > 0;
        r.none = found == 0;
    }
    r.level = 0.0;
    for (int q = 0; q < 4; ++q) r.level += r.w[q] * r.z[q];
    r.skewed = !(ne && sw) && !(nw && se);
}

void WriteNodeLines(FILE* log, int i, int j, const NodeOutcome& r)
{
    if (r.exact) {
        BedLine(log, "Using exact value for %d %d: %lf\n", i, j, r.level);
        return;
    }
    BedLine(log, "Interpolation point (%6d,%6d) from %6d %6d %6d %6d\n", i, j, r.point[NE], r.point[NW],
            r.point[SW], r.point[SE]);
    if (r.approximate) BedLine(log, "\nWarning, using approximate value for i,j=%d %d\n", i, j);
    if (r.none) BedLine(log, "\nWarning, null value first loop for i,j=%d %d\n", i, j);
    if (DebugLetter == 'D') {
        BedLine(log, "Details point (%d,%d) z-value: %lf ", i, j, r.level);
        BedLine(log, "d: %lf %lf %lf %lf, w: %lf %lf %lf %lf, zg: %lf %lf %lf %lf\n", r.d[NE], r.d[NW], r.d[SW],
                r.d[SE], r.w[NE], r.w[NW], r.w[SW], r.w[SE], r.z[NE], r.z[NW], r.z[SW], r.z[SE]);
    }
    if (r.skewed) BedLine(log, "Warning, scewed value for i,j=%d %d\n", i, j);
}

bool InterpolatedBlock(const BlockRecord& b) { return b.layered == 1 && b.kind != 1 && b.mgLevel == 0; }

// The nodes i1 - 1..i2, j1 - 1..j2 of every interpolated block must lie in the structured maps.
void CheckBlockNodes()
{
    if (NoBlocks < 0 || NoBlocks > MaxBlockRecords - 1)
        FatalExit(1, nullptr, "Error in task V: %d blocks, the block records hold at most %d\n", NoBlocks,
                  MaxBlockRecords - 1);
    for (int n = 1; n <= NoBlocks; ++n) {
        const BlockRecord& b = BlockRecords[n];
        if (!InterpolatedBlock(b)) continue;
        if (b.i1 < 1 || b.j1 < 1 || b.i2 > NoGridLinesI + 1 || b.j2 > NoGridLinesJ + 1)
            FatalExit(1, nullptr,
                      "Error in task V: block %d has nodes i %d to %d, j %d to %d, the grid holds 0 to %d, 0 to %d\n",
                      n, b.i1 - 1, b.i2, b.j1 - 1, b.j2, NoGridLinesI + 1, NoGridLinesJ + 1);
    }
}

// The nodes of one block, node lines shared by the threads; the log lines follow in node order.
void InterpolateBlock(const BlockRecord& b, FILE* log)
{
    const int i0 = b.i1 - 1, j0 = b.j1 - 1;
    const int lines = b.i2 - i0 + 1, perLine = b.j2 - j0 + 1;
    if (lines <= 0 || perLine <= 0) return;
    std::vector<NodeOutcome> nodes(std::size_t(lines) * std::size_t(perLine));
    NodeOutcome* out = nodes.data();
    const int threads = NumThreads > 1 ? NumThreads : 1;
    #pragma omp parallel for schedule(static) if (threads > 1) num_threads(threads)
    for (int l = 0; l < lines; ++l) {
        const int i = i0 + l;
        for (int m = 0; m < perLine; ++m) {
            const int j = j0 + m;
            NodeOutcome& r = out[std::size_t(l) * perLine + m];
            InterpolateNode(GridX[i][j], GridY[i][j], r);
            ColumnLevels[i][j][1] = r.level;
        }
    }
    if (!log) return;
    for (int l = 0; l < lines; ++l)
        for (int m = 0; m < perLine; ++m) WriteNodeLines(log, i0 + l, j0 + m, out[std::size_t(l) * perLine + m]);
}

}  // namespace

void ReleaseGeodataArrays()
{
    ReleaseBlock(GeodataX);
    ReleaseBlock(GeodataY);
    ReleaseBlock(GeodataZ);
    GeodataX = GeodataY = GeodataZ = nullptr;
    GeodataCapacity = 0;
}

double ReadGeodata()
{
    // 1: the log.
    FileHandle log = OpenBedLog("w");
    if (ProcessRank == 0 && !log) return -1.0;

    // 2: counting pass.
    char name[64];
    GeodataFileName(name, sizeof name);
    FileHandle f(std::fopen(name, "r"));
    if (!f) {
        BedLine(log.get(), "Could not open file geodata\n");
        return -2.0;
    }
    NumGeodataPoints = 0;
    NumGeodataPoints = CountGeodataPoints(f.get(), name);
    f.reset();
    BedLine(log.get(), "Number of points in geodata file: %d\n", NumGeodataPoints);

    // 3: the point arrays; a run without them would interpolate from nothing.
    const double failed = AllocateGeodataArrays(NumGeodataPoints);
    if (failed > 0.0) {
        const int n = NumGeodataPoints;
        NumGeodataPoints = 0;
        log.reset();
        FatalExit(1, " Reading geodata", "Error in %s: could not allocate %.0f bytes for the arrays of %d points\n",
                  name, failed, n);
    }

    // 4: reading pass; only the points stored count from here on.
    f.reset(std::fopen(name, "r"));
    if (!f) {
        BedLine(log.get(), "Could not open file geodata\n");
        SetStatusLine("could not open file geodata ");
        NumGeodataPoints = 0;
        return 0.0;
    }
    const long stored = StoreGeodataPoints(f.get(), log.get());
    NumGeodataPoints = int(stored);
    BedLine(log.get(), "Number of points read from geodata file: %ld\n", stored);
    return 0.0;
}

int InterpolateBedFromGeodata()
{
    if (GeodataWeighting > 1)
        FatalExit(1, nullptr,
                  "Error for F 129: weighting %d gives no weights for four geodata points, accepted 0 and 1\n",
                  GeodataWeighting);
    CheckBlockNodes();
    if (NumGeodataPoints == 0) ReadGeodata();

    FileHandle log = OpenBedLog("a");
    if (ProcessRank == 0 && !log) return 0;
    for (int n = 1; n <= NoBlocks; ++n) {
        if (!InterpolatedBlock(BlockRecords[n])) continue;
        SetStatusLine(" Interpolating block %d ", n);
        InterpolateBlock(BlockRecords[n], log.get());
    }
    SetStatusLine("Finished bed interpolation");
    return 0;
}
