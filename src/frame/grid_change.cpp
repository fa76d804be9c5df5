// gridchange: re-reads control for the Z data sets, which place the levels of a rectangle of
// columns at percentages of the depth, and for P 3.
#include "frame/grid_change.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

constexpr int MaxZPercentages = 28;      // percentages one Z data set can carry

[[noreturn]] void RefuseZ() { FatalExit(1, nullptr, "Input error for Z in control"); }

// Z: columns i1..i2, j1..j2 (from 2 on, within G 1), then NoLevels rising percentages from
// 0 to 100; each level k of a column moves to bed + depth x p(k) / 100.
void ApplyZDataSet(FILE* f)
{
    int i1, i2, j1, j2;
    if (!(ScanInt(f, i1) && ScanInt(f, i2) && ScanInt(f, j1) && ScanInt(f, j2))) RefuseZ();
    if (!(2 <= i1 && i1 <= i2 && i2 <= NoGridLinesI && 2 <= j1 && j1 <= j2 && j2 <= NoGridLinesJ)) RefuseZ();
    if (NoLevels > MaxZPercentages) FatalExit(2, nullptr, "Increase array size in osiio2, line 388\n");

    double p[MaxZPercentages + 1];
    double previous = 0.0;
    for (int k = 1; k <= NoLevels; ++k) {
        if (!ScanReal(f, p[k])) RefuseZ();
        if (!(p[k] >= previous && p[k] <= 100.0)) RefuseZ();
        previous = p[k];
    }
    if (!(std::fabs(p[NoLevels] - 100.0) <= 1e-5)) RefuseZ();

    for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) {
            double* levels = ColumnLevels[i][j];
            const double h = levels[1], s = levels[NoLevels];
            for (int k = 1; k <= NoLevels; ++k) levels[k] = h + (s - h) * p[k] * 0.01;
        }
}

// P: only P 3 is read, its four values within the grid and sizes in force as kread accepts them.
void ReadPDataSet(FILE* f)
{
    int number;
    if (!ScanInt(f, number) || number != 3) return;
    int v[4];
    if (!(ScanInt(f, v[0]) && ScanInt(f, v[1]) && ScanInt(f, v[2]) && ScanInt(f, v[3])) || v[0] <= 0 || v[1] < 0 ||
        v[1] > NoGridLinesJ + 1 || v[2] < 1 || v[2] > NoLevels + 1 || v[3] < 0 || v[3] > NoSizes)
        FatalExit(1, nullptr, "Input error for P 3 in control");
    P3Integer1 = v[0];
    PlanNumber = v[1];
    PlanLevel = v[2];
    GraphicsSize = v[3];
}

}  // namespace

int gridchange()
{
    FileHandle f(std::fopen("control", "r"));
    if (!f) FatalExit(-3, " cannot open file 'control'", "Error, cannot open file 'control'\n");
    const bool held = LogHeldOpen();
    ReopenLogOrExit();
    AppendToLog(" In gridchange \n\n");

    for (int c; (c = std::fgetc(f.get())) != EOF;) {
        if (c == 'Z') ApplyZDataSet(f.get());
        else if (c == 'P') ReadPDataSet(f.get());
    }

    AppendToLog(" End of gridchange \n\n");
    f.reset();
    if (!held) ReleaseLog();
    SetStatusLine(" After gridchange  ");
    return 0;
}
