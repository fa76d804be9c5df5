// The auxiliary input files of kread, read after the default structured grid is laid out: each is
// optional, read to its end, and every index it gives is checked against its table first.
#include "frame/auxiliary_inputs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/reader_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
// Closed on every way out, also when a refusal ends the reading.
using InputFile = std::unique_ptr<FILE, FileCloser>;

InputFile OpenForReading(const char* name) { return InputFile(std::fopen(name, "r")); }

constexpr int MaxInflowPoint = InflowPointSlots - 2;     // 499
constexpr int MaxInflowLevel = InflowLevelSlots - 2;     // 49
constexpr int MaxCyclicLevel = CyclicProfileLength - 1;  // 499
constexpr int MaxInspaceSize = InspaceRows - 1;          // 19
constexpr int InspaceValues = 10;                        // coefficients 1..10 of the polynomial

}  // namespace

void ReadGeodataLevelRange()
{
    InputFile f = OpenForReading("geodata");
    if (!f) return;
    double top = -1e20, bottom = 1e20, x, y, z;
    long records = 0;
    while (ScanFileValues(f.get(), "geodata", "E %lf %lf %lf\n", &x, &y, &z) == 3) {
        top = std::max(top, z);
        bottom = std::min(bottom, z);
        ++records;
    }
    // Without a point the start values would put the water level near -1e20: keep the defaults.
    if (records == 0) {
        AppendToLog("Warning: no E record could be read from geodata, the water level and zdistrib are kept\n");
        return;
    }
    InitialWaterLevel = top + 1.0;
    for (int k = 1; k <= 11; ++k) zdistrib[k] = bottom + (k - 1) * (top - bottom) / 10.0;
}

// One line "level U k epsilon" per level from 1 on; a line whose level is not its own ends the file.
void ReadCyclicFile()
{
    InputFile f = OpenForReading("cyclic");
    if (!f) {
        AppendToLog("Have not used cyclic file\n");
        return;
    }
    double* tables[3] = {CyclicU, CyclicK, CyclicEps};
    long last = 0;
    for (int k = 1; k <= NoLevels; ++k) {
        long level = 0;
        double v[3] = {};
        const int n = ScanFileValues(f.get(), "cyclic", "%ld %lf %lf %lf\n", &level, &v[0], &v[1], &v[2]);
        if (n < 1) break;
        if (k > MaxCyclicLevel)
            FatalExit(1, nullptr,
                      "Error in reading cyclic file: level %d lies beyond the profiles, which hold levels 1 to %d\n", k,
                      MaxCyclicLevel);
        last = level;
        for (int m = 0; m + 1 < n; ++m) tables[m][k] = v[m];
        if (n < 4 || level != k) break;
    }
    AppendToLog("Have read %ld points from cyclic file\n", last);
    if (last > 1) CyclicRead = 1;
}

