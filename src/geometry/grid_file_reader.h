// The reader of the unstruc grid file (task U) with its companion files koordina, koomink or
// koomin, bedrough and bedangle, and the records that only the grid file carries.
#pragma once

#include <cstddef>

// A join of node (iA, jA) of one block to node (iB, jB) of another; entries 0..NoConnections - 1.
struct GridConnection {
    int iA, iB, jA, jB;
};
constexpr int MaxConnections = 200;
extern GridConnection Connections[MaxConnections];

// A water-quality release: `amount` of `component` into the cells 0..count - 1; records 0..9.
constexpr int MaxReleaseCells = 100;
constexpr int NoWQReleaseRecords = 10;
struct WQRelease {
    int component;
    int count;
    double amount;
    int cells[MaxReleaseCells];
};
extern WQRelease WQReleases[NoWQReleaseRecords];

extern int iPres2, jPres2;               // column of the second reference cell (G 6, G 62), 0 until found

// The name of a data file of this process: ".mpi%d" with the block number when F 308 is given,
// unless F 2 holds 'A'.
void DataFileName(char* out, std::size_t n, const char* base);

// Reads the grid file and its companion files, computes the geometry and the column index.
// 0 when the grid was read, 1 when the grid file cannot be opened, -1 when the arrays cannot be
// allocated, -54 or -55 when a block reaches the last grid line in j or i, -58 when a koomink or
// koomin point lies off its node. A file that does not hold what its header counts ends the
// process with -5 after a log line naming the file, the item and the value.
int ReadUnstructure();

// Clears the connections, the releases and the second reference column (a new process).
void ResetGridFileState();
