// The monitoring file timeo: one line per call with the values that the O data sets of timei
// name (cells, water-quality components, grid columns).
#pragma once

// Appends one line to timeo: stime ("%10.4e "), then the values of the items of one O event
// ("%10.6e " each): the first event whose time lies below stime, the last when none does. An
// item whose cell, component or column does not exist ends the run (status 1) before anything is
// written; a timeo that cannot be opened ends it with -3. With several processes rank 0 alone
// writes.
void WriteTimeo();

// timeo starts empty; its name carries no block number, so rank 0 alone creates it (-3 when it
// cannot be created).
void CreateEmptyTimeo();
