// Wind in force (F 52 or the timei series) and the wind function of the drag law F 73.
#include "physics/wind.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"

// Finds the first row after stime, from the second row on, and weights the row before it by w.
// With times 0 and 10, stime 4 gives w 0.6, and stime -5 gives 1.5, an extrapolation. Past the
// end, b is clamped to the last row and w becomes 0.
WindValues WindInForce()
{
    if (NoTimeiSteps <= 0 || !TimeiTimes || !TimeiWind) return {Wind[0], Wind[1], Wind[2]};
    const double* row = TimeiWind[0];
    if (NoTimeiSteps == 1) return {row[0], row[1], row[2]};
    int b = NoTimeiSteps;
    for (int i = 1; i < NoTimeiSteps; ++i)
        if (TimeiTimes[i] > stime) {
            b = i;
            break;
        }
    const int m = std::min(b, NoTimeiSteps - 1);
    const double w = std::max(0.0, TimeiTimes[m] - stime) / (TimeiTimes[m] - TimeiTimes[m - 1] + 1e-20);
    const double* lo = TimeiWind[m - 1];
    const double* hi = TimeiWind[m];
    return {w * lo[0] + (1.0 - w) * hi[0], w * lo[1] + (1.0 - w) * hi[1], w * lo[2] + (1.0 - w) * hi[2]};
}

double WindFunction(double w)
{
    switch (WindMode) {
    // The bracket is 1 at 5.6, so the curve is continuous; a speed of 11.2 gives 1.475 * 125.44,
    // about 185.
    case 0: return w <= 5.6 ? w * w : (1.0 + 1.9 * (1.0 - 5.6 / w) * (1.0 - 5.6 / w)) * w * w;
    case 1: return 1.1 * w * w;
    case 2: return w < 1.0 ? 1.25 * std::pow(w, 1.5) : w < 15.0 ? 0.5 * std::pow(w, 2.5) : 2.6 * w * w;
    default: return w;
    }
}
