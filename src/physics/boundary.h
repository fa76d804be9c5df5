// Inflow, outflow and block-interface conditions of the equation being assembled, the discharge
// in force of every discharge group and the outflow that keeps the water balance.
#pragma once

// Simulated time of the run, s; advanced by the transient drivers.
extern double stime;

// For the equation `Equation`: sets GroupDischarge (time series, records, outflow rating), marks
// the inflow (+g) and outflow (-g) cells in Cgroup, keeps the cyclic inflow profiles and adds the
// inflow terms of every inflow group to Cap and Csource. For U, V, W, k and epsilon the cells of
// the first and last cross-sections take the neighbour values of the adjacent blocks (tags 1, 2,
// 3, 5, 6; coupling coefficients with tag 7 in the call for U). With one process, or for any
// other equation, no interface message is sent.
void boundary();

// GroupDischarge[1..9] in l/s for the current stime: interpolated in the timei discharges (m3/s)
// when they are in use, else the group records' discharges; then the outflow rating of F 287.
void SetGroupDischarges();

// GroupDischarge[1..9] in l/s for the current stime without the outflow rating. From the timei
// discharges when they are in use: every group with surfaces and always groups 1 and 2, the
// weight of the earlier row limited to weightCap (1: the first row holds before its time;
// HUGE_VAL: the first two rows are extrapolated; a series of one row gives that row). Else
// every group takes its record's discharge.
void SetUnratedGroupDischarges(double weightCap);

// Outflow of group g (1..9) that keeps the water balance, l/s, never negative: the discharges of
// the other groups (G 7 outflows subtracted) plus the stored water released since the last
// surface update.
double ComputeBalancingDischarge(int g);
