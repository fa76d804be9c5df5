// Rows of the timei tables in force at a time, with the weight capped at 1 that the sediment
// inflow conditions and the inflow discharges of the morphology loop use.
#pragma once

// A value at time t is w x row[before] + (1 - w) x row[after].
struct TimeiRowWeight {
    int before, after;
    double w;
};

// Row after = min(last row, first row r >= 1 with t < TimeiTimes[r]), before = after - 1, w =
// max(0, TimeiTimes[after] - t) / (TimeiTimes[after] - TimeiTimes[before] + 1e-20) capped at 1:
// before the first row the first row holds, after the last the last. A series of one row uses that
// row. No rows (or no tables) ends the run with a message.
TimeiRowWeight CappedTimeiRowWeight(double t);
