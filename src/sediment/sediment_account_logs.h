// Reports of the sediment mass accounts: the continuity lines of each step, the timing lines of
// F 1 'P', the summary at the end of the morphology loop and the timing file bootime (F 1 'H').
#pragma once

// The reports of the end of a step that F 1 asks for: 'P' the timing stamps, 'D' and 'E' the
// continuity lines, 'H' the bootime line.
void ReportStepAccounts();

// 'P': TimingStamps[52] := now, [33] := [25], and one log line per slot 34..52.
void WriteStepTimingStamps();

// The continuity lines and the per-size table of the step, with the F 78 advice when one size
// loses more than 10 kg.
void WriteContinuityLines();

// The summary of the run: with 'D' first the per-column table, then time, continuity, defects,
// surface updates (with advice when too many failed), corner-cell errors and the grid size.
void WriteSedimentSummary();

// bootime emptied (rank 0; a failure ends the process with -3) and bootimeo opened when it exists.
void OpenTimingFiles();
// One bootime line: the step, the counts, the six flow residuals and the suspended volume of
// every size over all cells (rank 0 appends; a failure ends the process with -3).
void WriteTimingLine();
// Closes bootimeo when it was opened.
void CloseTimingFiles();
