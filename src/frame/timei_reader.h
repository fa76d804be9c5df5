// The time-series file timei of a transient run: discharges, water levels, time steps, inflow
// concentrations, wind, irradiance and the monitoring events of timeo.
#pragma once

// Reads timei into the time-series tables (rows 0..MaxTimeiSteps); 0 when it was read or is
// missing, else the code of the first data set that failed, after the report in the log.
int ReadTimeiFile();
