// The timei rows in force for the sediment inflow conditions.
#include "sediment/suspended_sediment_timei.h"

#include <algorithm>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

TimeiRowWeight CappedTimeiRowWeight(double t)
{
    const int rows = std::min(NoTimeiSteps, MaxTimeiSteps + 1);
    if (rows < 1 || !TimeiTimes)
        FatalExit(1, " Sediment inflow", "Error: the timei discharges are in use but the timei tables hold no rows\n");
    if (rows == 1) return {0, 0, 0.0};
    int r = 1;
    while (r < rows && !(t < TimeiTimes[r])) ++r;
    const int m = std::min(rows - 1, r);
    // With times 0, 10 and 20 and t = 12.5, r stops at 2 and w = 7.5 / 10 = 0.75 goes to row 1;
    // past 20 the max gives 0, so the last row holds.
    const double w = std::max(0.0, TimeiTimes[m] - t) / (TimeiTimes[m] - TimeiTimes[m - 1] + 1e-20);
    return {m - 1, m, std::min(w, 1.0)};
}
