// The companion files of the grid file: koordina, koomink or koomin, bedrough and bedangle, and
// the fixed node lines that a later block shares with the previous one.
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
#include "geometry/column_index.h"
#include "geometry/grid_file_parts.h"
#include "geometry/grid_file_reader.h"

namespace grid_file {

constexpr double DegreesToRadians = 0.01745277777777778;   // the system's own factor, not pi / 180

// ---- Companion files ----

// One record of a companion file: an optional leading word, then `ints` whole numbers and `reals`
// numbers. False at the end of the file, or at a record that does not convert (logged when that
// is not the end of the file).
static bool ReadRecord(GridFile& g, const char* lead, int ints, int reals, long long* iv, double* rv)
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
                        g.name, g.line, Printable(word).c_str());
            return false;
        }
    }
    return true;
}

static void RequireNode(const GridFile& g, long long i, long long j)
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
static int BedCellOfColumn(int i, int j)
{
    const double bottom = ColumnLevels[i][j][0];
    return bottom >= 1.0 && bottom < NoCells + 1.0 ? Cbedcell[int(bottom)] : 0;
}

// 1 / tan of an angle in degrees; an angle whose tangent is zero is refused, not divided by.
static double Cotangent(const GridFile& g, const char* what, double degrees, long long i, long long j)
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

}  // namespace grid_file