// Lines "D i j U V third k epsilon": point i across the inflow section, level j.
void ReadInflowFile()
{
    InputFile f = OpenForReading("inflow");
    if (!f) {
        AppendToLog("Have not used inflow file\n");
        return;
    }
    long lines = 0, i, j;
    char letter;
    while (ScanFileValues(f.get(), "inflow", "%c %ld %ld", &letter, &i, &j) == 3) {
        if (letter != 'D') FatalExit(-8, nullptr, "Error in reading inflow file, the D data set has to be used\n");
        if (i > MaxInflowPoint || j > MaxInflowLevel)
            FatalExit(-2, nullptr, "Error in reading inflow file, too large indexes in inflow file: %ld %ld\n", i, j);
        if (i < 0 || j < 0)
            FatalExit(-2, nullptr,
                      "Error in reading inflow file, negative indexes in inflow file: %ld %ld"
                      " (accepted 0 to %d and 0 to %d)\n",
                      i, j, MaxInflowPoint, MaxInflowLevel);
        double v[5];
        if (ScanFileValues(f.get(), "inflow", "%lf %lf %lf %lf %lf\n", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
            FatalExit(-3, nullptr,
                      "Error in reading inflow file for line: %ld %ld\n"
                      "Note that five floating point numbers must be given\n",
                      i, j);
        InflowU[i][j] = v[0];
        InflowV[i][j] = v[1];
        InflowThird[i][j] = v[2];
        InflowK[i][j] = v[3];
        InflowEps[i][j] = v[4];
        NoInflowPoints = std::max(NoInflowPoints, int(i));
        NoInflowLevels = std::max(NoInflowLevels, int(j));
        ++lines;
    }
    AppendToLog("Have read %ld points in a %d x %d array from inflow file\n", lines, NoInflowPoints, NoInflowLevels);
}

// The A item, only as the first character: a flag above 0.
static void ReadInspaceFlag(FILE* f)
{
    long flag = 0;
    if (ScanFileValues(f, "inspace", "%ld", &flag) != 1 || flag <= 0 || flag > INT_MAX)
        FatalExit(-8, nullptr, "Error in reading the inspace file, the A data set has to be used with an integer\n");
    InspaceFlag = int(flag);
}

// The size that opens a B or C item: 0 when it cannot be read or lies outside 1..NoSizes,
// -1 when it is a size of the run but beyond the rows of the inspace tables.
static long ReadInspaceSize(FILE* f)
{
    long size = 0;
    if (ScanFileValues(f, "inspace", "%ld", &size) != 1 || size < 1 || size > NoSizes) return 0;
    return size > MaxInspaceSize ? -1 : size;
}

// Ten coefficients into entries 1..10 of `row`; the number of the first one missing, or 0.
static int ReadInspaceCoefficients(FILE* f, double* row)
{
    for (int m = 1; m <= InspaceValues; ++m)
        if (ScanFileValues(f, "inspace", "%lf ", &row[m]) != 1) return m;
    return 0;
}

// B: the polynomial of one size, valid for the whole run (no F 294 time series).
static void ReadInspaceProfile(FILE* f)
{
    if (MaxInspaceTimes != 0)
        FatalExit(-12, nullptr, "Error in inspace file or F 294 data set: The B data set in the inspace\n"
                                "file can not be used with the F 294 data set in the control file\n");
    const long size = ReadInspaceSize(f);
    if (size == 0)
        FatalExit(-8, nullptr, "Error in reading the inspace file, not correct first integer on the B data set\n");
    if (size < 0)
        FatalExit(-8, nullptr,
                  "Error in reading the inspace file, the B data set gives a size above %d,"
                  " the sizes the inspace tables hold\n",
                  MaxInspaceSize);
    if (ReadInspaceCoefficients(f, InspaceProfiles[size]) != 0)
        FatalExit(-8, nullptr, "Error in reading the inspace file, not enough data on the B data set\n");
}

// T: the next time of the series, rising; entries 1..F 294 + 1 of InspaceTimes hold them.
// False when no time can be read, which ends the file.
static bool ReadInspaceTime(FILE* f)
{
    if (MaxInspaceTimes == 0)
        FatalExit(-9, nullptr,
                  "Error in reading inspace file, the T data set has to be used together with the F 294 data set\n");
    double t;
    if (ScanFileValues(f, "inspace", "%lf", &t) != 1) return false;
    const int n = NoInspaceTimes + 1;
    if (NoInspaceTimes > 0 && t < InspaceTimes[NoInspaceTimes])
        FatalExit(-11, nullptr, "Error in reading inspace file, time steps has to increase for time step %d\n", n);
    if (n > MaxInspaceTimes + 1) FatalExit(-10, nullptr, "Error in reading inspace file, increase F 294 integer\n");
    InspaceTimes[n] = t;
    NoInspaceTimes = n;
    return true;
}

// C: the polynomial of one size at the last time read.
static void ReadInspaceConcentration(FILE* f)
{
    if (MaxInspaceTimes == 0)
        FatalExit(-9, nullptr,
                  "Error in reading inspace file, the C data set has to be used together with the F 294 data set\n");
    if (NoInspaceTimes == 0)
        FatalExit(-8, nullptr, "Error in reading the inspace file, the C data set has to follow a T data set\n");
    const double time = InspaceTimes[NoInspaceTimes];
    const long size = ReadInspaceSize(f);
    if (size == 0)
        FatalExit(-8, nullptr, "Error in reading the inspace file, not correct first integer on the C data set\n"
                               "for time step %lf\n\n", time);
    if (size < 0)
        FatalExit(-8, nullptr,
                  "Error in reading the inspace file, the C data set gives a size above %d,"
                  " the sizes the inspace tables hold\nfor time step %lf\n\n",
                  MaxInspaceSize, time);
    if (const int missing = ReadInspaceCoefficients(f, InspaceConcentrations[NoInspaceTimes][size]))
        FatalExit(-8, nullptr, "Error in reading the inspace file, not enough data on the C data set\n"
                               "for time step %lf, size no: %ld, point no: %d\n\n", time, size, missing);
}

// One-letter items read where the previous one ended; other characters are passed over.
void ReadInspaceFile()
{
    InputFile f = OpenForReading("inspace");
    if (!f) return;
    if (std::fgetc(f.get()) == 'A') ReadInspaceFlag(f.get());
    for (int c; (c = std::fgetc(f.get())) != EOF;) {
        if (c == 'B') ReadInspaceProfile(f.get());
        else if (c == 'C') ReadInspaceConcentration(f.get());
        else if (c == 'T' && !ReadInspaceTime(f.get())) break;
    }
    f.reset();
    AppendToLog("Inspace file read: \n");
}
