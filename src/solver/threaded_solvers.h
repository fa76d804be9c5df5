// The multi-threaded solver family of F 164 above 20: two-buffer Jacobi, per-share Gauss-Seidel,
// and the column hybrid (Gauss-Seidel along each water column, Jacobi across columns) on chunks
// whose borders lie at column tops, so that most members give results independent of threads.
#pragma once

// n iterations of the member that SolverType selects over start..end of Cf (CfScratch the second
// buffer, CinvCap the reciprocals formed at the start); no residual, no early stop. Nothing when
// end < start or n < 1.
void SolveWithThreads(int start, int end, int n);

// Border b moved to the top cell of its column: at most NoLevels steps up while the cell has a
// cell above, never beyond `end`.
int MoveBorderToColumnTop(int b, int end);
// n column-hybrid iterations on the chunks ThreadCellBounds[0..chunks] (members 31 and 33 cut
// them by CutColumnChunks, solver/column_chunks.h), the chunks dealt to
// `threads` threads in contiguous groups (forward pass) and in mirrored groups (backward pass);
// CfScratch starts as a copy of Cf, CinvCap with fresh reciprocals.
void ColumnHybridOnChunks(int chunks, int n, int threads);
