// Column-aligned chunks of the active cell range for the threaded sweeps: every chunk ends at the
// top cell of a column, so the vertical coupling of a column is swept inside one thread.
#pragma once

// Most chunks of one table: one chunk per thread of F 206 (at most this many threads).
constexpr int MaxColumnChunks = 1024;

// Chunk table of the last cut: chunk k holds the cells ThreadCellBounds[k - 1] + 1 .. ThreadCellBounds[k].
extern int ThreadCellBounds[MaxColumnChunks + 1];

// Chunk count of the column-chunk solvers: 1 with the ninth G 50 switch 1 (the value that sends
// the solver back to one thread), else F 206 (at least 1). A count above MaxColumnChunks ends the
// run naming F 206 and the limit.
int ColumnChunkCount();

// Cuts first..last into `chunks` chunks of (last - first + 1) / chunks cells, each border moved up
// (at most NoLevels cells) to the top cell of its column; the last border is `last`. Borders never
// fall below the one before nor beyond `last`, so no cell belongs to two chunks.
void CutColumnChunks(int first, int last, int chunks, int* bounds);
