// Process terms of the water-quality components (the Q records): light climate, growth and
// uptake, fixed values, density and vertical migration, and the helpers that the water-quality
// sources share with them (time-series interpolation, vertical transfer between column cells).
#pragma once

// Rates of the process records are per day; this factor (1/84600 s, as the system has it) turns
// them into rates per second.
constexpr double RatePerDayToPerSecond = 1.182033e-5;

// Interpolation in the timei rows at the simulated time t: value = w x row[m - 1] + (1 - w) x
// row[m], m the first row from 1 on whose time exceeds t (the last row when none does), w =
// max(T[m] - t, 0) / (T[m] - T[m - 1] + 1e-20), which exceeds 1 while t lies before T[m - 1].
// A series of one row gives that row as a constant (m = 0).
struct TimeiWeight {
    int m;
    double w;
};
TimeiWeight TimeiWeightAt(double t);
// The interpolated value of row(r) (r a timei row) at t; NoTimeiSteps must be at least 1.
template <class Row>
double TimeiValueAt(double t, const Row& row)
{
    const TimeiWeight k = TimeiWeightAt(t);
    if (k.m == 0) return row(0);
    return k.w * row(k.m - 1) + (1.0 - k.w) * row(k.m);
}

// Moves the mass rate f (concentration x kg/s) of cell c vertically: upward (f > 0) into the cell
// above, none out of a top cell; downward (f < 0) into the cell below, or out of the water at a
// bottom cell.
void MoveVertically(int c, double f);

// Depth of the centre of cell c below the water surface, m: the half height of the column's top
// cell, the full heights of the cells between, and the half height of c.
double DepthBelowSurface(int c);

// True for the process types whose terms read the surface irradiance of timei.
bool ProcessNeedsIrradiance(int type);

// For the component e = Equation - 8: the terms of its Q records of the 22 process types, type
// by type in their fixed order, each record over the cells 1..NoCells; fixed-value types replace
// what the cell had (Cap 1e30). Sequential: the vertical transfers write the neighbour cells.
void ComputeWaterQualityProcessTerms();
