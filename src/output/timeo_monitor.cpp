// The timeo writer of the transient flow drivers: the record in force, the check of its items and
// the line of values; item m locates the water column with the largest mean of a component. The
// file starts empty in a run with O events.
#include "output/timeo_monitor.h"

#include <cmath>
#include <cstdio>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "output/file_names.h"
#include "geometry/grid_file_reader.h"
#include "physics/boundary.h"

namespace {

// The first event whose time lies below stime; the last when none does.
const TimeiOutputEvent& EventInForce()
{
    for (int n = 0; n < NoOutputEvents; ++n)
        if (TimeiOutputEvents[n].time < stime) return TimeiOutputEvents[n];
    return TimeiOutputEvents[NoOutputEvents - 1];
}

bool IsCellItem(char letter)
{
    switch (letter) {
    case 'd': case 'e': case 'k': case 'p': case 'u': case 'v': case 'w': case 'q': return true;
    default: return false;
    }
}

[[noreturn]] void RefuseItem(int event, int item, char letter, const char* what, int value, int lo, int hi)
{
    FatalExit(1, " Error in 'timei' file ",
              "Error in timei: item %d ('%c') of O data set %d names %s %d, accepted %d to %d\n", item + 1, letter,
              event + 1, what, value, lo, hi);
}

// Every item of every event names a cell, component or column that exists now.
void CheckEventItems()
{
    for (int n = 0; n < NoOutputEvents; ++n) {
        const TimeiOutputEvent& e = TimeiOutputEvents[n];
        for (int q = 0; q < e.count && q < MaxEventItems; ++q) {
            const char letter = e.letter[q];
            if (IsCellItem(letter) && (e.number[q] < 1 || e.number[q] > NoCells))
                RefuseItem(n, q, letter, "cell", e.number[q], 1, NoCells);
            if (letter == 'q' && (e.index[q] < 0 || e.index[q] >= NoComponents || !Ccomp))
                RefuseItem(n, q, letter, "component", e.index[q], 0, NoComponents - 1);
            if (letter == 'm' && (e.number[q] < 0 || e.number[q] >= NoComponents || !Ccomp))
                RefuseItem(n, q, letter, "component", e.number[q], 0, NoComponents - 1);
            if ((letter == 'h' || letter == 'z') && (e.gridI[q] < 0 || e.gridI[q] > NoGridLinesI + 1))
                RefuseItem(n, q, letter, "grid line i", e.gridI[q], 0, NoGridLinesI + 1);
            if ((letter == 'h' || letter == 'z') && (e.gridJ[q] < 0 || e.gridJ[q] > NoGridLinesJ + 1))
                RefuseItem(n, q, letter, "grid line j", e.gridJ[q], 0, NoGridLinesJ + 1);
        }
    }
}

// The centre of the first cell of the last release record among 1..7 of component n; (0, 0)
// without one.
void ReleasePoint(int n, double& x, double& y)
{
    x = y = 0.0;
    for (int r = 7; r >= 1; --r) {
        const WQRelease& w = WQReleases[r];
        if (w.component != n || w.count < 1) continue;
        const int c = w.cells[0];
        if (c >= 1 && c <= NoCells) x = Cxcenter[c], y = Cycenter[c];
        return;
    }
}

// Item m: the horizontal distance from the release point of component n to the top cell of the
// water column with the largest mean of that component (the first of equal ones; 0 when no mean
// is above 0), and that mean.
void WriteLargestColumnMean(std::FILE* f, int n)
{
    const double* value = Ccomp[n];
    double best = 0.0;
    int bestTop = 0;
    for (int top = 1; top <= NoCells; ++top) {
        if (Ccellt[top] != 0) continue;
        double sum = 0.0;
        int cells = 0;
        for (int c = top; c > 0 && cells < NoCells; c = Ccellb[c]) {   // the bound guards a cyclic column
            sum += value[c];
            ++cells;
        }
        const double mean = sum / cells;
        if (mean > best) best = mean, bestTop = top;
    }
    double x0, y0;
    ReleasePoint(n, x0, y0);
    const double x = bestTop > 0 ? Cxcenter[bestTop] : 0.0, y = bestTop > 0 ? Cycenter[bestTop] : 0.0;
    std::fprintf(f, "%10.6e %10.6e ", std::hypot(x - x0, y - y0), best);
}

void WriteItem(std::FILE* f, const TimeiOutputEvent& e, int q)
{
    const int c = e.number[q];
    switch (e.letter[q]) {
    case 'd': std::fprintf(f, "%10.6e ", Cnut[c]); break;
    case 'e': std::fprintf(f, "%10.6e ", Ceps[c]); break;
    case 'k': std::fprintf(f, "%10.6e ", Ck[c]); break;
    case 'p': std::fprintf(f, "%10.6e ", Pres[c]); break;
    case 'u': std::fprintf(f, "%10.6e ", Cu[c]); break;
    case 'v': std::fprintf(f, "%10.6e ", Cv[c]); break;
    case 'w': std::fprintf(f, "%10.6e ", Cw[c]); break;
    case 'q': std::fprintf(f, "%10.6e ", Ccomp[e.index[q]][c]); break;
    case 'h': std::fprintf(f, "%10.6e ", ColumnLevels[e.gridI[q]][e.gridJ[q]][NoLevels]); break;
    case 'z': std::fprintf(f, "%10.6e ", ColumnLevels[e.gridI[q]][e.gridJ[q]][1]); break;
    case 'm': WriteLargestColumnMean(f, c); break;
    default: break;                      // c, f, t and Q are monitored by the morphology loop
    }
}

}  // namespace

void WriteTimeo()
{
    if (NoOutputEvents <= 0 || (ProcessCount > 1 && ProcessRank != 0)) return;
    CheckEventItems();
    std::FILE* f = std::fopen("timeo", "a");
    if (!f) FatalExit(-3, "cannot open file 'timeo' ", "cannot open file 'timeo' \n");
    const TimeiOutputEvent& e = EventInForce();
    std::fprintf(f, "%10.4e ", stime);
    for (int q = 0; q < e.count && q < MaxEventItems; ++q) WriteItem(f, e, q);
    std::fputc('\n', f);
    std::fclose(f);
}

void CreateEmptyTimeo()
{
    if (!WritesFile(false, "timeo")) return;
    FILE* f = std::fopen("timeo", "w");
    if (!f) FatalExit(-3, "cannot open file 'timeo' ", "cannot open file 'timeo' \n");
    std::fclose(f);
}
