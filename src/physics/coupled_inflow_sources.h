// Inflow terms of the five coupled rows (U, V, W, k, epsilon) of the coupled flow solver (F 170).
#pragma once

// Marks the boundary cells of discharge groups 1..9 in Cgroup (-g outflow, +g inflow with
// discharge; all others 0) and adds per inflow surface (area A, mass flux m per unit area) m A to
// the five CapCoupled rows, 0.001 m^2 n Fsign A to the U and V sources and m k_g A, m eps_g A to
// the k and epsilon sources. m = discharge / area (l/s), or with timei discharges 1000 Q / area
// with Q interpolated in time (one row: that row; negative: the record's discharge in l/s).
void AddInflowBoundarySources();
