// The wind in force at the water surface and its drag law, shared by the eddy viscosity of the
// wind models and the wind stress on the top cells.
#pragma once

// Speed (m/s) and direction (x, y) of the wind.
struct WindValues {
    double speed, dirX, dirY;
};

// F 52, or, when the timei tables hold rows, the timei wind interpolated at stime: a one-row
// series gives its row, before the first row the first two rows are extrapolated, after the last
// the last row holds. No row before the first is read.
WindValues WindInForce();

// Wind function E(W) of the drag law F 73 (m2/s2 for the quadratic laws).
double WindFunction(double w);
